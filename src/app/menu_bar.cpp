/*
 * Keeps the menus as constant tables and works out each item's text, kind and availability from
 * them. A front end walks the menus from MenuBar, or finds one item by id, and ItemText and
 * IsCommandItem look that id up in the command table. Availability takes two steps:
 * CurrentDialogState gathers the facts once, then ItemEnabled tests an item's rule against them
 * without looking at the disk. The state is a snapshot, so it must be taken again after the folder
 * or the running work changes.
 */
#include "app/menu_bar.h"

#include "app/commands.h"
#include "app/main_dialog.h"
#include "log/message_log.h"
#include "operations/rename_journal.h"
#include "platform/fs.h"

namespace zv {
namespace {

constexpr MenuItem FILE_ITEMS[] = {
    {IDM_OPEN_FOLDER, ItemRule::Idle, "Ctrl+O"},
    {IDM_OPEN_LOG, ItemRule::LogExists},
    {IDM_SEPARATOR, ItemRule::Always},
    {IDM_QUIT, ItemRule::Idle, "Ctrl+Q"},
};

// The commands beyond the buttons: the rename's preview and its undo, the check, the archives.
constexpr MenuItem TOOLS_ITEMS[] = {
    {IDC_PREVIEW_RENAME, ItemRule::IdleInModFolder},
    {IDC_UNDO, ItemRule::IdleWithUndo},
    {IDM_SEPARATOR, ItemRule::Always},
    {IDC_CHECK, ItemRule::IdleInModFolder},
    {IDM_SEPARATOR, ItemRule::Always},
    {IDC_VERIFY, ItemRule::Idle},
    {IDC_LIST, ItemRule::Idle},
    {IDC_EXTRACT, ItemRule::Idle},
};

constexpr MenuItem HELP_ITEMS[] = {
    {IDM_USER_GUIDE, ItemRule::Always, "F1"},
    {IDM_ABOUT, ItemRule::Always},
};

constexpr Menu MENUS[] = {
    {"&File", FILE_ITEMS},
    {"&Tools", TOOLS_ITEMS},
    {"&Help", HELP_ITEMS},
};

// The text of the dialog's own items.
struct OwnItem {
    std::uint16_t id;
    const char* text;
};
constexpr OwnItem OWN_ITEMS[] = {
    {IDM_OPEN_FOLDER, "Open mod folder..."},
    {IDM_OPEN_LOG, "Open zorvalith.log"},
    {IDM_QUIT, "Quit"},
    {IDM_USER_GUIDE, "User guide"},
    {IDM_ABOUT, "About Zorvalith"},
};

}  // namespace

std::span<const Menu> MenuBar() { return MENUS; }

// The result points into the constant tables, so it stays valid for the whole run and must not be
// freed.
const MenuItem* FindMenuItem(std::uint16_t id) {
    // Separators sit in the tables too; without this line id 0 would find the first one in File.
    if (id == IDM_SEPARATOR) return nullptr;
    for (const Menu& menu : MENUS)
        for (const MenuItem& item : menu.items)
            if (item.id == id) return &item;
    return nullptr;
}

bool IsCommandItem(const MenuItem& item) { return item.id != IDM_SEPARATOR && FindCommand(item.id) != nullptr; }

const char* ItemText(const MenuItem& item) {
    // A command without a menu text falls through to the dialog's own texts.
    if (const Command* command = FindCommand(item.id); command != nullptr && command->menuText != nullptr)
        return command->menuText;
    for (const OwnItem& own : OWN_ITEMS)
        if (own.id == item.id) return own.text;
    return "";
}

DialogState CurrentDialogState() {
    DialogState state;
    state.busy = IsBusy();
    state.modFolder = MissingSubfolders().empty();
    // Outside a complete mod folder this and undoable stay false, and neither lookup is made.
    state.interruptedRename = state.modFolder && HasInterruptedRename();
    state.undoable = state.modFolder && platform::Exists(JOURNAL_PATH);
    state.logExists = platform::Exists(LOG_FILE_NAME);
    return state;
}

bool ItemEnabled(const MenuItem& item, const DialogState& state) {
    switch (item.rule) {
        case ItemRule::Always: return true;
        case ItemRule::Idle: return !state.busy;
        case ItemRule::IdleInModFolder: return !state.busy && state.modFolder && !state.interruptedRename;
        // An interrupted rename does not block this rule: idle in a mod folder with a journal
        // present, the preview and the check are greyed out while undo can still be chosen.
        case ItemRule::IdleWithUndo: return !state.busy && state.modFolder && state.undoable;
        case ItemRule::LogExists: return state.logExists;
    }
    return false;
}

std::string AboutText() {
    return "Zorvalith " ZV_VERSION
           "\n\nRenames and moves the textures, icons and meshes of a mod folder and rewrites every "
           "NIF mesh and ESP/ESM plugin that names them; reports which resources are used and by "
           "whom, deletes the unused ones and packs BSA archives.\n\n"
           "Help > User guide tells how; every command's account goes to zorvalith.log in the mod "
           "folder.";
}

}  // namespace zv
