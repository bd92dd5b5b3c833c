#include "bsa/bsa_archive.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <optional>

#include "formats/format_error.h"
#include "formats/format_notices.h"
#include "bsa/bsa_layout.h"
#include "bsa/bsa_threads.h"
#include "platform/fs.h"
#include "platform/plain_folder.h"
#include "work/scheduler.h"

namespace zv {
namespace {

using platform::FileHandle;

// Every position in the file, the data block's end included, must fit the format's 32 bits.
constexpr std::uint64_t ARCHIVE_LIMIT = std::uint64_t{1} << 32;

// Bytes read at a time from an archive whose header we do not trust yet.
constexpr std::size_t READ_CHUNK = std::size_t{1} << 20;

// Bytes written between two starts of the archive's way to the disk.
constexpr std::uint64_t FLUSH_STRETCH = std::uint64_t{16} << 20;

// The shared buffer; a size the machine cannot give throws FormatError, not an abort.
std::vector<std::uint8_t> AllocateBuffer(std::uint32_t size) {
    try {
        return std::vector<std::uint8_t>(size);
    } catch (const std::bad_alloc&) {
        throw FormatError("Cannot allocate " + std::to_string(size) + " bytes for the buffer\n");
    }
}

// What reading one source came to.
enum class SourceState { Read, CannotOpen, CannotRead };

// Neighbouring sources read together, ahead of the writer, into one buffer.
struct SourceBatch {
    std::size_t first = 0;  // the batch's entries: [first, end)
    std::size_t end = 0;
    std::vector<SourceState> states;        // by entry, from first
    std::unique_ptr<std::uint8_t[]> bytes;  // the sources' bytes back to back
    std::size_t capacity = 0;
};

// The entries' sources in batches of neighbouring sources, each read into a buffer of its own
// on a few threads ahead of the writer, which takes them in order (RunInOrder, with only a few
// batches read ahead). Each source's bytes are shown to copied on the thread that read it.
class SourceBatches {
public:
    // Batches read ahead at most: batch b is read into slot b % AHEAD.
    static constexpr std::size_t AHEAD = 8;

    SourceBatches(const std::vector<BsaFileEntry>& entries, const CopiedBytes& copied)
        : entries_(entries), copied_(copied) {
        for (std::size_t first = 0; first < entries.size();) {
            std::size_t end = first;
            std::uint64_t bytes = 0;
            while (end < entries.size() && end - first < BATCH_FILES && (end == first || bytes + entries[end].size <= BATCH_BYTES))
                bytes += entries[end++].size;
            bounds_.push_back(first);
            first = end;
        }
        bounds_.push_back(entries.size());
        slots_.resize(AHEAD);
    }

    // The number of batches; batch b holds the entries [bounds_[b], bounds_[b + 1]).
    std::size_t Batches() const { return bounds_.size() - 1; }

    // Reads the sources of batch b into its slot; on a reader, while the slot holds no batch
    // that is still to be written.
    void Read(std::size_t b) { Fill(slots_[b % AHEAD], bounds_[b], bounds_[b + 1]); }

    // Batch b, once read.
    const SourceBatch& Batch(std::size_t b) const { return slots_[b % AHEAD]; }

    // Batch b is written: its slot may read a later one, with a large buffer given back.
    void Release(std::size_t b) {
        SourceBatch& batch = slots_[b % AHEAD];
        if (batch.capacity > KEEP_BYTES) {
            batch.bytes.reset();
            batch.capacity = 0;
        }
    }

private:
    static constexpr std::size_t BATCH_FILES = 64;                       // sources of a batch at most
    static constexpr std::uint64_t BATCH_BYTES = std::uint64_t{4} << 20;  // and their bytes, unless one is larger
    static constexpr std::size_t KEEP_BYTES = std::size_t{8} << 20;      // a buffer kept for the next batch

