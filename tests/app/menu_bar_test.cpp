// The menu bar's table: the menus and their items as every front end draws them, the rule that
// greys each item out, the state those rules read from the mod folder, and the switch to another
// mod folder that File > Open mod folder makes.

#include "app/menu_bar.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/main_dialog.h"
#include "app/mod_folder.h"
#include "support/recording_ui.h"
#include "support/temp_dir.h"
#include "tables/tables.h"

namespace zv {
namespace {

using test::RecordingUi;
using test::TempDir;
using test::UiScope;

// A menu's item texts, "-" for a separator.
std::vector<std::string> Texts(const Menu& menu) {
    std::vector<std::string> texts;
    // Separators are recognised by their id before ItemText is called, so no text is needed for
    // them.
    for (const MenuItem& item : menu.items) texts.emplace_back(item.id == IDM_SEPARATOR ? "-" : ItemText(item));
    return texts;
}

TEST(MenuBar, HoldsFileToolsAndHelpWithTheirItemsInOrder) {
    const auto bar = MenuBar();
    ASSERT_EQ(bar.size(), 3u);
    EXPECT_STREQ(bar[0].title, "&File");
    EXPECT_EQ(Texts(bar[0]), (std::vector<std::string>{"Open mod folder...", "Open zorvalith.log", "-", "Quit"}));
    EXPECT_STREQ(bar[1].title, "&Tools");
    EXPECT_EQ(Texts(bar[1]), (std::vector<std::string>{"Preview rename...", "Undo last change", "-",
                                                       "Check missing references...", "-", "Verify BSA archive...",
                                                       "List BSA archive...", "Extract BSA archive..."}));
    EXPECT_STREQ(bar[2].title, "&Help");
    EXPECT_EQ(Texts(bar[2]), (std::vector<std::string>{"User guide", "About Zorvalith"}));
}

// Collects the commands behind the Tools items and compares them, as pointers and in order, with
// the log's own menu. Both menus must therefore refer to the same entries of the command table,
// and reordering one means reordering the other.
TEST(MenuBar, ToolsRunsTheCommandsBeyondTheButtonsAndTheLogMenuOffersTheSame) {
    std::vector<const Command*> tools;
    for (const MenuItem& item : MenuBar()[1].items) {
        if (item.id == IDM_SEPARATOR) continue;
        // Ends the test at an item that runs no command, before the looked-up command is used
        // below.
        ASSERT_TRUE(IsCommandItem(item)) << ItemText(item);
        const Command* command = FindCommand(item.id);
        EXPECT_EQ(command->buttonText, nullptr) << command->menuText;  // a button's command is on its button
        tools.push_back(command);
    }
    EXPECT_EQ(LogMenuCommands(), tools);
    // Every id is one item's, and the dialog's own items run no command.
    for (const Menu& menu : MenuBar())
        for (const MenuItem& item : menu.items) {
            if (item.id == IDM_SEPARATOR) continue;
            // Compares addresses, not contents: if two items shared an id, the lookup could return
            // only one of them and the check would fail for the other. This also requires MenuBar
            // to hand out the same stored items on every call.
            EXPECT_EQ(FindMenuItem(item.id), &item);
            // The Tools menu is singled out by its address, since its items are the ones that do
            // run commands.
            if (&menu != &MenuBar()[1]) {
                EXPECT_FALSE(IsCommandItem(item)) << ItemText(item);
            }
        }
    // Separators share one id, so looking it up must find nothing. The same holds for a command
    // that has a button but no menu item.
    EXPECT_EQ(FindMenuItem(IDM_SEPARATOR), nullptr);
    EXPECT_EQ(FindMenuItem(IDC_TEMPLATE), nullptr);
}

struct EnableCase {
    // Used as the test's name suffix, so it is a single word without spaces.
    const char* name;
    DialogState state;
    std::vector<std::uint16_t> enabled;  // every item enabled in that state
};

class ItemsEnabled : public testing::TestWithParam<EnableCase> {};

// Gathers the enabled ids in bar order and compares the whole list. An item wrongly enabled fails
// just as one wrongly greyed out does, and a new menu item has to be added to each case in which
// it is enabled, at its place in the bar.
TEST_P(ItemsEnabled, FollowTheStateOfTheDialogAndTheFolder) {
    std::vector<std::uint16_t> enabled;
    for (const Menu& menu : MenuBar())
        for (const MenuItem& item : menu.items)
            if (item.id != IDM_SEPARATOR && ItemEnabled(item, GetParam().state)) enabled.push_back(item.id);
    EXPECT_EQ(enabled, GetParam().enabled);
}

// Fields left out keep their defaults: no log and nothing to undo, which is why IDM_OPEN_LOG and
// IDC_UNDO are absent from the first case below. Later cases leave out busy in the same way.
constexpr DialogState IDLE_MOD{.busy = false, .modFolder = true};

// Each case varies the state a little. With an interrupted rename, the preview and the check drop
// out while undo stays. Outside a mod folder, undo is greyed out although undoable is set, so that
// rule needs both flags. While busy, even Quit and the choice of another folder are off.
INSTANTIATE_TEST_SUITE_P(
    States, ItemsEnabled,
    testing::Values(
        EnableCase{"IdleInAModFolder", IDLE_MOD,
                   {IDM_OPEN_FOLDER, IDM_QUIT, IDC_PREVIEW_RENAME, IDC_CHECK, IDC_VERIFY, IDC_LIST, IDC_EXTRACT,
                    IDM_USER_GUIDE, IDM_ABOUT}},
        EnableCase{"WithALogAndARenameToTakeBack",
                   {.modFolder = true, .undoable = true, .logExists = true},
                   {IDM_OPEN_FOLDER, IDM_OPEN_LOG, IDM_QUIT, IDC_PREVIEW_RENAME, IDC_UNDO, IDC_CHECK, IDC_VERIFY,
                    IDC_LIST, IDC_EXTRACT, IDM_USER_GUIDE, IDM_ABOUT}},
        // Only the undo runs while a rename waits to be taken back.
        EnableCase{"WithAnInterruptedRename",
                   {.modFolder = true, .interruptedRename = true, .undoable = true},
                   {IDM_OPEN_FOLDER, IDM_QUIT, IDC_UNDO, IDC_VERIFY, IDC_LIST, IDC_EXTRACT, IDM_USER_GUIDE,
                    IDM_ABOUT}},
        // The archive commands need no mod folder.
        EnableCase{"OutsideAModFolder",
                   {.modFolder = false, .undoable = true},
                   {IDM_OPEN_FOLDER, IDM_QUIT, IDC_VERIFY, IDC_LIST, IDC_EXTRACT, IDM_USER_GUIDE, IDM_ABOUT}},
        // The log can be read and help asked for while a command runs; nothing else.
        EnableCase{"WhileACommandRuns",
                   {.busy = true, .modFolder = true, .undoable = true, .logExists = true},
                   {IDM_OPEN_LOG, IDM_USER_GUIDE, IDM_ABOUT}}),
    [](const testing::TestParamInfo<EnableCase>& test) { return std::string(test.param.name); });

// Builds the folder up and takes it apart step by step, reading the state anew after each change.
// The state is a snapshot: the variable has to be assigned again before a change on disk shows in
// it.
TEST(DialogState, ReadsTheSubfoldersTheJournalAndTheLogFromTheWorkingDirectory) {
    TempDir dir;
    dir.MakeDir("Textures");
    dir.MakeDir("Meshes");
    dir.MakeDir("Icons");
    // An empty journal is enough: its presence makes the rename undoable, and its lack of a final
    // record makes it count as interrupted.
    dir.WriteFile(".zorvalith/rename.journal", "");
    dir.WriteFile("zorvalith.log", "");
    DialogState state = CurrentDialogState();
    EXPECT_FALSE(state.busy);
    EXPECT_FALSE(state.modFolder);  // no Plugins
    EXPECT_FALSE(state.undoable);   // nothing is taken back outside a mod folder
    EXPECT_TRUE(state.logExists);

    // Adds the fourth subfolder while the journal stays untouched, so undoable turns true because
    // of the mod folder alone.
    dir.MakeDir("Plugins");
    std::filesystem::remove(dir.path() / "zorvalith.log");
    state = CurrentDialogState();
    EXPECT_TRUE(state.modFolder);
    EXPECT_TRUE(state.undoable);
    EXPECT_TRUE(state.interruptedRename);  // a journal without its last record
    EXPECT_FALSE(state.logExists);

    // With the journal gone both flags fall together, though the folder is still a mod folder.
    std::filesystem::remove(dir.path() / ".zorvalith/rename.journal");
    state = CurrentDialogState();
    EXPECT_FALSE(state.undoable);
    EXPECT_FALSE(state.interruptedRename);
}

TEST(SwitchModFolder, WritesTheStartupLinesOfTheNewFolderAndKeepsTheOldOnesOnFailure) {
    TempDir first;
    first.MakeModFolders();
    // The false keeps this folder from becoming the working directory, so the dialog starts in the
    // first one and the switch has somewhere to go.
    const TempDir second(false);
    second.MakeModFolders();
    second.WriteFile("Textures/a.dds", "");
    TablesLifetime tables;
    RecordingUi ui;
    UiScope scope(ui);
    InitDialog(ui);
    ASSERT_EQ(ui.lines.size(), 10u);

    ASSERT_TRUE(SwitchModFolder(second.path().string()));
    EXPECT_EQ(std::filesystem::current_path(), second.path());
    EXPECT_EQ(ui.clears, 1);
    // Ten lines and not twenty: the new folder's start-up lines replace the old ones after a
    // single clear.
    ASSERT_EQ(ui.lines.size(), 10u);
    EXPECT_EQ(ui.lines[2], "Using " + second.path().string());
    // Index 2 is the line naming the directory. The counts begin at index 4 with the icons, so the
    // textures are at 5.
    EXPECT_EQ(ui.lines[5], "Found 1 texture file(s)");

    const std::vector<std::string> before = ui.lines;
    const std::string missing = (first.path() / "no such folder").string();
    // The change of directory has to be tried before the list is cleared. In the other order, a
    // failed switch would leave the user with an empty list and no start-up lines for the folder
    // still in use.
    EXPECT_FALSE(SwitchModFolder(missing));
    EXPECT_EQ(ui.lines, before);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "Cannot change to directory " + missing);
    EXPECT_EQ(ui.boxes[0].type, MB_OK | MB_ICONERROR);
    EXPECT_EQ(std::filesystem::current_path(), second.path());
    std::filesystem::current_path(first.path());  // the folder the first TempDir gives back
}

// A chooser that answers from a script and settings in memory.
struct ScriptedChoices final : FolderChoices {
    std::optional<std::string> Remembered(const char*) override { return std::nullopt; }
    void Remember(const char* key, const std::string& folder) override { kept.emplace_back(key, folder); }
    // Notes what was asked and gives back reply, which is empty until a test sets it and so stands
    // for a cancelled dialog. The reply is not used up: later questions get the same answer.
    std::optional<std::string> AskFolder(const std::string& title, const std::string& folder) override {
        asked.emplace_back(title, folder);
        return reply;
    }
    void ShowError(const std::string&) override {}

