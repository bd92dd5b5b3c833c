#include "operations/delete_unused.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "log/message_log.h"
#include "operations/emptied_folders.h"
#include "operations/format_faults.h"
#include "operations/held_lines.h"
#include "operations/keep_list.h"
#include "operations/mod_lists.h"
#include "operations/operations.h"
#include "operations/rename_journal.h"
#include "operations/scan_references.h"
#include "operations/state_folder.h"
#include "operations/trash.h"
#include "platform/fs.h"
#include "platform/names.h"
#include "resources/file_list.h"
#include "resources/nif_textures.h"
#include "tables/cfg_table.h"
#include "tables/xref_table.h"

namespace zv {
namespace {

// The most passes one delete makes: each pass after the first deletes only what the files of the
// pass before alone used, so a mod needs a handful at most.
constexpr unsigned MAX_PASSES = 100;

// How many deletes' trash the trash keeps: this delete's and the ones before it.
constexpr std::size_t KEPT_TRASHES = 3;

constexpr const char* ICONS_LINE = "Deleting unused icons...";
constexpr const char* MESHES_LINE = "Deleting unused meshes...";
constexpr const char* TEXTURES_LINE = "Deleting unused textures...";
constexpr const char* BOOK_ART_LINE = "Deleting unused book art...";
constexpr const char* SOUNDS_LINE = "Deleting unused sounds...";

// One run of the deletion: what it has deleted (or, in a preview, would have) and where to.
class DeleteRun {
public:
    explicit DeleteRun(DeleteMode mode, bool quiet) : mode_(mode), quiet_(quiet) {}

    bool Previews() const { return mode_ == DeleteMode::DryRun; }
    bool Quiet() const { return quiet_; }
    std::uint32_t files() const { return files_; }
    std::uint64_t bytes() const { return bytes_; }

    // Whether the run has deleted the file of a stored path.
    bool Gone(const std::string& path) const { return gone_.contains(FoldedName(path)); }

    // Deletes the files of stored paths, each as the mode says, logging each.
    void Delete(const std::vector<std::string>& paths) {
        if (paths.empty()) return;
        if (mode_ == DeleteMode::Trash) Record(paths);
        for (const std::string& path : paths) {
            const std::uint64_t size = platform::FileSize(path).value_or(0);
            if (mode_ == DeleteMode::DryRun) {
                if (!quiet_) PrintMessage("!DELETE %s", path.c_str());
            } else {
                PrintMessage("  %s\n", path.c_str());
                if (mode_ == DeleteMode::Permanently) {
                    if (!platform::RemoveFile(path)) FatalError("Cannot remove file %s", path.c_str());
                } else {
                    MakeTrashFolders(*trash_, path);
                    const std::string target = TrashPath(*trash_, path);
                    if (!platform::RenameNoReplace(path, target))
                        FatalError("Cannot move file %s into %s", path.c_str(), target.c_str());
                }
                PrintMessage("!--> deleted %s", path.c_str());
            }
            gone_.insert(FoldedName(path));
            deleted_.push_back(path);
            ++files_;
            bytes_ += size;
        }
    }

    // Removes the folders below the resource folders that the run's deletions left empty,
    // deepest first (a preview lists them); the resource folders themselves always stay.
    void RemoveEmptiedFolders() {
        const std::vector<std::string> folders = EmptiedFolders();
        if (folders.empty()) return;
        if (mode_ == DeleteMode::Trash) {
            std::vector<std::vector<std::string>> records;
            for (std::size_t i = 0; i < folders.size(); ++i) records.push_back({"EMPTY", std::to_string(i), folders[i]});
            journal_->AppendAll(records, true);
        }
        for (const std::string& folder : folders) {
            ++emptied_;
            if (mode_ == DeleteMode::DryRun) {
                if (!quiet_) PrintMessage("!EMPTY %s", folder.c_str());
                continue;
            }
            if (!platform::RemoveEmptyDirectory(folder)) FatalError("Cannot remove folder %s", folder.c_str());
            PrintMessage("  %s\\\n", folder.c_str());
            PrintMessage("!--> removed empty folder %s", folder.c_str());
        }
    }