    // Reads the sources of entries [first, end) into a batch.
    void Fill(SourceBatch& batch, std::size_t first, std::size_t end) {
        std::size_t total = 0;
        for (std::size_t i = first; i < end; ++i) total += entries_[i].size;
        if (batch.capacity < total) {
            batch.bytes = std::make_unique_for_overwrite<std::uint8_t[]>(total);
            batch.capacity = total;
        }
        batch.first = first;
        batch.end = end;
        batch.states.assign(end - first, SourceState::Read);
        std::uint8_t* into = batch.bytes.get();
        for (std::size_t i = first; i < end; ++i) {
            const BsaFileEntry& e = entries_[i];
            bool whole = true;
            const SourceState state = ReadSource(e, into, whole);
            batch.states[i - first] = state;
            if (state == SourceState::Read && copied_) copied_(i, e, std::span<const std::uint8_t>(into, e.size), whole);
            into += e.size;
        }
    }

    // Reads the entry's size in bytes of its source, and sees whether the source ends there.
    static SourceState ReadSource(const BsaFileEntry& e, std::uint8_t* into, bool& whole) {
        const FileHandle file(platform::OpenFile(e.sourcePath, "rb"));
        if (!file) return SourceState::CannotOpen;
        std::setvbuf(file.get(), nullptr, _IONBF, 0);  // read straight into the batch, whole
        if (std::fread(into, 1, e.size, file.get()) != e.size) return SourceState::CannotRead;
        // A source that grew after its size was taken is left to the caller's proof.
        whole = std::fgetc(file.get()) == EOF;
        return SourceState::Read;
    }

