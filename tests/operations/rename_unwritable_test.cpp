// A rename never leaves a plugin naming a file that is no more: when a plugin field or a book's
// art tag names a file that moves and cannot take its new name (32 characters or more), the
// rename and its preview refuse, listing every such place, and nothing changes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mod_fixture.h"
#include "operations/operations.h"

namespace zv::test {
namespace {

// Writes a small mod with two references to moving files, runs either the real rename or its
// preview on it, and compares the files, the listed lines and the message box with what a refusal
// must give. The test parameter picks the operation, so both runs share one mod and one set of
// expected lines. A separate test takes the longest name that fits through a real rename.
const std::string LONG_NAME = "stone\\a_name_of_32_characters.dds";  // 33 characters
const std::string FITS = "stone\\a_name_of_31_characters.dds";

struct Unwritable {
    const char* name;
    bool preview;
};

class RenameUnwritableTest : public ModFixture, public ::testing::WithParamInterface<Unwritable> {
protected:
    void WriteMod(const std::string& newName) const {
        dir.WriteFile("Textures\\dirt.dds", "dirt");
        dir.WriteFile("Textures\\plan.dds", "plan");
        WritePlugin("Plugins\\mod.esp",
                    {NamedRecord("LTEX", "dirt", "DATA", "dirt.dds"),
                     TestRecord{"BOOK", {{"NAME", Zstring("plans")}, {"TEXT", "<IMG SRC=\"plan.dds\">"}}}});
        // The x keeps the two targets apart and makes the second 34 characters against 33, so each
        // error line shows its own name and length.
        dir.WriteFile("mod.cfg", "[Textures]\ndirt.dds " + newName + "\nplan.dds x" + newName + "\n");
    }
    OperationStatus Run() const { return GetParam().preview ? PreviewRename("mod.cfg") : RenameFiles("mod.cfg"); }
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// Unwritable; without it a failure prints the raw bytes of the parameter.
void PrintTo(const Unwritable& u, std::ostream* out) { *out << u.name; }

TEST_P(RenameUnwritableTest, RefusesListingEveryPlaceAndChangesNothing) {
    WriteMod(LONG_NAME);
    const auto before = ModSnapshot(dir);

    EXPECT_EQ(Run(), OperationStatus::Refused);

    EXPECT_EQ(ModSnapshot(dir), before);
    const std::vector<std::string> places = {
        "ERROR: Plugins\\mod.esp: LTEX dirt DATA cannot take the new name " + LONG_NAME +
            " of dirt.dds (33 characters; at most 31)",
        "ERROR: Plugins\\mod.esp: BOOK plans TEXT cannot take the new name x" + LONG_NAME +
            " of plan.dds (34 characters; at most 31)"};
    std::vector<std::string> listed;
    // Other output lines are ignored, but the error lines must match in number, text and order.
    for (const std::string& line : ui.lines)
        if (line.starts_with("ERROR: ")) listed.push_back(line);
    EXPECT_EQ(listed, places);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_TRUE(ui.boxes[0].text.starts_with("Cannot rename: 2 references could not take their new names"))
        << ui.boxes[0].text;
    if (GetParam().preview) return;
    const std::string log = Log();
    // Searching for both lines as one string also requires them to be adjacent in the log.
    EXPECT_NE(log.find(Crlf(places[0] + "\n" + places[1] + "\n")), std::string::npos) << log;
    EXPECT_NE(log.find("Nothing has been changed."), std::string::npos) << log;
}

// The names become part of the test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Runs, RenameUnwritableTest,
                         ::testing::Values(Unwritable{"Rename", false}, Unwritable{"Preview", true}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(ModFixture, ARenameWhoseNewNamesFitRunsWithoutAWarning) {
    dir.WriteFile("Textures\\dirt.dds", "dirt");
    WritePlugin("Plugins\\mod.esp", {NamedRecord("LTEX", "dirt", "DATA", "dirt.dds")});
    // Cutting the 33 characters to 31 gives stone\a_name_of_31_characters.d, exactly at the limit.
    dir.WriteFile("mod.cfg", "[Textures]\ndirt.dds " + FITS.substr(0, 31) + "\n");
    ASSERT_EQ(RenameFiles("mod.cfg"), OperationStatus::Completed);
    EXPECT_EQ(Log().find("too long"), std::string::npos) << Log();
}

}  // namespace
}  // namespace zv::test
