#include "log/message_log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/fs.h"
#include "platform/clean_line.h"

namespace zv {

namespace {

// The port before a front end sets one: list lines have nowhere to go, boxes go to stderr.
class StderrUi final : public Ui {
public:
    void AddListLine(std::string_view) override {}
    int ListLineCount() override { return 0; }
    void ClearList() override {}
    void SetListHorizontalExtent(int) override {}
    void SetListTopLine(int) override {}
    void EnableButton(std::uint16_t, bool) override {}
    int ShowMessageBox(unsigned, const std::string& text, const std::string&) override {
        std::fprintf(stderr, "%s\n", text.c_str());
        return IDOK;
    }
    std::optional<std::string> AskFile(const FileDialogRequest&) override { return std::nullopt; }
};

StderrUi stderrUi;
Ui* currentUi = &stderrUi;

platform::TextFile currentFile;
// Guards the current file: an interruption's fatal exit writes to it from a thread of its own.
std::mutex currentFileMutex;
// Held by the fatal exit from its start to the end of the process, so that a second one (or a
// normal exit) waits for it instead of running at the same time. Recursive, in case a fatal
// error happens while the first one is being reported.
std::recursive_mutex fatalMutex;
FatalHandler fatalHandler = nullptr;
// The RefusalScopes alive on this thread.
thread_local int refusalScopes = 0;
// Where this thread's fatal errors go in place of ReportFatal, when anywhere.
thread_local FatalDivert fatalDivert = nullptr;

// The list keeps lines scrollable sideways up to this width.
constexpr int LIST_EXTENT_PIXELS = 768;
// The newest line stays the 13th visible line.
constexpr int VISIBLE_LINES = 13;

// Formats like vsnprintf, but never cuts: the whole text, however long.
std::string FormatV(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    char small[1000];
    const int needed = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (needed < 0) return std::string();
    if (static_cast<std::size_t>(needed) < sizeof small) return std::string(small, static_cast<std::size_t>(needed));
    std::vector<char> big(static_cast<std::size_t>(needed) + 1);
    std::vsnprintf(big.data(), big.size(), format, args);
    return std::string(big.data(), static_cast<std::size_t>(needed));
}

}  // namespace

std::string FormatText(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = FormatV(format, args);
    va_end(args);
    return text;
}

void PrintMessage(const char* format, ...) {
    const bool forList = format[0] == '!';
    va_list args;
    va_start(args, format);
    std::string text = FormatV(forList ? format + 1 : format, args);
    va_end(args);
    if (forList) {
        AddLogLine(CleanLine(std::move(text)));
    } else {
        std::lock_guard lock(currentFileMutex);
        currentFile.Write(text);
    }
}

void WriteToCurrentFile(std::string_view text) {
    std::lock_guard lock(currentFileMutex);
    currentFile.Write(text);
}

Ui& CurrentUi() { return *currentUi; }

void SetUi(Ui* ui) { currentUi = ui != nullptr ? ui : &stderrUi; }

void AddLogLine(std::string_view text) {
    Ui& ui = CurrentUi();
    ui.AddListLine(text);
    const int n = ui.ListLineCount();
    if (n == 1) {
        ui.SetListHorizontalExtent(LIST_EXTENT_PIXELS);
    } else if (n >= VISIBLE_LINES) {
        ui.SetListTopLine(n - VISIBLE_LINES);
    }
}

void ClearLog() { CurrentUi().ClearList(); }

namespace {

// A formatted fatal error: to the diversion of this thread when there is one, else reported.
[[noreturn]] void FatalExit(FatalReport report) {
    if (fatalDivert != nullptr) fatalDivert(report);
    ReportFatal(std::move(report));
}

}  // namespace

void ReportFatal(FatalReport report) {
    std::string& message = report.message;
    const std::string& reason = report.reason;
    const bool refused = refusalScopes > 0;
    // Unlocked only when a fuzz target's handler throws out of here, or by a refusal.
    std::unique_lock fatal(fatalMutex);
    {
        std::lock_guard lock(currentFileMutex);
        if (currentFile.IsOpen()) {
            currentFile.Write("\nERROR: " + message + "\n");
            if (!reason.empty()) currentFile.Write("Reason: " + reason + "\n");
            currentFile.Write("\nOperation has been aborted.\n");
            currentFile.Write(refused ? "Nothing has been changed.\n"
                                      : "Any modified files can no longer be trusted - please, delete them!\n");
            message += "\n\nDo not forget to check log file ";
            message += LOG_FILE_NAME;
            currentFile.Close();
        }
    }
    if (refused) {
        CurrentUi().ShowMessageBox(MB_OK | MB_ICONERROR, message, "Zorvalith Error");
        throw OperationRefused{};
    }
    if (fatalHandler != nullptr) {
        fatalHandler(message);
    } else {
        CurrentUi().ShowMessageBox(MB_OK | MB_ICONERROR, message, "Zorvalith Error");
    }
    // End at once from whichever thread: flush every C stream, drop unfinished temporaries,
    // and skip the destructors that the other thread may still be using.
    platform::RemovePendingTemporaries();
    std::fflush(nullptr);
    std::_Exit(1);
}

void FatalError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string message = FormatV(format, args);
    va_end(args);
    FatalExit(FatalReport{std::move(message), std::string()});
}

