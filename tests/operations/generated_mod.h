#pragma once
// A generated mod for the rename's preview, journal and undo tests: textures, icons and meshes
// in subfolders, plugins that name them, and a configuration that moves some into new folders,
// keeps some names, changes one only in case and names a file that is not there.

#include <map>
#include <string>

#include "mod_fixture.h"

namespace zv::test {

// The configuration's file name in the mod folder.
inline constexpr const char* GENERATED_CONFIG = "mod.cfg";

// Writes the mod and its configuration into the fixture's folder.
void WriteGeneratedMod(const ModFixture& mod);

// Every file and folder of the mod with its bytes ("<dir>" for a folder), "/" separated, the
// log and the tool's own state folder left out.
std::map<std::string, std::string> ModTree(const TempDir& dir);

}  // namespace zv::test