    std::size_t emptied() const { return emptied_; }

    // Records the end of a run that moved files into the trash.
    void Finish() {
        if (!journal_) return;
        journal_->Append({"FINISHED"}, true);
        journal_->Close();
        journal_.reset();
    }

private:
    // The folders on the way to the deleted files below their resource folders that hold
    // nothing but deleted files and such folders, deepest first.
    std::vector<std::string> EmptiedFolders() const {
        std::map<std::string, std::string> candidates;  // folded to spelled
        for (const std::string& path : deleted_) AddFoldersBelowTop(path, candidates);
        return LeftEmptyAmong(
            candidates, [this](const platform::DirEntry&, const std::string& path) { return Gone(path); },
            [](const std::string&) { return false; });
    }

    // Writes the journal records of files about to go into the trash, on the disk before the
    // first of them moves; the first ones start the journal.
    void Record(const std::vector<std::string>& paths) {
        std::vector<std::vector<std::string>> records;
        if (!journal_) records = Start();
        for (const std::string& path : paths) {
            const auto hash = HashFile(path);
            if (!hash) FatalError("Cannot read file %s", path.c_str());
            records.push_back({"DELETE", std::to_string(recorded_++), path, hash->Hex()});
        }
        journal_->AppendAll(records, true);
    }

    // Replaces the journal of the last change with this delete's, and removes the trash of the
    // deletes before the last ones kept; the journal's first records.
    std::vector<std::vector<std::string>> Start() {
        if (const auto problem = StateFolderProblem()) FatalError("%s", problem->c_str());
        platform::PlainFolder state;
        OpenStateFolder(state, true);
        if (!state.IsOpen()) FatalError("Cannot create folder %s", STATE_FOLDER);
        state.Close();
        if (!RemoveRenameJournal()) FatalError("Cannot remove the journal of the last change in %s", STATE_FOLDER);
        const std::vector<std::uint64_t> numbers = TrashNumbers();
        trash_ = numbers.empty() ? 1 : numbers.back() + 1;
        for (std::size_t i = 0; i + KEPT_TRASHES < numbers.size() + 1; ++i) {
            const std::string folder = TrashFolderPath(numbers[i]);
            if (!RemoveTrash(numbers[i])) FatalError("Cannot remove folder %s", folder.c_str());
            PrintMessage("Removed the trash of an earlier delete, %s\n", folder.c_str());
        }
        journal_ = std::make_unique<JournalFile>();
        if (!journal_->Open(true)) FatalError("Cannot write file %s", JOURNAL_PATH);
        return {{"JOURNAL", "1", std::to_string(platform::ProcessId())}, {"TRASH", std::to_string(*trash_)}};
    }

