#pragma once
// The configuration template: every resource file mapped to itself, with its reference count.

#include "platform/fs.h"

namespace zv {

// Writes the rename table as one section of a configuration ("Icons", "Textures" or
// "Meshes"); nothing at all when the table is empty.
void WriteConfigSection(const char* name, platform::TextFile& file);

}  // namespace zv
