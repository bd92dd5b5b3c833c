#pragma once
// Every check of an archive that its bytes allow without its sources: the reader's checks (the
// version, the directory's extent, every name inside the names block, every hash pair), then
// the writer's order (the directory sorted by hash pair, no pair twice) and where each file's
// data lies (inside the file, no two overlapping). Each problem is one line of text.

#include <cstdint>
#include <string>
#include <vector>

#include "bsa/bsa_archive.h"
#include "bsa/bsa_file_entry.h"
#include "bsa/bsa_layout.h"

namespace zv {

// What the checks found.
struct BsaCheckResult {
    BsaHeader header;
    // One entry per stored file in directory order, whenever the header and the directory could be
    // read; an entry whose name could not be read has an empty name.
    std::vector<BsaFileEntry> entries;
    std::vector<std::string> problems;  // one line each, in the order found
    bool directoryRead = false;         // false: the header or the directory's extent is damaged
    bool namesSound = false;            // every name readable and hashing to its stored pair
    bool dataInside = false;            // every file's data lies inside the archive file

    // File offset of the data block.
    std::uint64_t DataStart() const { return BSA_HEADER_SIZE + header.DirectorySize(); }
};

// Checks an archive's header and directory (read with ReadBsaImage) and where its data lies;
// problems are named after the archive's path.
BsaCheckResult CheckBsaArchive(const BsaImage& image, const std::string& path);

// How an entry is named in a problem's line: its name, or its place when the name is unreadable.
std::string EntryLabel(const BsaCheckResult& check, std::size_t index);

}  // namespace zv
