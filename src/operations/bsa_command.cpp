// "Create BSA archive": packs every file of Icons, Textures and Meshes into one archive, reads
// the archive back to validate it, lists its content in the log, and proves that every file's
// data in it holds the bytes copied from its source (hashed as they were copied).

#include <cstdint>
#include <iterator>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bsa/bsa_archive.h"
#include "bsa/bsa_data.h"
#include "bsa/bsa_threads.h"
#include "log/message_log.h"
#include "log/progress.h"
#include "operations/archive_sources.h"
#include "operations/content_hash.h"
#include "operations/format_faults.h"
#include "operations/operations.h"
#include "platform/fs.h"
#include "platform/path_within.h"

namespace zv {
namespace {

// Whether the archive would lie in one of the packed folders, or be one of them, however the
// path is spelled.
bool LiesInsidePackedFolder(std::string_view path) {
    const std::vector<std::string> folders(std::begin(PACKED_FOLDERS), std::end(PACKED_FOLDERS));
    return platform::PathMayLieWithin(path, folders);
}

// Whether every byte of a name is a printable ASCII character.
bool IsPlainAscii(std::string_view name) {
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) return false;
    return true;
}

// Warns of each name that the game may not find: bytes outside printable ASCII.
void WarnOfNonAsciiNames(const std::vector<std::string>& files) {
    for (const std::string& file : files) {
        if (IsPlainAscii(file)) continue;
        PrintMessage("!WARNING: The name %s is not plain ASCII", file.c_str());
        PrintMessage("WARNING: The name %s is not plain ASCII\n", file.c_str());
    }
}

// What went into the archive for one file: its length and the hash of its bytes.
struct CopiedPayload {
    std::uint32_t size = 0;
    ContentHash hash;
    bool whole = true;  // false when the source held more bytes than were copied
};
using CopiedPayloads = std::map<std::string, CopiedPayload>;  // stored name -> its payload

// Writes the archive from the listed files, keeping what each file's copy held.
CopiedPayloads WriteArchive(const std::string& path, const std::vector<std::string>& files) {
    AddLogLine("");
    PrintMessage("Creating BSA archive %s:\n\n", path.c_str());
    WarnOfNonAsciiNames(files);
    BsaArchive archive(path, files);
    std::vector<CopiedPayload> byEntry(archive.entries.size());  // each filled by the thread that read it
    archive.Write([&](std::size_t i, const BsaFileEntry& e, std::span<const std::uint8_t> bytes, bool whole) {
        byEntry[i] = CopiedPayload{e.size, HashBytes(bytes), whole};
    });
    CopiedPayloads copied;
    for (std::size_t i = 0; i < byEntry.size(); ++i) copied.emplace(archive.entries[i].name, byEntry[i]);
    return copied;
}

// The hash of every file's data in an archive, read on several threads at once.
class PayloadHashes : public DataVisitor {
public:
    PayloadHashes(std::size_t files, unsigned threads) : hashers_(threads), hashes(files), read(files, false) {}
    void Begin(unsigned worker, std::size_t) override { hashers_[worker].Reset(); }
    void Bytes(unsigned worker, std::span<const std::uint8_t> bytes) override { hashers_[worker].Update(bytes); }
    void End(unsigned worker, std::size_t k, bool whole) override {
        hashes[k] = hashers_[worker].Digest();
        read[k] = whole;
    }

private:
    std::vector<ContentHasher> hashers_;  // one per thread

public:
    std::vector<ContentHash> hashes;  // by place in the data order
    std::vector<char> read;           // whether that data could be read whole
};

// Proves that every file's data in the archive holds the bytes copied from its source, reading
// the archive once (stretches of it side by side) and no source again: a file written wrong ends
// the run, the first in data order.
void ProvePayloads(const BsaArchive& archive, const CopiedPayloads& copied) {
    const char* path = archive.archivePath.c_str();
    std::set<std::string> held;
    for (const BsaFileEntry& e : archive.entries) held.insert(e.name);
    for (const auto& [name, payload] : copied)
        if (held.count(name) == 0) FatalError("BSA archive %s does not hold the bytes of %s", path, name.c_str());

    const BsaHeader header{archive.version, archive.hashTableOffset, archive.fileCount};
    const std::vector<std::size_t> order = DataOrder(archive.entries);
    const unsigned threads = ArchiveThreads();
    PayloadHashes found(order.size(), threads);
    if (!ReadDataSideBySide(archive.archivePath, BSA_HEADER_SIZE + header.DirectorySize(), archive.entries, order,
                            threads, found))
        FatalError("Cannot open file %s\n", path);
    ProgressScope progress("Comparing files", archive.fileCount);
    for (std::size_t k = 0; k < order.size(); ++k) {
        const BsaFileEntry& e = archive.entries[order[k]];
        progress.Advance();
        const auto payload = copied.find(e.name);
        if (payload == copied.end() || !payload->second.whole || payload->second.size != e.size)
            FatalError("BSA archive %s does not hold the bytes of %s", path, e.name.c_str());
        if (!found.read[k]) FatalError("Cannot read file %s\n", path);
        if (found.hashes[k] != payload->second.hash)
            FatalError("BSA archive %s does not hold the bytes of %s", path, e.name.c_str());
    }
}

// Reads the new archive back, validates every name's hashes, lists the content in the log and
// proves every file's data against what was copied.
void ValidateArchive(const std::string& path, const CopiedPayloads& copied) {
    AddLogLine("");
    AddLogLine("Validating BSA archive...");
    PrintMessage("\nValidating created archive\n\n");
    const BsaArchive archive(path);
    archive.PrintContent();
    ProvePayloads(archive, copied);
}

}  // namespace

OperationStatus CreateBsaArchive(const std::string& path) {
    // Checked before the log is touched: an archive written into a packed folder would be
    // packed into itself by the next run.
    if (LiesInsidePackedFolder(path)) {
        ShowMessage(MB_OK | MB_ICONERROR, "BSA archive cannot be created inside the Icons, Textures or Meshes folder");
        return OperationStatus::Refused;
    }
    CurrentFileScope log;
    return ReportingFormatErrors([&] {
        const platform::ResolvedFolders folders;  // packing creates no folder
        PrintMessage("!Creating BSA archive %s:", path.c_str());
        // Every file of the packed folders, folder first (Icons\..., then Textures\..., then Meshes\...).
        const std::vector<std::string> files = ListSourceFiles(".");
        if (files.empty()) {
            ShowMessage(MB_OK | MB_ICONERROR, "BSA archive cannot be create - no resource files found");
            return OperationStatus::Refused;
        }
        const CopiedPayloads copied = WriteArchive(path, files);
        ValidateArchive(path, copied);
        log.Finish();
        PrintMessage("!Operation completed. Check %s for results", LOG_FILE_NAME);
        return OperationStatus::Completed;
    });
}

}  // namespace zv