void FatalErrorBecause(const std::string& reason, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string message = FormatV(format, args);
    va_end(args);
    FatalExit(FatalReport{std::move(message), reason});
}

RefusalScope::RefusalScope() { ++refusalScopes; }

FatalDiversion::FatalDiversion(FatalDivert divert) : previous_(fatalDivert) { fatalDivert = divert; }

FatalDiversion::~FatalDiversion() { fatalDivert = previous_; }

RefusalScope::~RefusalScope() { --refusalScopes; }

void SetFatalHandler(FatalHandler handler) { fatalHandler = handler; }

void ExitProcess(int code) {
    // Waits for a fatal exit that has begun on another thread; that one then ends the process.
    fatalMutex.lock();
    std::fflush(nullptr);
    std::exit(code);
}

void FatalOnException(const std::exception& e) { FatalError("Internal error: %s", e.what()); }

int ShowMessage(unsigned type, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string message = FormatV(format, args);
    va_end(args);
    return CurrentUi().ShowMessageBox(type, message, "Zorvalith");
}

void RemoveLeftoversBeside(std::string_view target) {
    for (const std::string& removed : platform::RemoveTemporariesOfEndedRunsBeside(target))
        PrintMessage("!Removed leftover temporary file %s", removed.c_str());
}

bool OpenCurrentFile(std::string_view path, platform::LinkPolicy links) {
    std::lock_guard lock(currentFileMutex);
    return currentFile.Open(path, links);
}

CurrentFileScope::CurrentFileScope() {
    if (!OpenCurrentFile(LOG_FILE_NAME)) FatalError("Cannot create log file %s", LOG_FILE_NAME);
}

CurrentFileScope::CurrentFileScope(std::string chosenPath) : path_(std::move(chosenPath)) {
    // A chosen file may lie outside any mod folder: what ended runs left beside it goes first.
    RemoveLeftoversBeside(path_);
    if (!OpenCurrentFile(path_, platform::LinkPolicy::FollowLink)) FatalError("Cannot create file %s", path_.c_str());
}

void CurrentFileScope::Finish() {
    if (CloseCurrentFile()) return;
    if (path_.empty()) FatalError("Cannot write log file %s", LOG_FILE_NAME);
    FatalError("Cannot write file %s", path_.c_str());
}

bool CloseCurrentFile() {
    std::lock_guard lock(currentFileMutex);
    return currentFile.Close();
}

bool HasCurrentFile() {
    std::lock_guard lock(currentFileMutex);
    return currentFile.IsOpen();
}

}  // namespace zv
