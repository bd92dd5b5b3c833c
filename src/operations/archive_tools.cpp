// The archive commands beyond packing: list an archive's content, verify it (against a folder of
// sources too), and extract it. They work on any archive, inside a mod folder or not, and write
// no log file: their lines go to the Execution log.

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "bsa/bsa_archive.h"
#include "bsa/bsa_check.h"
#include "bsa/bsa_data.h"
#include "bsa/bsa_threads.h"
#include "log/message_log.h"
#include "work/scheduler.h"
#include "log/progress.h"
#include "operations/archive_sources.h"
#include "operations/format_faults.h"
#include "operations/operations.h"
#include "operations/rename_journal.h"
#include "operations/state_folder.h"
#include "platform/folder_index.h"
#include "platform/fs.h"
#include "platform/plain_folder.h"
#include "platform/names.h"
#include "platform/path_within.h"
#include "tables/mod_layout.h"

namespace zv {
namespace {

// The header and directory of an archive; an archive that cannot be opened or read ends the run.
BsaImage ReadImage(const std::string& path) {
    BsaImage image;
    if (!ReadBsaImage(path, image)) FatalError("%s\n", platform::CannotOpenMessage(path).c_str());
    return image;
}

// A text without the line end that some of the reader's messages carry.
std::string WithoutLineEnd(std::string text) {
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

// Writes one line per problem.
void ReportProblems(const std::vector<std::string>& problems) {
    for (const std::string& problem : problems) AddLogLine(problem);
}

// Compares an entry's data with the source file that the folder's look-up found, if any.
PayloadMatch CompareWithSource(BsaDataReader& reader, const BsaFileEntry& e,
                               const std::optional<platform::FolderIndex::Found>& source) {
    if (!source) return PayloadMatch::SourceMissing;
    const platform::FileHandle file(platform::OpenNativeFile(source->native, "rb"));
    if (!file) return PayloadMatch::SourceUnreadable;
    return ComparePayload(reader, e, file.get());
}

// Compares every file's data with the file of that name below the folder, and names the files
// of the folder that the archive lacks.
void CompareWithFolder(const std::string& path, const std::string& folder, const BsaCheckResult& check,
                       std::vector<std::string>& problems) {
    BsaDataReader reader(path, check.DataStart());
    if (!reader.IsOpen()) FatalError("Cannot open file %s\n", path.c_str());
    FolderLookup sources(folder);
    std::set<std::string> stored;
    ProgressScope progress("Comparing files", static_cast<std::uint32_t>(check.entries.size()));
    for (std::size_t i : DataOrder(check.entries)) {
        const BsaFileEntry& e = check.entries[i];
        progress.Advance();
        if (e.name.empty()) continue;  // its name is reported already
        stored.insert(e.name);
        const std::string source = SourcePath(folder, e.name);
        switch (CompareWithSource(reader, e, sources.Find(source))) {
        case PayloadMatch::Same: break;
        case PayloadMatch::Differs: problems.push_back("ERROR: " + e.name + " differs from " + source); break;
        case PayloadMatch::SourceMissing: problems.push_back("ERROR: " + e.name + " has no file " + source); break;
        case PayloadMatch::SourceUnreadable: problems.push_back("ERROR: Cannot read file " + source); break;
        case PayloadMatch::ArchiveUnreadable: FatalError("Cannot read file %s\n", path.c_str());
        }
    }
    for (const std::string& file : ListSourceFiles(folder))
        if (stored.count(FoldedName(StoredNameOf(folder, file))) == 0)
            problems.push_back("ERROR: " + file + " is not in the archive");
}

// One file to write: its entry, its target and whether a file is there already.
struct ExtractTarget {
    std::size_t entry = 0;
    std::string path;
    bool exists = false;
    std::string native;  // the existing file's native path, when there is one
};

// The files to write, each with its target, or the problems that stop the extraction.
struct ExtractPlan {
    std::vector<ExtractTarget> targets;
    std::vector<std::string> problems;
};

// Checks every target before anything is written: names that would leave the folder or its
// resource folders, names that the file system reads alike, names too long, files that exist,
// folders that are files, links that lead out. Each folder is looked at once.
class ExtractionPlanner {
public:
    ExtractionPlanner(const BsaCheckResult& check, const std::string& folder, bool overwrite)
        : check_(check), folder_(folder), overwrite_(overwrite), folderExists_(platform::IsDirectory(folder)),
          targetLength_(AbsoluteLength(folder)), folders_(folder) {
        for (const BsaFileEntry& e : check.entries) names_.insert(FoldedName(CleanName(e.name)));
    }

    // Every entry's target, or every problem, in name order.
    ExtractPlan Plan() {
        ExtractPlan plan;
        std::vector<std::size_t> byName(check_.entries.size());
        for (std::size_t i = 0; i < byName.size(); ++i) byName[i] = i;
        std::stable_sort(byName.begin(), byName.end(),
                         [&](std::size_t a, std::size_t b) { return check_.entries[a].name < check_.entries[b].name; });
        for (std::size_t i : byName) {
            const std::string& name = check_.entries[i].name;
            if (std::string problem = ExtractNameProblem(name, folder_, targetLength_); !problem.empty()) {
                plan.problems.push_back("ERROR: " + problem);
                continue;
            }
            const std::string target = SourcePath(folder_, CleanName(name));
            if (std::string problem = ProblemOf(name, target); !problem.empty())
                plan.problems.push_back("ERROR: " + problem);
            else if (const auto existing = folders_.Find(target))
                plan.targets.push_back({i, target, true, existing->native});
            else
                plan.targets.push_back({i, target, false, std::string()});
        }
        return plan;
    }

private:
    // Why the stored name cannot be written at the target, or empty.
    std::string ProblemOf(const std::string& name, const std::string& target) {
        if (!StaysInside(target)) return name + " would be written outside " + folder_;
        const std::string folded = FoldedName(CleanName(name));
        if (const auto [first, isNew] = seen_.try_emplace(folded, name); !isNew)
            return first->second == name ? name + " is stored twice in the archive"
                                         : first->second + " and " + name + " name the same file";
        if (std::string clash = FolderThatIsAFile(folded, names_); !clash.empty())
            return clash + " is a file and a folder in the archive";
        if (const auto existing = folders_.Find(target)) {
            if (existing->entry.isDirectory) return target + " is a folder";
            if (!overwrite_) return target + " exists already (--overwrite replaces it)";
            if (!platform::CanReplace(target)) return target + " is read-only";
        }
        if (const std::optional<std::string> file = folders_.FileOnTheWay(target))
            return "Cannot create folder " + *file + ": a file of that name exists";
        return std::string();
    }

    // Whether a file at the target lands inside the folder where the file system puts it: a link
    // on the way may lead out. A folder that does not exist yet holds no link.
    bool StaysInside(const std::string& target) {
        if (!folderExists_) return true;
        auto [known, isNew] = insideByFolder_.try_emplace(platform::ParentOf(target), true);
        if (isNew) known->second = platform::PathStaysWithin(target, folder_);
        return known->second;
    }

    const BsaCheckResult& check_;
    const std::string& folder_;
    const bool overwrite_;
    const bool folderExists_;
    // The length of the target folder's path from the root, as the system spells it.
    static std::size_t AbsoluteLength(const std::string& folder) {
        const std::string native = platform::NativePath(folder);
        const bool absolute = !native.empty() && (native[0] == '/' || native[0] == '\\' ||
                                                  (native.size() > 1 && native[1] == ':'));
        return absolute ? native.size() : platform::CurrentDirectory().size() + 1 + native.size();
    }

    const std::size_t targetLength_;
    std::set<std::string> names_;   // every stored name, cleaned and folded
    std::map<std::string, std::string> seen_;    // the names planned so far, cleaned and folded, as stored
    std::map<std::string, bool> insideByFolder_;
    FolderLookup folders_;  // every target folder listed once, its case variants too
};

// The native paths of the targets, each folder resolved once: a target that does not exist yet
// is its folder's native path and its name as spelled, which no look-up could change.
class NativeTargets {
public:
    std::string Of(const ExtractTarget& target) {
        std::size_t cut = target.path.size();
        while (cut > 0 && target.path[cut - 1] != '\\' && target.path[cut - 1] != '/') --cut;
        if (target.exists) return target.native;
        if (cut <= 1) return platform::NativePath(target.path);
        const std::string folder = target.path.substr(0, cut - 1);
        auto [known, isNew] = folders_.try_emplace(folder);
        if (isNew) known->second = platform::NativePath(folder);
        return platform::NativeChild(known->second, std::string_view(target.path).substr(cut));
    }

private:
    std::map<std::string, std::string> folders_;  // folder -> native path
};

// What writing one file came to, on a writing thread.
enum class WriteState { Pending, Written, CannotOpen, CannotWrite, CannotRead };

struct WrittenFile {
    WriteState state = WriteState::Pending;
    std::unique_ptr<platform::ReplaceWriter> writer;  // the closed temporary file beside the target
};

// Bytes read from the archive at a time when a file is written out of it.
constexpr std::size_t EXTRACT_BLOCK = std::size_t{1} << 20;
// Files written before the thread that takes them is woken.
constexpr std::size_t EXTRACT_STRETCH = 32;

// Writes one file out of the archive into a temporary file beside its native target, closed,
// flushed to the disk when flushEach (else its flush only started, for one flush of the whole
// file system afterwards).
WrittenFile WriteExtracted(const platform::PositionalFile& archive, std::uint64_t dataStart, const BsaFileEntry& e,
                           const std::string& nativeTarget, bool isNew, bool flushEach) {
    WrittenFile file;
    // A file that appears at a new target after the check is never replaced.
    const platform::ReplaceWriter::Native how{.targetIsNew = isNew, .unbuffered = true, .neverReplace = true};
    file.writer = std::make_unique<platform::ReplaceWriter>(how, nativeTarget);
    if (!file.writer->IsOpen()) return {WriteState::CannotOpen, std::move(file.writer)};
    const auto blockSize = static_cast<std::size_t>(std::min<std::uint64_t>(e.size, EXTRACT_BLOCK));
    const auto block = std::make_unique_for_overwrite<std::uint8_t[]>(blockSize);
    std::uint64_t position = dataStart + e.offset;
    for (std::uint64_t left = e.size; left > 0;) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(left, blockSize));
        const std::optional<std::size_t> got = archive.ReadAt(position, block.get(), want);
        if (!got || *got != want) return {WriteState::CannotRead, std::move(file.writer)};
        if (!file.writer->Write(block.get(), want)) return {WriteState::CannotWrite, std::move(file.writer)};
        position += want;
        left -= want;
    }
    // Flushed with the others at the end: its way to the disk starts now, so that the one
    // flush finds little left to write.
    if (!flushEach) file.writer->StartFlush();
    if (!file.writer->Close(flushEach)) return {WriteState::CannotWrite, std::move(file.writer)};
    file.state = WriteState::Written;
    return file;
}

// What an extraction has made so far, taken back when it fails part way: the folders it made and
// the files it put where nothing was.
class MadeSoFar {
public:
    // Notes the folders on the way to a folder that do not exist yet, before they are made.
    void BeforeMaking(const std::string& folder) {
        for (std::size_t end = 1; end <= folder.size(); ++end) {
            if (end < folder.size() && folder[end] != '\\' && folder[end] != '/') continue;
            const std::string part = folder.substr(0, end);
            if (part.back() == ':' || part.back() == '\\' || part.back() == '/' || platform::IsDirectory(part))
                continue;
            if (std::find(folders_.begin(), folders_.end(), part) == folders_.end()) folders_.push_back(part);
        }
    }
    // A file now stands at a target (a native path) where nothing was.
    void NewFile(const std::string& nativeTarget) { files_.push_back(nativeTarget); }
    // Removes the new files, then the new folders deepest first (each only when empty).
    void TakeBack() const {
        for (const std::string& file : files_) platform::RemoveFile(file);
        for (auto folder = folders_.rbegin(); folder != folders_.rend(); ++folder) platform::RemoveEmptyDirectory(*folder);
    }

private:
    std::vector<std::string> folders_;  // in the order they are made
    std::vector<std::string> files_;
};

// Ends an extraction that failed part way: what it made is taken back first.
[[noreturn]] void FailExtraction(const MadeSoFar& made, const std::string& message) {
    made.TakeBack();
    FatalError("%s", message.c_str());
}

// Renames every written file over its target: the files of one folder in data order on one
// thread, several folders side by side (a folder takes one change of its entries at a time). A
// failure ends the run once every folder is done, with the first failed file in data order, after
// the files put where nothing was are taken away again.
void PutInPlace(const std::vector<std::unique_ptr<platform::ReplaceWriter>>& written,
                const std::vector<std::string>& parents, const std::vector<const ExtractTarget*>& targets,
                MadeSoFar& made) {
    std::vector<std::size_t> starts;  // where each folder's stretch of files starts, and the end
    for (std::size_t k = 0; k < written.size(); ++k)
        if (k == 0 || parents[k] != parents[k - 1]) starts.push_back(k);
    starts.push_back(written.size());
    std::vector<char> placed(written.size(), 0);  // by file, each set by its folder's thread only
    std::vector<char> failed(written.size(), 0);
    RunInOrder(
        starts.size() - 1,
        [&](std::size_t run) {
            for (std::size_t k = starts[run]; k < starts[run + 1]; ++k) {
                if (!written[k]->Commit(false)) {
                    failed[k] = 1;
                    return;
                }
                placed[k] = 1;
            }
        },
        nullptr, [](std::size_t) {});
    const auto first = std::find(failed.begin(), failed.end(), 1);
    if (first == failed.end()) return;
    for (std::size_t k = 0; k < written.size(); ++k)
        if (placed[k] != 0 && !targets[k]->exists) made.NewFile(written[k]->NativeTarget());
    FailExtraction(made, "Cannot write file " + written[static_cast<std::size_t>(first - failed.begin())]->NativeTarget() + "\n");
}

// Writes every planned file: all of them first beside their targets (on a few threads, each
// folder made when its first file's turn comes), then one flush of the file system where it
// can, then each renamed over its target. A failure on the way leaves no file and no folder that
// the extraction made (a file it replaced with --overwrite stays replaced).
void ExtractFiles(const std::string& path, const BsaCheckResult& check, const std::string& folder,
                  const ExtractPlan& plan) {
    const platform::PositionalFile archive(path);
    if (!archive.IsOpen()) FatalError("Cannot open file %s\n", path.c_str());
    MadeSoFar made;
    made.BeforeMaking(folder);
    if (!platform::MakeFolders(folder)) FailExtraction(made, "Cannot create folder " + folder);
    std::map<std::size_t, const ExtractTarget*> byEntry;
    for (const ExtractTarget& target : plan.targets) byEntry.emplace(target.entry, &target);
    const std::vector<std::size_t> order = DataOrder(check.entries);
    std::vector<const ExtractTarget*> targets;  // by place in the data order
    std::vector<std::string> parents;
    for (std::size_t i : order) {
        targets.push_back(byEntry.at(i));
        parents.push_back(platform::ParentOf(targets.back()->path));
    }
    const bool flushAtOnce = platform::FileSystemSyncsAtOnce();
    // The files are written on a few threads in data order, each once the calling thread has
    // made its folder and set its target; a file that failed is only looked at at its turn.
    std::vector<std::string> nativeTargets(order.size());
    std::vector<char> existing(order.size(), 0);  // whether a file was there when planned
    std::vector<WrittenFile> files(order.size());
    GatedWork writers(
        order.size(),
        [&](std::size_t k) {
            files[k] = WriteExtracted(archive, check.DataStart(), check.entries[order[k]], nativeTargets[k],
                                      existing[k] == 0, !flushAtOnce);
        },
        ArchiveThreads(), EXTRACT_STRETCH);
    // The target may lie outside any mod folder: what ended runs left in its folders goes first.
    for (const std::string& parent : std::set<std::string>(parents.begin(), parents.end()))
        for (const std::string& removed : platform::RemoveTemporariesOfEndedRuns(parent))
            AddLogLine("Removed leftover temporary file " + removed);
    std::set<std::string> madeFolders;
    NativeTargets natives;
    std::size_t allowed = 0;  // files handed to the writers: their folders exist
    std::vector<std::unique_ptr<platform::ReplaceWriter>> written;
    written.reserve(order.size());
    ProgressScope progress("Extracting files", static_cast<std::uint32_t>(order.size()));
    for (std::size_t k = 0; k < order.size(); ++k) {
        const BsaFileEntry& e = check.entries[order[k]];
        const ExtractTarget& target = *targets[k];
        AddLogLine("Extracting " + e.name + "  (" + std::to_string(e.size) + " bytes)");
        if (madeFolders.insert(parents[k]).second) {
            made.BeforeMaking(parents[k]);
            if (!platform::MakeFolders(parents[k])) {
                writers.Stop();
                FailExtraction(made, "Cannot create folder " + parents[k]);
            }
        }
        // This file and those after it whose folders exist already.
        if (allowed == k) {
            for (; allowed < order.size() && (allowed == k || madeFolders.count(parents[allowed]) != 0); ++allowed) {
                nativeTargets[allowed] = natives.Of(*targets[allowed]);
                existing[allowed] = targets[allowed]->exists ? 1 : 0;
            }
            writers.Release(allowed);
        }
        writers.Wait(k);
        WrittenFile& file = files[k];
        if (file.state != WriteState::Written) writers.Stop();
        switch (file.state) {
        case WriteState::CannotOpen: FailExtraction(made, "Cannot open file " + target.path + "\n");
        case WriteState::CannotWrite: FailExtraction(made, "Cannot write file " + target.path + "\n");
        case WriteState::CannotRead: FailExtraction(made, "Cannot read file " + path + "\n");
        case WriteState::Pending:
        case WriteState::Written: break;
        }
        written.push_back(std::move(file.writer));
        progress.Advance();
    }
    writers.Stop();
    if (flushAtOnce && !platform::SyncFileSystem(folder)) FailExtraction(made, "Cannot write the files below " + folder);
    PutInPlace(written, parents, targets, made);
}

// Takes the folder lock of an extraction's target that is a mod folder or where commands have
// worked, as the mod commands take theirs, and refuses a target whose state folder is not plain
// or holds an interrupted rename. False after the refusal's message.
bool TakeTargetLock(const std::string& folder, platform::FolderLock& lock) {
    const std::string state = folder == "." ? std::string(STATE_FOLDER) : folder + "\\" + STATE_FOLDER;
    // A mod folder, where the mod commands can run, is locked as they lock it; another folder
    // only where a command has worked: no state folder is made in a plain output folder.
    const std::string prefix = folder == "." ? std::string() : folder + "\\";
    const bool modFolder = std::all_of(MOD_FOLDERS.begin(), MOD_FOLDERS.end(), [&](const ModFolder& f) {
        return !f.required || platform::IsDirectory(prefix + f.name);
    });
    if (!modFolder && platform::LookAtPlain(state) == platform::PlainKind::Missing) return true;
    std::optional<std::string> problem = StateFolderProblem(state);
    if (!problem) {
        switch (lock.Acquire(state)) {
        case platform::FolderLock::State::Busy: problem = "Another Zorvalith command is running in this folder"; break;
        case platform::FolderLock::State::NotPlain: problem = NotPlainFolderMessage(state); break;
        case platform::FolderLock::State::Held:
        case platform::FolderLock::State::Unavailable: break;
        }
    }
    if (!problem)
        if (const auto change = FindInterruptedChange(state)) problem = InterruptedMessage(*change);
    if (!problem) return true;
    ShowMessage(MB_OK | MB_ICONERROR, "%s", problem->c_str());
    return false;
}

}  // namespace

