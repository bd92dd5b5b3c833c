#pragma once
// The data block of an archive, read in large blocks: each file's bytes handed on a block at a
// time, and compared with a source file that is read once alongside.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bsa/bsa_file_entry.h"
#include "platform/fs.h"

namespace zv {

// Bytes read at a time from an archive or a source file.
inline constexpr std::size_t BSA_DATA_BLOCK = std::size_t{1} << 20;

// Indices of entries in the order of their data (offset, then size, then directory order): read in
// this order, a sound archive is read from front to back.
std::vector<std::size_t> DataOrder(const std::vector<BsaFileEntry>& entries);

// Reads files' data out of an archive whose data block begins at a known file offset.
class BsaDataReader {
public:
    BsaDataReader(const std::string& path, std::uint64_t dataStart);

    // Whether the archive could be opened.
    bool IsOpen() const { return file_ != nullptr; }
    // Hands the entry's data to sink a block at a time; sink returns false to stop early. False
    // when the archive cannot be read there (or sink stopped).
    bool Read(const BsaFileEntry& entry, const std::function<bool(std::span<const std::uint8_t>)>& sink);

private:
    std::vector<char> streamBuffer_;  // the stream's own buffer; declared first, freed after the stream
    platform::FileHandle file_;
    std::uint64_t dataStart_;
    std::uint64_t position_ = 0;  // the file's position; moved only when the next data is elsewhere
    std::vector<std::uint8_t> block_;
};

// Sees the data of entries read on several threads at once: for each entry Begin, its bytes a
// block at a time in order, then End, all on one thread (worker, from 0 up); different entries
// on different threads at the same time.
class DataVisitor {
public:
    virtual ~DataVisitor() = default;
    virtual void Begin(unsigned worker, std::size_t k) = 0;
    virtual void Bytes(unsigned worker, std::span<const std::uint8_t> bytes) = 0;
    // read is false when the archive could not be read whole there.
    virtual void End(unsigned worker, std::size_t k, bool read) = 0;
};

// Reads the data of entries[order[k]] for every k on that many threads at once, each thread one
// stretch of the order, read front to back in large blocks through positional reads; k is the
// place in order. False when the archive cannot be opened.
bool ReadDataSideBySide(const std::string& path, std::uint64_t dataStart, const std::vector<BsaFileEntry>& entries,
                        const std::vector<std::size_t>& order, unsigned threads, DataVisitor& visitor);

// How a file's data in the archive compares with a source file.
enum class PayloadMatch {
    Same,
    Differs,            // another length or other bytes
    SourceMissing,      // no file at the source path
    SourceUnreadable,   // the source cannot be opened or read
    ArchiveUnreadable,  // the archive cannot be read at the entry's data
};

// Compares the entry's data with the file at the source path, reading each once.
PayloadMatch ComparePayload(BsaDataReader& archive, const BsaFileEntry& entry, std::string_view source);

// The same with the source opened already (for reading, in binary mode): never SourceMissing.
PayloadMatch ComparePayload(BsaDataReader& archive, const BsaFileEntry& entry, std::FILE* source);

}  // namespace zv
