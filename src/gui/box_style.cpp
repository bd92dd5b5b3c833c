/*
 * Translates the bit fields of an MB_ type into a BoxStyle, masking out each field before
 * comparing it, and derives from that style the answer for a box closed without a choice.
 */
#include "gui/box_style.h"

#include "log/ui.h"

namespace zv::gui {

BoxStyle StyleOfBox(unsigned type) {
    BoxStyle style;
    switch (type & MB_ICON_MASK) {
        case MB_ICONERROR: style.icon = BoxIcon::Error; break;
        case MB_ICONQUESTION: style.icon = BoxIcon::Question; break;
        case MB_ICONWARNING: style.icon = BoxIcon::Warning; break;
        case MB_ICONINFORMATION: style.icon = BoxIcon::Information; break;
        default: style.icon = BoxIcon::None; break;
    }
    style.buttons = (type & MB_BUTTONS_MASK) == MB_YESNO ? BoxButtons::YesNo : BoxButtons::Ok;
    // A second-button default is ignored on an OK box.
    style.secondIsDefault = style.buttons == BoxButtons::YesNo && (type & MB_DEFBUTTON_MASK) == MB_DEFBUTTON2;
    return style;
}

int AnswerWhenClosed(const BoxStyle& style) { return style.buttons == BoxButtons::YesNo ? IDNO : IDOK; }

}  // namespace zv::gui
