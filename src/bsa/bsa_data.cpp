#include "bsa/bsa_data.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <optional>
#include <tuple>

#include "platform/fs.h"

namespace zv {

std::vector<std::size_t> DataOrder(const std::vector<BsaFileEntry>& entries) {
    std::vector<std::size_t> order(entries.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return std::tie(entries[a].offset, entries[a].size, a) < std::tie(entries[b].offset, entries[b].size, b);
    });
    return order;
}

BsaDataReader::BsaDataReader(const std::string& path, std::uint64_t dataStart)
    : file_(platform::OpenFile(path, "rb")), dataStart_(dataStart) {
    // Files' data lie one after the other: small ones come out of one large read.
    if (!file_) return;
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
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, block_.size()));
        const std::size_t got = std::fread(block_.data(), 1, want, file_.get());
        position_ += got;
        if (got != want) return false;
        left -= want;
        if (!sink(std::span<const std::uint8_t>(block_.data(), want))) return false;
    }
    return true;
}

PayloadMatch ComparePayload(BsaDataReader& archive, const BsaFileEntry& entry, std::string_view source) {
    // Opened without asking for its size first: a source of another length ends early or late.
    const platform::FileHandle file(platform::OpenFile(source, "rb"));
    if (!file) return platform::Exists(source) ? PayloadMatch::SourceUnreadable : PayloadMatch::SourceMissing;
    std::vector<std::uint8_t> theirs;
    std::optional<PayloadMatch> found;  // set when the source ends or differs
    const bool read = archive.Read(entry, [&](std::span<const std::uint8_t> ours) {
        theirs.resize(ours.size());
        if (std::fread(theirs.data(), 1, ours.size(), file.get()) != ours.size()) {
            found = std::ferror(file.get()) != 0 ? PayloadMatch::SourceUnreadable : PayloadMatch::Differs;
            return false;
        }
        if (std::memcmp(theirs.data(), ours.data(), ours.size()) != 0) {
            found = PayloadMatch::Differs;
            return false;
        }
        return true;
    });
    if (found) return *found;
    if (!read) return PayloadMatch::ArchiveUnreadable;
    // A longer source has bytes left; a folder or a failed read leaves an error.
    if (std::fgetc(file.get()) != EOF) return PayloadMatch::Differs;
    return std::ferror(file.get()) != 0 ? PayloadMatch::SourceUnreadable : PayloadMatch::Same;
}

}  // namespace zv
