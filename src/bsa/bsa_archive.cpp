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

using platform::FileHandle;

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

// Copies one file's data into the archive through the shared buffer and shows it to copied.
void CopyFile(const BsaFileEntry& e, std::vector<std::uint8_t>& buffer, platform::ReplaceWriter& archive,
              const CopiedBytes& copied) {
    PrintMessage("!Adding %s  (%u bytes)\n", e.name.c_str(), static_cast<unsigned>(e.size));
    PrintMessage("Adding %s  (%u bytes)\n", e.name.c_str(), static_cast<unsigned>(e.size));
    const FileHandle file(platform::OpenFile(e.sourcePath, "rb"));
    if (!file) FatalError("Can not open file %s\n", e.name.c_str());
    std::setvbuf(file.get(), nullptr, _IONBF, 0);  // read straight into the buffer, whole
    if (std::fread(buffer.data(), 1, e.size, file.get()) != e.size)
        FatalError("Cannot read file %s\n", e.name.c_str());
    if (!archive.Write(buffer.data(), e.size))
        FatalError("Cannot write file %s into the BSA archive\n", e.name.c_str());
    // A source that grew after its size was taken is left to the caller's proof.
    if (copied) copied(e, std::span<const std::uint8_t>(buffer.data(), e.size), std::fgetc(file.get()) == EOF);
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

// Lists every two files whose names hash to the same pair, then ends the run with the first
// pair: all of them are known before anything is read or written.
void StopOnCollisions(const std::vector<BsaFileEntry>& entries) {
    const auto collisions = HashCollisions(entries);
    if (collisions.empty()) return;
    for (const auto& [a, b] : collisions) {
        PrintMessage("!ERROR: Hash collision between %s and %s", entries[a].name.c_str(), entries[b].name.c_str());
        PrintMessage("ERROR: Hash collision between %s and %s\n", entries[a].name.c_str(), entries[b].name.c_str());
    }
    const auto& [a, b] = collisions.front();
    FatalError("Hash map collision between %s and %s. Please rename one of the files.", entries[a].name.c_str(),
               entries[b].name.c_str());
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
    StopOnCollisions(entries);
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

void BsaArchive::Write(const CopiedBytes& copied) {
    const BsaHeader header{version, hashTableOffset, fileCount};
    const auto directorySize = static_cast<std::uint32_t>(header.DirectorySize());
    std::uint32_t bufferSize = directorySize;
    for (const BsaFileEntry& e : entries) bufferSize = std::max(bufferSize, e.size);
    PrintMessage("Allocating %u bytes for the buffer\n", static_cast<unsigned>(bufferSize));
    std::vector<std::uint8_t> buffer = AllocateBuffer(bufferSize);

    // A folder or a read-only file cannot be replaced by the archive: refused now, before any
    // file is copied.
    if (platform::IsDirectory(archivePath) || !platform::CanReplace(archivePath))
        FatalError("Cannot open file %s\n", archivePath.c_str());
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
        CopyFile(e, buffer, archive, copied);
        progress.Advance();
    }
    if (!archive.Commit()) FatalError("Cannot write BSA archive %s\n", archivePath.c_str());
}

bool ReadBsaImage(const std::string& path, BsaImage& image) {
    image.bytes.clear();
    const FileHandle file(platform::OpenFile(path, "rb"));
    if (!file) return false;
    const std::optional<std::uint64_t> size = platform::FileSize(path);
    if (!size) return false;
    image.fileSize = *size;
    // The header first: only a header of this version says how long the directory is.
    if (!ReadAppend(file.get(), std::min<std::uint64_t>(BSA_HEADER_SIZE, image.fileSize), image.bytes))
        return false;
    if (image.bytes.size() < BSA_HEADER_SIZE || DecodeHeader(image.bytes).version != BSA_VERSION) return true;
    const std::uint64_t directory = DecodeHeader(image.bytes).DirectorySize();
    return ReadAppend(file.get(), std::min(directory, image.fileSize - BSA_HEADER_SIZE), image.bytes);
}

std::string BsaReadMessage(const BsaReadResult& result, const BsaHeader& header, const std::string& path) {
    char text[64];
    switch (result.status) {
    case BsaReadStatus::Valid:
        return std::string();
    case BsaReadStatus::Damaged:
        return "BSA archive " + path + " is damaged";
    case BsaReadStatus::UnsupportedVersion:
        std::snprintf(text, sizeof text, "Unsupported version %0X of the BSA file\n", static_cast<unsigned>(header.version));
        return text;
    case BsaReadStatus::HashMismatch:
        return "Hash failed validation for " + result.failedName + "\n";
    }
    return std::string();
}

void BsaArchive::ReadArchive() {
    BsaImage image;
    if (!ReadBsaImage(archivePath, image)) FatalError("Cannot open file %s\n", archivePath.c_str());
    BsaHeader decoded;
    const BsaReadResult result = DecodeArchive(image.bytes, decoded, entries);
    if (result.status != BsaReadStatus::Valid)
        FatalError("%s", BsaReadMessage(result, decoded, archivePath).c_str());
    version = decoded.version;
    hashTableOffset = decoded.hashTableOffset;
    fileCount = decoded.fileCount;
}

std::vector<std::string> ContentLines(const std::vector<BsaFileEntry>& entries) {
    char line[64];
    std::vector<std::string> lines = {"Archive content:", ""};
    std::snprintf(line, sizeof line, "%10s %8s  %8s %8s  ", "Offset", "Size", "Hash1", "Hash2");
    lines.push_back(std::string(line) + "Name");
    std::snprintf(line, sizeof line, "%10s %8s  %8s %8s  ", "----------", "--------", "--------", "--------");
    lines.push_back(std::string(line) + "--------------------------------------");
    for (const BsaFileEntry& e : entries) {
        std::snprintf(line, sizeof line, "%10u %8u  %08X %08X  ", static_cast<unsigned>(e.offset),
                      static_cast<unsigned>(e.size), static_cast<unsigned>(e.hash1), static_cast<unsigned>(e.hash2));
        lines.push_back(line + e.name);
    }
    return lines;
}

void BsaArchive::PrintContent() const {
    for (const std::string& line : ContentLines(entries)) PrintMessage("%s\n", line.c_str());
}

}  // namespace zv
