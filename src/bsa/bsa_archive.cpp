#include "bsa/bsa_archive.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>

#include "log/message_log.h"
#include "log/progress.h"
#include "bsa/bsa_layout.h"
#include "platform/fs.h"

namespace zv {
namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// Every position in the file, the data block's end included, must fit the format's 32 bits.
constexpr std::uint64_t ARCHIVE_LIMIT = std::uint64_t{1} << 32;

// Bytes read at a time from an archive whose header we do not trust yet.
constexpr std::size_t READ_CHUNK = std::size_t{1} << 20;

// The shared buffer; a size the machine cannot give ends the run with a message, not an abort.
std::vector<std::uint8_t> AllocateBuffer(std::uint32_t size) {
    try {
        return std::vector<std::uint8_t>(size);
    } catch (const std::bad_alloc&) {
        FatalError("Cannot allocate %u bytes for the buffer\n", static_cast<unsigned>(size));
    }
}

// Copies one file's data into the archive through the shared buffer.
void CopyFile(const BsaFileEntry& e, std::vector<std::uint8_t>& buffer, platform::ReplaceWriter& archive) {
    PrintMessage("!Adding %s  (%u bytes)\n", e.name.c_str(), static_cast<unsigned>(e.size));
    PrintMessage("Adding %s  (%u bytes)\n", e.name.c_str(), static_cast<unsigned>(e.size));
    const FileHandle file(platform::OpenFile(e.sourcePath, "rb"));
    if (!file) FatalError("Can not open file %s\n", e.name.c_str());
    if (std::fread(buffer.data(), 1, e.size, file.get()) != e.size)
        FatalError("Cannot read file %s\n", e.name.c_str());
    if (!archive.Write(buffer.data(), e.size))
        FatalError("Cannot write file %s into the BSA archive\n", e.name.c_str());
}

// Appends up to size bytes of the file to out, growing out only as the bytes arrive, so a
// damaged header cannot make the reader allocate more than the file holds. False when the file
// ends first.
bool ReadAppend(std::FILE* file, std::uint64_t size, std::vector<std::uint8_t>& out) {
    while (size > 0) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(size, READ_CHUNK));
        const std::size_t start = out.size();
        out.resize(start + want);
        const std::size_t got = std::fread(out.data() + start, 1, want, file);
        if (got != want) return false;
        size -= want;
    }
    return true;
}

}  // namespace

BsaArchive::BsaArchive(std::string path, const std::vector<std::string>& files)
    : archivePath(std::move(path)) {
    BuildEntries(files);
}

BsaArchive::BsaArchive(std::string path) : archivePath(std::move(path)) { ReadArchive(); }

void BsaArchive::BuildEntries(const std::vector<std::string>& files) {
    version = BSA_VERSION;
    fileCount = static_cast<std::uint32_t>(files.size());
    entries.assign(files.size(), BsaFileEntry{});
    std::uint64_t names = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        entries[i].SetName(files[i]);
        entries[i].sourcePath = files[i];  // the listed spelling reaches the file on any file system
        names += entries[i].nameLength + 1u;
    }
    const std::uint64_t directoryEnd = BSA_HEADER_SIZE + 12 * std::uint64_t{fileCount} + names + 8 * std::uint64_t{fileCount};
    if (directoryEnd >= ARCHIVE_LIMIT) FatalError("BSA archive would exceed 4 GiB");
    hashTableOffset = static_cast<std::uint32_t>(12 * std::uint64_t{fileCount} + names);
    SortByName(entries);
    std::uint64_t running = 0;
    for (BsaFileEntry& e : entries) {
        const std::optional<std::uint64_t> size = platform::FileSize(e.sourcePath);
        if (!size) FatalError("Cannot read file %s\n", e.name.c_str());
        if (*size >= ARCHIVE_LIMIT - directoryEnd - running) FatalError("BSA archive would exceed 4 GiB");
        e.SetSizeAndOffset(static_cast<std::uint32_t>(*size), static_cast<std::uint32_t>(running));
        running += *size;
    }
    SortByHash(entries);  // a collision ends the run here, before the archive is opened
}

