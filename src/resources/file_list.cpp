#include "resources/file_list.h"

#include <atomic>
#include <cstdint>
#include <unordered_map>

#include "formats/format_error.h"
#include "formats/format_notices.h"
#include "work/scheduler.h"
#include "platform/fs.h"
#include "platform/names.h"

namespace zv {

FileList::FileList(std::string_view folderName, bool isRecursive)
    : FileList(folderName, isRecursive, NoWalk{}) {
    Scan(folder);
}

FileList::FileList(std::string_view folderName, bool isRecursive, NoWalk)
    : folder(folderName),
      recursive(isRecursive),
      prefixLength(static_cast<std::uint32_t>(folderName.size() + 1)) {
    items_.reserve(64);
}

FileList::FileList() = default;

bool FileList::Accept(const std::string&) const { return true; }

std::string FileList::Pattern() const { return "*.*"; }

namespace {

// Removes a temporary file that an earlier run left in a walked folder, while this process
// holds the folder's lock (so that no other command of the folder can still be writing it).
// True when it was removed.
bool RemoveIfLeftover(const std::string& path, std::string_view name) {
    if (!platform::FolderLock::HeldByThisProcess() || !platform::IsLeftoverTemporaryName(name)) return false;
    if (!platform::RemoveFile(path)) return false;
    FormatNotice("!Removed leftover temporary file %s", path.c_str());
    return true;
}

}  // namespace

void RemoveLeftoverTemporaries(const std::string& directory) {
    const auto entries = platform::ListDirectory(directory.empty() ? std::string(".") : directory);
    if (!entries) return;
    for (const platform::DirEntry& entry : *entries) {
        if (entry.type != platform::EntryType::File) continue;
        RemoveIfLeftover(directory.empty() ? entry.name : directory + "\\" + entry.name, entry.name);
    }
}

namespace {

// What the walk does with an entry, leftover temporaries aside.
enum class StepKind { Pass, Backslash, LinkToFolder, Folder, NotRegular, File };

StepKind KindOf(const platform::DirEntry& entry, const std::string& pattern) {
    if (entry.name.empty() || entry.name[0] == '.' || !MatchesPattern(entry.name, pattern)) return StepKind::Pass;
    // Entries that the walk passes over, in this order; nothing is ever done to them.
    if (entry.name.find('\\') != std::string::npos) return StepKind::Backslash;
    if (entry.type == platform::EntryType::LinkToDirectory) return StepKind::LinkToFolder;
    if (entry.type == platform::EntryType::Directory) return StepKind::Folder;
    if (entry.type != platform::EntryType::File) return StepKind::NotRegular;
    return StepKind::File;
}

}  // namespace

// One entry of a walk, in walk order: a folder's entries come right after the folder's own.
struct FileList::WalkStep {
    std::string path;
    std::string name;
    platform::EntryType type;
    StepKind kind;
    std::size_t examined;  // the index among the examined paths, or SIZE_MAX
};

bool FileList::PrepareExamine(const std::vector<std::string>&) { return false; }

void FileList::Examine(std::size_t) {}

bool FileList::AcceptExamined(std::size_t) { return true; }

void FileList::ListSteps(const std::string& directory, std::vector<WalkStep>& steps) const {
    const auto entries = platform::ListDirectory(directory);
    if (!entries) return;
    const std::string pattern = Pattern();
    for (const platform::DirEntry& entry : *entries) {
        if (entry.name.empty()) continue;
        std::string path = directory + "\\" + entry.name;
        const StepKind kind = KindOf(entry, pattern);
        // The folder is listed by a path of its own: its steps may move the vector's strings.
        if (kind == StepKind::Folder && recursive) {
            steps.push_back({path, entry.name, entry.type, kind, SIZE_MAX});
            ListSteps(path, steps);
        } else {
            steps.push_back({std::move(path), entry.name, entry.type, kind, SIZE_MAX});
        }
    }
}

std::vector<std::string> FileList::FilesAhead(std::string_view folderName, bool isRecursive) {
    const FileList list(folderName, isRecursive, NoWalk{});
    std::vector<WalkStep> steps;
    list.ListSteps(list.folder, steps);
    std::vector<std::string> files;
    for (WalkStep& step : steps)
        if (step.kind == StepKind::File && !platform::IsLeftoverTemporaryName(step.name))
            files.push_back(std::move(step.path));
    return files;
}

FileList::Listing::Listing(std::string_view folderName, bool isRecursive)
    : folder_(folderName), recursive_(isRecursive) {
    const FileList flat(folderName, false, NoWalk{});
    flat.ListSteps(flat.folder, top_);
    if (!isRecursive) return;
    for (std::size_t s = 0; s < top_.size(); ++s)
        if (top_[s].kind == StepKind::Folder) subfolders_.push_back(s);
    below_.resize(subfolders_.size());
}

FileList::Listing::~Listing() = default;
FileList::Listing::Listing(Listing&&) noexcept = default;
FileList::Listing& FileList::Listing::operator=(Listing&&) noexcept = default;

void FileList::Listing::ListPart(std::size_t part) {
    const FileList walk(folder_, true, NoWalk{});
    walk.ListSteps(top_[subfolders_[part]].path, below_[part]);
}

template <class Visit>
void FileList::Listing::InWalkOrder(Visit&& visit) {
    std::size_t next = 0;  // the next step of the folder's own
    for (std::size_t part = 0; part < below_.size(); ++part) {
        // A subfolder's step, then the walk below it.
        for (; next <= subfolders_[part]; ++next) visit(top_[next]);
        for (WalkStep& step : below_[part]) visit(step);
    }
    for (; next < top_.size(); ++next) visit(top_[next]);
}

std::vector<FileList::WalkStep> FileList::Listing::Joined() {
    std::size_t total = top_.size();
    for (const std::vector<WalkStep>& part : below_) total += part.size();
    std::vector<WalkStep> steps;
    steps.reserve(total);
    InWalkOrder([&steps](WalkStep& step) { steps.push_back(std::move(step)); });
    return steps;
}

FileList::Listing FileList::ListAhead(std::string_view folderName, bool isRecursive) {
    Listing listing(folderName, isRecursive);
    for (std::size_t part = 0; part < listing.Parts(); ++part) listing.ListPart(part);
    return listing;
}

FileList::FileList(Listing listing) : FileList(listing.folder_, listing.recursive_, NoWalk{}) {
    std::vector<WalkStep> steps = listing.Joined();
    TakeSteps(steps);
}

std::uint32_t FileList::CountListed(Listing listing) {
    FileList list(listing.folder_, listing.recursive_, NoWalk{});
    list.keepsPaths_ = false;
    // Nothing is examined: every file goes to Accept, as in a list whose walk examines nothing.
    const std::vector<std::string> noneExamined;
    listing.InWalkOrder([&](WalkStep& step) { list.TakeStep(step, noneExamined); });
    return list.counted_;
}

void FileList::TakeStep(WalkStep& step, const std::vector<std::string>& examined) {
    if (step.type == platform::EntryType::File && RemoveIfLeftover(step.path, step.name)) return;
    switch (step.kind) {
        case StepKind::Pass:
        case StepKind::Folder:  // its entries are steps of their own
            return;
        case StepKind::Backslash:
            FormatNotice("!WARNING! Skipped %s - its name holds a backslash", step.path.c_str());
            return;
        case StepKind::LinkToFolder:
            FormatNotice("!WARNING! Skipped %s - it is a link to a folder", step.path.c_str());
            return;
        case StepKind::NotRegular:
            FormatNotice("!WARNING! Skipped %s - it is not a regular file", step.path.c_str());
            return;
        case StepKind::File:
            break;
    }
    const bool accepted = step.examined < examined.size() ? AcceptExamined(step.examined) : Accept(step.path);
    if (!accepted) return;
    if (items_.size() + counted_ >= walkLimit)
        throw FormatError("Too many files inside " + (limitName.empty() ? folder : limitName), folder);
    if (keepsPaths_)
        items_.push_back(std::move(step.path));
    else
        ++counted_;
}

void FileList::Scan(const std::string& directory) {
    // The folders are listed first, then the steps are taken in the same order, so that the
    // files can be examined on several threads meanwhile.
    std::vector<WalkStep> steps;
    ListSteps(directory, steps);
    TakeSteps(steps);
}

void FileList::TakeSteps(std::vector<WalkStep>& steps) {
    const std::size_t first = items_.size();
    TakeStepsInOrder(steps);
    WarnOfCaseTwins(first);
}

namespace {
std::atomic<CaseTwinWarningsOnce*> currentTwinWarnings{nullptr};
}  // namespace

CaseTwinWarningsOnce::CaseTwinWarningsOnce() {
    CaseTwinWarningsOnce* none = nullptr;
    outermost_ = currentTwinWarnings.compare_exchange_strong(none, this);
}

CaseTwinWarningsOnce::~CaseTwinWarningsOnce() {
    if (outermost_) currentTwinWarnings.store(nullptr);
}

bool CaseTwinWarningsOnce::First(const std::string& first, const std::string& second) {
    CaseTwinWarningsOnce* run = currentTwinWarnings.load();
    if (run == nullptr) return true;
    const std::lock_guard<std::mutex> hold(run->mutex_);
    return run->warned_.insert(first + '\n' + second).second;
}

void FileList::WarnOfCaseTwins(std::size_t first) const {
    // A walk of a folder on a system whose names ignore case never finds any.
    std::unordered_map<std::string, std::size_t> seen;  // folded path, the first of its spelling
    seen.reserve(items_.size() - first);
    for (std::size_t i = first; i < items_.size(); ++i) {
        const auto [twin, isNew] = seen.try_emplace(FoldedName(items_[i]), i);
        // As it is: a cleaned list line would lose what follows the semicolon.
        if (!isNew && CaseTwinWarningsOnce::First(items_[twin->second], items_[i]))
            FormatListLine("WARNING! " + items_[twin->second] + " and " + items_[i] +
                           " differ only in case; the game loads only one of them");
    }
}

void FileList::TakeStepsInOrder(std::vector<WalkStep>& steps) {
    std::vector<std::string> examined;
    std::vector<std::size_t> stepOf;
    // A leftover temporary is removed rather than examined; should that fail, Accept decides.
    const bool leftoversGo = platform::FolderLock::HeldByThisProcess();
    for (std::size_t s = 0; s < steps.size(); ++s) {
        WalkStep& step = steps[s];
        if (step.kind != StepKind::File || (leftoversGo && platform::IsLeftoverTemporaryName(step.name))) continue;
        step.examined = examined.size();
        examined.push_back(step.path);
        stepOf.push_back(s);
    }
    std::size_t taken = 0;  // the steps taken so far
    if (!examined.empty() && PrepareExamine(examined)) {
        RunInOrder(
            examined.size(), [this](std::size_t i) { Examine(i); },
            [&](std::size_t i) {
                for (; taken < stepOf[i]; ++taken) TakeStep(steps[taken], examined);
            },
            [&](std::size_t) { TakeStep(steps[taken++], examined); });
    } else {
        examined.clear();
    }
    for (; taken < steps.size(); ++taken) TakeStep(steps[taken], examined);
}

void FileList::AddFolder(std::string_view folderName, bool isRecursive) {
    const bool saved = recursive;
    recursive = isRecursive;
    Scan(std::string(folderName));
    recursive = saved;
}

void FileList::Add(std::string_view text) { items_.emplace_back(text); }

void FileList::RemoveIf(const std::function<bool(const std::string&)>& drop) {
    std::erase_if(items_, drop);
}

const std::string* FileList::Item(std::uint32_t index) const {
    return index < items_.size() ? &items_[index] : nullptr;
}

std::string_view FileList::RelativePath(std::uint32_t index) const {
    std::string_view path = items_[index];
    return path.size() < prefixLength ? path : path.substr(prefixLength);
}

bool MatchesPattern(std::string_view name, std::string_view pattern) {
    if (pattern == "*.*" || pattern == "*") return true;
    // Iterative wildcard match with one backtrack point.
    std::size_t n = 0, p = 0, star = std::string_view::npos, mark = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' ||
                                   FoldChar(static_cast<unsigned char>(pattern[p])) ==
                                       FoldChar(static_cast<unsigned char>(name[n])))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

}  // namespace zv
