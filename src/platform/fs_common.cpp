// The platform-independent half of the file services: whole-file reads, the crash-safe replace
// and CR LF text files, built on the per-platform primitives.

#include "platform/fs.h"
#include "platform/fs_native.h"

#include <map>
#include <mutex>

namespace zv::platform {
namespace {

// Temporary files of writers that have not finished, with the stream still open on each (or
// none), removed by the fatal exit.
std::mutex pendingMutex;
std::map<std::string, std::FILE*>& Pending() {
    static std::map<std::string, std::FILE*> pending;
    return pending;
}

void Register(const std::string& temp, std::FILE* file) {
    std::lock_guard lock(pendingMutex);
    Pending()[temp] = file;
}

void Unregister(const std::string& temp) {
    std::lock_guard lock(pendingMutex);
    Pending().erase(temp);
}

}  // namespace

void RemovePendingTemporaries() {
    std::lock_guard lock(pendingMutex);
    for (const auto& [temp, file] : Pending()) {
        // Closed first: Windows does not remove a file that is still open.
        if (file != nullptr) std::fclose(file);
        native::Remove(temp);
    }
    Pending().clear();
}

std::FILE* OpenFile(std::string_view path, const char* mode) {
    return native::Open(NativePath(path), mode);
}

bool ReadWholeFile(std::string_view path, std::vector<std::uint8_t>& data) {
    data.clear();
    std::FILE* file = OpenFile(path, "rb");
    if (file == nullptr) return false;
    bool ok = true;
    std::uint8_t chunk[65536];
    for (;;) {
        const std::size_t got = std::fread(chunk, 1, sizeof chunk, file);
        data.insert(data.end(), chunk, chunk + got);
        if (got < sizeof chunk) {
            ok = std::ferror(file) == 0;
            break;
        }
    }
    std::fclose(file);
    return ok;
}

ReplaceWriter::ReplaceWriter(std::string_view target) : target_(NativePath(target)) {
    temp_ = native::TempNameBeside(target_);
    Register(temp_, nullptr);
    file_ = native::Open(temp_, "wb");
    Register(temp_, file_);
    if (file_ == nullptr)
        failed_ = true;
    else
        native::CopyPermissions(target_, file_);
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
    return !failed_;
}

bool ReplaceWriter::Commit(bool flushToDisk) {
    if (failed_ || file_ == nullptr) {
        Discard();
        return false;
    }
    bool ok = std::fflush(file_) == 0;
    if (ok && flushToDisk) ok = SyncFile(file_);
    Register(temp_, nullptr);
    ok = (std::fclose(file_) == 0) && ok;
    file_ = nullptr;
    if (ok) ok = native::RenameReplace(temp_, target_);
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

TextFile::~TextFile() { Close(); }

bool TextFile::Open(std::string_view path) {
    Close();
    failed_ = false;
    file_ = OpenFile(path, "wb");
    return file_ != nullptr;
}

void TextFile::Write(std::string_view text) {
    if (file_ == nullptr) return;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t lf = text.find('\n', start);
        const std::size_t end = lf == std::string_view::npos ? text.size() : lf;
        if (end > start && std::fwrite(text.data() + start, 1, end - start, file_) != end - start)
            failed_ = true;
        if (lf == std::string_view::npos) break;
        if (std::fwrite("\r\n", 1, 2, file_) != 2) failed_ = true;
        start = lf + 1;
    }
}

void TextFile::Flush() {
    if (file_ != nullptr && std::fflush(file_) != 0) failed_ = true;
}

bool TextFile::Close() {
    if (file_ == nullptr) return !failed_;
    if (std::fclose(file_) != 0) failed_ = true;
    file_ = nullptr;
    return !failed_;
}

}  // namespace zv::platform
