#pragma once
// The main dialog's layout in dialog units, and their conversion to pixels with the dialog
// font's metrics. Free of any toolkit, so that every front end places what this file says: the
// Qt dialog converts it with its font, the Windows dialog's resource holds the same units.

#include <array>
#include <cstdint>

namespace zv {

// What kind of control one entry of the layout is.
enum class ControlKind { PushButton, GroupBox, CentredLabel, ListBox };

// A rectangle: in dialog units in the layout, in pixels after conversion.
struct DialogRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// One control of the dialog, in creation (and tab) order.
struct DialogControl {
    int id;             // the control id; -1 for the frames and the label
    ControlKind kind;
    const char* text;   // the group box or label text; buttons take theirs from the command table
    DialogRect units;   // position and size in dialog units
};

// The dialog's caption.
inline constexpr const char* DIALOG_CAPTION = "Zorvalith";
// The client area in dialog units.
inline constexpr DialogRect DIALOG_UNITS = {0, 0, 268, 209};

// Every control of the dialog, in creation order.
const std::array<DialogControl, 9>& DialogControls();

// The text a control shows: a button's from the command table, the others' from the layout.
const char* ControlText(const DialogControl& control);

// Pixels per 4 horizontal and per 8 vertical dialog units: the font's average character
// width and its character height.
struct BaseUnits {
    int x = 0;
    int y = 0;
};

// The base units of a font, from the pixel width of the 52 letters A to Z and a to z written
// in it and its character height. The average width is rounded to the nearest pixel.
BaseUnits BaseUnitsOfFont(int alphabetWidth, int charHeight);

// A dialog unit rectangle in pixels: x and width scaled by base.x / 4, y and height by
// base.y / 8, each rounded to the nearest pixel.
DialogRect ToPixels(const DialogRect& units, BaseUnits base);

// The 52 letters whose width gives the average character width.
inline constexpr const char* AVERAGE_WIDTH_SAMPLE = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

}  // namespace zv
