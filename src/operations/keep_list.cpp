/*
 * Reads the keep file into patterns and computes its bytes before and after lines are appended.
 * Loading passes the bytes to the parser, which reports a bad line and goes on to the next, so one
 * run shows the errors of the whole file, yet a single bad line yields no list at all. The append
 * function and its inverse work on bytes alone and must agree on the CR LF endings. The idle check
 * compares loaded patterns with the files listed from the resource folders.
 */
#include "operations/keep_list.h"

#include <algorithm>

#include "log/message_log.h"
#include "platform/clean_line.h"
#include "resources/file_list.h"
#include "platform/fs.h"
#include "platform/plain_folder.h"
#include "platform/names.h"
#include "tables/config_reader.h"
#include "tables/mod_layout.h"
#include "tables/resource_names.h"
#include "tables/text_lines.h"

namespace zv {
namespace {

// A line as a pattern: up to a NUL, without the white space around it.
std::string_view TrimmedLine(std::string_view piece) {
    // Without a NUL, find gives npos and substr keeps the whole piece.
    piece = piece.substr(0, piece.find('\0'));
    while (!piece.empty() && IsBlank(piece.front())) piece.remove_prefix(1);
    while (!piece.empty() && IsBlank(piece.back())) piece.remove_suffix(1);
    return piece;
}

// Whether the pattern's first part is one of the resource folders.
bool NamesResourceFolder(std::string_view pattern) {
    // For Textures\a\b.dds the part compared is Textures; a pattern without a separator is
    // compared whole.
    const std::string_view first = pattern.substr(0, pattern.find_first_of("\\/"));
    return std::any_of(std::begin(RESOURCE_FOLDERS), std::end(RESOURCE_FOLDERS),
                       [first](const ModFolder& folder) { return EqualNoCase(first, folder.name); });
}

// Lists the error of a pattern line, if it has one (at most one a line).
bool PatternAcceptable(const std::string& pattern, unsigned line) {
    // Tested first, so a pattern with both errors is listed only for leaving the folder.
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

std::optional<KeepList> ParseKeepFile(const std::vector<std::uint8_t>& data) {
    KeepList keep;
    bool failed = false;
    unsigned lineNumber = 0;
    TextLines lines(data);
    std::string piece;
    while (lines.Next(piece)) {
        // Blank, comment and faulty lines count too, so the number reported matches the line in
        // the file.
        ++lineNumber;
        // Before anything else, comments too: a NUL would end the pattern short unseen.
        if (piece.find('\0') != std::string::npos) {
            PrintMessage("!ERROR: NUL character in the %s, line %u", KEEP_FILE_NAME, lineNumber);
            failed = true;
            continue;
        }
        const std::string_view line = TrimmedLine(piece);
        // Tested after trimming, so an indented ; or # still makes the line a comment.
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        std::string pattern(line);
        if (!PatternAcceptable(pattern, lineNumber)) {
            failed = true;
            continue;
        }
        keep.Add(KeepPattern(std::move(pattern), lineNumber));
    }
    // The good patterns are given up too: a partial list would keep fewer files than the file asks
    // for.
    if (failed) return std::nullopt;
    return keep;
}

std::vector<std::uint8_t> AppendedKeepFile(const std::optional<std::vector<std::uint8_t>>& before,
                                           const std::vector<std::string>& lines) {
    std::vector<std::uint8_t> bytes = before.value_or(std::vector<std::uint8_t>());
    // Without this the first new line would join an unfinished last one. Appending b to a gives a
    // CR LF b CR LF; appending it to empty bytes gives just b CR LF.
    if (!bytes.empty() && bytes.back() != '\n') bytes.insert(bytes.end(), {'\r', '\n'});
    for (const std::string& line : lines) {
        bytes.insert(bytes.end(), line.begin(), line.end());
        bytes.insert(bytes.end(), {'\r', '\n'});
    }
    return bytes;
}

std::vector<std::vector<std::uint8_t>> KeepFileBefore(const std::vector<std::uint8_t>& after,
                                                      const std::vector<std::string>& lines) {
    std::string suffix;
    for (const std::string& line : lines) suffix += line + "\r\n";
    const std::string_view text(reinterpret_cast<const char*>(after.data()), after.size());
    // If the file no longer ends with exactly these lines, its earlier bytes cannot be derived, so
    // there are no candidates.
    if (!text.ends_with(suffix)) return {};
    std::vector<std::vector<std::uint8_t>> candidates;
    candidates.emplace_back(after.begin(), after.end() - static_cast<std::ptrdiff_t>(suffix.size()));
    const std::vector<std::uint8_t>& rest = candidates.front();
    // The bytes cannot tell whether this line end was there before or was added by the append: a
    // CR LF b CR LF, less the line b, may come from a CR LF or from a alone.
    if (rest.size() >= 2 && rest[rest.size() - 2] == '\r' && rest.back() == '\n')
        candidates.emplace_back(rest.begin(), rest.end() - 2);
    return candidates;
}

// A missing file gives nothing while an empty one gives empty bytes, so a caller can tell the two
// apart.
std::optional<std::vector<std::uint8_t>> ReadKeepFile() {
    if (!platform::Exists(KEEP_FILE_NAME)) return std::nullopt;
    std::vector<std::uint8_t> data;
    if (!platform::ReadWholeFile(KEEP_FILE_NAME, data))
        FatalError("%s", platform::CannotOpenMessage(KEEP_FILE_NAME).c_str());
    return data;
}

void WarnOfIdleKeepPatterns(const KeepList& keep) {
    // Returning here spares listing the resource folders when there is no pattern to test.
    if (keep.empty()) return;
    std::vector<std::string> files;
    for (const ModFolder& folder : RESOURCE_FOLDERS) {
        std::vector<std::string> listed = FileList::FilesAhead(folder.name, folder.walked);
        files.insert(files.end(), std::make_move_iterator(listed.begin()), std::make_move_iterator(listed.end()));
    }
    for (const KeepPattern& pattern : keep.patterns()) {
        if (std::any_of(files.begin(), files.end(), [&](const std::string& file) { return pattern.Matches(file); }))
            continue;
        // As it is: a cleaned list line would end at a semicolon of the pattern.
        AddLogLine(FormatText("WARNING! Pattern %s keeps no file in the %s, line %u", pattern.text().c_str(),
                              KEEP_FILE_NAME, pattern.line()));
    }
}

std::optional<KeepList> LoadKeepFile() {
    // A missing file, or a link to nothing, holds no patterns.
    if (!platform::Exists(KEEP_FILE_NAME)) return KeepList();
    std::vector<std::uint8_t> data;
    // Read only as a regular file: a pipe or a device would make the read wait.
    if (!platform::ReadWholeFile(KEEP_FILE_NAME, data))
        FatalError("%s", platform::CannotOpenMessage(KEEP_FILE_NAME).c_str());
    std::optional<KeepList> keep = ParseKeepFile(data);
    // The parser has already listed the faulty lines above this one. The caller then gets nothing,
    // which differs from the empty list returned for a missing file.
    if (!keep) AddLogLine("Failed to load keep file. Please, fix errors above.");
    return keep;
}

}  // namespace zv
