#pragma once
// One record of a plugin: its header words, its data block and the subrecords in it.
//
// The block is one buffer, either the record's own or a piece of the buffer its plugin file
// was read into. A subrecord object is made only when it is asked for (FindSubRecord,
// subRecords()); until then the subrecord is nothing but bytes of the block. A subrecord
// changed to another length keeps its new bytes of its own, and the record is written with
// them in place of the old ones (WriteData) without the block being built again.
// BODY and NPC_ records also keep links to the first subrecord of each type they care about.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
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
    ~PluginRecord();
    PluginRecord(const PluginRecord&) = delete;
    PluginRecord& operator=(const PluginRecord&) = delete;

    // Checks that the data block splits into whole subrecords (a header or data that runs past
    // its end does not). False when it does not; the record then shows no subrecords.
    // Every subrecord object made so far is released first.
    bool Parse();

    // Releases every subrecord object, and with them every change not yet written into the
    // block; the subrecords are the block's again.
    void FreeSubRecords();

    // Rebuilds the data block from the block and the changed subrecords; every subrecord
    // object made so far borrows from the new block.
    void Serialize();

    // The first subrecord of that type in data order, or none; its object is made on the first
    // ask and stays the same for the record's life (until FreeSubRecords).
    SubRecord* FindSubRecord(std::string_view type) const;

    // The data of the first subrecord of that type as it stands (changed or not), or none;
    // makes no subrecord object.
    std::optional<std::span<const std::uint8_t>> FindSubRecordData(std::string_view type) const;

    // Takes a block as the record's own data (subrecords released first).
    void SetData(std::vector<std::uint8_t> data);

    // Takes size bytes that stay alive and in place for the record's life (a piece of the
    // plugin's buffer) as its data (subrecords released first).
    void BorrowData(std::uint8_t* data, std::uint32_t size);

    // Whether some subrecord holds bytes other than the block's (changed to another length).
    bool HasChanges() const;

    // Passes the record's data as it is written, changed subrecords in place, to write in
    // pieces of file order; false as soon as write returns false.
    template <class Write>
    bool WriteData(Write write) const;

    const RecordType& type() const { return type_; }
    // The length of the data with every change in place: what a save writes.
    std::uint32_t size() const;
    std::uint32_t headerWord1() const { return headerWord1_; }
    std::uint32_t headerWord2() const { return headerWord2_; }
    // The data block as read or last rebuilt by Serialize.
    std::span<const std::uint8_t> data() const { return {data_, blockSize_}; }
    // Every subrecord in data order (the objects made on the first call).
    const std::vector<std::unique_ptr<SubRecord>>& subRecords() const;

private:
    // What only some records need: an own block, the subrecord objects made so far.
    struct Parts {
        std::vector<std::uint8_t> block;                // the own block, when the data is not borrowed
        std::vector<std::unique_ptr<SubRecord>> subs;   // the objects made so far, in data order
        std::vector<std::uint32_t> offsets;             // where the header of each sits in the block
        bool whole = false;                             // an object is made for every subrecord
        bool broken = false;                            // the block is not whole subrecords
    };

    Parts& TheParts() const;
    // The object of the subrecord whose header sits at offset, made when it is not yet.
    SubRecord* SubRecordAt(std::uint32_t offset, const SubRecordHeader& header) const;
    // The object made for the subrecord at offset, or none.
    SubRecord* MadeAt(std::uint32_t offset) const;

    RecordType type_{};
    std::uint32_t blockSize_ = 0;
    std::uint32_t headerWord1_ = 0;
    std::uint32_t headerWord2_ = 0;
    std::uint8_t* data_ = nullptr;
    mutable std::unique_ptr<Parts> parts_;
};

template <class Write>
bool PluginRecord::WriteData(Write write) const {
    const std::span<const std::uint8_t> block = data();
    if (!HasChanges()) return write(block);
    // Runs of unchanged bytes go out as they are; a changed subrecord gets a header of its own.
    std::size_t copied = 0;
    bool ok = true;
    WalkSubRecords(block, [&](const SubRecordHeader& old, std::size_t offset) {
        const std::size_t start = offset - SUBRECORD_HEADER_SIZE;
        const SubRecord* sub = ok ? MadeAt(static_cast<std::uint32_t>(start)) : nullptr;
        if (sub == nullptr || !sub->ownsData()) return;
        std::uint8_t header[SUBRECORD_HEADER_SIZE];
        StoreType(header, sub->type());
        WriteU32Le(header + 4, sub->length());
        ok = write(block.subspan(copied, start - copied)) && write(std::span<const std::uint8_t>(header)) &&
             write(std::span<const std::uint8_t>(sub->data(), sub->length()));
        copied = offset + old.length;
    });
    return ok && write(block.subspan(copied));
}

}  // namespace zv
