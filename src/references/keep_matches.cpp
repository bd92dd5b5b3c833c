#include "references/keep_matches.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "platform/names.h"
#include "tables/cfg_table.h"
#include "tables/resource_names.h"
#include "tables/xref_table.h"

namespace zv {
namespace {

bool IsSeparator(char c) { return IsNameSeparator(c); }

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

void AddKeepReferences(const KeepList& keep, const std::string& folder) {
    if (keep.empty()) return;
    for (std::uint32_t i = 0; i < Cfg.count; ++i) {
        const std::string storedPath = folder + "\\" + Cfg.entries[i].originalName;
        for (const KeepPattern* pattern : keep.Matches(storedPath)) {
            char text[XREF_TEXT_SIZE];
            std::snprintf(text, sizeof text, "%-32s  %4s %s", KEEP_FILE_NAME, "KEEP", pattern->text().c_str());
            AddReferenceRow(i, KIND_PLUGINS, text,
                            Xref.keepSources ? XrefSource{KEEP_FILE_NAME, "KEEP", pattern->text(), {}} : XrefSource{});
        }
    }
}

}  // namespace zv
