// The Windows dialog's pieces in the process that shows them, under wine: the Ui port over the
// real dialog resource, called from a worker while the dialog's thread runs its messages; the
// menu bar and its shortcuts from the table; the file dialogs' type list; the texts between
// the window and the core.

#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/commands.h"
#include "app/dialog_layout.h"
#include "app/menu_bar.h"
#include "gui-win32/file_dialog.h"
#include "gui-win32/menu_bar.h"
#include "gui-win32/resource.h"
#include "gui-win32/wide_text.h"
#include "gui-win32/win32_ui.h"

namespace zv::win32 {
namespace {

constexpr std::uint16_t BUTTONS[] = {IDC_TEMPLATE, IDC_RENAME, IDC_REPORT, IDC_DELETE, IDC_BSA};

INT_PTR CALLBACK TestDialogProc(HWND, UINT message, WPARAM, LPARAM second) {
    if (message == WM_INITDIALOG) return TRUE;
    if (message != WM_UI_CALL) return FALSE;
    Win32Ui::RunSentCall(second);
    return TRUE;
}

// The main dialog from the program's resources (hidden: wine without a window manager takes two
// seconds to take a shown window away); work runs on a worker while this thread runs the
// dialog's messages, as the program's own loop does.
class DialogFixture : public ::testing::Test {
protected:
    DialogFixture() {
        dialog = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_MAIN), nullptr, TestDialogProc, 0);
    }
    ~DialogFixture() override {
        if (dialog != nullptr) DestroyWindow(dialog);
    }

    void OnWorker(const std::function<void()>& work) {
        std::atomic<bool> done{false};
        std::thread worker([&] {
            work();
            done = true;
            PostThreadMessageW(thread, WM_NULL, 0, 0);  // wakes the loop below
        });
        MSG message{};
        while (!done && GetMessageW(&message, nullptr, 0, 0) > 0) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        worker.join();
    }

    std::vector<std::wstring> Lines() const {
        std::vector<std::wstring> lines;
        const HWND list = GetDlgItem(dialog, IDC_LOG_LIST);
        const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            std::wstring line(static_cast<std::size_t>(SendMessageW(list, LB_GETTEXTLEN, i, 0)) + 1, L'\0');
            line.resize(static_cast<std::size_t>(SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(line.data()))));
            lines.push_back(line);
        }
        return lines;
    }

    std::wstring Title() const {
        wchar_t title[200] = {};
        GetWindowTextW(dialog, title, 200);
        return title;
    }

    HWND dialog = nullptr;
    DWORD thread = GetCurrentThreadId();
};

TEST_F(DialogFixture, AWorkersListLinesButtonsAndProgressReachTheWindowInOrder) {
    ASSERT_NE(dialog, nullptr);
    Win32Ui ui(dialog);
    int countAfterTwo = -1;
    OnWorker([&] {
        ui.EnableButtons(BUTTONS, false);
        ui.AddListLine("Scanning files...");
        ui.AddListLine("Found 3 file(s) \xCE\xA9");  // UTF-8, the code page the manifest asks for
        countAfterTwo = ui.ListLineCount();
        ui.SetListHorizontalExtent(768);
        ui.ShowProgress("Updating meshes 1/2");
    });
    EXPECT_EQ(countAfterTwo, 2);
    EXPECT_EQ(Lines(), (std::vector<std::wstring>{L"Scanning files...", L"Found 3 file(s) \u03A9"}));
    // The lines scroll sideways as far as the widest, which is narrower than the list here.
    const HWND list = GetDlgItem(dialog, IDC_LOG_LIST);
    RECT area{};
    GetClientRect(list, &area);
    const LRESULT shortExtent = SendMessageW(list, LB_GETHORIZONTALEXTENT, 0, 0);
    EXPECT_GT(shortExtent, 0);
    EXPECT_LT(shortExtent, area.right);
    for (const std::uint16_t id : BUTTONS) EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, id))) << id;
    EXPECT_EQ(Title(), L"Zorvalith - Updating meshes 1/2");

    OnWorker([&] {
        ui.AddListLine(std::string(300, 'W'));
        for (int i = 0; i < 40; ++i) ui.AddListLine("line " + std::to_string(i));
        ui.SetListTopLine(20);
        ui.EndProgress();
        ui.EnableButtons(BUTTONS, true);
    });
    EXPECT_EQ(Lines().size(), 43u);
    EXPECT_GT(SendMessageW(list, LB_GETHORIZONTALEXTENT, 0, 0), area.right);  // the long line's width
    EXPECT_EQ(SendMessageW(GetDlgItem(dialog, IDC_LOG_LIST), LB_GETTOPINDEX, 0, 0), 20);
    for (const std::uint16_t id : BUTTONS) EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, id))) << id;
    EXPECT_EQ(Title(), L"Zorvalith");

    OnWorker([&] { ui.ClearList(); });
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(SendMessageW(list, LB_GETHORIZONTALEXTENT, 0, 0), 0);
}

