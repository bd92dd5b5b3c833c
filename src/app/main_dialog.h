#pragma once
// The main dialog's logic, free of any toolkit: start-up lines, button presses, the worker
// thread and the commands it runs. The front ends drive it through the Ui port.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/commands.h"
#include "log/ui.h"
#include "operations/operations.h"
#include "platform/fs.h"
#include "tables/mod_layout.h"
#include "tables/resource_kind.h"

namespace zv {

// What one run of the worker's steps came to.
enum class WorkerResult {
    Completed,         // the operation ran to its end
    Refused,           // the operation refused or did not run
    MissingSubfolder,  // a mandatory subfolder is missing; nothing ran
    Cancelled,         // the file dialog was cancelled or the question answered No
    ProblemsFound,     // the operation ran to its end and found problems
};

// For the front ends' main, before any other thread starts: Ctrl-C, a termination request or a
// closed terminal ends the run as the fatal error "Interrupted" (unfinished files removed, the
// log's abort block written, exit code 1); an exception that nothing caught, as "Internal error".
// The allocator is set for many threads first. With onIdleInterrupt, such a request while no
// operation runs calls it instead, on a thread of its own, with the busy mark taken so that no
// command starts: the dialog closes quietly.
void InstallProcessHandlers(void (*onIdleInterrupt)() = nullptr);

// Begins listing the folders that the start-up lines count, on threads of their own, so that
// the listing goes on while the window is made; InitDialog then takes the listings (and lists
// the folders itself when nothing was begun). The working directory must stay as it is until
// then.
void BeginStartupCounts();

// The dialog's start-up: makes the port current and writes the start-up lines.
void InitDialog(Ui& ui);

// The ten start-up lines; then, where an interrupted rename is found, the question whether to
// take it back now (Yes starts the undo, No leaves a line saying where the undo is).
void WriteStartupLines();

// The dialog's File > Open mod folder: unless an operation runs, makes folder (a native path)
// the working directory, empties the list and writes the start-up lines again. False, with the
// error box when the folder cannot be entered, when nothing changed.
bool SwitchModFolder(const std::string& folder);

// The question the dialog asks at start-up when it finds an interrupted rename.
inline constexpr const char* INTERRUPTED_RENAME_QUESTION = "An interrupted rename was found. Take it back now?";
// The line the list gets when the answer is No.
inline constexpr const char* INTERRUPTED_RENAME_PENDING_LINE =
    "A rename was interrupted; use Tools > Undo last change to take it back.";
// The refusal of every other command in a front end with the menu bar (the command line's
// names its undo command).
inline constexpr const char* INTERRUPTED_RENAME_MENU_MESSAGE =
    "An interrupted rename was found. Use Tools > Undo last change first.";
// The same three for an interrupted delete.
inline constexpr const char* INTERRUPTED_DELETE_QUESTION = "An interrupted delete was found. Take it back now?";
inline constexpr const char* INTERRUPTED_DELETE_PENDING_LINE =
    "A delete was interrupted; use Tools > Undo last change to take it back.";
inline constexpr const char* INTERRUPTED_DELETE_MENU_MESSAGE =
    "An interrupted delete was found. Use Tools > Undo last change first.";

// A button press or a menu choice: starts the worker for that command unless one runs. True
// when it started.
bool PressButton(std::uint16_t id);

// Starts the worker for a command unless one runs; without `ask` it runs without its question.
// options: what the dialog asked for before (the check's data folder).
bool StartCommand(std::uint16_t id, bool ask, const CommandOptions& options = {});

// Whether an operation runs.
bool IsBusy();

// Whether the dialog may close now (no operation runs).
bool CanClose();

// Waits until no operation runs (for the front ends' shutdown and the tests).
void WaitUntilIdle();

// The worker's steps for one command, on the calling thread: buttons off, subfolder check (for
// the commands that work on the mod folder), the file asked for, list cleared, the confirmation
// asked for, the operation with the command line's options, buttons on. A cancelled file
// question leaves the list as it was.
WorkerResult RunWorkerSteps(std::uint16_t id, const CommandOptions& options = {}, bool ask = true);

// Asks for the file, empties the list, asks (with `ask`) the confirmation and runs the operation.
WorkerResult RunCommand(std::uint16_t id, const CommandOptions& options = {}, bool ask = true);

// True unless an interrupted rename is found and the command is not one that takes it back;
// then shows the refusal box.
bool CheckNoInterruptedRename(std::uint16_t id);

// Takes the mod folder's lock for one command; when another command holds it, shows the error
// box and returns false.
bool TakeFolderLock(platform::FolderLock& lock, bool create = true);

// Whether an entry of that name exists; else shows the subfolder error box.
bool CheckSubfolder(const char* name);

// The mandatory subfolders of a mod folder, in the order the worker checks them.
inline constexpr const auto& MANDATORY_SUBFOLDERS = CHECKED_FOLDERS;

// The mandatory subfolders that the working directory lacks, in the order the worker checks them.
std::vector<std::string> MissingSubfolders();

// How many of the four mandatory subfolders the working directory holds.
std::size_t PresentSubfolders();

// Writes one start-up line about one subfolder.
void ShowFolderCount(ResourceKind kind, const char* name);

// The "Using" line: "Using " and the current directory, or "Using " alone when the directory
// has 190 characters or more.
std::string UsingLine(const std::string& currentDirectory);

}  // namespace zv
