// The main dialog's layout in dialog units, and their conversion to pixels.

#include "app/dialog_layout.h"

#include <gtest/gtest.h>

#include "app/commands.h"
#include "log/ui.h"

namespace zv {
namespace {

TEST(DialogUnits, BaseUnitsRoundTheAverageWidthAndTakeTheHeight) {
    struct Case {
        int alphabetWidth, height, x, y;
    };
    // 52 letters: 286 px is 5.5 a letter (rounds to 6), 337 px 6.48 (6), 338 px 6.5 (7).
    for (const Case c : {Case{286, 13, 6, 13}, Case{312, 13, 6, 13}, Case{337, 15, 6, 15}, Case{338, 15, 7, 15},
                         Case{364, 16, 7, 16}}) {
        // 364 px over 52 letters is exactly 7 and 312 px exactly 6, so the cases cover whole
        // averages as well as both sides of the half.
        const BaseUnits base = BaseUnitsOfFont(c.alphabetWidth, c.height);
        EXPECT_EQ(base.x, c.x) << c.alphabetWidth;
        EXPECT_EQ(base.y, c.height) << c.height;
    }
}

TEST(DialogUnits, RectanglesScaleByAQuarterAndAnEighthRounded) {
    const BaseUnits base{6, 13};
    const DialogRect dialog = ToPixels(DIALOG_UNITS, base);
    // The only whole width that gives 402 at base 6 is 268 units: 268 * 6 / 4.
    EXPECT_EQ(dialog.width, 402);
    EXPECT_EQ(dialog.height, 340);  // 209 * 13 / 8 = 339.6
    const DialogRect button = ToPixels({12, 12, 114, 18}, base);
    EXPECT_EQ(button.x, 18);
    EXPECT_EQ(button.y, 20);  // 19.5 rounds up
    EXPECT_EQ(button.width, 171);
    EXPECT_EQ(button.height, 29);  // 29.25
    // A second base shows that both factors come from the argument: x is 6 * 7 / 4, y is 87 * 16 /
    // 8, and the height 120 * 16 / 8 comes out whole.
    const DialogRect list = ToPixels({6, 87, 258, 120}, {7, 16});
    EXPECT_EQ(list.x, 11);  // 10.5
    EXPECT_EQ(list.y, 174);
    EXPECT_EQ(list.width, 452);  // 451.5
    EXPECT_EQ(list.height, 240);
}

TEST(DialogUnits, TheLayoutHoldsEveryControlWithItsText) {
    const auto& controls = DialogControls();
    int buttons = 0;
    for (const DialogControl& control : controls) {
        if (control.kind != ControlKind::PushButton) continue;
        ++buttons;
        // The button's id doubles as the command's id, so the caption can be compared with the
        // command table instead of being repeated here.
        const Command* command = FindCommand(static_cast<std::uint16_t>(control.id));
        ASSERT_NE(command, nullptr) << control.id;
        EXPECT_STREQ(ControlText(control), command->buttonText);
    }
    // Without this count the loop would pass on a layout that holds no buttons.
    EXPECT_EQ(buttons, 5);
    // These positions are fixed: a control inserted ahead of them shifts every index below.
    EXPECT_STREQ(ControlText(controls[5]), "Rename functions");
    EXPECT_STREQ(ControlText(controls[6]), "Other functions");
    EXPECT_STREQ(ControlText(controls[7]), "Execution log");
    EXPECT_EQ(controls[8].id, IDC_LOG);
}

}  // namespace
}  // namespace zv
