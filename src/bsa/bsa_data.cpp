/*
 * Reads the data of an archive's files in large blocks, through one stream or on several threads,
 * and compares it with source files. DataOrder sorts indices by data position; ReadDataSideBySide
 * cuts such an order into one stretch per thread, and ReadStretch hands the bytes to a
 * DataVisitor. BsaDataReader instead serves one entry per call and keeps its file position between
 * calls, so one reader must not be shared by threads at the same time. ComparePayload runs on top
 * of it.
 */
#include "bsa/bsa_data.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <numeric>
#include <optional>
#include <tuple>

#include "platform/fs.h"
#include "work/scheduler.h"

namespace zv {

std::vector<std::size_t> DataOrder(const std::vector<BsaFileEntry>& entries) {
    std::vector<std::size_t> order(entries.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Size comes before the index so that an empty file goes ahead of a non-empty one at the same
    // offset. The index settles full ties, since std::sort is not stable.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return std::tie(entries[a].offset, entries[a].size, a) < std::tie(entries[b].offset, entries[b].size, b);
    });
    return order;
}

BsaDataReader::BsaDataReader(const std::string& path, std::uint64_t dataStart)
    : file_(platform::OpenFile(path, "rb")), dataStart_(dataStart) {
    // Files' data lie one after the other: small ones come out of one large read.
    if (!file_) return;
    // The buffer must be set before the first read or seek, and must not be resized while the
    // stream uses it.
    streamBuffer_.resize(BSA_DATA_BLOCK);
    std::setvbuf(file_.get(), streamBuffer_.data(), _IOFBF, streamBuffer_.size());
}

bool BsaDataReader::Read(const BsaFileEntry& entry, const std::function<bool(std::span<const std::uint8_t>)>& sink) {
    if (!file_) return false;
    const std::uint64_t start = dataStart_ + entry.offset;
    if (start != position_) {
        if (!platform::SeekFile(file_.get(), start)) return false;
        position_ = start;
    }
    if (block_.empty()) block_.resize(BSA_DATA_BLOCK);
    std::uint64_t left = entry.size;
    while (left > 0) {
        // An entry of 2.5 MiB reaches the sink as 1, 1 and 0.5 MiB; an empty one returns true
        // without calling it.
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, block_.size()));
        const std::size_t got = std::fread(block_.data(), 1, want, file_.get());
        // Counted before the sink runs and also on a short read, so the next call still knows
        // where the stream stands.
        position_ += got;
        if (got != want) return false;
        left -= want;
        if (!sink(std::span<const std::uint8_t>(block_.data(), want))) return false;
    }
    return true;
}

namespace {

// Bytes read at a time by each thread that reads a stretch of an archive.
constexpr std::size_t SIDE_BY_SIDE_BLOCK = std::size_t{4} << 20;

// Reads the entries order[begin, end) front to back, one block of the archive at a time.
void ReadStretch(const platform::PositionalFile& file, std::uint64_t dataStart, const std::vector<BsaFileEntry>& entries,
                 const std::vector<std::size_t>& order, std::size_t begin, std::size_t end, unsigned worker,
                 DataVisitor& visitor) {
    std::uint64_t stretchEnd = 0;  // no block is read past the furthest data of the stretch
    for (std::size_t k = begin; k < end; ++k)
        stretchEnd = std::max(stretchEnd, dataStart + entries[order[k]].offset + entries[order[k]].size);
    const auto block = std::make_unique_for_overwrite<std::uint8_t[]>(SIDE_BY_SIDE_BLOCK);
    std::uint64_t blockStart = 0;
    std::size_t blockLength = 0;
    for (std::size_t k = begin; k < end; ++k) {
        const BsaFileEntry& e = entries[order[k]];
        std::uint64_t position = dataStart + e.offset;
        std::uint64_t left = e.size;
        bool read = true;
        visitor.Begin(worker, k);
        while (left > 0) {
            // With blockLength 0, at the start or after a failed read, this holds for any position
            // and forces a read. Small neighbouring entries are served from the block already
            // held.
            if (position < blockStart || position >= blockStart + blockLength) {
                const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(SIDE_BY_SIDE_BLOCK, stretchEnd - position));
                const std::optional<std::size_t> got = file.ReadAt(position, block.get(), want);
                blockStart = position;
                blockLength = got.value_or(0);
                // A short read is no failure: its bytes are used and the next round reads on from
                // there. Only an error or no bytes at all ends the entry, and the next entry tries
                // afresh.
                if (blockLength == 0) {
                    read = false;
                    break;
                }
            }
            const auto from = static_cast<std::size_t>(position - blockStart);
            const auto take = static_cast<std::size_t>(std::min<std::uint64_t>(left, blockLength - from));
            visitor.Bytes(worker, std::span<const std::uint8_t>(block.get() + from, take));
            position += take;
            left -= take;
        }
        visitor.End(worker, k, read);
    }
}

}  // namespace

