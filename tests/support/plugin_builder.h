#pragma once
// Plugin fixtures built in code: records and subrecords laid out byte for byte as the game's
// ESP/ESM files hold them (16-byte record header, 8-byte subrecord headers, little-endian).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zv::test {

// One subrecord: its four-character type and the raw bytes of its data.
struct TestSubRecord {
    std::string type;
    std::string data;
};

// One record: type, subrecords in data order and the two header words that follow the size.
struct TestRecord {
    std::string type;                  // four characters
    std::vector<TestSubRecord> subs;
    std::uint32_t headerWord1 = 0;     // header bytes 8-11, carried through unchanged
    std::uint32_t headerWord2 = 0;     // header bytes 12-15, carried through unchanged
};

// The text and its terminating zero byte.
std::string Zstring(std::string_view text);

// The 300 bytes of a HEDR subrecord: version 1.2, the author text, the record count.
std::string HedrData(std::uint32_t recordCount, std::string_view author = {});

// A TES3 record holding one 300-byte HEDR subrecord with the given record count.
TestRecord Tes3Record(std::uint32_t recordCount);

// The bytes of one record: header with the size computed from its subrecords, then the data.
std::vector<std::uint8_t> BuildRecord(const TestRecord& record);

// A plugin: a TES3 record with a 300-byte HEDR (record count right) first, then the records.
std::vector<std::uint8_t> BuildPlugin(const std::vector<TestRecord>& records);

// The same without the TES3 record (for damaged-file tests).
std::vector<std::uint8_t> BuildRecords(const std::vector<TestRecord>& records);

// Little-endian 32-bit word at offset (no bounds check beyond the vector's own).
std::uint32_t ReadU32(const std::vector<std::uint8_t>& bytes, std::size_t offset);
std::uint32_t ReadU32(std::string_view bytes, std::size_t offset);

}  // namespace zv::test