OperationStatus ListBsaArchive(const std::string& path) {
    return ReportingFormatErrors([&] {
        const BsaImage image = ReadImage(path);
        BsaHeader header;
        std::vector<BsaFileEntry> entries;
        const BsaReadResult result = DecodeArchive(image.bytes, header, entries);
        if (result.status != BsaReadStatus::Valid) {
            ShowMessage(MB_OK | MB_ICONERROR, "%s", WithoutLineEnd(BsaReadMessage(result, header, path)).c_str());
            return OperationStatus::Refused;
        }
        for (const std::string& line : ContentLines(entries)) AddLogLine(line);
        return OperationStatus::Completed;
    });
}

OperationStatus VerifyBsaArchive(const std::string& path, const std::optional<std::string>& against) {
    return ReportingFormatErrors([&] {
        if (against && !platform::IsDirectory(*against)) {
            ShowMessage(MB_OK | MB_ICONERROR, "Cannot find folder %s", against->c_str());
            return OperationStatus::Refused;
        }
        const platform::ResolvedFolders folders;  // verifying creates no folder
        const platform::FolderIndex index;         // and lists each one once
        const BsaCheckResult check = CheckBsaArchive(ReadImage(path), path);
        std::vector<std::string> problems = check.problems;
        if (against && check.directoryRead) CompareWithFolder(path, *against, check, problems);
        ReportProblems(problems);
        AddLogLine(std::to_string(check.entries.size()) + " files checked, " + std::to_string(problems.size()) +
                   " problems found");
        return problems.empty() ? OperationStatus::Completed : OperationStatus::ProblemsFound;
    });
}

