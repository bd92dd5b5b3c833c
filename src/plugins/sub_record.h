#pragma once
// One subrecord of a plugin record: a four-character type and its data, which is either a
// view into the record's data block (borrowed) or a block of its own.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "plugins/record_header.h"

namespace zv {

class SubRecord {
public:
    SubRecord() = default;
    virtual ~SubRecord() = default;
    SubRecord(const SubRecord&) = delete;
    SubRecord& operator=(const SubRecord&) = delete;

    // Takes the type of a header; the data is set by the record that splits it out.
    virtual void InitFromHeader(const SubRecordHeader& header);

    // Replaces the data with the text and its terminator: in place when that is the current
    // length, otherwise in a block of its own.
    void SetString(std::string_view text);

    // Replaces the data with the bytes as they are (no terminator added): in place when that is
    // the current length, otherwise in a block of its own.
    void SetBytes(std::string_view bytes);

    // Makes the data a view of length bytes inside the record's block (any own block released).
    void Borrow(std::uint8_t* data, std::uint32_t length);

    // The data read as a zero-terminated text; never reads past length.
    std::string Text() const;

    const RecordType& type() const { return type_; }
    std::uint32_t length() const { return length_; }
    std::uint8_t* data() { return data_; }
    const std::uint8_t* data() const { return data_; }
    // Whether the data is a block of the subrecord's own rather than a view.
    bool ownsData() const { return owned_ != nullptr; }

protected:
    // Makes a fresh zeroed block of length bytes the subrecord's own data.
    std::uint8_t* OwnNewBlock(std::uint32_t length);

private:
    RecordType type_{};
    std::uint32_t length_ = 0;
    std::uint8_t* data_ = nullptr;
    std::unique_ptr<std::uint8_t[]> owned_;
};

// The file header's HEDR subrecord: created with a default 300-byte block (version 1.2).
class HedrSubRecord : public SubRecord {
public:
    void InitFromHeader(const SubRecordHeader& header) override;
};

// A new subrecord of the class for the header's type (HEDR or any other).
std::unique_ptr<SubRecord> CreateSubRecord(const SubRecordHeader& header);

}  // namespace zv
