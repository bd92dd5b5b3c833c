#include "gui-win32/menu_bar.h"

#include <cstring>
#include <string_view>

#include "gui-win32/wide_text.h"

namespace zv::win32 {
namespace {

// The item's text with its shortcut after a tab, where the system shows it.
std::wstring Label(const MenuItem& item) {
    std::wstring label = Widen(ItemText(item));
    if (item.shortcut != nullptr) label += L"\t" + Widen(item.shortcut);
    return label;
}

}  // namespace

HMENU MakeMenuBar() {
    HMENU bar = CreateMenu();
    if (bar == nullptr) return nullptr;
    for (const Menu& table : MenuBar()) {
        HMENU menu = CreatePopupMenu();  // destroyed with the bar
        if (menu == nullptr) continue;
        for (const MenuItem& item : table.items) {
            if (item.id == IDM_SEPARATOR)
                AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            else
                AppendMenuW(menu, MF_STRING, item.id, Label(item).c_str());
        }
        AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(menu), Widen(table.title).c_str());
    }
    return bar;
}

void ApplyItemStates(HMENU menu, const DialogState& state) {
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        const UINT id = GetMenuItemID(menu, i);
        if (id == 0 || id == static_cast<UINT>(-1)) continue;  // a separator or a submenu
        if (const MenuItem* item = FindMenuItem(static_cast<std::uint16_t>(id)))
            EnableMenuItem(menu, id, MF_BYCOMMAND | (ItemEnabled(*item, state) ? MF_ENABLED : MF_GRAYED));
    }
}

std::optional<ACCEL> AcceleratorOf(const char* shortcut, WORD id) {
    ACCEL accel{FVIRTKEY, 0, id};
    std::string_view rest(shortcut);
    for (;;) {
        const std::size_t plus = rest.find('+');
        if (plus == std::string_view::npos) break;
        const std::string_view modifier = rest.substr(0, plus);
        if (modifier == "Ctrl")
            accel.fVirt |= FCONTROL;
        else if (modifier == "Shift")
            accel.fVirt |= FSHIFT;
        else if (modifier == "Alt")
            accel.fVirt |= FALT;
        else
            return std::nullopt;
        rest.remove_prefix(plus + 1);
    }
    if (rest.size() == 1 && ((rest[0] >= 'A' && rest[0] <= 'Z') || (rest[0] >= '0' && rest[0] <= '9'))) {
        accel.key = static_cast<WORD>(rest[0]);
    } else if (rest.size() >= 2 && rest.size() <= 3 && rest[0] == 'F') {
        int number = 0;
        for (const char c : rest.substr(1)) {
            if (c < '0' || c > '9') return std::nullopt;
            number = number * 10 + (c - '0');
        }
        if (number < 1 || number > 24) return std::nullopt;
        accel.key = static_cast<WORD>(VK_F1 + number - 1);
    } else {
        return std::nullopt;
    }
    return accel;
}

HACCEL MakeAccelerators() {
    std::vector<ACCEL> table;
    for (const Menu& menu : MenuBar())
        for (const MenuItem& item : menu.items)
            if (item.shortcut != nullptr)
                if (const std::optional<ACCEL> accel = AcceleratorOf(item.shortcut, item.id)) table.push_back(*accel);
    if (table.empty()) return nullptr;
    return CreateAcceleratorTableW(table.data(), static_cast<int>(table.size()));
}

}  // namespace zv::win32