OperationStatus ExtractBsaArchive(const std::string& path, const std::string& folder, bool overwrite) {
    return ReportingFormatErrors([&] {
        // Until the plan is made nothing changes in the folder's tree but the lock file in its
        // state folder: each folder is listed once.
        std::optional<platform::FolderIndex> index(std::in_place);
        platform::FolderLock lock;
        if (!TakeTargetLock(folder, lock)) return OperationStatus::Refused;
        const BsaCheckResult check = CheckBsaArchive(ReadImage(path), path);
        // An archive in the writer's order is not needed; one that the reader refuses, or whose data
        // lies past its end, cannot be extracted.
        ExtractPlan plan;
        if (!check.directoryRead || !check.namesSound || !check.dataInside) {
            plan.problems = check.problems;
        } else {
            const platform::ResolvedFolders folders;  // planning creates no folder; writing does
            plan = ExtractionPlanner(check, folder, overwrite).Plan();
        }
        index.reset();
        if (!plan.problems.empty()) {
            ReportProblems(plan.problems);
            AddLogLine(std::to_string(plan.problems.size()) + " problems found, nothing extracted");
            return OperationStatus::Refused;
        }
        ExtractFiles(path, check, folder, plan);
        AddLogLine(std::to_string(plan.targets.size()) + " files extracted to " + folder);
        return OperationStatus::Completed;
    });
}

}  // namespace zv
