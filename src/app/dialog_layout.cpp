/*
 * Keeps the dialog's controls as a constant table in dialog units and converts such units to
 * pixels. BaseUnitsOfFont turns font measurements into the base units that ToPixels scales by.
 * Button captions come from the command table by id, so an id without a command shows empty text.
 */
#include "app/dialog_layout.h"

#include "app/commands.h"
#include "log/ui.h"

namespace zv {
namespace {

constexpr int NO_ID = -1;

const std::array<DialogControl, 9> CONTROLS = {{
    {IDC_TEMPLATE, ControlKind::PushButton, nullptr, {12, 12, 114, 18}},
    {IDC_RENAME, ControlKind::PushButton, nullptr, {12, 36, 114, 18}},
    {IDC_REPORT, ControlKind::PushButton, nullptr, {144, 12, 114, 18}},
    {IDC_DELETE, ControlKind::PushButton, nullptr, {144, 36, 114, 18}},
    {IDC_BSA, ControlKind::PushButton, nullptr, {144, 60, 114, 18}},
    {NO_ID, ControlKind::GroupBox, "Rename functions", {6, 0, 126, 60}},
    {NO_ID, ControlKind::GroupBox, "Other functions", {138, 0, 126, 84}},
    {NO_ID, ControlKind::CentredLabel, "Execution log", {6, 75, 48, 8}},
    {IDC_LOG, ControlKind::ListBox, nullptr, {6, 87, 258, 120}},
}};

// value * numerator / denominator, rounded half away from zero (positive denominators).
int ScaleRounded(int value, int numerator, int denominator) {
    const long long product = static_cast<long long>(value) * numerator;
    const long long half = denominator / 2;
    // Division truncates toward zero, so half takes the product's sign: -3 * 6 / 4 gives (-18 - 2)
    // / 4 = -5.
    const long long scaled = product >= 0 ? (product + half) / denominator : (product - half) / denominator;
    return static_cast<int>(scaled);
}

}  // namespace

const std::array<DialogControl, 9>& DialogControls() { return CONTROLS; }

const char* ControlText(const DialogControl& control) {
    // Returns before the cast below, which would turn NO_ID into 65535.
    if (control.kind != ControlKind::PushButton) return control.text != nullptr ? control.text : "";
    const Command* command = FindCommand(static_cast<std::uint16_t>(control.id));
    return command != nullptr ? command->buttonText : "";
}

// A width of 338 gives 13, then 14 / 2 = 7.
BaseUnits BaseUnitsOfFont(int alphabetWidth, int charHeight) {
    // Average over 26 letters, rounded: half the width of the 52, over 26, plus one half.
    return {(alphabetWidth / 26 + 1) / 2, charHeight};
}

// Position and size round separately, so edges can shift by a pixel: with base.x 7, x 6 and width
// 126 become 11 and 221, ending at 232, while 132 units alone give 231.
DialogRect ToPixels(const DialogRect& units, BaseUnits base) {
    return {ScaleRounded(units.x, base.x, 4), ScaleRounded(units.y, base.y, 8),
            ScaleRounded(units.width, base.x, 4), ScaleRounded(units.height, base.y, 8)};
}

}  // namespace zv
