#include "app/main_dialog.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "app/commands.h"
#include "log/message_log.h"
#include "work/scheduler.h"
#include "operations/trash.h"
#include "operations/format_faults.h"
#include "operations/rename_journal.h"
#include "operations/state_folder.h"
#include "platform/allocator.h"
#include "platform/fs.h"
#include "platform/interrupt.h"
#include "resources/file_list.h"

namespace zv {
namespace {

// The busy mark: set by the press that starts the worker, cleared by the worker's last step.
// Waiting for it to clear goes through a condition variable: the atomic's own wait loses
// wake-ups in the C++ library that mingw-w64 ships, and the wait then never ends.
std::atomic<bool> busy{false};
std::mutex idleMutex;
std::condition_variable idle;
// What a request to stop does while no operation runs; none: the same as while one runs.
std::atomic<void (*)()> idleInterrupt{nullptr};
// The command the worker is to run; written before the worker starts.
std::uint16_t pendingCommand = 0;
bool pendingAsks = true;  // whether the pending command asks its question
CommandOptions pendingOptions;  // the options it runs with

// The Using line shows the directory when it has fewer characters than this.
constexpr std::size_t MAX_USING_DIRECTORY = 190;

void EnableButtons(bool enabled) {
    std::vector<std::uint16_t> buttons;
    for (const Command& command : Commands())
        if (command.buttonText != nullptr) buttons.push_back(command.id);
    CurrentUi().EnableButtons(buttons, enabled);
}

const char* KindWord(ResourceKind kind) {
    switch (kind) {
        case KIND_PLUGINS: return "ESP/ESM";
        case KIND_ICONS: return "icon";
        case KIND_MESHES: return "mesh";
        case KIND_TEXTURES: return "texture";
        case KIND_BOOKART: return "book art";
        case KIND_SOUND: return "sound";
    }
    return "unknown";
}

// The folders that the start-up lines count, in the order of the lines.
constexpr const auto& COUNTED_FOLDERS = MOD_FOLDERS;

// The threads that list the counted folders while the window is made: enough to be done by
// then, few enough to leave the window's thread a core.
constexpr unsigned LISTING_THREADS = 4;

// The counted folders, listed ahead: each folder's own entries at once, the walks below its
// subfolders on workers, all folders' parts side by side.
class StartupListings {
public:
    StartupListings() {
        for (std::size_t i = 0; i < COUNTED_FOLDERS.size(); ++i) {
            const ModFolder& folder = COUNTED_FOLDERS[i];
            firstPart_[i] = parts_.size();
            if (!platform::Exists(folder.name)) continue;
            listings_[i].emplace(folder.name, folder.walked);
            for (std::size_t part = 0; part < listings_[i]->Parts(); ++part) parts_.push_back({i, part});
        }
        firstPart_.back() = parts_.size();
        work_.emplace(
            parts_.size(), [this](std::size_t k) { listings_[parts_[k].first]->ListPart(parts_[k].second); },
            LISTING_THREADS);
    }

