// The toolkit-free pieces of the Qt dialog: box looks, file type entries.

#include <gtest/gtest.h>

#include "app/commands.h"
#include "log/ui.h"
#include "gui/box_style.h"
#include "gui/file_filters.h"

namespace zv::gui {
namespace {

// Checks two mappings that need no window: message box type flags to a look and a closing answer,
// and file type entries to the texts of a file dialog. Values go in, results are compared, and the
// tests share no state. The second test also walks the command table, so a file-asking command
// added there is checked without an edit here.
TEST(BoxLooks, TypesGiveIconButtonsAndDefault) {
    struct Case {
        unsigned type;
        BoxIcon icon;
        BoxButtons buttons;
        bool secondIsDefault;
        // The answer of a box dismissed without a button: IDNO in both YesNo rows, whichever
        // button is the default, and IDOK with a single button.
        int closedAnswer;
    };
    const Case cases[] = {
        {MB_OK | MB_ICONERROR, BoxIcon::Error, BoxButtons::Ok, false, IDOK},
        {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, BoxIcon::Question, BoxButtons::YesNo, true, IDNO},
        {MB_YESNO | MB_ICONQUESTION, BoxIcon::Question, BoxButtons::YesNo, false, IDNO},
        {MB_OK | MB_ICONWARNING, BoxIcon::Warning, BoxButtons::Ok, false, IDOK},
        {MB_OK | MB_ICONINFORMATION, BoxIcon::Information, BoxButtons::Ok, false, IDOK},
        {MB_OK, BoxIcon::None, BoxButtons::Ok, false, IDOK},
        {MB_OK | MB_DEFBUTTON2, BoxIcon::None, BoxButtons::Ok, false, IDOK},  // one button: it is the default
    };
    for (const Case& c : cases) {
        const BoxStyle style = StyleOfBox(c.type);
        EXPECT_EQ(style.icon, c.icon) << std::hex << c.type;
        EXPECT_EQ(style.buttons, c.buttons) << std::hex << c.type;
        EXPECT_EQ(style.secondIsDefault, c.secondIsDefault) << std::hex << c.type;
        EXPECT_EQ(AnswerWhenClosed(style), c.closedAnswer) << std::hex << c.type;
    }
}

TEST(FileTypes, EntriesKeepTheirDescriptionAndEveryFileMatchesAll) {
    EXPECT_EQ(FilterText({"Configuration Files (*.cfg)", "*.cfg"}), "Configuration Files (*.cfg)");
    EXPECT_EQ(FilterText({"All Files (*.*)", "*.*"}), "All Files (*.*)");
    EXPECT_EQ(FilterText({"Text Files", "*.txt"}), "Text Files (*.txt)");
    // The pattern is left off only when the description already shows that same pattern. "(*.cfg)"
    // is not "*.txt", so "(*.txt)" is still added.
    EXPECT_EQ(FilterText({"Odd (*.cfg)", "*.txt"}), "Odd (*.cfg) (*.txt)");
    EXPECT_TRUE(MatchesEveryFile("*.*"));
    EXPECT_TRUE(MatchesEveryFile("*"));
    EXPECT_FALSE(MatchesEveryFile("*.cfg"));
    for (const Command& command : Commands()) {
        if (command.ask != CommandAsk::SaveFile && command.ask != CommandAsk::OpenFile) continue;
        const std::vector<std::string> texts = FilterTexts(DialogRequest(command).filters);
        ASSERT_EQ(texts.size(), 2u) << command.cliName;
        // The table's description has to come back unchanged, so it must already show its own
        // pattern in brackets; a bare "Text Files" would come back longer and fail.
        EXPECT_EQ(texts[0], command.filterDescription);
        EXPECT_EQ(texts[1], "All Files (*.*)");
    }
}

}  // namespace
}  // namespace zv::gui
