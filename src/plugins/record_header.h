#pragma once
// The byte layout of a plugin's record and subrecord headers, and the little-endian helpers
// that read and write them.
//
//   record header, 16 bytes:  type[4]  size u32  headerWord1 u32  headerWord2 u32
//   subrecord header, 8 bytes: type[4]  length u32
// A record's data block (size bytes) is its subrecords back to back.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/little_endian.h"

namespace zv {

// A four-character record or subrecord type, compared as four raw bytes (case matters).
using RecordType = std::array<char, 4>;

inline constexpr std::size_t OBJECT_HEADER_SIZE = 16;
inline constexpr std::size_t SUBRECORD_HEADER_SIZE = 8;
// The only length a file header's HEDR subrecord may have.
inline constexpr std::uint32_t HEDR_DATA_SIZE = 300;
// Where the record count sits inside the HEDR data.
inline constexpr std::size_t HEDR_RECORD_COUNT_OFFSET = 296;

// The 16 bytes of a record header as read.
struct ObjectHeader {
    RecordType type{};
    std::uint32_t size = 0;
    std::uint32_t headerWord1 = 0;
    std::uint32_t headerWord2 = 0;
};

// The 8 bytes of a subrecord header.
struct SubRecordHeader {
    RecordType type{};
    std::uint32_t length = 0;
};

// A type from its four characters; a shorter text is padded with zero bytes.
constexpr RecordType MakeType(std::string_view text) {
    RecordType type{};
    for (std::size_t i = 0; i < type.size() && i < text.size(); ++i) type[i] = text[i];
    return type;
}

// Whether a type equals the four characters of a text (a text of another length never does).
inline bool TypeIs(const RecordType& type, std::string_view text) {
    return text.size() == type.size() && std::memcmp(type.data(), text.data(), type.size()) == 0;
}

// The type as a C text would show it: the four bytes up to the first zero byte.
inline std::string_view TypeView(const RecordType& type) {
    std::size_t n = 0;
    while (n < type.size() && type[n] != '\0') ++n;
    return std::string_view(type.data(), n);
}

// TypeView as a string of its own.
inline std::string TypeText(const RecordType& type) { return std::string(TypeView(type)); }

// Copies a type out of four readable bytes.
inline RecordType LoadType(const std::uint8_t* p) {
    RecordType type{};
    std::memcpy(type.data(), p, type.size());
    return type;
}

// Copies a type into four writable bytes.
inline void StoreType(std::uint8_t* p, const RecordType& type) {
    std::memcpy(p, type.data(), type.size());
}

}  // namespace zv
