#pragma once
// The folder choices of the dialog logic on Windows: the settings under the current user's
// registry key Software\zorvalith\zorvalith, the system's folder chooser and an error box.

#include <optional>
#include <string>

#include "app/mod_folder.h"
#include "gui-win32/windows_ui.h"

namespace zv::win32 {

// The registry key, below HKEY_CURRENT_USER, that keeps the settings.
inline constexpr const wchar_t* SETTINGS_KEY = L"Software\\zorvalith\\zorvalith";

class Win32FolderChoices final : public FolderChoices {
public:
    // Choosers and boxes are owned by owner (none: they stand alone).
    explicit Win32FolderChoices(HWND owner) : owner_(owner) {}

    std::optional<std::string> Remembered(const char* key) override;
    void Remember(const char* key, const std::string& folder) override;
    std::optional<std::string> AskFolder(const std::string& title, const std::string& offered) override;
    void ShowError(const std::string& text) override;

private:
    HWND owner_;
};

}  // namespace zv::win32
