#pragma once
// The sample mod that the main job opens: a few textures and icons, meshes that name textures,
// and a plugin that names meshes, icons and textures. Built from the test fixture builders.

#include <filesystem>

namespace zv::test {

// Writes the sample mod into a folder (created when missing; existing files are replaced).
void WriteSampleMod(const std::filesystem::path& root);

}  // namespace zv::test