    const std::vector<BsaFileEntry>& entries_;
    const CopiedBytes& copied_;
    std::vector<std::size_t> bounds_;  // batch b: entries [bounds_[b], bounds_[b + 1])
    std::vector<SourceBatch> slots_;   // batch b in slot b % AHEAD
};

// Copies one file's data, read ahead, into the archive.
void CopyFile(const BsaFileEntry& e, SourceState state, const std::uint8_t* bytes, platform::ReplaceWriter& archive) {
    FormatNotice("!Adding %s  (%u bytes)\n", e.name.c_str(), static_cast<unsigned>(e.size));
    FormatNotice("Adding %s  (%u bytes)\n", e.name.c_str(), static_cast<unsigned>(e.size));
    if (state == SourceState::CannotOpen) throw FormatError("Can not open file " + e.name + "\n", e.sourcePath);
    if (state == SourceState::CannotRead) throw FormatError("Cannot read file " + e.name + "\n", e.sourcePath);
    if (!archive.Write(bytes, e.size))
        throw FormatError("Cannot write file " + e.name + " into the BSA archive\n", e.sourcePath);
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

// Lists every two files whose names hash to the same pair, then throws FormatError with the first
// pair: all of them are known before anything is read or written.
void StopOnCollisions(const std::vector<BsaFileEntry>& entries) {
    const auto collisions = HashCollisions(entries);
    if (collisions.empty()) return;
    for (const auto& [a, b] : collisions) {
        const auto [first, second] = CollidingNames(entries[a], entries[b]);
        FormatNotice("!ERROR: Hash collision between %s and %s", first.c_str(), second.c_str());
        FormatNotice("ERROR: Hash collision between %s and %s\n", first.c_str(), second.c_str());
    }
    const auto& [a, b] = collisions.front();
    throw FormatError(CollisionMessage(entries[a], entries[b]));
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
    if (directoryEnd >= ARCHIVE_LIMIT) throw FormatError("BSA archive would exceed 4 GiB", archivePath);
    hashTableOffset = static_cast<std::uint32_t>(12 * std::uint64_t{fileCount} + names);
    SortByName(entries);
    // Every size taken on a few threads at once; the first fault in name order is thrown.
    std::vector<std::optional<std::uint64_t>> sizes(entries.size());
    ForEachInParallel(entries.size(), ArchiveThreads(),
                      [&](unsigned, std::size_t i) { sizes[i] = platform::FileSize(entries[i].sourcePath); });
    std::uint64_t running = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        BsaFileEntry& e = entries[i];
        const std::optional<std::uint64_t>& size = sizes[i];
        if (!size) throw FormatError("Cannot read file " + e.name + "\n", e.sourcePath);
        if (*size >= ARCHIVE_LIMIT - directoryEnd - running) throw FormatError("BSA archive would exceed 4 GiB", archivePath);
        e.SetSizeAndOffset(static_cast<std::uint32_t>(*size), static_cast<std::uint32_t>(running));
        running += *size;
    }
    SortByHash(entries);  // a collision is thrown here, before the archive is opened
}

void BsaArchive::FillDirectory(std::vector<std::uint8_t>& buffer) const {
    EncodeDirectory(BsaHeader{version, hashTableOffset, fileCount}, entries, buffer);
}

void BsaArchive::Write(const CopiedBytes& copied) {
    const BsaHeader header{version, hashTableOffset, fileCount};
    const auto directorySize = static_cast<std::uint32_t>(header.DirectorySize());
    std::uint32_t bufferSize = directorySize;
    for (const BsaFileEntry& e : entries) bufferSize = std::max(bufferSize, e.size);
    FormatNotice("Allocating %u bytes for the buffer\n", static_cast<unsigned>(bufferSize));
    std::vector<std::uint8_t> buffer = AllocateBuffer(bufferSize);

    // A folder or a read-only file cannot be replaced by the archive: refused now, before any
    // file is copied.
    if (platform::IsDirectory(archivePath) || !platform::CanReplace(archivePath))
        throw FormatError("Cannot open file " + archivePath + "\n", archivePath);
    // The old archive stays as it was until the new one is complete.
    for (const std::string& removed : platform::RemoveTemporariesOfEndedRunsBeside(archivePath))
        FormatNotice("!Removed leftover temporary file %s", removed.c_str());
    platform::ReplaceWriter archive(archivePath, platform::LinkPolicy::FollowLink);
    if (!archive.IsOpen()) throw FormatError("Cannot open file " + archivePath + "\n", archivePath);
    FillDirectory(buffer);
    if (!archive.Write(EncodeHeader(header)))
        throw FormatError("Cannot write the header of BSA archive " + archivePath + "\n", archivePath);
    if (!archive.Write(buffer.data(), directorySize))
        throw FormatError("Cannot write the directory of BSA archive " + archivePath + "\n", archivePath);

    buffer = std::vector<std::uint8_t>();  // the sources are read ahead into buffers of their own

    SortByName(entries);  // the order in which the data offsets were given out
    FormatProgress progress("Adding files", fileCount);
    SourceBatches sources(entries, copied);
    std::uint64_t sinceFlush = 0;
    {
        const platform::ResolvedFolders folders;  // packing creates no folder: each reader resolves its own
        RunInOrder(
            sources.Batches(), [&sources](std::size_t b) { sources.Read(b); }, nullptr,
            [&](std::size_t b) {
                const SourceBatch& batch = sources.Batch(b);
                const std::uint8_t* bytes = batch.bytes.get();
                for (std::size_t i = batch.first; i < batch.end; ++i) {
                    CopyFile(entries[i], batch.states[i - batch.first], bytes, archive);
                    bytes += entries[i].size;
                    sinceFlush += entries[i].size;
                    progress.Advance();
                }
                sources.Release(b);
                // The disk starts on what is written while the rest is copied.
                if (sinceFlush >= FLUSH_STRETCH) {
                    archive.StartFlush();  // a failure is thrown at the next write, as it would be unflushed
                    sinceFlush = 0;
                }
            },
            SourceBatches::AHEAD, ArchiveThreads());
    }
    if (!archive.Commit()) throw FormatError("Cannot write BSA archive " + archivePath + "\n", archivePath);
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
    if (!ReadBsaImage(archivePath, image)) throw FormatError(platform::CannotOpenMessage(archivePath) + "\n", archivePath);
    BsaHeader decoded;
    const BsaReadResult result = DecodeArchive(image.bytes, decoded, entries);
    if (result.status != BsaReadStatus::Valid)
        throw FormatError(BsaReadMessage(result, decoded, archivePath), archivePath);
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
    for (const std::string& line : ContentLines(entries)) FormatNotice("%s\n", line.c_str());
}

}  // namespace zv
