#pragma once
// What a message box of a given MB_ type looks like: icon, buttons, default button. Free of
// any toolkit; the widget code only maps these to its own kinds.

namespace zv::gui {

// The icon a box shows.
enum class BoxIcon { None, Error, Question, Warning, Information };

// The buttons a box offers.
enum class BoxButtons { Ok, YesNo };

// The look of one message box.
struct BoxStyle {
    BoxIcon icon = BoxIcon::None;
    BoxButtons buttons = BoxButtons::Ok;
    bool secondIsDefault = false;  // the second button (No) is the default, else the first
};

// The look of a box of an MB_ type; button kinds other than Yes/No get a single OK button.
BoxStyle StyleOfBox(unsigned type);

// Which button a box answers with when it is closed without a button being pressed: the
// cancelling one (No for Yes/No, OK for a single OK).
int AnswerWhenClosed(const BoxStyle& style);

}  // namespace zv::gui
