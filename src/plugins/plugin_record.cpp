/*
 * Keeps a record's bytes in one block and makes subrecord objects over it on demand. Lookups walk
 * the block from its start and identify a subrecord by the offset of its header, which is the key
 * into two parallel lists, one of offsets and one of objects. Replacing or dropping the block goes
 * through FreeSubRecords first, since the objects borrow from it. Changed lengths stay in the
 * objects, and Serialize folds them into a new block and moves the offsets along.
 */
#include "plugins/plugin_record.h"

#include <algorithm>
#include <cstring>

namespace zv {

PluginRecord::PluginRecord(const ObjectHeader& header)
    : type_(header.type), headerWord1_(header.headerWord1), headerWord2_(header.headerWord2) {
    // The size stays 0 until a data block is in: it always tells the data's length.
}

PluginRecord::~PluginRecord() = default;


// Made on first need, even from const lookups, so a const call on a record can still change its
// state.
PluginRecord::Parts& PluginRecord::TheParts() const {
    if (!parts_) parts_ = std::make_unique<Parts>();
    return *parts_;
}

// Releasing first also clears an earlier broken mark, so the result depends on the present block
// alone. An empty block counts as whole.
bool PluginRecord::Parse() {
    FreeSubRecords();
    const bool whole = WalkSubRecords(data(), [](const SubRecordHeader&, std::size_t) {});
    if (!whole) TheParts().broken = true;
    return whole;
}

void PluginRecord::FreeSubRecords() {
    if (!parts_) return;
    // A record whose data is borrowed keeps nothing of its parts.
    if (parts_->block.empty() && data_ != parts_->block.data()) {
        parts_.reset();
        return;
    }
    // An own block stays, as data_ still points into it; only the objects and the marks about them
    // go. Pointers handed out by FindSubRecord dangle from here on.
    parts_->subs.clear();
    parts_->offsets.clear();
    parts_->whole = false;
    parts_->broken = false;
}

bool PluginRecord::HasChanges() const {
    if (!parts_) return false;
    return std::any_of(parts_->subs.begin(), parts_->subs.end(), [](const auto& sub) { return sub->ownsData(); });
}

std::uint32_t PluginRecord::size() const {
    if (!HasChanges()) return blockSize_;
    std::uint32_t total = blockSize_;
    // Each made object swaps its old length for its present one: a 30-byte block with a 10-byte
    // subrecord grown to 14 gives 30 - 10 + 14 = 34.
    WalkSubRecords(data(), [&](const SubRecordHeader& old, std::size_t offset) {
        if (const SubRecord* sub = MadeAt(static_cast<std::uint32_t>(offset - SUBRECORD_HEADER_SIZE)))
            total = total - old.length + sub->length();
    });
    return total;
}

SubRecord* PluginRecord::MadeAt(std::uint32_t offset) const {
    if (!parts_) return nullptr;
    const auto& offsets = parts_->offsets;
    // The offsets are sorted, so a binary search does. With offsets 0, 12 and 40, asking for 12
    // gives object 1; asking for 20 lands on 40, which differs, so there is none.
    const auto it = std::lower_bound(offsets.begin(), offsets.end(), offset);
    if (it == offsets.end() || *it != offset) return nullptr;
    return parts_->subs[static_cast<std::size_t>(it - offsets.begin())].get();
}

SubRecord* PluginRecord::SubRecordAt(std::uint32_t offset, const SubRecordHeader& header) const {
    if (SubRecord* made = MadeAt(offset)) return made;
    Parts& parts = TheParts();
    std::unique_ptr<SubRecord> sub = CreateSubRecord(header);
    // The HEDR default block goes at once: the file's data replaces it.
    sub->Borrow(data_ + offset + SUBRECORD_HEADER_SIZE, header.length);
    // Both lists take the new entry at the same index, which keeps them sorted and parallel. The
    // objects are held by pointer, so shifting the list leaves earlier results valid.
    const auto at = std::lower_bound(parts.offsets.begin(), parts.offsets.end(), offset) - parts.offsets.begin();
    parts.offsets.insert(parts.offsets.begin() + at, offset);
    return parts.subs.insert(parts.subs.begin() + at, std::move(sub))->get();
}

SubRecord* PluginRecord::FindSubRecord(std::string_view type) const {
    if (parts_ && parts_->broken) return nullptr;
    SubRecord* found = nullptr;
    WalkSubRecords(data(), [&](const SubRecordHeader& header, std::size_t offset) {
        if (found == nullptr && TypeIs(header.type, type))
            found = SubRecordAt(static_cast<std::uint32_t>(offset - SUBRECORD_HEADER_SIZE), header);
    });
    return found;
}

std::optional<std::span<const std::uint8_t>> PluginRecord::FindSubRecordData(std::string_view type) const {
    if (parts_ && parts_->broken) return std::nullopt;
    std::optional<std::span<const std::uint8_t>> found;
    const std::span<const std::uint8_t> block = data();
    WalkSubRecords(block, [&](const SubRecordHeader& header, std::size_t offset) {
        if (found || !TypeIs(header.type, type)) return;
        // A made object is asked first, because after a change of length its bytes no longer lie
        // in the block.
        if (const SubRecord* sub = MadeAt(static_cast<std::uint32_t>(offset - SUBRECORD_HEADER_SIZE)))
            found.emplace(sub->data(), sub->length());
        else
            found.emplace(block.subspan(offset, header.length));
    });
    return found;
}

const std::vector<std::unique_ptr<SubRecord>>& PluginRecord::subRecords() const {
    Parts& parts = TheParts();
    if (!parts.whole && !parts.broken) {
        WalkSubRecords(data(), [this](const SubRecordHeader& header, std::size_t offset) {
            SubRecordAt(static_cast<std::uint32_t>(offset - SUBRECORD_HEADER_SIZE), header);
        });
        parts.whole = true;
    }
    return parts.subs;
}

void PluginRecord::Serialize() {
    if (!HasChanges()) return;  // the block already holds every byte
    std::vector<std::uint8_t> block;
    block.reserve(size());
    WriteData([&block](std::span<const std::uint8_t> piece) {
        block.insert(block.end(), piece.begin(), piece.end());
        return true;
    });
    // Point every subrecord object into the new block so that the model stays usable.
    Parts& parts = TheParts();
    std::uint32_t shift = 0;  // how much later than in the old block the current subrecord starts
    std::size_t made = 0;
    // This walk still reads the old block, so it must come before the block is replaced. If a
    // first subrecord grows from 4 to 6 bytes, shift becomes 2 and one at offset 12 moves to 14.
    WalkSubRecords(data(), [&](const SubRecordHeader& old, std::size_t offset) {
        const auto start = static_cast<std::uint32_t>(offset - SUBRECORD_HEADER_SIZE);
        if (made >= parts.subs.size() || parts.offsets[made] != start) return;
        SubRecord& sub = *parts.subs[made];
        const std::uint32_t length = sub.length();
        parts.offsets[made] = start + shift;
        sub.Borrow(block.data() + start + shift + SUBRECORD_HEADER_SIZE, length);
        shift += length - old.length;  // wraps around for a shorter subrecord, as unsigned sums do
        ++made;
    });
    // Moving the vector hands over its buffer, so the pointers just lent to the subrecords stay
    // valid.
    parts.block = std::move(block);
    data_ = parts.block.data();
    blockSize_ = static_cast<std::uint32_t>(parts.block.size());
}

void PluginRecord::SetData(std::vector<std::uint8_t> data) {
    FreeSubRecords();
    Parts& parts = TheParts();
    parts.block = std::move(data);
    data_ = parts.block.data();
    blockSize_ = static_cast<std::uint32_t>(parts.block.size());
}

void PluginRecord::BorrowData(std::uint8_t* data, std::uint32_t size) {
    FreeSubRecords();
    // Frees a former own block, which nothing points into once the subrecords are released.
    if (parts_) parts_->block = {};
    data_ = data;
    blockSize_ = size;
}

}  // namespace zv
