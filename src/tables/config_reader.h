#pragma once
// The rename configuration reader: fills and sorts the rename table from a .cfg file.

#include <string>

namespace zv {

// Reads a configuration file into the rename table, listing every error in the list. True
// when the file was read without errors. The table is sorted whatever the result.
bool LoadConfigFile(const std::string& path);

}  // namespace zv