TEST_F(DialogFixture, TheFileQuestionIsAskedOnTheDialogsThreadOverTheDialog) {
    ASSERT_NE(dialog, nullptr);
    DWORD askedOn = 0;
    HWND owner = nullptr;
    FileDialogRequest asked;
    Win32Ui ui(dialog, [&](HWND window, const FileDialogRequest& request) -> std::optional<std::string> {
        askedOn = GetCurrentThreadId();
        owner = window;
        asked = request;
        return std::string("usage \xCE\xA9.txt");
    });
    std::optional<std::string> chosen;
    OnWorker([&] { chosen = ui.AskFile(DialogRequest(*FindCommand(IDC_REPORT))); });
    EXPECT_EQ(askedOn, thread);
    EXPECT_EQ(owner, dialog);
    EXPECT_TRUE(asked.save);
    EXPECT_EQ(asked.flags, OFN_OVERWRITEPROMPT);
    EXPECT_EQ(chosen, std::string("usage \xCE\xA9.txt"));
}

// The box of the deletion question: owned by the shown dialog, No as its default button, and
// the button pressed is the answer.
TEST_F(DialogFixture, AMessageBoxOverTheDialogAnswersWithTheButtonPressed) {
    ASSERT_NE(dialog, nullptr);
    ShowWindow(dialog, SW_SHOWNOACTIVATE);
    Win32Ui ui(dialog);
    static HWND main = nullptr;
    static HWND box = nullptr;
    static bool noIsDefault = false;
    main = dialog;
    box = nullptr;
    // The box runs its own message loop on this thread; a timer there finds it and presses Yes.
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) {
        if (box != nullptr) return;  // found and answered already
        EnumThreadWindows(
            GetCurrentThreadId(),
            [](HWND window, LPARAM) -> BOOL {
                if (window == main || GetWindow(window, GW_OWNER) != main) return TRUE;
                box = window;
                return FALSE;
            },
            0);
        if (box == nullptr) return;
        const LONG_PTR style = GetWindowLongPtrW(GetDlgItem(box, IDNO), GWL_STYLE);
        noIsDefault = (style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;

        PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDYES, BN_CLICKED), 0);
    });
    int answer = 0;
    OnWorker([&] { answer = ui.ShowMessageBox(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, DELETE_QUESTION, "Zorvalith"); });
    KillTimer(nullptr, timer);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(noIsDefault);
    EXPECT_EQ(answer, IDYES);
}

// Reads the dialog template that the program's resources hold (an extended template).
class TemplateReader {
public:
    explicit TemplateReader(const BYTE* at) : at_(at) {}
    WORD Word() { return Take<WORD>(); }
    DWORD Dword() { return Take<DWORD>(); }
    short Short() { return static_cast<short>(Word()); }
    // A name or an ordinal: the text, or "#" and the number.
    std::wstring NameOrOrdinal() {
        const WORD first = Word();
        if (first == 0xFFFF) return L"#" + std::to_wstring(Word());
        std::wstring text;
        for (WORD c = first; c != 0; c = Word()) text += static_cast<wchar_t>(c);
        return text;
    }
    void AlignToDword() {
        while (reinterpret_cast<std::uintptr_t>(at_) % 4 != 0) ++at_;
    }
    void Skip(std::size_t bytes) { at_ += bytes; }

private:
    template <class T>
    T Take() {
        T value{};
        std::memcpy(&value, at_, sizeof(T));
        at_ += sizeof(T);
        return value;
    }
    const BYTE* at_;
};

// A control's class as the system names it: in capitals, the predefined ones by their name.
std::wstring ClassName(const std::wstring& nameOrOrdinal) {
    if (nameOrOrdinal == L"#128") return L"BUTTON";
    if (nameOrOrdinal == L"#130") return L"STATIC";
    if (nameOrOrdinal == L"#131") return L"LISTBOX";
    std::wstring name = nameOrOrdinal;
    for (wchar_t& c : name)
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
    return name;
}