    std::optional<std::string> reply;
    std::vector<std::pair<std::string, std::string>> asked;  // title, folder offered
    std::vector<std::pair<std::string, std::string>> kept;
};

TEST(OpenModFolder, OffersTheCurrentFolderAndRemembersTheOneSwitchedTo) {
    TempDir first;
    first.MakeModFolders();
    const TempDir second(false);
    second.MakeModFolders();
    TablesLifetime tables;
    RecordingUi ui;
    UiScope scope(ui);
    ScriptedChoices choices;

    // The reply is still unset here. The folder offered must be the working directory, which is
    // the first one, since the second was created without being entered.
    EXPECT_FALSE(OpenModFolder(choices));  // cancelled: nothing changes
    EXPECT_EQ(ui.clears, 0);
    ASSERT_EQ(choices.asked.size(), 1u);
    EXPECT_EQ(choices.asked[0], std::make_pair(std::string(CHOOSE_FOLDER_TITLE), first.path().string()));

    choices.reply = second.path().string();
    EXPECT_TRUE(OpenModFolder(choices));
    EXPECT_EQ(std::filesystem::current_path(), second.path());
    EXPECT_EQ(ui.lines[2], "Using " + second.path().string());
    // Holds exactly one entry, so the cancelled attempt stored nothing and the successful switch
    // stored its folder once, under the key for the last folder.
    EXPECT_EQ(choices.kept, (std::vector<std::pair<std::string, std::string>>{{LAST_FOLDER_KEY, second.path().string()}}));
    // Leaves the second folder before the objects are destroyed, so that it is not the working
    // directory when its TempDir ends.
    std::filesystem::current_path(first.path());
}

TEST(Help, TheProgramCarriesTheUserGuideAndNamesItsVersion) {
    // The comparison is byte for byte against the document in the source tree, so a changed line
    // ending or a guide built in from an older text fails here.
    EXPECT_EQ(UserGuideText(), test::ReadBytes(std::filesystem::path(ZV_SOURCE_DIR) / "docs/zorvalith.txt"));
    // ZV_VERSION has to be a string literal, because it is joined to its neighbours at compile
    // time.
    EXPECT_TRUE(AboutText().starts_with("Zorvalith " ZV_VERSION "\n")) << AboutText();
}

}  // namespace
}  // namespace zv
