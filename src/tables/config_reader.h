#pragma once
// The rename configuration reader: fills and sorts the rename table from a .cfg file.

#include <string>
#include <string_view>

#include "tables/resource_names.h"  // LeavesFolder, which the reader applies to every name

namespace zv {

// Reads a configuration file into the rename table, listing every error in the list. True
// when the file was read without errors. The table is sorted whatever the result.
bool LoadConfigFile(const std::string& path);

// Reads one name of a cleaned line at `position`: a text in double quotes (without the quotes,
// up to the closing quote or the end of the line), or else the run of characters up to the
// next blank. Copies it into `name` when one is given; returns the position just after it.
char* ReadToken(char* position, std::string* name);

}  // namespace zv
