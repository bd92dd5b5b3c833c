/*
 * Stores folder choices as registry strings and asks for new ones, converting between the core's
 * narrow text and the system's wide text on the way in and out.
 */
#include "gui-win32/folder_choices.h"

#include <vector>

#include "gui-win32/file_dialog.h"
#include "gui-win32/wide_text.h"

namespace zv::win32 {

std::optional<std::string> Win32FolderChoices::Remembered(const char* key) {
    const std::wstring name = Widen(key);
    DWORD bytes = 0;
    // Without a buffer this only asks for the size; a missing value or one that is not REG_SZ
    // already ends here.
    if (RegGetValueW(HKEY_CURRENT_USER, SETTINGS_KEY, name.c_str(), RRF_RT_REG_SZ, nullptr, nullptr, &bytes) !=
            ERROR_SUCCESS ||
        bytes == 0)
        return std::nullopt;
    // The size is in bytes, so a 16-byte value gets 8 characters and one spare null. The second
    // call fails if the value has outgrown this buffer meanwhile.
    std::vector<wchar_t> value(bytes / sizeof(wchar_t) + 1, L'\0');
    bytes = static_cast<DWORD>(value.size() * sizeof(wchar_t));
    if (RegGetValueW(HKEY_CURRENT_USER, SETTINGS_KEY, name.c_str(), RRF_RT_REG_SZ, nullptr, value.data(), &bytes) !=
        ERROR_SUCCESS)
        return std::nullopt;
    return Narrow(value.data());
}

void Win32FolderChoices::Remember(const char* key, const std::string& folder) {
    const std::wstring name = Widen(key);
    // REG_SZ data is stored with its terminator: a 7-character folder is written as 16 bytes.
    const std::wstring value = Widen(folder);
    // A setting that cannot be kept costs only the offer next time.
    RegSetKeyValueW(HKEY_CURRENT_USER, SETTINGS_KEY, name.c_str(), REG_SZ, value.c_str(),
                    static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

std::optional<std::string> Win32FolderChoices::AskFolder(const std::string& title, const std::string& offered) {
    const std::optional<std::wstring> chosen = AskFolderWithDialog(owner_, Widen(title), Widen(offered));
    if (!chosen) return std::nullopt;
    const std::optional<std::string> narrow = Narrow(*chosen);
    // After the box the caller gets nothing, just as when the user cancels.
    if (!narrow) {
        const std::wstring text = L"This system cannot pass the name to its file services:\n" + *chosen;
        MessageBoxW(owner_, text.c_str(), L"Zorvalith Error", MB_OK | MB_ICONERROR);
    }
    return narrow;
}

void Win32FolderChoices::ShowError(const std::string& text) {
    MessageBoxW(owner_, Widen(text).c_str(), L"Zorvalith Error", MB_OK | MB_ICONERROR);
}

}  // namespace zv::win32