// The dialog resource is the layout that the Qt dialog places: its size, and each control's
// id, kind, place and text in order.
TEST(DialogResource, HoldsTheLayoutsControlsInItsDialogUnits) {
    const HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(IDD_MAIN), MAKEINTRESOURCEW(5));  // RT_DIALOG
    ASSERT_NE(found, nullptr);
    TemplateReader t(static_cast<const BYTE*>(LockResource(LoadResource(nullptr, found))));
    ASSERT_EQ(t.Word(), 1);       // version of the extended template
    ASSERT_EQ(t.Word(), 0xFFFF);  // its signature
    t.Dword();                    // help id
    EXPECT_EQ(t.Dword(), 0u);     // no extended style
    const DWORD style = t.Dword();
    EXPECT_EQ(style & (DS_SHELLFONT | DS_CENTER | DS_MODALFRAME), DWORD(DS_SHELLFONT | DS_CENTER | DS_MODALFRAME));
    const WORD count = t.Word();
    t.Short();
    t.Short();
    EXPECT_EQ(t.Short(), DIALOG_UNITS.width);
    EXPECT_EQ(t.Short(), DIALOG_UNITS.height);
    EXPECT_EQ(t.NameOrOrdinal(), L"");  // no menu in the template: the bar is made from the table
    EXPECT_EQ(t.NameOrOrdinal(), L"");  // the dialog class
    EXPECT_EQ(t.NameOrOrdinal(), L"Zorvalith");
    EXPECT_EQ(t.Word(), 8);    // points
    EXPECT_EQ(t.Word(), 400);  // weight
    t.Skip(2);                 // italic, character set
    EXPECT_EQ(t.NameOrOrdinal(), L"MS Shell Dlg");
    ASSERT_EQ(count, DialogControls().size());
    for (const DialogControl& control : DialogControls()) {
        SCOPED_TRACE(ControlText(control));
        t.AlignToDword();
        t.Dword();  // help id
        t.Dword();  // extended style
        const DWORD itemStyle = t.Dword();
        const DialogRect units{t.Short(), t.Short(), t.Short(), t.Short()};
        EXPECT_EQ(units.x, control.units.x);
        EXPECT_EQ(units.y, control.units.y);
        EXPECT_EQ(units.width, control.units.width);
        EXPECT_EQ(units.height, control.units.height);
        EXPECT_EQ(static_cast<int>(t.Dword()), control.id);
        const std::wstring type = ClassName(t.NameOrOrdinal());
        EXPECT_EQ(t.NameOrOrdinal(), Widen(ControlText(control)));
        t.Skip(t.Word());  // creation data
        switch (control.kind) {
            case ControlKind::PushButton:
                EXPECT_EQ(type, L"BUTTON");
                EXPECT_EQ(itemStyle & BS_TYPEMASK, DWORD(BS_PUSHBUTTON));  // none is the default button
                break;
            case ControlKind::GroupBox:
                EXPECT_EQ(type, L"BUTTON");
                EXPECT_EQ(itemStyle & BS_TYPEMASK, DWORD(BS_GROUPBOX));
                break;
            case ControlKind::CentredLabel:
                EXPECT_EQ(type, L"STATIC");
                EXPECT_EQ(itemStyle & SS_TYPEMASK, DWORD(SS_CENTER));
                break;
            case ControlKind::ListBox:
                EXPECT_EQ(type, L"LISTBOX");
                EXPECT_EQ(itemStyle & (LBS_SORT | LBS_NOINTEGRALHEIGHT | WS_HSCROLL | WS_VSCROLL),
                          DWORD(LBS_NOINTEGRALHEIGHT | WS_HSCROLL | WS_VSCROLL));
                break;
        }
    }
}

