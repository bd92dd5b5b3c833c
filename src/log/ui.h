#pragma once
// The user-interface port: exactly what the main dialog offers the core. The GUI implements it
// with widgets, the command line with the terminal, the tests with a recording fake.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zv {

// Message box types and results, with the values the dialog's platform gives them.
inline constexpr unsigned MB_OK = 0x0;
inline constexpr unsigned MB_YESNO = 0x4;
inline constexpr unsigned MB_ICONERROR = 0x10;
inline constexpr unsigned MB_ICONQUESTION = 0x20;
inline constexpr unsigned MB_ICONWARNING = 0x30;
inline constexpr unsigned MB_ICONINFORMATION = 0x40;
inline constexpr unsigned MB_DEFBUTTON2 = 0x100;
inline constexpr unsigned MB_BUTTONS_MASK = 0xF;
inline constexpr unsigned MB_ICON_MASK = 0xF0;
inline constexpr unsigned MB_DEFBUTTON_MASK = 0xF00;
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// File dialog flags.
inline constexpr unsigned OFN_OVERWRITEPROMPT = 0x2;
inline constexpr unsigned OFN_HIDEREADONLY = 0x4;
inline constexpr unsigned OFN_PATHMUSTEXIST = 0x800;
inline constexpr unsigned OFN_FILEMUSTEXIST = 0x1000;

// The five command buttons; the button id is the command id.
inline constexpr std::uint16_t IDC_TEMPLATE = 1000;
inline constexpr std::uint16_t IDC_RENAME = 1001;
inline constexpr std::uint16_t IDC_REPORT = 1002;
inline constexpr std::uint16_t IDC_DELETE = 1003;
inline constexpr std::uint16_t IDC_BSA = 1004;
inline constexpr std::uint16_t IDC_LOG = 1008;
// The archive commands beyond the buttons (the command line, the Tools menu).
inline constexpr std::uint16_t IDC_LIST = 1020;
inline constexpr std::uint16_t IDC_VERIFY = 1021;
inline constexpr std::uint16_t IDC_EXTRACT = 1022;
// The check of missing references (the command line, the Tools menu).
inline constexpr std::uint16_t IDC_CHECK = 1030;

// One entry of a file dialog's type list: description and pattern.
struct FileFilter {
    std::string description;
    std::string pattern;
};

// What a file dialog is asked to show. The first filter is preselected; no default extension.
struct FileDialogRequest {
    bool save = false;  // Save dialog, else Open dialog
    std::vector<FileFilter> filters;
    unsigned flags = 0;  // OFN_ flags
};

class Ui {
public:
    virtual ~Ui() = default;
    // Appends one line to the Execution log list.
    virtual void AddListLine(std::string_view text) = 0;
    // The number of lines in the list.
    virtual int ListLineCount() = 0;
    // Removes every line of the list.
    virtual void ClearList() = 0;
    // Sets the horizontal scroll extent of the list, in pixels.
    virtual void SetListHorizontalExtent(int pixels) = 0;
    // Makes a line (from 0) the first visible line of the list.
    virtual void SetListTopLine(int line) = 0;
    // Enables or disables one command button.
    virtual void EnableButton(std::uint16_t id, bool enabled) = 0;
    // Enables or disables several command buttons, in order, as one call each would; a front
    // end may do it in one step.
    virtual void EnableButtons(std::span<const std::uint16_t> ids, bool enabled) {
        for (const std::uint16_t id : ids) EnableButton(id, enabled);
    }
    // Shows a message box (MB_ type, text, title) and returns the button that closed it (ID).
    virtual int ShowMessageBox(unsigned type, const std::string& text, const std::string& title) = 0;
    // Asks for a file; the chosen path as given, or nothing when cancelled.
    virtual std::optional<std::string> AskFile(const FileDialogRequest& request) = 0;
    // Shows how far a long step is ("Updating meshes 1234/7300") until EndProgress; a front
    // end without a place for it shows nothing.
    virtual void ShowProgress(const std::string& text) { static_cast<void>(text); }
    // Takes the progress away.
    virtual void EndProgress() {}
    // Whether every Yes/No question is answered Yes without being shown (the command line's --yes).
    virtual bool AnswersYes() const { return false; }
    // Whether the front end offers the dialog's menu bar, so that messages may name its items.
    virtual bool OffersMenuBar() const { return false; }
};

}  // namespace zv
