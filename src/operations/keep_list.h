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

// Warns of each pattern of the keep list that matches no file of the resource folders:
// "WARNING! Pattern %s keeps no file in the zorvalith.keep, line %u", in line order.
void WarnOfIdleKeepPatterns(const KeepList& keep);

}  // namespace zv