TEST(MenuBar, HoldsTheTablesMenusAndItemsWithTheirShortcutsAndGreysItemsByTheirRules) {
    const HMENU bar = MakeMenuBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(static_cast<std::size_t>(GetMenuItemCount(bar)), MenuBar().size());
    for (std::size_t m = 0; m < MenuBar().size(); ++m) {
        const Menu& table = MenuBar()[m];
        wchar_t title[64] = {};
        GetMenuStringW(bar, static_cast<UINT>(m), title, 64, MF_BYPOSITION);
        EXPECT_EQ(title, Widen(table.title));
        const HMENU menu = GetSubMenu(bar, static_cast<int>(m));
        ASSERT_EQ(static_cast<std::size_t>(GetMenuItemCount(menu)), table.items.size()) << table.title;
        for (std::size_t i = 0; i < table.items.size(); ++i) {
            const MenuItem& item = table.items[i];
            if (item.id == IDM_SEPARATOR) {
                EXPECT_EQ(GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR, MF_SEPARATOR);
                continue;
            }
            EXPECT_EQ(GetMenuItemID(menu, static_cast<int>(i)), item.id);
            wchar_t text[128] = {};
            GetMenuStringW(menu, item.id, text, 128, MF_BYCOMMAND);
            std::wstring expected = Widen(ItemText(item));
            if (item.shortcut != nullptr) expected += L"\t" + Widen(item.shortcut);
            EXPECT_EQ(text, expected);
        }
    }
    // While an operation runs: File > Quit (idle only) is greyed, Help > User guide is not.
    DialogState busy;
    busy.busy = true;
    for (int m = 0; m < GetMenuItemCount(bar); ++m) ApplyItemStates(GetSubMenu(bar, m), busy);
    EXPECT_EQ(GetMenuState(bar, IDM_QUIT, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
    EXPECT_EQ(GetMenuState(bar, IDM_USER_GUIDE, MF_BYCOMMAND) & MF_GRAYED, 0u);
    DestroyMenu(bar);
}

struct ShortcutCase {
    const char* text;
    std::optional<std::pair<BYTE, WORD>> accel;  // flags, key
};

class Shortcut : public ::testing::TestWithParam<ShortcutCase> {};

TEST_P(Shortcut, BecomesItsAccelerator) {
    const ShortcutCase c = GetParam();
    const std::optional<ACCEL> accel = AcceleratorOf(c.text, 7);
    ASSERT_EQ(accel.has_value(), c.accel.has_value());
    if (!accel) return;
    EXPECT_EQ(accel->fVirt, c.accel->first);
    EXPECT_EQ(accel->key, c.accel->second);
    EXPECT_EQ(accel->cmd, 7);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Shortcut,
    ::testing::Values(ShortcutCase{"Ctrl+O", std::pair<BYTE, WORD>(FVIRTKEY | FCONTROL, 'O')},
                      ShortcutCase{"F1", std::pair<BYTE, WORD>(FVIRTKEY, VK_F1)},
                      ShortcutCase{"F12", std::pair<BYTE, WORD>(FVIRTKEY, VK_F12)},
                      ShortcutCase{"Ctrl+Shift+Alt+9", std::pair<BYTE, WORD>(FVIRTKEY | FCONTROL | FSHIFT | FALT, '9')},
                      ShortcutCase{"Cmd+O", std::nullopt}, ShortcutCase{"Ctrl+o", std::nullopt},
                      ShortcutCase{"F0", std::nullopt}, ShortcutCase{"F25", std::nullopt},
                      ShortcutCase{"Ctrl+", std::nullopt}, ShortcutCase{"", std::nullopt}));

TEST(FileDialog, TheTypeListIsEachDescriptionAndPatternNullEndedAndOneNullMore) {
    const FileDialogRequest request = DialogRequest(*FindCommand(IDC_REPORT));
    const std::wstring expected(L"Text Files (*.txt)\0*.txt\0All Files (*.*)\0*.*\0\0", 46);
    EXPECT_EQ(FilterList(request.filters), expected);
}

TEST(WideText, NamesBeyondTheSystemsOldCodePageGoBothWaysAndBrokenOnesAreRefused) {
    ASSERT_EQ(GetACP(), static_cast<UINT>(CP_UTF8)) << "the manifest's code page";
    EXPECT_EQ(Narrow(L"Mod\u00E9 \u03A9\\usage.txt"), std::string("Mod\xC3\xA9 \xCE\xA9\\usage.txt"));
    EXPECT_EQ(Widen("Mod\xC3\xA9 \xCE\xA9"), L"Mod\u00E9 \u03A9");
    EXPECT_EQ(Narrow(std::wstring(1, static_cast<wchar_t>(0xD800))), std::nullopt);  // half a pair
    EXPECT_EQ(Widen("\xFF"), L"\uFFFD");
    EXPECT_EQ(Narrow(L""), std::string());
}

}  // namespace
}  // namespace zv::win32