bool ReadDataSideBySide(const std::string& path, std::uint64_t dataStart, const std::vector<BsaFileEntry>& entries,
                        const std::vector<std::size_t>& order, unsigned threads, DataVisitor& visitor) {
    const platform::PositionalFile file(path);
    if (!file.IsOpen()) return false;
    // Stretches of about the same number of bytes, each a run of neighbouring entries.
    std::uint64_t total = 0;
    for (std::size_t i : order) total += entries[i].size;
    std::vector<std::size_t> bounds = {0};
    std::uint64_t running = 0;
    for (std::size_t k = 0; k < order.size() && bounds.size() < threads; ++k) {
        running += entries[order[k]].size;
        // Cuts once the running sum reaches the next share of the total, multiplied out to avoid
        // rounding. Sizes 10, 10, 10, 10 on 2 threads give bounds 0, 2, 4; sizes 1, 1, 100 on 3
        // give 0, 3, 3, 3, leaving two stretches empty.
        if (running * threads >= total * bounds.size()) bounds.push_back(k + 1);
    }
    while (bounds.size() <= threads) bounds.push_back(order.size());
    RunOnThreads(threads, [&](unsigned t) {
        ReadStretch(file, dataStart, entries, order, bounds[t], bounds[t + 1], t, visitor);
    });
    // True even if entries failed to read; those are told only through the visitor's End.
    return true;
}

PayloadMatch ComparePayload(BsaDataReader& archive, const BsaFileEntry& entry, std::string_view source) {
    // Opened without asking for its size first: a source of another length ends early or late.
    const platform::FileHandle file(platform::OpenFile(source, "rb"));
    if (!file) return platform::Exists(source) ? PayloadMatch::SourceUnreadable : PayloadMatch::SourceMissing;
    return ComparePayload(archive, entry, file.get());
}

PayloadMatch ComparePayload(BsaDataReader& archive, const BsaFileEntry& entry, std::FILE* source) {
    std::vector<std::uint8_t> theirs;
    std::optional<PayloadMatch> found;  // set when the source ends or differs
    const bool read = archive.Read(entry, [&](std::span<const std::uint8_t> ours) {
        theirs.resize(ours.size());
        if (std::fread(theirs.data(), 1, ours.size(), source) != ours.size()) {
            found = std::ferror(source) != 0 ? PayloadMatch::SourceUnreadable : PayloadMatch::Differs;
            return false;
        }
        if (std::memcmp(theirs.data(), ours.data(), ours.size()) != 0) {
            found = PayloadMatch::Differs;
            return false;
        }
        return true;
    });
    // Looked at before read, because a sink that stops early also makes Read return false.
    if (found) return *found;
    if (!read) return PayloadMatch::ArchiveUnreadable;
    // A longer source has bytes left; a folder or a failed read leaves an error.
    if (std::fgetc(source) != EOF) return PayloadMatch::Differs;
    return std::ferror(source) != 0 ? PayloadMatch::SourceUnreadable : PayloadMatch::Same;
}

}  // namespace zv