    DeleteMode mode_;
    bool quiet_;
    std::unordered_set<std::string> gone_;  // folded stored paths
    std::vector<std::string> deleted_;      // stored paths, in the order deleted
    std::size_t emptied_ = 0;
    std::uint32_t files_ = 0;
    std::uint64_t bytes_ = 0;
    std::optional<std::uint64_t> trash_;
    std::unique_ptr<JournalFile> journal_;
    std::uint32_t recorded_ = 0;
};

// The stored paths of the rename table's entries without references, in table order. A case
// twin (a file whose stored path differs from another's only in case) is never among them: the
// game loads one of the two, and which one is not for the deletion to guess.
std::vector<std::string> UnusedPaths(const char* folderName) {
    std::unordered_map<std::string, unsigned> spellings;  // by folded name
    for (std::uint32_t i = 0; i < Cfg.count; ++i) ++spellings[FoldedName(Cfg.entries[i].originalName)];
    std::vector<std::string> paths;
    for (std::uint32_t i = 0; i < Cfg.count; ++i) {
        const CfgEntry& e = Cfg.entries[i];
        if (e.refCount != 0 || spellings[FoldedName(e.originalName)] > 1) continue;
        paths.push_back(std::string(folderName) + "\\" + e.originalName);
    }
    return paths;
}

// The deletion's work: the passes over the folders, each deleting what nothing uses any more.
// With `reading`, the plugins and meshes are taken as it keeps them.
OperationStatus RunDelete(DeleteRun& run, const KeepList& keep, ScanCache* reading) {
    CaseTwinWarningsOnce twinWarnings;  // the meshes are listed twice
    const FileList plugins = ListFolder(KIND_PLUGINS);
    if (!run.Previews()) PrintMessage("Deleting unreferenced resource files:\n");
    // The deletion removes resources only: plugins and kept meshes stay as read.
    std::optional<ScanCache> own;
    if (reading == nullptr) own.emplace();
    const CountXrefRowsOnly counting;  // only whether each file is used counts
    if (own) {
        own->ReadPluginsAhead(PLUGIN_FOLDER.name);
        own->ReadMeshesAhead(FolderOf(KIND_MESHES).name);  // read while the icons are scanned
    }

    // The files of a list that this run has deleted, or that can never be an entry, are left out
    // of its later scans.
    const auto tidy = [&run](FileList& list) {
        list.RemoveIf([&](const std::string& path) {
            return run.Gone(path) || path.size() > list.prefixLength + MAX_ENTRY_NAME;
        });
    };
    // A step's line: in the first pass before its folder is listed, in a later one only when it
    // deletes something.
    const auto say = [&run](const char* line) {
        if (!run.Previews() && !run.Quiet()) AddLogLine(line);
    };
    // One folder's step of a pass: the scan, and the deletion of what nothing uses.
    // The files of Textures and BookArt, listed once, for the scans of each other's names; a file
    // deleted from the disk leaves it (a preview's stay: it deletes nothing).
    ListedFiles listed;
    const auto step = [&](FileList& list, ResourceKind kind, const NifFileList* meshes, const char* line, unsigned pass) {
        ScanReferences(list, kind, meshes, &plugins, &keep, &listed);
        const std::vector<std::string> unused = UnusedPaths(FolderOf(kind).name);
        if (pass > 1 && !unused.empty()) say(line);
        run.Delete(unused);
        if (!run.Previews()) {
            const std::size_t prefix = std::string_view(FolderOf(kind).name).size() + 1;
            for (const std::string& path : unused) listed.Remove(kind, std::string_view(path).substr(prefix));
        }
        tidy(list);
    };

    say(ICONS_LINE);
    FileList icons = ListFolder(KIND_ICONS);
    step(icons, KIND_ICONS, nullptr, ICONS_LINE, 1);
    say(MESHES_LINE);
    auto meshes = std::make_unique<NifFileList>(FolderOf(KIND_MESHES).name, FolderOf(KIND_MESHES).walked);
    step(*meshes, KIND_MESHES, nullptr, MESHES_LINE, 1);
    say(TEXTURES_LINE);
    // Listed anew, without the meshes just deleted, so that a texture only they used goes too.
    meshes.reset();
    meshes = std::make_unique<NifFileList>(FolderOf(KIND_MESHES).name, FolderOf(KIND_MESHES).walked);
    tidy(*meshes);
    FileList textures = ListFolder(KIND_TEXTURES);
    listed.Add(KIND_TEXTURES, textures);
    const std::vector<ResourceKind> present = PresentOptionalKinds();
    std::unique_ptr<FileList> bookArt;  // listed before the texture scan, which looks in it
    if (std::find(present.begin(), present.end(), KIND_BOOKART) != present.end()) {
        bookArt = std::make_unique<FileList>(FolderOf(KIND_BOOKART).name, FolderOf(KIND_BOOKART).walked);
        listed.Add(KIND_BOOKART, *bookArt);
    }
    step(textures, KIND_TEXTURES, meshes.get(), TEXTURES_LINE, 1);
    // The optional folders where the mod has them, named by plugins alone.
    std::vector<std::pair<ResourceKind, std::unique_ptr<FileList>>> optional;
    for (const ResourceKind kind : present) {
        const char* line = kind == KIND_BOOKART ? BOOK_ART_LINE : SOUNDS_LINE;
        say(line);
        optional.emplace_back(kind, kind == KIND_BOOKART ? std::move(bookArt)
                                                         : std::make_unique<FileList>(FolderOf(kind).name, FolderOf(kind).walked));
        step(*optional.back().second, kind, nullptr, line, 1);
    }
    // Further passes over the same lists, until one finds nothing: what only the files deleted
    // before used goes in the same run.
    for (unsigned pass = 2; pass <= MAX_PASSES; ++pass) {
        const std::uint32_t before = run.files();
        step(icons, KIND_ICONS, nullptr, ICONS_LINE, pass);
        step(*meshes, KIND_MESHES, nullptr, MESHES_LINE, pass);
        step(textures, KIND_TEXTURES, meshes.get(), TEXTURES_LINE, pass);
        for (auto& [kind, list] : optional)
            step(*list, kind, nullptr, kind == KIND_BOOKART ? BOOK_ART_LINE : SOUNDS_LINE, pass);
        if (run.files() == before) break;
    }
    run.RemoveEmptiedFolders();
    run.Finish();
    if (!run.Quiet()) WarnOfIdleKeepPatterns(keep);
    return OperationStatus::Completed;
}

}  // namespace

void DeleteUnreferenced(const char* folderName) {
    for (std::uint32_t i = 0; i < Cfg.count; ++i) {
        const CfgEntry& e = Cfg.entries[i];
        if (e.refCount != 0) continue;
        const std::string path = std::string(folderName) + "\\" + e.originalName;
        PrintMessage("  %s\n", path.c_str());
        if (!platform::RemoveFile(path)) FatalError("Cannot remove file %s", path.c_str());
        PrintMessage("!--> deleted %s", path.c_str());
    }
}

OperationStatus DeleteUnusedFiles(DeleteMode mode, ScanCache* reading) {
    // Read before the log is created, so that a keep file with errors leaves the log alone.
    const std::optional<KeepList> keep = LoadKeepFile();
    if (!keep) return OperationStatus::Refused;
    DeleteRun run(mode, false);
    if (mode == DeleteMode::DryRun) {
        // A preview writes nothing in the mod folder, not even the log.
        return ReportingFormatErrors([&] {
            RunDelete(run, *keep, reading);
            PrintMessage("!Plan: %u files to delete, %llu bytes, %zu empty folders to remove", run.files(),
                         static_cast<unsigned long long>(run.bytes()), run.emptied());
            return OperationStatus::Completed;
        });
    }
    CurrentFileScope log;
    try {
        RefusalScope beforeChange;
        RequireOwnModFolders();
    } catch (const OperationRefused&) {
        return OperationStatus::Refused;
    }
    return ReportingFormatErrors([&] {
        RunDelete(run, *keep, reading);
        log.Finish();
        PrintMessage("!Operation completed. Check %s for results.", LOG_FILE_NAME);
        return OperationStatus::Completed;
    });
}

std::optional<std::string> DeleteQuestion(std::shared_ptr<ScanCache>* reading) {
    const std::optional<KeepList> keep = LoadKeepFile();
    if (!keep) return std::nullopt;
    // A delete that would be refused is not offered.
    try {
        RefusalScope beforeChange;
        RequireOwnModFolders();
    } catch (const OperationRefused&) {
        return std::nullopt;
    }
    DeleteRun run(DeleteMode::DryRun, true);
    OperationStatus status = OperationStatus::Refused;
    if (reading != nullptr) *reading = std::make_shared<ScanCache>();
    {
        // The deletion lists its plan itself once it runs.
        HeldLines held;
        status = ReportingFormatErrors([&] { return RunDelete(run, *keep, reading != nullptr ? reading->get() : nullptr); });
        held.Drop();
    }
    if (status != OperationStatus::Completed) {
        if (reading != nullptr) reading->reset();
        return std::nullopt;
    }
    return FormatText("Delete %u unused files (%s)? They can be restored with Undo.", run.files(),
                      SizeText(run.bytes()).c_str());
}

}  // namespace zv
