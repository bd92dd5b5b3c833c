#pragma once
// The dialog's menu bar as a table, free of any toolkit, so that every front end draws the same
// menus: File, Tools and Help, their items in order, and the rule that greys each item out when
// it cannot run. The Tools items are commands of the command table; the others are the dialog's
// own, which each front end carries out itself (a folder chooser, a text viewer, a box).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zv {

// The dialog's own menu items; the Tools items take their command's id.
inline constexpr std::uint16_t IDM_OPEN_FOLDER = 1201;
inline constexpr std::uint16_t IDM_OPEN_LOG = 1202;
inline constexpr std::uint16_t IDM_QUIT = 1203;
inline constexpr std::uint16_t IDM_USER_GUIDE = 1211;
inline constexpr std::uint16_t IDM_ABOUT = 1212;
// The id of a separator line between items.
inline constexpr std::uint16_t IDM_SEPARATOR = 0;

// When an item can be chosen.
enum class ItemRule {
    Always,           // at any time
    Idle,             // while no operation runs
    IdleInModFolder,  // idle, the four subfolders present and no interrupted rename waiting
    IdleWithUndo,     // idle, the four subfolders present and a change to take back
    LogExists,        // the working directory holds zorvalith.log
};

// One item of a menu, or a separator (IDM_SEPARATOR).
struct MenuItem {
    std::uint16_t id;
    ItemRule rule;
    const char* shortcut = nullptr;  // "Ctrl+Q", "F1" (a toolkit's key sequence text), or none
};

// One menu of the bar. The title's "&" marks the letter that opens it with Alt.
struct Menu {
    const char* title;
    std::span<const MenuItem> items;
};

// The menus of the bar, left to right.
std::span<const Menu> MenuBar();

// The item of an id anywhere in the bar (no separator), or none.
const MenuItem* FindMenuItem(std::uint16_t id);

// The item's text: a command's menu text from the command table, else the dialog's own.
const char* ItemText(const MenuItem& item);

// Whether the item runs a command of the command table (the Tools items).
bool IsCommandItem(const MenuItem& item);

// What the rules look at.
struct DialogState {
    bool busy = false;               // an operation runs
    bool modFolder = false;          // the four mandatory subfolders are present
    bool interruptedRename = false;  // a rename waits to be taken back
    bool undoable = false;           // a change can be taken back
    bool logExists = false;          // zorvalith.log is in the working directory
};

// The state now, from the busy mark and the working directory.
DialogState CurrentDialogState();

// Whether an item can be chosen in a state.
bool ItemEnabled(const MenuItem& item, const DialogState& state);

// The Help menu's About box: its title and text.
inline constexpr const char* ABOUT_TITLE = "About Zorvalith";
std::string AboutText();

// The user guide (zorvalith.txt) as the program carries it.
std::string_view UserGuideText();

}  // namespace zv