    // The listing of folder i once its parts are listed, or none when the folder does not exist.
    std::optional<FileList::Listing> Take(std::size_t i) {
        for (std::size_t k = firstPart_[i]; k < firstPart_[i + 1]; ++k) work_->Wait(k);
        return std::move(listings_[i]);
    }

private:
    std::array<std::optional<FileList::Listing>, COUNTED_FOLDERS.size()> listings_;
    std::vector<std::pair<std::size_t, std::size_t>> parts_;  // every folder's parts: folder, part
    std::array<std::size_t, COUNTED_FOLDERS.size() + 1> firstPart_{};  // folder i: parts_[firstPart_[i]...]
    std::optional<WorkAhead> work_;  // last: its workers are joined before the listings go
};

std::unique_ptr<StartupListings> startupListings;

// The start-up line of one counted folder, from its listing (none: the folder is missing). A
// missing optional folder has no line.
void ShowListedCount(ResourceKind kind, const char* name, std::optional<FileList::Listing> listing) {
    if (!listing) {
        if (FolderOf(kind).required) PrintMessage("!ERROR: Cannot find subfolder %s", name);
        return;
    }
    const std::uint32_t count = FileList::CountListed(std::move(*listing));
    PrintMessage("!Found %u %s file(s)", count, KindWord(kind));
}

void WorkerThread() {
    RunWorkerSteps(pendingCommand, pendingOptions, pendingAsks);
    {
        const std::lock_guard lock(idleMutex);
        busy.store(false);
    }
    idle.notify_all();
}

}  // namespace

std::string UsingLine(const std::string& currentDirectory) {
    std::string line = "Using ";
    if (currentDirectory.size() < MAX_USING_DIRECTORY) line += currentDirectory;
    return line;
}

void InstallProcessHandlers(void (*onIdleInterrupt)()) {
    platform::TuneAllocator();
    idleInterrupt.store(onIdleInterrupt);
    platform::HandleInterrupts([] {
        // Idle: the busy mark is taken for good, so that no command starts while the front end
        // closes; at work: the command ends as a fatal error.
        bool idleNow = false;
        void (*const onIdle)() = idleInterrupt.load();
        if (onIdle != nullptr && busy.compare_exchange_strong(idleNow, true)) {
            onIdle();
            return;
        }
        FatalError("Interrupted");
    });
    std::set_terminate([] {
        try {
            if (const std::exception_ptr current = std::current_exception()) std::rethrow_exception(current);
        } catch (const std::exception& e) {
            FatalOnException(e);
        } catch (...) {
        }
        FatalError("Internal error: %s", "unknown exception");
    });
}

void InitDialog(Ui& ui) {
    SetUi(&ui);
    WriteStartupLines();
}

bool SwitchModFolder(const std::string& folder) {
    if (IsBusy()) return false;
    if (!platform::ChangeDirectory(folder)) {
        CurrentUi().ShowMessageBox(MB_OK | MB_ICONERROR, "Cannot change to directory " + folder, "Zorvalith Error");
        return false;
    }
    ClearLog();
    WriteStartupLines();
    return true;
}

void WriteStartupLines() {
    AddLogLine("Zorvalith v1.05 by Lanterfold");
    AddLogLine("");
    AddLogLine(UsingLine(platform::CurrentDirectory()));
    AddLogLine("");
    const std::unique_ptr<StartupListings> listed = std::move(startupListings);
    for (std::size_t i = 0; i < COUNTED_FOLDERS.size(); ++i) {
        const ModFolder& folder = COUNTED_FOLDERS[i];
        ReportingFormatErrors([&] {
            if (listed)
                ShowListedCount(folder.kind, folder.name, listed->Take(i));
            else
                ShowFolderCount(folder.kind, folder.name);
        });
    }
    // The trash of the last deletes, which undo takes back and the next deletes prune.
    if (const auto trash = MeasureTrash())
        PrintMessage("!Found %llu file(s) in the trash (%s)", static_cast<unsigned long long>(trash->files),
                     SizeText(trash->bytes).c_str());
    AddLogLine("");
    AddLogLine("Please READ documentation (zorvalith.txt) before running this program");
    const auto change = FindInterruptedChange();
    if (!change) return;
    const bool deleted = *change == InterruptedChange::Delete;
    if (ShowMessage(MB_YESNO | MB_ICONQUESTION, "%s", deleted ? INTERRUPTED_DELETE_QUESTION : INTERRUPTED_RENAME_QUESTION) ==
        IDYES)
        StartCommand(IDC_UNDO, false);
    else
        AddLogLine(deleted ? INTERRUPTED_DELETE_PENDING_LINE : INTERRUPTED_RENAME_PENDING_LINE);
}

void BeginStartupCounts() { startupListings = std::make_unique<StartupListings>(); }

void ShowFolderCount(ResourceKind kind, const char* name) {
    std::optional<FileList::Listing> listing;
    if (platform::Exists(name)) listing.emplace(FileList::ListAhead(name, kind != KIND_PLUGINS));
    ShowListedCount(kind, name, std::move(listing));
}

bool PressButton(std::uint16_t id) { return StartCommand(id, true); }

bool StartCommand(std::uint16_t id, bool ask, const CommandOptions& options) {
    if (FindCommand(id) == nullptr) return false;
    bool expected = false;
    if (!busy.compare_exchange_strong(expected, true)) return false;  // ignored, not queued
    pendingCommand = id;
    pendingAsks = ask;
    pendingOptions = options;
    try {
        std::thread(WorkerThread).detach();
    } catch (const std::system_error&) {
        // No thread could be started: stay idle, so that the dialog can still be used and closed.
        busy.store(false);
        return false;
    }
    return true;
}

bool IsBusy() { return busy.load(); }

bool CanClose() { return !busy.load(); }

void WaitUntilIdle() {
    std::unique_lock lock(idleMutex);
    idle.wait(lock, [] { return !busy.load(); });
}

WorkerResult RunWorkerSteps(std::uint16_t id, const CommandOptions& options, bool ask) {
    EnableButtons(false);
    WorkerResult result = WorkerResult::MissingSubfolder;
    const Command* command = FindCommand(id);
    if (command != nullptr && !command->needsModFolder) {
        // The archive commands work on any archive: no mod folder, no lock in one.
        result = RunCommand(id, options, ask);
    } else if (std::all_of(CHECKED_FOLDERS.begin(), CHECKED_FOLDERS.end(),
                           [](const ModFolder* folder) { return !folder->required || CheckSubfolder(folder->name); })) {
        // Held for the command's whole run, so that two commands never change one folder at once.
        // A preview and the check change nothing: they make no state folder and no lock file,
        // and take the lock only where one is there to be held by another command.
        const bool changes = !command->changesNothing && !options.Has("--dry-run");
        platform::FolderLock lock;
        if (TakeFolderLock(lock, changes) && CheckNoInterruptedRename(id)) {
            if (changes) RemoveLeftoverTemporaries("");
            result = RunCommand(id, options, ask);
        } else {
            result = WorkerResult::Refused;
        }
    }
    EnableButtons(true);
    return result;
}

WorkerResult RunCommand(std::uint16_t id, const CommandOptions& options, bool ask) {
    const Command* command = FindCommand(id);
    if (command == nullptr) return WorkerResult::Refused;
    CommandInput input{std::string(), options, nullptr};
    if (command->ask == CommandAsk::SaveFile || command->ask == CommandAsk::OpenFile) {
        auto chosen = CurrentUi().AskFile(DialogRequest(*command));
        if (!chosen) return WorkerResult::Cancelled;  // the list stays as it was
        input.path = *chosen;
    }
    // The question's own lines (why it cannot run) come after the emptying.
    ClearLog();
    // A preview changes nothing: nothing to confirm.
    if (command->ask == CommandAsk::Confirm && !options.Has("--dry-run")) {
        std::string question = DELETE_QUESTION;
        if (command->question != nullptr && ask && !(command->questionOnlyToAsk && CurrentUi().AnswersYes())) {
            std::optional<std::string> asked = command->question(input);
            if (!asked) return WorkerResult::Refused;
            question = std::move(*asked);
        }
        if (ask && ShowMessage(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, "%s", question.c_str()) != IDYES)
            return WorkerResult::Cancelled;
    }
    OperationStatus status = OperationStatus::Refused;
    try {
        status = command->run(input);
    } catch (const std::exception& e) {
        FatalOnException(e);  // the last resort: nothing below caught it
    }
    switch (status) {
    case OperationStatus::Completed: return WorkerResult::Completed;
    case OperationStatus::ProblemsFound: return WorkerResult::ProblemsFound;
    case OperationStatus::Refused: break;
    }
    return WorkerResult::Refused;
}

std::vector<std::string> MissingSubfolders() {
    std::vector<std::string> missing;
    for (const ModFolder* folder : CHECKED_FOLDERS)
        if (folder->required && !platform::Exists(folder->name)) missing.emplace_back(folder->name);
    return missing;
}

std::size_t PresentSubfolders() {
    std::size_t present = 0;
    for (const ModFolder* folder : MANDATORY_SUBFOLDERS) present += platform::Exists(folder->name) ? 1 : 0;
    return present;
}

bool TakeFolderLock(platform::FolderLock& lock, bool create) {
    // A state folder that is not plain is never used: not even its lock is taken.
    std::optional<std::string> problem = StateFolderProblem();
    const platform::FolderLock::State state = problem ? platform::FolderLock::State::NotPlain : lock.Acquire(platform::FolderLock::STATE_FOLDER, create);
    if (state == platform::FolderLock::State::NotPlain) {
        if (!problem) problem = StateFolderProblem();
        if (!problem) problem = NotPlainFolderMessage(STATE_FOLDER);
        CurrentUi().ShowMessageBox(MB_OK | MB_ICONERROR, problem->c_str(), "Zorvalith Error");
        return false;
    }
    // A folder where the lock file cannot be made cannot be changed by anyone else either.
    if (state != platform::FolderLock::State::Busy) return true;
    CurrentUi().ShowMessageBox(MB_OK | MB_ICONERROR, "Another Zorvalith command is running in this folder",
                               "Zorvalith Error");
    return false;
}

bool CheckNoInterruptedRename(std::uint16_t id) {
    const Command* command = FindCommand(id);
    if (command == nullptr || command->runsAfterInterruption) return true;
    const auto change = FindInterruptedChange();
    if (!change) return true;
    Ui& ui = CurrentUi();
    const char* menuMessage =
        *change == InterruptedChange::Delete ? INTERRUPTED_DELETE_MENU_MESSAGE : INTERRUPTED_RENAME_MENU_MESSAGE;
    ui.ShowMessageBox(MB_OK | MB_ICONERROR, ui.OffersMenuBar() ? menuMessage : InterruptedMessage(*change),
                      "Zorvalith Error");
    return false;
}

bool CheckSubfolder(const char* name) {
    if (platform::Exists(name)) return true;
    CurrentUi().ShowMessageBox(MB_OK | MB_ICONERROR,
                               "Cannot find all mandatory subfolders in the working directory",
                               "Zorvalith Error");
    return false;
}

}  // namespace zv
