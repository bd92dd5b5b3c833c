#include "operations/keep_list.h"

#include <algorithm>

#include "log/message_log.h"
#include "platform/clean_line.h"
#include "platform/fs.h"
#include "platform/plain_folder.h"
#include "platform/names.h"
#include "tables/config_reader.h"
#include "tables/mod_layout.h"
#include "tables/resource_names.h"
#include "tables/text_lines.h"

namespace zv {
namespace {

bool IsSeparator(char c) { return IsNameSeparator(c); }

// A line as a pattern: up to a NUL, without the white space around it.
std::string_view TrimmedLine(std::string_view piece) {
    piece = piece.substr(0, piece.find('\0'));
    while (!piece.empty() && IsBlank(piece.front())) piece.remove_prefix(1);
    while (!piece.empty() && IsBlank(piece.back())) piece.remove_suffix(1);
    return piece;
}

// Whether the pattern's first part is one of the resource folders.
bool NamesResourceFolder(std::string_view pattern) {
    const std::string_view first = pattern.substr(0, pattern.find_first_of("\\/"));
    return std::any_of(std::begin(RESOURCE_FOLDERS), std::end(RESOURCE_FOLDERS),
                       [first](const ModFolder& folder) { return EqualNoCase(first, folder.name); });
}

// Lists the error of a pattern line, if it has one (at most one a line).
bool PatternAcceptable(const std::string& pattern, unsigned line) {
    if (LeavesFolder(pattern)) {
        PrintMessage("!ERROR: Pattern %s leaves the mod folder in the %s, line %u", pattern.c_str(), KEEP_FILE_NAME,
                     line);
        return false;
    }
    if (!NamesResourceFolder(pattern)) {
        PrintMessage("!ERROR: Pattern %s names no resource folder in the %s, line %u", pattern.c_str(),
                     KEEP_FILE_NAME, line);
        return false;
    }
    return true;
}

}  // namespace

KeepPattern::KeepPattern(std::string text, unsigned line) : text_(std::move(text)), line_(line) {
    const std::string_view t = text_;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i] == '*' && i + 1 < t.size() && t[i + 1] == '*') {
            // A part that is "**" alone, before a separator, may also stand for no folder at all:
            // a branch in front of it that may pass over it and its separator.
            if ((i == 0 || IsSeparator(t[i - 1])) && i + 2 < t.size() && IsSeparator(t[i + 2]))
                steps_.push_back({Token::NoFolder, 0});
            steps_.push_back({Token::AnyAcross, 0});
            ++i;
        } else if (t[i] == '*') {
            steps_.push_back({Token::AnyInName, 0});
        } else if (t[i] == '?') {
            steps_.push_back({Token::AnyOne, 0});
        } else {
            const char c = IsSeparator(t[i]) ? '\\' : static_cast<char>(FoldChar(static_cast<unsigned char>(t[i])));
            steps_.push_back({Token::Char, c});
        }
    }
}

bool KeepPattern::Matches(std::string_view storedPath) const {
    // The steps as states of an automaton, run over the path once: state i waits before step i,
    // state n has matched every step. A wildcard may match nothing (state i also holds i + 1);
    // the branch before a whole-part "**" leads on to it and past it and its separator.
    const std::size_t n = steps_.size();
    std::vector<char> states(n + 1, 0);
    std::vector<char> next(n + 1, 0);
    const auto close = [this, n](std::vector<char>& s) {
        for (std::size_t i = 0; i < n; ++i) {
            if (!s[i]) continue;
            const Token token = steps_[i].token;
            if (token == Token::AnyInName || token == Token::AnyAcross || token == Token::NoFolder) s[i + 1] = 1;
            if (token == Token::NoFolder) s[i + 3] = 1;
        }
    };
    states[0] = 1;
    close(states);
    for (const char raw : storedPath) {
        const char c = IsSeparator(raw) ? '\\' : static_cast<char>(FoldChar(static_cast<unsigned char>(raw)));
        std::fill(next.begin(), next.end(), 0);
        bool any = false;
        for (std::size_t i = 0; i < n; ++i) {
            if (!states[i]) continue;
            const Step& step = steps_[i];
            std::size_t to = n + 1;  // none
            switch (step.token) {
                case Token::Char:
                    if (c == step.folded) to = i + 1;
                    break;
                case Token::AnyOne:
                    if (c != '\\') to = i + 1;
                    break;
                case Token::AnyInName:
                    if (c != '\\') to = i;
                    break;
                case Token::AnyAcross:
                    to = i;
                    break;
                case Token::NoFolder:
                    break;
            }
            if (to <= n) {
                next[to] = 1;
                any = true;
            }
        }
        if (!any) return false;
        close(next);
        states.swap(next);
    }
    return states[n] != 0;
}

std::vector<const KeepPattern*> KeepList::Matches(std::string_view storedPath) const {
    std::vector<const KeepPattern*> found;
    for (const KeepPattern& pattern : patterns_)
        if (pattern.Matches(storedPath)) found.push_back(&pattern);
    return found;
}

bool KeepList::Keeps(std::string_view storedPath) const {
    return std::any_of(patterns_.begin(), patterns_.end(),
                       [storedPath](const KeepPattern& pattern) { return pattern.Matches(storedPath); });
}

std::optional<KeepList> ParseKeepFile(const std::vector<std::uint8_t>& data) {
    KeepList keep;
    bool failed = false;
    unsigned lineNumber = 0;
    TextLines lines(data);
    std::string piece;
    while (lines.Next(piece)) {
        ++lineNumber;
        // Before anything else, comments too: a NUL would end the pattern short unseen.
        if (piece.find('\0') != std::string::npos) {
            PrintMessage("!ERROR: NUL character in the %s, line %u", KEEP_FILE_NAME, lineNumber);
            failed = true;
            continue;
        }
        const std::string_view line = TrimmedLine(piece);
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        std::string pattern(line);
        if (!PatternAcceptable(pattern, lineNumber)) {
            failed = true;
            continue;
        }
        keep.Add(KeepPattern(std::move(pattern), lineNumber));
    }
    if (failed) return std::nullopt;
    return keep;
}

std::optional<KeepList> LoadKeepFile() {
    // A missing file, or a link to nothing, holds no patterns.
    if (!platform::Exists(KEEP_FILE_NAME)) return KeepList();
    std::vector<std::uint8_t> data;
    // Read only as a regular file: a pipe or a device would make the read wait.
    if (!platform::ReadWholeFile(KEEP_FILE_NAME, data))
        FatalError("%s", platform::CannotOpenMessage(KEEP_FILE_NAME).c_str());
    std::optional<KeepList> keep = ParseKeepFile(data);
    if (!keep) AddLogLine("Failed to load keep file. Please, fix errors above.");
    return keep;
}

}  // namespace zv