void BsaArchive::FillDirectory(std::vector<std::uint8_t>& buffer) const {
    EncodeDirectory(BsaHeader{version, hashTableOffset, fileCount}, entries, buffer);
}

void BsaArchive::Write() {
    const BsaHeader header{version, hashTableOffset, fileCount};
    const auto directorySize = static_cast<std::uint32_t>(header.DirectorySize());
    std::uint32_t bufferSize = directorySize;
    for (const BsaFileEntry& e : entries) bufferSize = std::max(bufferSize, e.size);
    PrintMessage("Allocating %u bytes for the buffer\n", static_cast<unsigned>(bufferSize));
    std::vector<std::uint8_t> buffer = AllocateBuffer(bufferSize);

    // A folder cannot be replaced by the archive: refused now, before any file is copied.
    if (platform::IsDirectory(archivePath)) FatalError("Cannot open file %s\n", archivePath.c_str());
    // The old archive stays as it was until the new one is complete.
    platform::ReplaceWriter archive(archivePath, platform::LinkPolicy::FollowLink);
    if (!archive.IsOpen()) FatalError("Cannot open file %s\n", archivePath.c_str());
    FillDirectory(buffer);
    if (!archive.Write(EncodeHeader(header)))
        FatalError("Cannot write the header of BSA archive %s\n", archivePath.c_str());
    if (!archive.Write(buffer.data(), directorySize))
        FatalError("Cannot write the directory of BSA archive %s\n", archivePath.c_str());

    SortByName(entries);  // the order in which the data offsets were given out
    ProgressScope progress("Adding files", fileCount);
    for (const BsaFileEntry& e : entries) {
        CopyFile(e, buffer, archive);
        progress.Advance();
    }
    if (!archive.Commit()) FatalError("Cannot write BSA archive %s\n", archivePath.c_str());
}

void BsaArchive::ReadArchive() {
    const FileHandle file(platform::OpenFile(archivePath, "rb"));
    if (!file) FatalError("Cannot open file %s\n", archivePath.c_str());
    std::vector<std::uint8_t> image;
    if (!ReadAppend(file.get(), BSA_HEADER_SIZE, image))
        FatalError("BSA archive %s is damaged", archivePath.c_str());
    const BsaHeader header = DecodeHeader(image);
    if (header.version != BSA_VERSION)
        FatalError("Unsupported version %0X of the BSA file\n", static_cast<unsigned>(header.version));
    if (!ReadAppend(file.get(), header.DirectorySize(), image))
        FatalError("BSA archive %s is damaged", archivePath.c_str());

    BsaHeader decoded;
    const BsaReadResult result = DecodeArchive(image, decoded, entries);
    switch (result.status) {
    case BsaReadStatus::Valid:
        break;
    case BsaReadStatus::Damaged:
    case BsaReadStatus::UnsupportedVersion:  // checked above; the image is the same
        FatalError("BSA archive %s is damaged", archivePath.c_str());
    case BsaReadStatus::HashMismatch:
        FatalError("Hash failed validation for %s\n", result.failedName.c_str());
    }
    version = decoded.version;
    hashTableOffset = decoded.hashTableOffset;
    fileCount = decoded.fileCount;
}

void BsaArchive::PrintContent() const {
    PrintMessage("Archive content:\n\n");
    PrintMessage("%10s %8s  %8s %8s  %s\n", "Offset", "Size", "Hash1", "Hash2", "Name");
    PrintMessage("%10s %8s  %8s %8s  %s\n", "----------", "--------", "--------", "--------",
                 "--------------------------------------");
    for (const BsaFileEntry& e : entries)
        PrintMessage("%10u %8u  %08X %08X  %s\n", static_cast<unsigned>(e.offset),
                     static_cast<unsigned>(e.size), static_cast<unsigned>(e.hash1),
                     static_cast<unsigned>(e.hash2), e.name.c_str());
}

}  // namespace zv
