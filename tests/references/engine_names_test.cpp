// Tests of names resolved as the game resolves them.

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "platform/names.h"
#include "references/engine_names.h"

namespace zv {
namespace {

// A lookup over a fixed set of files, each "Folder\path" as a mod folder holds it.
class FixedFiles : public ResourceLookup {
public:
    // Stored names and queries both go through FoldedName, so a file is found by any spelling that
    // folds to the same text.
    explicit FixedFiles(const std::vector<std::string>& files) {
        for (const std::string& file : files) files_.insert(FoldedName(file));
    }
    // The path is taken relative to the kind's folder, as the resolver passes it; the folder is
    // put in front here to match the form of the stored names.
    bool Has(ResourceKind kind, std::string_view path) const override {
        return files_.contains(FoldedName(std::string(KindFolder(kind)) + "\\" + std::string(path)));
    }

private:
    std::set<std::string> files_;
};

// One name to resolve against a small set of files. The size matters to book art, whose files may
// carry it in their names. When expected is "", the route is not compared, so its value in such
// rows means nothing.
struct ResolveCase {
    const char* what;
    ResourceKind kind;
    const char* name;
    ImageSize size;
    std::vector<std::string> files;
    const char* expected;  // "Folder\path" of the file, or "" when none is found
    NameRoute route;
};

class EngineNames : public ::testing::TestWithParam<ResolveCase> {};

// Each case is resolved once and checked twice: against the shortcut, where that applies, and
// against the file and route in the table.
TEST_P(EngineNames, ResolveToTheOneFileTheGameLoads) {
    const ResolveCase& c = GetParam();
    const FixedFiles files(c.files);
    const std::optional<ResolvedName> found = ResolveResourceName(c.kind, c.name, files, c.size);
    // The shortcut of a name tried first agrees with the whole resolution.
    if (TriesItselfFirst(c.kind, c.name) && files.Has(c.kind, c.name)) {
        // TriesItselfFirst promises that a name whose own file exists needs no further search. The
        // promise fails if the full resolution picks another file: for "a.tga" with a.dds beside
        // it the result is a.dds, so the shortcut must decline that name although a.tga exists.
        ASSERT_TRUE(found) << c.what;
        EXPECT_TRUE(EqualNoCase(found->path, c.name) && found->kind == c.kind) << c.what;
    }
    // Rows that expect nothing end here, since the checks below dereference the result.
    if (*c.expected == '\0') {
        EXPECT_FALSE(found) << c.what << ": " << (found ? found->path : "");
        return;
    }
    ASSERT_TRUE(found) << c.what;
    // The folder comes from the kind that was found, not the one asked for, because a book art
    // name can end up in Textures.
    EXPECT_EQ(std::string(KindFolder(found->kind)) + "\\" + found->path, c.expected) << c.what;
    EXPECT_EQ(found->route, c.route) << c.what;
}

constexpr ImageSize NO_SIZE{};
using R = NameRoute;

// Rows differ by kind. A texture or icon tries its .dds first, then the name as written, then the
// bare file name the same way. "C:\\Games\\Data Files\\Textures\\x\\y.tga" keeps what follows the
// Textures component and loads x\\y.dds by FolderInName, while "mytextures\\y.dds" has no such
// component and falls back to y.dds by BareName. Book art looks in BookArt, then Textures, and
// with the size suffix after both: b.dds at 4 by 2 prefers Textures\\b.dds to BookArt\\b_4_2.dds.
// Sounds may go from wav to mp3 but not back, and sounds and meshes have no bare name fallback.
INSTANTIATE_TEST_SUITE_P(
    Names, EngineNames,
    ::testing::ValuesIn(std::vector<ResolveCase>{
        {"dds first", KIND_TEXTURES, "x.tga", NO_SIZE, {"Textures\\x.tga", "Textures\\x.dds"}, "Textures\\x.dds", R::AsWritten},
        {"as written when no dds", KIND_TEXTURES, "x.tga", NO_SIZE, {"Textures\\x.tga", "Textures\\x.bmp"}, "Textures\\x.tga", R::AsWritten},
        {"a key of another extension loads the dds", KIND_TEXTURES, "x.abc", NO_SIZE, {"Textures\\x.bmp", "Textures\\x.dds"}, "Textures\\x.dds", R::AsWritten},
        {"other spellings are not used", KIND_TEXTURES, "x.abc", NO_SIZE, {"Textures\\x.bmp", "Textures\\x.tga"}, "", R::AsWritten},
        {"leading prefix", KIND_TEXTURES, "TEXTURES\\sub\\a.dds", NO_SIZE, {"Textures\\sub\\a.dds"}, "Textures\\sub\\a.dds", R::AsWritten},
        {"slashes and a leading separator", KIND_TEXTURES, "/textures/sub/a.tga", NO_SIZE, {"Textures\\sub\\a.dds"}, "Textures\\sub\\a.dds", R::AsWritten},
        {"absolute path", KIND_TEXTURES, "C:\\Games\\Data Files\\Textures\\x\\y.tga", NO_SIZE, {"Textures\\x\\y.dds"}, "Textures\\x\\y.dds", R::FolderInName},
        {"folder must be a whole component", KIND_TEXTURES, "mytextures\\y.dds", NO_SIZE, {"Textures\\y.dds"}, "Textures\\y.dds", R::BareName},
        {"bare name fallback", KIND_TEXTURES, "gone\\deep\\a.tga", NO_SIZE, {"Textures\\a.tga"}, "Textures\\a.tga", R::BareName},
        {"bare name dds first", KIND_TEXTURES, "gone\\a.tga", NO_SIZE, {"Textures\\a.tga", "Textures\\a.dds"}, "Textures\\a.dds", R::BareName},
        {"the path beats the bare name", KIND_TEXTURES, "sub\\a.dds", NO_SIZE, {"Textures\\a.dds", "Textures\\sub\\a.dds"}, "Textures\\sub\\a.dds", R::AsWritten},
        {"a dot in a folder is no extension", KIND_TEXTURES, "v1.2\\a", NO_SIZE, {"Textures\\v1.dds", "Textures\\v1.2\\a"}, "Textures\\v1.2\\a", R::AsWritten},
        {"missing", KIND_TEXTURES, "sub\\none.dds", NO_SIZE, {"Textures\\other.dds"}, "", R::AsWritten},
        {"icons folder in the name", KIND_ICONS, "icons\\m\\a.tga", NO_SIZE, {"Icons\\m\\a.dds"}, "Icons\\m\\a.dds", R::AsWritten},
        {"icon bare name", KIND_ICONS, "x\\m\\a.dds", NO_SIZE, {"Icons\\a.dds"}, "Icons\\a.dds", R::BareName},
        {"icons are not textures", KIND_ICONS, "a.dds", NO_SIZE, {"Textures\\a.dds"}, "", R::AsWritten},
        {"book art first", KIND_BOOKART, "DU/b.dds", NO_SIZE, {"BookArt\\DU\\b.dds", "Textures\\DU\\b.dds"}, "BookArt\\DU\\b.dds", R::AsWritten},
        {"book art then textures", KIND_BOOKART, "DU/b.tga", NO_SIZE, {"Textures\\DU\\b.dds"}, "Textures\\DU\\b.dds", R::AsWritten},
        {"book art size suffix", KIND_BOOKART, "DU/b.dds", ImageSize{256, 128}, {"BookArt\\DU\\b_256_128.dds"}, "BookArt\\DU\\b_256_128.dds", R::AsWritten},
        {"book art without size", KIND_BOOKART, "DU/b.dds", NO_SIZE, {"BookArt\\DU\\b_256_128.dds"}, "", R::AsWritten},
        {"book art unsuffixed first", KIND_BOOKART, "b.dds", ImageSize{4, 2}, {"BookArt\\b_4_2.dds", "Textures\\b.dds"}, "Textures\\b.dds", R::AsWritten},
        {"bookart folder in the name", KIND_BOOKART, "x\\bookart\\b.bmp", NO_SIZE, {"BookArt\\b.bmp"}, "BookArt\\b.bmp", R::FolderInName},
        {"book art named in textures", KIND_BOOKART, "textures\\DU\\b.tga", NO_SIZE, {"BookArt\\b.dds", "Textures\\DU\\b.dds"}, "Textures\\DU\\b.dds", R::AsWritten},
        {"book art named in textures is not looked for in bookart", KIND_BOOKART, "textures\\DU\\b.dds", NO_SIZE, {"BookArt\\textures\\DU\\b.dds", "Textures\\DU\\b.dds"}, "Textures\\DU\\b.dds", R::AsWritten},
        {"book art named in textures falls back to bookart", KIND_BOOKART, "C:\\Data Files\\Textures\\DU\\b.tga", NO_SIZE, {"BookArt\\b.tga", "Textures\\b.dds"}, "BookArt\\b.tga", R::BareName},
        {"book art folder beats textures folder", KIND_BOOKART, "textures\\bookart\\b.dds", NO_SIZE, {"BookArt\\b.dds", "Textures\\bookart\\b.dds"}, "BookArt\\b.dds", R::FolderInName},
        {"book art named in textures with size", KIND_BOOKART, "textures\\b.dds", ImageSize{8, 4}, {"Textures\\b_8_4.dds"}, "Textures\\b_8_4.dds", R::AsWritten},
        {"sound as written", KIND_SOUND, "Fx/a.wav", NO_SIZE, {"Sound\\Fx\\a.wav", "Sound\\Fx\\a.mp3"}, "Sound\\Fx\\a.wav", R::AsWritten},
        {"sound wav as mp3", KIND_SOUND, "Fx\\a.wav", NO_SIZE, {"Sound\\Fx\\a.mp3"}, "Sound\\Fx\\a.mp3", R::AsWritten},
        {"sound mp3 never as wav", KIND_SOUND, "Fx\\a.mp3", NO_SIZE, {"Sound\\Fx\\a.wav"}, "", R::AsWritten},
        {"sound has no bare fallback", KIND_SOUND, "Fx\\a.wav", NO_SIZE, {"Sound\\a.wav"}, "", R::AsWritten},
        {"mesh as written only", KIND_MESHES, "a/b.nif", NO_SIZE, {"Meshes\\a\\b.nif", "Meshes\\b.nif"}, "Meshes\\a\\b.nif", R::AsWritten},
        {"mesh no fallback", KIND_MESHES, "meshes\\b.nif", NO_SIZE, {"Meshes\\b.nif"}, "", R::AsWritten},
        {"empty name", KIND_TEXTURES, "\\", NO_SIZE, {"Textures\\a.dds"}, "", R::AsWritten},
        {"a folder of the kind inside is no plain name", KIND_TEXTURES, "x\\textures\\a.dds", NO_SIZE,
         {"Textures\\x\\textures\\a.dds", "Textures\\a.dds"}, "Textures\\a.dds", R::FolderInName},
        {"a tga with its dds beside is no plain name", KIND_ICONS, "a.tga", NO_SIZE, {"Icons\\a.tga", "Icons\\a.dds"},
         "Icons\\a.dds", R::AsWritten},
    }),
    [](const ::testing::TestParamInfo<ResolveCase>& param) {
        // Test names may hold just letters, digits and underscores, so every other character of
        // the description becomes an underscore: "dds first" turns into dds_first. Descriptions
        // must stay distinct after this change, since names within a suite must be unique. The
        // cast is needed because isalnum is undefined for negative char values.
        std::string name;
        for (const char c : std::string(param.param.what)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

}  // namespace
}  // namespace zv
