#pragma once
// The message log: list lines, the current output file, message boxes and the fatal exit.

#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "log/ui.h"
#include "platform/fs.h"
#include "platform/printf_format.h"

namespace zv {

// The log file that the operations keep in the working directory.
inline constexpr const char* LOG_FILE_NAME = "zorvalith.log";

// The port that lines, boxes and file questions go to: the one last given to SetUi, or until
// then (and after SetUi(nullptr)) one that drops list lines and writes boxes to stderr.
Ui& CurrentUi();

// Makes ui the current port; nullptr restores the stderr one.
void SetUi(Ui* ui);

// Formats like printf into a string of any length.
std::string FormatText(const char* format, ...) ZV_PRINTF(1, 2);

// Formats a message and routes it: a format beginning with "!" goes, without the "!" and
// cleaned, to the list only; any other goes to the current file only (dropped when none).
void PrintMessage(const char* format, ...) ZV_PRINTF(1, 2);

// Writes a text as it is to the current file (dropped when none): PrintMessage("%s", text)
// without the formatting.
void WriteToCurrentFile(std::string_view text);

// Appends one line, unchanged, to the list; keeps the newest line the 13th visible one.
void AddLogLine(std::string_view text);

// Removes every line of the list.
void ClearLog();

// Reports an error after which the files can no longer be trusted and ends the process
// with exit code 1.
[[noreturn]] void FatalError(const char* format, ...) ZV_PRINTF(1, 2);

// FatalError with the system's reason for the failure ("Permission denied") added to the log's
// abort block, on a line of its own after the error; the box shows the message alone.
[[noreturn]] void FatalErrorBecause(const std::string& reason, const char* format, ...) ZV_PRINTF(2, 3);

// What FatalError throws while a RefusalScope is active, once the refusal has been reported:
// nothing has been changed, and the operation ends as refused.
struct OperationRefused {};

// While one lives on a thread, FatalError there is a refusal before any change: the log gets
// the abort block with "Nothing has been changed.", the box the message (with the log reminder
// when a log is open), and OperationRefused is thrown instead of ending the process.
class RefusalScope {
public:
    RefusalScope();
    ~RefusalScope();
    RefusalScope(const RefusalScope&) = delete;
    RefusalScope& operator=(const RefusalScope&) = delete;
};

// A fatal error as FatalError formats it: the message and the system's reason (empty when none).
struct FatalReport {
    std::string message;
    std::string reason;
};

// Reports a fatal error: the abort block (with the reason, when there is one) in the current
// file, the box, and the end of the process, or the refusal inside a RefusalScope. FatalError
// and FatalErrorBecause come here once they have formatted their report.
[[noreturn]] void ReportFatal(FatalReport report);

// What takes a thread's fatal errors in place of ReportFatal: it gets the report and throws.
using FatalDivert = void (*)(FatalReport report);

// While one lives on a thread, FatalError there hands its report, unreported, to the given
// function, which throws it to whoever reports it later (should it return, the error is
// reported as usual). The one made last on a thread holds until it ends.
class FatalDiversion {
public:
    explicit FatalDiversion(FatalDivert divert);
    ~FatalDiversion();
    FatalDiversion(const FatalDiversion&) = delete;
    FatalDiversion& operator=(const FatalDiversion&) = delete;

private:
    FatalDivert previous_;
};

// Takes the place of the box and the exit of FatalError, for the fuzz targets: it gets the box
// text once the abort block is written. Should it return, the process ends as usual.
using FatalHandler = void (*)(const std::string& message);
void SetFatalHandler(FatalHandler handler);

// Ends the process normally with the exit code, unless a fatal exit has begun on another thread
// (an interruption): then that one ends it, with code 1.
[[noreturn]] void ExitProcess(int code);

// The last resort for an exception that no code below caught: FatalError "Internal error: %s"
// with its text.
[[noreturn]] void FatalOnException(const std::exception& e);

// Formats a message, shows it in a box titled "Zorvalith" of the given MB_ type and returns
// the button that closed it.
int ShowMessage(unsigned type, const char* format, ...) ZV_PRINTF(2, 3);

// Removes the temporary files that runs no longer running left beside a file the user chose (an
// archive, a report, an extracted file), which may lie outside any mod folder and its lock; a list
// line "Removed leftover temporary file %s" for each.
void RemoveLeftoversBeside(std::string_view target);

// Starts the file that file messages go to and makes it current; it replaces the old file of
// that name whole when it is closed. False when it cannot be started; then none is current.
bool OpenCurrentFile(std::string_view path, platform::LinkPolicy links = platform::LinkPolicy::ReplaceLink);

// Closes the current file, putting it in place; none is current afterwards. False when a write
// to it failed (the old file then stays).
bool CloseCurrentFile();

// Whether a file is current.
bool HasCurrentFile();

// The current file of one operation: opened and made current at once (the run ends when it
// cannot be), closed on every way out of the operation.
class CurrentFileScope {
public:
    // The log file LOG_FILE_NAME; a link in its place is replaced, never written through.
    CurrentFileScope();
    // A file that the user chose (the usage report); a link there is followed.
    explicit CurrentFileScope(std::string chosenPath);
    ~CurrentFileScope() { CloseCurrentFile(); }
    CurrentFileScope(const CurrentFileScope&) = delete;
    CurrentFileScope& operator=(const CurrentFileScope&) = delete;

    // Closes the file at the operation's end; ends the run when a write to it failed.
    void Finish();

private:
    std::string path_;  // empty for the log file
};

}  // namespace zv
