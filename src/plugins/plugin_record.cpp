#include "plugins/plugin_record.h"

#include <cstring>

namespace zv {

PluginRecord::PluginRecord(const ObjectHeader& header)
    : type_(header.type), headerWord1_(header.headerWord1), headerWord2_(header.headerWord2) {
    // size_ stays 0 until a data block is in: it always tells the block's length.
}

bool PluginRecord::Parse() { return SplitSubRecords(); }

bool PluginRecord::SplitSubRecords() {
    FreeSubRecords();
    const bool whole = WalkSubRecords(data_, [this](const SubRecordHeader& header, std::size_t offset) {
        std::unique_ptr<SubRecord> sub = CreateSubRecord(header);
        // The HEDR default block goes at once: the file's data replaces it.
        sub->Borrow(data_.data() + offset, header.length);
        subRecords_.push_back(std::move(sub));
    });
    if (whole) return true;
    FreeSubRecords();
    return false;
}

void PluginRecord::FreeSubRecords() {
    ResetLinks();
    subRecords_.clear();
}

void PluginRecord::Serialize() {
    std::size_t total = 0;
    for (const auto& sub : subRecords_) total += SUBRECORD_HEADER_SIZE + sub->length();
    std::vector<std::uint8_t> block(total);
    std::size_t p = 0;
    for (const auto& sub : subRecords_) {
        StoreType(&block[p], sub->type());
        WriteU32Le(&block[p + 4], sub->length());
        p += SUBRECORD_HEADER_SIZE;
        if (sub->length() != 0) std::memcpy(&block[p], sub->data(), sub->length());
        p += sub->length();
    }
    data_ = std::move(block);
    size_ = static_cast<std::uint32_t>(data_.size());
    // Point every subrecord into the new block so that the model stays usable after a save.
    p = 0;
    for (const auto& sub : subRecords_) {
        p += SUBRECORD_HEADER_SIZE;
        sub->Borrow(data_.data() + p, sub->length());
        p += sub->length();
    }
}

SubRecord* PluginRecord::FindSubRecord(std::string_view type) const {
    for (const auto& sub : subRecords_) {
        if (TypeIs(sub->type(), type)) return sub.get();
    }
    return nullptr;
}

void PluginRecord::SetData(std::vector<std::uint8_t> data) {
    FreeSubRecords();
    data_ = std::move(data);
    size_ = static_cast<std::uint32_t>(data_.size());
}

std::unique_ptr<PluginRecord> CreateRecord(const ObjectHeader& header) {
    if (TypeIs(header.type, "BODY")) return std::make_unique<BodyRecord>(header);
    if (TypeIs(header.type, "NPC_")) return std::make_unique<NpcRecord>(header);
    return std::make_unique<PluginRecord>(header);
}

}  // namespace zv
