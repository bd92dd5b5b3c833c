// The archive commands beyond packing: list an archive's content, verify it (against a folder of
// sources too), and extract it. They work on any archive, inside a mod folder or not, and write
// no log file: their lines go to the Execution log.

#include <algorithm>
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
#include "log/message_log.h"
#include "log/progress.h"
#include "operations/archive_sources.h"
#include "operations/operations.h"
#include "platform/fs.h"
#include "platform/names.h"
#include "platform/path_within.h"

namespace zv {
namespace {

// The header and directory of an archive; an archive that cannot be opened or read ends the run.
BsaImage ReadImage(const std::string& path) {
    BsaImage image;
    if (!ReadBsaImage(path, image)) FatalError("Cannot open file %s\n", path.c_str());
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

// Compares every file's data with the file of that name below the folder, and names the files
// of the folder that the archive lacks.
void CompareWithFolder(const std::string& path, const std::string& folder, const BsaCheckResult& check,
                       std::vector<std::string>& problems) {
    BsaDataReader reader(path, check.DataStart());
    if (!reader.IsOpen()) FatalError("Cannot open file %s\n", path.c_str());
    std::set<std::string> stored;
    ProgressScope progress("Comparing files", static_cast<std::uint32_t>(check.entries.size()));
    for (std::size_t i : DataOrder(check.entries)) {
        const BsaFileEntry& e = check.entries[i];
        progress.Advance();
        if (e.name.empty()) continue;  // its name is reported already
        stored.insert(e.name);
        const std::string source = SourcePath(folder, e.name);
        switch (ComparePayload(reader, e, source)) {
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

// The files to write, each with its target, or the problems that stop the extraction.
struct ExtractPlan {
    std::vector<std::pair<std::size_t, std::string>> targets;  // entry, target path
    std::vector<std::string> problems;
};

// Checks every target before anything is written: names that would leave the folder, files
// that exist, folders that are files, links that lead out. Each folder is looked at once.
class ExtractionPlanner {
public:
    ExtractionPlanner(const BsaCheckResult& check, const std::string& folder, bool overwrite)
        : check_(check), folder_(folder), overwrite_(overwrite), folderExists_(platform::IsDirectory(folder)) {
        for (const BsaFileEntry& e : check.entries) names_.insert(e.name);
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
            const std::string target = SourcePath(folder_, name);
            if (std::string problem = ProblemOf(name, target); !problem.empty())
                plan.problems.push_back("ERROR: " + problem);
            else
                plan.targets.emplace_back(i, target);
        }
        return plan;
    }

private:
    // Why the stored name cannot be written at the target, or empty.
    std::string ProblemOf(const std::string& name, const std::string& target) {
        if (!platform::StaysBelowBySpelling(name) || !StaysInside(target)) return name + " would be written outside " + folder_;
        if (!seen_.insert(name).second) return name + " is stored twice in the archive";
        if (std::string clash = FolderThatIsAFile(name, names_); !clash.empty())
            return clash + " is a file and a folder in the archive";
        if (const platform::DirEntry* existing = folders_.Find(target)) {
            if (existing->isDirectory) return target + " is a folder";
            if (!overwrite_) return target + " exists already (--overwrite replaces it)";
            if (!platform::CanReplace(target)) return target + " is read-only";
        }
        if (const std::optional<std::string> file = folders_.FileOnTheWay(folder_, target))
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
    std::set<std::string> names_;   // every stored name
    std::set<std::string> seen_;    // the names planned so far
    std::map<std::string, bool> insideByFolder_;
    TargetFolders folders_;
};

// Writes one file out of the archive into a temporary file beside its target, closed, flushed to
// the disk unless the whole file system is flushed afterwards.
std::unique_ptr<platform::ReplaceWriter> ExtractFile(BsaDataReader& reader, const std::string& archivePath,
                                                     const BsaFileEntry& e, const std::string& target,
                                                     bool flushEach, std::set<std::string>& madeFolders) {
    AddLogLine("Extracting " + e.name + "  (" + std::to_string(e.size) + " bytes)");
    const std::string parent = platform::ParentOf(target);
    if (madeFolders.insert(parent).second && !platform::MakeFolders(parent))
        FatalError("Cannot create folder %s", parent.c_str());
    auto writer = std::make_unique<platform::ReplaceWriter>(target);
    if (!writer->IsOpen()) FatalError("Cannot open file %s\n", target.c_str());
    bool written = true;
    const bool read = reader.Read(e, [&](std::span<const std::uint8_t> block) {
        written = writer->Write(block);
        return written;
    });
    if (!written) FatalError("Cannot write file %s\n", target.c_str());
    if (!read) FatalError("Cannot read file %s\n", archivePath.c_str());
    if (!writer->Close(flushEach)) FatalError("Cannot write file %s\n", target.c_str());
    return writer;
}

// Writes every planned file: all of them first beside their targets, then one flush of the file
// system where it can, then each renamed over its target. A failure on the way leaves no file.
void ExtractFiles(const std::string& path, const BsaCheckResult& check, const std::string& folder,
                  const ExtractPlan& plan) {
    BsaDataReader reader(path, check.DataStart());
    if (!reader.IsOpen()) FatalError("Cannot open file %s\n", path.c_str());
    if (!platform::MakeFolders(folder)) FatalError("Cannot create folder %s", folder.c_str());
    const std::map<std::size_t, std::string> targets(plan.targets.begin(), plan.targets.end());
    const bool flushAtOnce = platform::FileSystemSyncsAtOnce();
    std::vector<std::unique_ptr<platform::ReplaceWriter>> written;
    written.reserve(targets.size());
    std::set<std::string> madeFolders;
    ProgressScope progress("Extracting files", static_cast<std::uint32_t>(targets.size()));
    for (std::size_t i : DataOrder(check.entries)) {
        written.push_back(ExtractFile(reader, path, check.entries[i], targets.at(i), !flushAtOnce, madeFolders));
        progress.Advance();
    }
    if (flushAtOnce && !platform::SyncFileSystem(folder)) FatalError("Cannot write the files below %s", folder.c_str());
    for (const auto& writer : written)
        if (!writer->Commit(false)) FatalError("Cannot write file %s\n", writer->NativeTarget().c_str());
}

}  // namespace

OperationStatus ListBsaArchive(const std::string& path) {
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
}

OperationStatus VerifyBsaArchive(const std::string& path, const std::optional<std::string>& against) {
    if (against && !platform::IsDirectory(*against)) {
        ShowMessage(MB_OK | MB_ICONERROR, "Cannot find folder %s", against->c_str());
        return OperationStatus::Refused;
    }
    const platform::ResolvedFolders folders;  // verifying creates no folder
    const BsaCheckResult check = CheckBsaArchive(ReadImage(path), path);
    std::vector<std::string> problems = check.problems;
    if (against && check.directoryRead) CompareWithFolder(path, *against, check, problems);
    ReportProblems(problems);
    AddLogLine(std::to_string(check.entries.size()) + " files checked, " + std::to_string(problems.size()) +
               " problems found");
    return problems.empty() ? OperationStatus::Completed : OperationStatus::ProblemsFound;
}

OperationStatus ExtractBsaArchive(const std::string& path, const std::string& folder, bool overwrite) {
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
    if (!plan.problems.empty()) {
        ReportProblems(plan.problems);
        AddLogLine(std::to_string(plan.problems.size()) + " problems found, nothing extracted");
        return OperationStatus::Refused;
    }
    ExtractFiles(path, check, folder, plan);
    AddLogLine(std::to_string(plan.targets.size()) + " files extracted to " + folder);
    return OperationStatus::Completed;
}

}  // namespace zv
