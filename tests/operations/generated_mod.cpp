/*
 * Builds a small mod on disk for rename tests, then reads a mod folder back as a sorted map that
 * two states can be compared by. The writer puts down files, meshes and plugins first and a
 * configuration over them last, so its lines fall on moved, kept, case-only and absent names. The
 * reader works from a snapshot of the folder and drops the tool's own records from it.
 */
#include "generated_mod.h"

namespace zv::test {

void WriteGeneratedMod(const ModFixture& mod) {
    const TempDir& dir = mod.dir;
    for (int i = 0; i < 6; ++i) dir.WriteFile("Textures/t/a" + std::to_string(i) + ".dds", "texture a" + std::to_string(i));
    dir.WriteFile("Textures/stone/s0.dds", "stone");
    dir.WriteFile("Textures/keep.dds", "keep");
    dir.WriteFile("Icons/i/icon0.tga", "icon 0");
    dir.WriteFile("Icons/i/icon1.tga", "icon 1");
    // One texture is named without the Textures folder and one with it, so a rename has to handle
    // both spellings in a single mesh.
    mod.WriteMesh("Meshes/m/mesh0.nif", {"t\\a0.dds", "Textures\\t\\a1.dds"});
    mod.WriteMesh("Meshes/m/mesh1.nif", {"t\\a2.dds", "keep.dds"});
    mod.WriteMesh("Meshes/m/mesh2.nif", {"stone\\s0.dds"});
    mod.WriteMesh("Meshes/m/mesh3.nif", {"other.dds"});
    dir.WriteFile("Meshes/m/readme.txt", "not a mesh");
    mod.WritePlugin("Plugins/p1.esp", {NamedRecord("STAT", "chair", "MODL", "m\\mesh0.nif"),
                                       NamedRecord("MISC", "cup", "ITEX", "i\\icon0.tga"),
                                       NamedRecord("LTEX", "rock", "DATA", "stone\\s0.dds"),
                                       NamedRecord("STAT", "lamp", "MODL", "m\\mesh1.nif")});
    mod.WritePlugin("Plugins/p2.esp", {NamedRecord("STAT", "x", "MODL", "unknown.nif")});
    // Both names are ones the configuration maps to themselves, so this plugin refers to listed
    // files and still has nothing to change, unlike p1.esp.
    mod.WritePlugin("Plugins/p3.esp", {NamedRecord("STAT", "y", "MODL", "m\\mesh1.nif"),
                                       NamedRecord("LTEX", "z", "DATA", "t\\a2.dds")});
    dir.WriteFile(GENERATED_CONFIG,
                  "[Textures]\n"
                  "t\\a0.dds new\\a0.dds\n"
                  "t\\a1.dds new\\sub\\a1.dds\n"
                  "t\\a2.dds t\\a2.dds\n"
                  "t\\a3.dds T\\A3.DDS\n"
                  "stone\\s0.dds stone2\\s0.dds\n"
                  "missing.dds found.dds\n"
                  "[Meshes]\n"
                  "m\\mesh0.nif moved\\mesh0.nif\n"
                  "m\\mesh1.nif m\\mesh1.nif\n"
                  "m\\mesh2.nif moved\\deep\\mesh2.nif\n"
                  "[Icons]\n"
                  "i\\icon0.tga ni\\icon0.tga\n");
}

std::map<std::string, std::string> ModTree(const TempDir& dir) {
    std::map<std::string, std::string> tree;
    for (auto& [path, bytes] : dir.Snapshot()) {
        // The log is written through a temporary dot file beside it while it is open.
        if (path == "zorvalith.log" || path.starts_with(".zorvalith.log.") || path == ".zorvalith" ||
            path.starts_with(".zorvalith/"))
            continue;
        // Just top-level names are left out: a path such as Textures/zorvalith.log would stay in
        // the tree.
        tree.emplace(path, bytes);
    }
    return tree;
}

}  // namespace zv::test
