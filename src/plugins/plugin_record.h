#pragma once
// One record of a plugin: its header words, its data block and the subrecords split out of it.
// BODY and NPC_ records also keep links to the first subrecord of each type they care about.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "plugins/record_header.h"
#include "plugins/sub_record.h"

namespace zv {

// Calls visit(subrecord header, offset of its data) for each subrecord of a record's data
// block in order. False when the block does not split into whole subrecords (a header or data
// that runs past its end); the subrecords before the fault have been visited then.
template <class Visit>
bool WalkSubRecords(std::span<const std::uint8_t> data, Visit visit) {
    std::size_t p = 0;
    while (p < data.size()) {
        const std::size_t remaining = data.size() - p;
        if (remaining < SUBRECORD_HEADER_SIZE) return false;
        SubRecordHeader header;
        header.type = LoadType(&data[p]);
        header.length = ReadU32Le(&data[p + 4]);
        if (header.length > remaining - SUBRECORD_HEADER_SIZE) return false;
        visit(header, p + SUBRECORD_HEADER_SIZE);
        p += SUBRECORD_HEADER_SIZE + header.length;
    }
    return true;
}

class PluginRecord {
public:
    // A record with the header's type and words, no data and no subrecords yet.
    explicit PluginRecord(const ObjectHeader& header);
    virtual ~PluginRecord() = default;
    PluginRecord(const PluginRecord&) = delete;
    PluginRecord& operator=(const PluginRecord&) = delete;

    // Builds the subrecord list from the data block. False when the block does not split into
    // whole subrecords (a header or data that runs past its end); the list is then empty.
    virtual bool Parse();

    // The base part of Parse: the subrecords, each borrowing its data from the block.
    bool SplitSubRecords();

    // Releases every subrecord.
    void FreeSubRecords();

    // Rebuilds the data block and size from the subrecords; they borrow from the new block.
    void Serialize();

    // The first subrecord of that type in data order, or none.
    SubRecord* FindSubRecord(std::string_view type) const;

    // Takes a block read from the file as the record's data (subrecords released first).
    void SetData(std::vector<std::uint8_t> data);

    const RecordType& type() const { return type_; }
    std::uint32_t size() const { return size_; }
    std::uint32_t headerWord1() const { return headerWord1_; }
    std::uint32_t headerWord2() const { return headerWord2_; }
    const std::vector<std::uint8_t>& data() const { return data_; }
    const std::vector<std::unique_ptr<SubRecord>>& subRecords() const { return subRecords_; }

protected:
    // Drops the typed links when the subrecords they point at go away.
    virtual void ResetLinks() {}

private:
    RecordType type_{};
    std::uint32_t size_ = 0;  // always the length of data_
    std::uint32_t headerWord1_ = 0;
    std::uint32_t headerWord2_ = 0;
    std::vector<std::uint8_t> data_;
    std::vector<std::unique_ptr<SubRecord>> subRecords_;
};

// A record with links to the first subrecord of each of its N link types, set by Parse.
template <std::size_t N>
class LinkedRecord : public PluginRecord {
public:
    using PluginRecord::PluginRecord;

    bool Parse() override {
        if (!SplitSubRecords()) return false;
        for (std::size_t i = 0; i < N; ++i) links_[i] = FindSubRecord(LinkTypes()[i]);
        return true;
    }

    // The first subrecord of a link type after Parse, or none (also for a type not linked).
    SubRecord* Link(std::string_view type) const {
        for (std::size_t i = 0; i < N; ++i) {
            if (LinkTypes()[i] == type) return links_[i];
        }
        return nullptr;
    }

protected:
    // The link types in their order.
    virtual const std::array<std::string_view, N>& LinkTypes() const = 0;
    void ResetLinks() override { links_.fill(nullptr); }

private:
    std::array<SubRecord*, N> links_{};
};

// A BODY record: links NAME, MODL, FNAM, BYDT.
class BodyRecord : public LinkedRecord<4> {
public:
    using LinkedRecord::LinkedRecord;
    static constexpr std::array<std::string_view, 4> LINK_TYPES{"NAME", "MODL", "FNAM", "BYDT"};

protected:
    const std::array<std::string_view, 4>& LinkTypes() const override { return LINK_TYPES; }
};

// An NPC_ record: links NAME, MODL, FNAM, RNAM, CNAM, ANAM, BNAM, KNAM, SCRI, FLAG, NPCO.
class NpcRecord : public LinkedRecord<11> {
public:
    using LinkedRecord::LinkedRecord;
    static constexpr std::array<std::string_view, 11> LINK_TYPES{
        "NAME", "MODL", "FNAM", "RNAM", "CNAM", "ANAM", "BNAM", "KNAM", "SCRI", "FLAG", "NPCO"};

protected:
    const std::array<std::string_view, 11>& LinkTypes() const override { return LINK_TYPES; }
};

// A new record of the class for the header's type (BODY, NPC_, or any other), without data.
std::unique_ptr<PluginRecord> CreateRecord(const ObjectHeader& header);

}  // namespace zv
