/*
 * Manages the bytes behind one subrecord, which are either a view into memory held elsewhere or a
 * heap block owned here. A subrecord starts with a type only; borrowing or setting supplies its
 * data, and setters allocate only when the length changes. HEDR differs by getting a full block at
 * creation.
 */
#include "plugins/sub_record.h"

#include <algorithm>
#include <cstring>

namespace zv {

void SubRecord::InitFromHeader(const SubRecordHeader& header) { type_ = header.type; }

// Replacing owned_ frees the previous own block, so pointers obtained from data() earlier die
// here. Length 0 still allocates one byte, while length_ stays 0.
std::uint8_t* SubRecord::OwnNewBlock(std::uint32_t length) {
    owned_ = std::make_unique<std::uint8_t[]>(length == 0 ? 1 : length);
    data_ = owned_.get();
    length_ = length;
    return data_;
}

void SubRecord::SetString(std::string_view text) {
    // A C text ends at its first zero byte.
    text = text.substr(0, std::min(text.size(), text.find('\0')));
    // The stored length counts the terminator: "abc" gives 4, an empty text 1.
    const auto n = static_cast<std::uint32_t>(text.size() + 1);
    if (n == length_ && data_ != nullptr) {
        // Same length: write over the current bytes, borrowed or not, and allocate nothing.
        std::memcpy(data_, text.data(), text.size());
        data_[text.size()] = 0;
        return;
    }
    std::uint8_t* block = OwnNewBlock(n);
    std::memcpy(block, text.data(), text.size());
    block[text.size()] = 0;
}

void SubRecord::SetBytes(std::string_view bytes) {
    const auto n = static_cast<std::uint32_t>(bytes.size());
    std::uint8_t* block = n == length_ && data_ != nullptr ? data_ : OwnNewBlock(n);
    if (n > 0) std::memmove(block, bytes.data(), n);
}

void SubRecord::Borrow(std::uint8_t* data, std::uint32_t length) {
    owned_.reset();
    data_ = data;
    length_ = length;
}

std::string SubRecord::Text() const {
    // memchr must not be given a null pointer, even for zero bytes.
    if (data_ == nullptr) return std::string();
    const auto* begin = reinterpret_cast<const char*>(data_);
    const auto* end = static_cast<const char*>(std::memchr(begin, 0, length_));
    return std::string(begin, end != nullptr ? end : begin + length_);
}

void HedrSubRecord::InitFromHeader(const SubRecordHeader& header) {
    SubRecord::InitFromHeader(header);
    // The header's length is ignored here: the block has the fixed HEDR size, zeroed beyond the
    // version.
    std::uint8_t* block = OwnNewBlock(HEDR_DATA_SIZE);
    // The default version of a new file header.
    const float version = 1.2f;
    std::uint32_t bits = 0;
    std::memcpy(&bits, &version, sizeof bits);
    WriteU32Le(block, bits);
}

std::unique_ptr<SubRecord> CreateSubRecord(const SubRecordHeader& header) {
    std::unique_ptr<SubRecord> sub;
    if (TypeIs(header.type, "HEDR")) {
        sub = std::make_unique<HedrSubRecord>();
    } else {
        sub = std::make_unique<SubRecord>();
    }
    sub->InitFromHeader(header);
    return sub;
}

}  // namespace zv
