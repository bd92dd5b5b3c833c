// Keep patterns against stored paths: whole paths only, wildcards within a name or across
// folders, "**" as a whole part also standing for no folder, case and separators alike.

#include "references/keep_matches.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

// One pattern, one stored path, and whether the pattern covers the path from its first character
// to its last.
struct MatchCase {
    const char* pattern;
    const char* path;
    bool matches;
};

// A single star may stand for nothing, so "*crank*" takes crank.nif, but neither it nor "?"
// crosses a separator. "**" crosses them: "Textures\\**.tga" takes sub\\x.tga. Only as a whole
// part may it also drop its separator, so "Meshes\\**\\a.nif" takes Meshes\\a.nif yet not
// Meshes\\xa.nif, whereas "Meshes\\x**\\a.nif" still needs a folder that starts with x. A
// semicolon and a blank are plain characters, and a folder's name alone does not cover the files
// in it.
const MatchCase MATCH_CASES[] = {
    {"Meshes\\DDU\\ballista_projectile.nif", "Meshes\\DDU\\ballista_projectile.nif", true},
    {"meshes/ddu/BALLISTA_projectile.NIF", "Meshes\\DDU\\ballista_projectile.nif", true},
    {"Meshes\\DDU\\ballista.nif", "Meshes\\DDU\\ballista.nif.bak", false},
    {"Meshes\\DDU\\ballista.nif", "Meshes\\DDU", false},
    {"Meshes\\DU\\DW\\*crank*", "Meshes\\DU\\DW\\dw_crank_01.nif", true},
    {"Meshes\\DU\\DW\\*crank*", "Meshes\\DU\\DW\\crank.nif", true},
    {"Meshes\\DU\\DW\\*crank*", "Meshes\\DU\\DW\\sub\\crank.nif", false},
    {"Meshes\\DU\\*\\crank.nif", "Meshes\\DU\\DW\\crank.nif", true},
    {"Meshes\\DU\\*\\crank.nif", "Meshes\\DU\\crank.nif", false},
    {"Meshes\\a?.nif", "Meshes\\ab.nif", true},
    {"Meshes\\a?.nif", "Meshes\\a.nif", false},
    {"Meshes\\a?b.nif", "Meshes\\a\\b.nif", false},
    {"Textures\\splash\\**", "Textures\\splash\\a.dds", true},
    {"Textures\\splash\\**", "Textures\\splash\\deep\\er\\a.dds", true},
    {"Textures\\splash\\**", "Textures\\splashes\\a.dds", false},
    {"Textures\\**.tga", "Textures\\sub\\x.tga", true},
    {"Textures\\**.tga", "Textures\\sub\\x.dds", false},
    {"Meshes\\**\\a.nif", "Meshes\\a.nif", true},
    {"Meshes\\**\\a.nif", "Meshes\\x\\y\\a.nif", true},
    {"Meshes\\**\\a.nif", "Meshes\\xa.nif", false},
    {"Meshes\\x**\\a.nif", "Meshes\\a.nif", false},
    {"Meshes\\x**\\a.nif", "Meshes\\xy\\z\\a.nif", true},
    {"Icons\\a;b c.tga", "Icons\\a;b c.tga", true},
    {"Textures", "Textures\\a.dds", false},
};

class KeepPatternTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(KeepPatternTest, MatchesTheWholeStoredPath) {
    const MatchCase& c = GetParam();
    // The pattern is compiled afresh for each row, and both texts are printed on failure because
    // the rows have no names.
    EXPECT_EQ(KeepPattern(c.pattern, 1).Matches(c.path), c.matches) << c.pattern << " against " << c.path;
}

INSTANTIATE_TEST_SUITE_P(Cases, KeepPatternTest, ::testing::ValuesIn(MATCH_CASES));

}  // namespace
}  // namespace zv
