// The platform-independent half of the file services: whole-file reads, the crash-safe replace
// and CR LF text files, built on the per-platform primitives.

#include "platform/fs.h"
#include "platform/fs_native.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <string>

#include "platform/folder_index.h"
#include "platform/names.h"
#include "platform/plain_folder.h"

namespace zv::platform {

namespace {

thread_local ResolvedFolders* resolvedFolders = nullptr;

}  // namespace

ResolvedFolders::ResolvedFolders() : previous_(resolvedFolders) { resolvedFolders = this; }

ResolvedFolders::~ResolvedFolders() { resolvedFolders = previous_; }

ResolvedFolders* ResolvedFolders::Current() { return resolvedFolders; }

const std::string* ResolvedFolders::Find(std::string_view folder) const {
    const auto found = folders_.find(std::string(folder));
    return found != folders_.end() ? &found->second : nullptr;
}

void ResolvedFolders::Keep(std::string_view folder, std::string native) {
    folders_.insert_or_assign(std::string(folder), std::move(native));
}
namespace {

// Temporary files of writers that have not finished, with the stream still open on each (or
// none), removed by the fatal exit.
std::mutex pendingMutex;
std::map<std::string, std::FILE*>& Pending() {
    static std::map<std::string, std::FILE*> pending;
    return pending;
}

// Set by the fatal exit: no new temporary file is started after it has removed the others.
bool stopping = false;

// False once the fatal exit has begun.
bool Register(const std::string& temp, std::FILE* file) {
    std::lock_guard lock(pendingMutex);
    if (stopping) return false;
    Pending()[temp] = file;
    return true;
}

void Unregister(const std::string& temp) {
    std::lock_guard lock(pendingMutex);
    Pending().erase(temp);
}

constexpr std::string_view TEMP_MARK = ".zvtmp";

bool AllDigits(std::string_view text) {
    if (text.empty()) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

std::vector<std::string> RemoveTemporariesOfEndedRuns(std::string_view folder, std::string_view targetName) {
    std::vector<std::string> removed;
    while (folder.size() > 1 && (folder.back() == '\\' || folder.back() == '/')) folder.remove_suffix(1);
    const auto entries = ListDirectory(folder.empty() ? std::string_view(".") : folder);
    if (!entries) return removed;
    for (const DirEntry& entry : *entries) {
        if (entry.type != EntryType::File || !IsLeftoverTemporaryName(entry.name)) continue;
        const std::size_t mark = entry.name.rfind(TEMP_MARK);
        // ".<target>" before the mark: the target's name, when one is asked for.
        if (!targetName.empty() && (mark != targetName.size() + 1 ||
                                    CompareNoCasePrefix(std::string_view(entry.name).substr(1), targetName,
                                                        targetName.size()) != 0))
            continue;
        const std::string_view numbers = std::string_view(entry.name).substr(mark + TEMP_MARK.size());
        std::uint64_t pid = 0;
        for (const char c : numbers.substr(0, numbers.find('-'))) pid = pid * 10 + static_cast<unsigned>(c - '0');
        if (ProcessIsRunning(pid)) continue;
        std::string path = folder.empty() || folder == "." ? entry.name : std::string(folder) + "\\" + entry.name;
        if (RemoveFile(path)) removed.push_back(std::move(path));
    }
    return removed;
}

std::vector<std::string> RemoveTemporariesOfEndedRunsBeside(std::string_view target) {
    std::size_t end = target.size();
    while (end > 0 && (target[end - 1] == '\\' || target[end - 1] == '/')) --end;
    std::size_t cut = end;
    while (cut > 0 && target[cut - 1] != '\\' && target[cut - 1] != '/') --cut;
    const std::string_view name = target.substr(cut, end - cut);
    if (name.empty()) return {};
    std::string_view folder = target.substr(0, cut);
    while (folder.size() > 1 && (folder.back() == '\\' || folder.back() == '/')) folder.remove_suffix(1);
    return RemoveTemporariesOfEndedRuns(folder, name);
}

std::string native::TempNameFor(const std::string& target, unsigned long processId, unsigned n) {
    const std::size_t slash = target.find_last_of("/\\");
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    return target.substr(0, nameStart) + "." + target.substr(nameStart) + std::string(TEMP_MARK) +
           std::to_string(processId) + "-" + std::to_string(n);
}

bool IsLeftoverTemporaryName(std::string_view name) {
    const std::size_t mark = name.rfind(TEMP_MARK);
    if (mark == std::string_view::npos || mark == 0) return false;
    const std::string_view numbers = name.substr(mark + TEMP_MARK.size());
    const std::size_t dash = numbers.find('-');
    if (dash == std::string_view::npos) return false;
    const std::string_view pid = numbers.substr(0, dash);
    if (!AllDigits(pid) || !AllDigits(numbers.substr(dash + 1))) return false;
    // The files of this process's own writers are not left over: they are being written.
    return pid != std::to_string(native::ProcessId());
}

namespace {
std::atomic<int> locksHeld{0};
ReplaceObserver* replaceObserver = nullptr;
}  // namespace

bool FolderLock::HeldByThisProcess() { return locksHeld.load() > 0; }

FolderLock::State FolderLock::Acquire(std::string_view stateFolder, bool create) {
    if (IsHeld()) return State::Held;
    const std::string folder = NativePath(stateFolder);
    if (create) native::MakeFolder(folder);  // fails harmlessly when it exists
    // Never through a link: a state folder that leads elsewhere would put the lock there.
    const PlainKind kind = LookAtPlain(stateFolder);
    if (kind == PlainKind::Missing) return State::Unavailable;
    if (kind != PlainKind::Folder) return State::NotPlain;
    const State state = native::LockFile(folder + native::SEPARATOR + "lock", handle_, create);
    if (state == State::Held) ++locksHeld;
    return state;
}

void FolderLock::Release() {
    if (!IsHeld()) return;
    native::UnlockFile(handle_);
    handle_ = NO_HANDLE;
    --locksHeld;
}

void SetReplaceObserver(ReplaceObserver* observer) { replaceObserver = observer; }

namespace {
std::atomic<ListingObserver*> listingObserver{nullptr};
}  // namespace

void SetListingObserver(ListingObserver* observer) { listingObserver.store(observer); }

void native::NoteListing(const std::string& nativeFolder) {
    if (ListingObserver* observer = listingObserver.load()) observer->Listed(nativeFolder);
}

std::uint64_t ProcessId() { return native::ProcessId(); }

NameLimits FileSystemNameLimits() {
    NameLimits limits = native::NAME_LIMITS;
    // The longest process id and counter that a temporary file's name can carry.
    limits.temporaryExtra = native::TempNameFor("", 4294967295UL, 4294967295U).size();
    return limits;
}

std::string CannotOpenMessage(std::string_view path) {
    if (IsNonRegular(path)) return std::string(path) + " is not a regular file";
    return "Cannot open file " + std::string(path);
}

std::string NativeChild(const std::string& nativeFolder, std::string_view name) {
    std::string path = nativeFolder;
    path += native::SEPARATOR;
    path += name;
    return path;
}

std::FILE* OpenNativeFile(const std::string& nativePath, const char* mode) { return native::Open(nativePath, mode); }

bool RenameOver(std::string_view from, std::string_view to) {
    return native::RenameReplace(NativePath(from), NativePath(to));
}

bool IsTemporaryOf(std::string_view entryName, std::string_view targetName, std::uint64_t processId) {
    std::string prefix(1, '.');
    prefix.append(targetName).append(TEMP_MARK).append(std::to_string(processId)).append(1, '-');
    return entryName.size() > prefix.size() && CompareNoCasePrefix(entryName, prefix, prefix.size()) == 0;
}

void RemovePendingTemporaries() {
    std::lock_guard lock(pendingMutex);
    stopping = true;
    for (const auto& [temp, file] : Pending()) {
        if (file != nullptr && native::REMOVE_NEEDS_CLOSE) std::fclose(file);
        native::Remove(temp);
    }
    Pending().clear();
}

std::FILE* OpenFile(std::string_view path, const char* mode) {
    return native::Open(NativePath(path), mode);
}

bool MakeFolders(std::string_view path) {
    for (std::size_t end = 1; end <= path.size(); ++end) {
        if (end < path.size() && path[end] != '\\' && path[end] != '/') continue;
        const std::string_view folder = path.substr(0, end);
        if (folder.back() == ':' || IsDirectory(folder)) continue;  // a drive, or there already
        if (!MakeDirectory(folder) && !IsDirectory(folder)) return false;
    }
    return true;
}

bool ReadOpenFile(std::FILE* file, std::vector<std::uint8_t>& data) {
    data.clear();
    std::uint8_t chunk[65536];
    for (;;) {
        const std::size_t got = std::fread(chunk, 1, sizeof chunk, file);
        data.insert(data.end(), chunk, chunk + got);
        if (got < sizeof chunk) return std::ferror(file) == 0;
    }
}

bool ReadWholeFile(std::string_view path, std::vector<std::uint8_t>& data) {
    data.clear();
    std::FILE* file = OpenFile(path, "rb");
    if (file == nullptr) return false;
    const bool ok = ReadOpenFile(file, data);
    std::fclose(file);
    return ok;
}

namespace {
// The DeferredReplaces that collects commits, or none.
DeferredReplaces* deferredReplaces = nullptr;
}  // namespace

DeferredReplaces::DeferredReplaces(const std::vector<std::string>& nativeTargets)
    : targets_(nativeTargets), temps_(nativeTargets.size()) {
    for (std::size_t i = 0; i < targets_.size(); ++i) index_.emplace(targets_[i], i);
    deferredReplaces = this;
}

DeferredReplaces::~DeferredReplaces() {
    StopCollecting();
    for (const std::string& temp : temps_) {
        if (temp.empty()) continue;
        native::Remove(temp);
        Unregister(temp);
    }
}

void DeferredReplaces::StopCollecting() {
    if (collecting_ && deferredReplaces == this) deferredReplaces = nullptr;
    collecting_ = false;
}

bool DeferredReplaces::Keep(const std::string& target, std::string& temp) {
    const auto found = index_.find(target);
    if (found == index_.end()) return false;
    temps_[found->second] = std::move(temp);
    temp.clear();
    return true;
}

bool DeferredReplaces::SyncAll(const std::vector<std::string>& moreNativePaths) {
    if (!FileSystemSyncsAtOnce()) return true;
    std::vector<std::string> paths = moreNativePaths;
    for (const std::string& temp : temps_)
        if (!temp.empty()) paths.push_back(temp);
    return native::SyncFileSystemsOf(paths);
}

bool DeferredReplaces::Replace(std::size_t index) {
    std::string& temp = temps_.at(index);
    if (temp.empty()) return true;
    const std::string& target = targets_[index];
    bool ok = replaceObserver == nullptr || replaceObserver->BeforeReplace(target);
    if (ok) ok = native::RenameReplace(temp, target);
    if (!ok) native::Remove(temp);
    Unregister(temp);
    temp.clear();
    return ok;
}

ReplaceWriter::ReplaceWriter(std::string_view target, LinkPolicy links) : target_(NativePath(target)) {
    if (links == LinkPolicy::FollowLink) {
        // Asked of the system first, which also follows links that name no path (a terminal's
        // or a pipe's /dev/stdout): a device or a pipe cannot be replaced, only written.
        if (!native::IsRegularOrMissing(target_)) {
            file_ = native::OpenDirect(target_);
            failed_ = file_ == nullptr;
            return;
        }
        target_ = native::FollowLinks(target_);
    }
    Begin();
}

ReplaceWriter::ReplaceWriter(Native native, std::string nativeTarget)
    : target_(std::move(nativeTarget)), targetIsNew_(native.targetIsNew),
      neverReplace_(native.targetIsNew && native.neverReplace) {
    Begin();
    if (file_ != nullptr && native.unbuffered) std::setvbuf(file_, nullptr, _IONBF, 0);
}

void ReplaceWriter::Begin() {
    const native::ReplacedTarget target = native::LookAtTarget(target_);
    if (target.isFolder) {  // a folder is never replaced by a file
        failed_ = true;
        return;
    }
    // The first name of the process's next ones that nothing has; each is known to the fatal
    // exit before the file is made.
    static std::atomic<unsigned> counter{0};
    for (;;) {
        temp_ = native::TempNameFor(target_, native::ProcessId(), counter.fetch_add(1));
        if (!Register(temp_, nullptr)) {
            temp_.clear();
            failed_ = true;
            return;
        }
        if (native::CreateNewFile(temp_, file_) != native::CreateResult::NameTaken) break;
        Unregister(temp_);
    }
    Register(temp_, file_);
    if (file_ == nullptr)
        failed_ = true;
    else if (target.mode)
        native::SetPermissions(file_, *target.mode);
}

ReplaceWriter::~ReplaceWriter() { Discard(); }

void ReplaceWriter::Discard() {
    if (file_ != nullptr) {
        Register(temp_, nullptr);
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!temp_.empty()) {
        native::Remove(temp_);
        Unregister(temp_);
        temp_.clear();
    }
}

bool ReplaceWriter::Write(const void* data, std::size_t size) {
    if (failed_ || file_ == nullptr) return false;
    if (size != 0 && std::fwrite(data, 1, size, file_) != size) failed_ = true;
    if (!failed_ && replaceObserver != nullptr)
        replaceObserver->Wrote(target_, std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(data), size));
    return !failed_;
}

void ReplaceWriter::StartFlush() {
    if (failed_ || file_ == nullptr) return;
    if (std::fflush(file_) != 0)
        failed_ = true;
    else if (!temp_.empty())
        native::StartWriteback(file_);
}

bool ReplaceWriter::Close(bool flushToDisk) {
    if (failed_ || file_ == nullptr) return closed_ && !failed_;
    bool ok = std::fflush(file_) == 0;
    // A device or a pipe written directly is not flushed to a disk.
    if (ok && flushToDisk && !temp_.empty()) ok = SyncFile(file_);
    if (!temp_.empty()) Register(temp_, nullptr);
    ok = (std::fclose(file_) == 0) && ok;
    file_ = nullptr;
    closed_ = true;
    failed_ = !ok;
    return ok;
}

bool ReplaceWriter::Commit(bool flushToDisk) {
    const bool deferred =
        deferredReplaces != nullptr && !temp_.empty() && deferredReplaces->index_.contains(target_);
    // A deferred replace is flushed with the others, where the platform can; its way to the
    // disk starts now, so that the flush of them all finds less left to do.
    if (deferred && FileSystemSyncsAtOnce()) {
        flushToDisk = false;
        StartFlush();
    }
    if (!Close(flushToDisk)) {
        Discard();
        return false;
    }
    if (temp_.empty()) return true;  // written directly
    // Still registered: the fatal exit removes it until it has taken its place.
    if (deferred && deferredReplaces->Keep(target_, temp_)) return true;
    bool ok = replaceObserver == nullptr || replaceObserver->BeforeReplace(target_);
    if (ok && neverReplace_)
        ok = native::RenameToMissing(temp_, target_);
    else if (ok)
        ok = (targetIsNew_ && native::RenameToMissing(temp_, target_)) || native::RenameReplace(temp_, target_);
    if (ok) {
        Unregister(temp_);
        temp_.clear();
    }
    Discard();
    failed_ = !ok;
    return ok;
}

bool ReplaceFile(std::string_view path, std::span<const std::uint8_t> data, bool flushToDisk) {
    ReplaceWriter writer(path);
    return writer.Write(data) && writer.Commit(flushToDisk);
}

// Not closed here: a text file that an operation did not finish leaves the old file in place.
TextFile::~TextFile() = default;

bool TextFile::Open(std::string_view path, LinkPolicy links) {
    writer_ = std::make_unique<ReplaceWriter>(path, links);
    failed_ = false;
    if (!writer_->IsOpen()) writer_.reset();
    return writer_ != nullptr;
}

void TextFile::Write(std::string_view text) {
    if (!writer_) return;
    // The lines with their CR LF ends go to the writer in one piece.
    std::string lines;
    lines.reserve(text.size() + text.size() / 16 + 2);
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t lf = text.find('\n', start);
        const std::size_t end = lf == std::string_view::npos ? text.size() : lf;
        lines.append(text.substr(start, end - start));
        if (lf == std::string_view::npos) break;
        lines.append("\r\n");
        start = lf + 1;
    }
    if (!lines.empty() && !writer_->Write(lines.data(), lines.size())) failed_ = true;
}

bool TextFile::Close() {
    if (!writer_) return !failed_;
    if (!writer_->Commit()) failed_ = true;
    writer_.reset();
    return !failed_;
}

// A folder's entries, from the folder index of this thread where one lives.
std::optional<std::vector<DirEntry>> ListDirectory(std::string_view path) {
    const std::string dir = NativePath(path);
    if (FolderIndex* index = FolderIndex::Current()) {
        if (const std::vector<DirEntry>* entries = index->Listing(dir)) return *entries;
        return std::nullopt;
    }
    return native::ListFolder(dir);
}

}  // namespace zv::platform
