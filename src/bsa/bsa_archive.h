#pragma once
// A BSA archive being written from a list of resource files, or read back and validated.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "bsa/bsa_file_entry.h"
#include "bsa/bsa_layout.h"

namespace zv {

// An archive file's header and directory as far as the file holds them, and the file's length.
struct BsaImage {
    std::vector<std::uint8_t> bytes;  // the header, then the directory (cut when the file is)
    std::uint64_t fileSize = 0;
};

// Reads the header and the directory of an archive, never more than the file holds. False when
// the file cannot be opened or read.
bool ReadBsaImage(const std::string& path, BsaImage& image);

// The content listing of entries in directory order, one text per line, without line ends.
std::vector<std::string> ContentLines(const std::vector<BsaFileEntry>& entries);

// The reader's message for a fault ("Hash failed validation for %s\n", ...), named after the
// archive; empty for a valid archive.
std::string BsaReadMessage(const BsaReadResult& result, const BsaHeader& header, const std::string& path);

// Sees each file's bytes as they are read for the archive, on the thread that read them: entries
// (index into entries, in name order) may come in any order and from several threads at once,
// each once, before its bytes are written; whole is false when the source held more bytes than
// the size the entry was given.
using CopiedBytes = std::function<void(std::size_t index, const BsaFileEntry& entry,
                                       std::span<const std::uint8_t> bytes, bool whole)>;

class BsaArchive {
public:
    // The writing archive: builds the entries of the listed files (paths relative to the working
    // directory, folder first). A hash collision, a file without a readable size or data that
    // would not fit the format's 32-bit offsets throws FormatError here, before anything is written.
    BsaArchive(std::string path, const std::vector<std::string>& files);
    // The reading archive: reads and validates the archive at the path; any fault throws FormatError.
    explicit BsaArchive(std::string path);

    // Fills the entries in directory order, each with its size and data offset.
    void BuildEntries(const std::vector<std::string>& files);
    // Writes the archive whole, replacing the file at archivePath only once it is complete;
    // copied (when given) sees every file's bytes as they are read.
    void Write(const CopiedBytes& copied = {});
    // Writes the directory image (everything between the header and the data block) into a
    // buffer of at least hashTableOffset + 8 * fileCount bytes.
    void FillDirectory(std::vector<std::uint8_t>& buffer) const;
    // Reads the header and the directory and validates every stored name's hash pair.
    void ReadArchive();
    // Writes the content listing to the log file.
    void PrintContent() const;

    std::string archivePath;               // the archive file, as the caller named it
    std::uint32_t version = 0;             // BSA_VERSION once built or read
    std::uint32_t hashTableOffset = 0;     // H, counted from the end of the header
    std::uint32_t fileCount = 0;           // n
    std::vector<BsaFileEntry> entries;     // directory order (name order after Write)
};

}  // namespace zv
