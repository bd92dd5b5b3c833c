/*
 * Writes a small mod whose files refer to each other by name: the plugin names meshes, icons and
 * textures, and the meshes name textures. Bytes from the image, mesh and plugin builders go
 * through one write helper, which makes the folders and throws on failure, so an error can leave
 * the mod partly written. The names are repeated as plain text in the image lists, meshes, plugin,
 * keep file and rename example, so a change to one must be carried to the others.
 */
#include "support/sample_mod.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/nif_builder.h"
#include "support/plugin_builder.h"

namespace zv::test {
namespace {

namespace fs = std::filesystem;

void Write(const fs::path& root, const std::string& relative, const std::vector<std::uint8_t>& bytes) {
    const fs::path path = root / relative;
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open also leaves the stream in a failed state, so this one check covers both
    // opening and writing.
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

void WriteText(const fs::path& root, const std::string& relative, const std::string& text) {
    // Goes through the binary write, so the "\r\n" in the texts reaches the disk unchanged on
    // every platform.
    Write(root, relative, std::vector<std::uint8_t>(text.begin(), text.end()));
}

// A tiny image file: a DDS header and a few pixel bytes, different for each name.
std::vector<std::uint8_t> Image(const std::string& name) {
    const std::string magic = "DDS |";  // the signature and the header size 124 ('|')
    // 4 signature bytes and a 124-byte header make 128, and the name follows as pixel bytes:
    // "Textures/wood.dds" has 17 characters, so its file is 145 bytes long. The zero fill also
    // supplies the upper three bytes of the header size.
    std::vector<std::uint8_t> bytes(128 + name.size(), 0);
    std::copy(magic.begin(), magic.end(), bytes.begin());
    std::copy(name.begin(), name.end(), bytes.begin() + 128);
    return bytes;
}

TestRecord Item(const std::string& type, const std::string& id, const std::string& mesh, const std::string& icon) {
    TestRecord record{type, {{"NAME", Zstring(id)}, {"MODL", Zstring(mesh)}}};
    // An item without an icon has no ITEX subrecord at all, rather than an empty one.
    if (!icon.empty()) record.subs.push_back({"ITEX", Zstring(icon)});
    return record;
}

NifTexture Texture(const std::string& fileName, const std::string& objectName = "") {
    return NifTexture{fileName, true, objectName};
}

}  // namespace

void WriteSampleMod(const fs::path& root) {
    for (const char* image : {"Textures/wood.dds", "Textures/stone/granite.dds", "Textures/stone/marble.dds",
                              "Textures/rug.dds", "Textures/old_unused.dds", "Textures/crystal.dds",
                              "Textures/sample/guard.dds", "Textures/sample/guard_skin.dds", "Textures/sample/plans.dds"})
        Write(root, image, Image(image));
    // Nothing else written here names spare.dds, so it is an icon without a reference.
    for (const char* icon : {"Icons/sample/chair.dds", "Icons/sample/bowl.dds", "Icons/sample/spare.dds"})
        Write(root, icon, Image(icon));

    // The two names differ in form: the first is relative to Textures, the second includes that
    // folder and says .tga, while the file on disk is rug.dds.
    Write(root, "Meshes/sample/chair.nif", BuildNif({Texture("wood.dds"), Texture("Textures\\rug.tga")}));
    // stone\slate.dds is left out of the mod on purpose, for the check of missing references.
    Write(root, "Meshes/sample/table.nif",
          BuildNif({Texture("stone\\granite.dds"), Texture("wood.dds", "Top"), Texture("stone\\slate.dds")}));
    // Again named as .tga, with marble.dds on disk.
    Write(root, "Meshes/sample/bowl.nif", BuildNif({Texture("stone\\marble.tga")}));
    // No plugin record names this mesh, and it alone names old_unused.dds, so that texture is
    // referenced only from a mesh that is itself unreferenced.
    Write(root, "Meshes/sample/broken_pot.nif", BuildNif({Texture("old_unused.dds")}));
    // A character: the plugin names its mesh; the game finds the skinned model and the animation
    // beside it by name.
    Write(root, "Meshes/sample/guard.nif", BuildNif({Texture("sample\\guard.dds")}));
    Write(root, "Meshes/sample/xguard.nif", BuildNif({Texture("sample\\guard_skin.dds")}));
    // An empty list gives a file with the NIF signature and no texture block.
    Write(root, "Meshes/sample/xguard.kf", BuildNif({}));
    // Placed by a script only: the keep file names it.
    Write(root, "Meshes/sample/lever_wall.nif", BuildNif({Texture("stone\\granite.dds")}));
    // The pattern lever_*.nif covers lever_wall.nif, which no plugin record names.
    WriteText(root, "zorvalith.keep", "; Files that only scripts use\r\nMeshes\\sample\\lever_*.nif\r\n");
    WriteText(root, "Meshes/sample/readme.txt", "Not a mesh: meshes are told by their signature.\r\n");

    // BuildPlugin puts a TES3 record with the count 7 in front of these seven. Their paths leave
    // out the top folder: the MODL text sample\chair.nif stands for Meshes/sample/chair.nif. The
    // LTEX record names its texture in DATA, and the BOOK record names an image inside its text,
    // with a forward slash and no closing zero byte. That text is the only place that names
    // plans.dds.
    Write(root, "Plugins/Sample Furniture.esp",
          BuildPlugin({Item("MISC", "sample_chair", "sample\\chair.nif", "sample\\chair.dds"),
                       Item("MISC", "sample_bowl", "sample\\bowl.nif", "sample\\bowl.dds"),
                       TestRecord{"STAT", {{"NAME", Zstring("sample_table")}, {"MODL", Zstring("sample\\table.nif")}}},
                       // A mesh that the mod does not ship, for the check of missing references.
                       TestRecord{"STAT", {{"NAME", Zstring("sample_lamp")}, {"MODL", Zstring("sample\\lamp.nif")}}},
                       TestRecord{"LTEX", {{"NAME", Zstring("sample_ground")}, {"INTV", std::string(4, '\0')},
                                           {"DATA", Zstring("crystal.dds")}}},
                       TestRecord{"NPC_", {{"NAME", Zstring("sample_guard")}, {"MODL", Zstring("sample\\guard.nif")}}},
                       TestRecord{"BOOK", {{"NAME", Zstring("sample_plans")}, {"MODL", Zstring("sample\\bowl.nif")},
                                           {"TEXT", "<DIV ALIGN=\"CENTER\"><IMG SRC=\"sample/plans.dds\" WIDTH=\"128\" "
                                                    "HEIGHT=\"128\"><BR>Plans for the sample chair.</DIV>"}}}}));

    // Each line gives an old and a new path relative to the section's folder. The entries touch
    // references of different kinds: wood.dds is named by two meshes, marble.dds by one that says
    // .tga, and chair.nif, guard.nif and the chair icon by the plugin.
    WriteText(root, "rename-example.cfg",
              "; Renames for the sample mod: try them with \"Rename/move files\".\r\n"
              "[Textures]\r\n"
              "wood.dds          furniture\\oak.dds\r\n"
              "stone\\marble.dds  furniture\\marble.dds\r\n"
              "[Meshes]\r\n"
              "sample\\chair.nif  furniture\\chair.nif\r\n"
              "sample\\guard.nif  people\\guard.nif\r\n"
              "[Icons]\r\n"
              "sample\\chair.dds  furniture\\chair.dds\r\n");
}

}  // namespace zv::test
