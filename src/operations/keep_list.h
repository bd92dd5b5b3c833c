#pragma once
// The keep list's file: the optional file zorvalith.keep in the mod folder, read into its
// patterns (references/keep_matches). One pattern a line; blank lines and lines starting with
// ";" or "#" are ignored; a pattern must name a resource folder and stay inside the mod.

#include <cstdint>
#include <optional>
#include <vector>

#include "references/keep_matches.h"

namespace zv {

// Reads the keep file's lines into a list, listing every line's error as the configuration
// reader lists its own; nothing when a line had one.
std::optional<KeepList> ParseKeepFile(const std::vector<std::uint8_t>& data);

// Reads the mod folder's keep file (no file: no patterns). On errors lists "Failed to load keep
// file. Please, fix errors above." below them and gives nothing: the operation then runs
// nothing. A folder or an unreadable file in its place ends the run.
std::optional<KeepList> LoadKeepFile();

// The keep file's bytes with exact lines appended, each ending in CR LF (a last line without its
// line end gets one first); from no file, the lines alone.
std::vector<std::uint8_t> AppendedKeepFile(const std::optional<std::vector<std::uint8_t>>& before,
                                           const std::vector<std::string>& lines);

// The keep file's bytes before AppendedKeepFile appended the lines, when `after` ends with them:
// the candidates, longest first (without and with the line end it may have added).
std::vector<std::vector<std::uint8_t>> KeepFileBefore(const std::vector<std::uint8_t>& after,
                                                      const std::vector<std::string>& lines);

// The keep file's bytes, or nothing when there is none; ends the run when it cannot be read.
std::optional<std::vector<std::uint8_t>> ReadKeepFile();

// Warns of each pattern of the keep list that matches no file of the resource folders:
// "WARNING! Pattern %s keeps no file in the zorvalith.keep, line %u", in line order.
void WarnOfIdleKeepPatterns(const KeepList& keep);

}  // namespace zv
