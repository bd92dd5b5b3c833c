#include "gui-win32/window_place.h"

#include "gui-win32/folder_choices.h"

namespace zv::win32 {
namespace {

constexpr const wchar_t* PLACE_VALUE = L"windowPlacement";

}  // namespace

bool RestoreWindowPlace(HWND window) {
    WINDOWPLACEMENT place{};
    DWORD bytes = sizeof(place);
    if (RegGetValueW(HKEY_CURRENT_USER, SETTINGS_KEY, PLACE_VALUE, RRF_RT_REG_BINARY, nullptr, &place, &bytes) !=
            ERROR_SUCCESS ||
        bytes != sizeof(place) || place.length != sizeof(place))
        return false;
    // Never started minimised; the system moves a place that is off every screen onto one, and
    // the window's least size holds.
    place.showCmd = place.showCmd == SW_SHOWMAXIMIZED ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    place.flags = 0;
    return SetWindowPlacement(window, &place) != FALSE;
}

void KeepWindowPlace(HWND window) {
    WINDOWPLACEMENT place{};
    place.length = sizeof(place);
    if (!GetWindowPlacement(window, &place)) return;
    // A place that cannot be kept costs only the default place next time.
    RegSetKeyValueW(HKEY_CURRENT_USER, SETTINGS_KEY, PLACE_VALUE, REG_BINARY, &place, sizeof(place));
}

}  // namespace zv::win32
