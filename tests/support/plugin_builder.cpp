// Plugin fixtures built in code.
#include "support/plugin_builder.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace zv::test {

namespace {

// Lowest byte first on a host of either byte order: 300 (0x12C) goes out as 2C 01 00 00.
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<std::uint8_t>((value >> shift) & 0xFFu));
    }
}

void PutType(std::vector<std::uint8_t>& out, const std::string& type) {
    // Fixtures may hold deliberately odd types; pad or cut to the four bytes a header has.
    for (std::size_t i = 0; i < 4; ++i) {
        // "AB" becomes 41 42 00 00 and "ABCDE" loses its E, so the fields after the type keep
        // their offsets.
        out.push_back(i < type.size() ? static_cast<std::uint8_t>(type[i]) : std::uint8_t{0});
    }
}

// Overwrites four bytes in place and does not grow the string, so the caller must keep offset + 4
// within its size.
void SetU32(std::string& bytes, std::size_t offset, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) {
        bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFFu);
    }
}

}  // namespace

std::string Zstring(std::string_view text) {
    std::string out(text);
    // The zero counts in size(), so the subrecord size that BuildRecord writes includes it.
    out.push_back('\0');
    return out;
}

std::string HedrData(std::uint32_t recordCount, std::string_view author) {
    std::string data(300, '\0');
    const float version = 1.2f;
    std::uint32_t versionBits = 0;
    // Copies the float's bit pattern, not its rounded value: 1.2f is 0x3F99999A, stored as 9A 99
    // 99 3F.
    std::memcpy(&versionBits, &version, sizeof versionBits);
    SetU32(data, 0, versionBits);
    // Replaces as many bytes as it inserts, at most 32 from offset 8, so the string stays 300
    // bytes long and the count keeps its place at 296. A shorter author is followed by the zeros
    // of the fill.
    data.replace(8, std::min<std::size_t>(author.size(), 32), author.substr(0, 32));
    SetU32(data, 296, recordCount);
    return data;
}

TestRecord Tes3Record(std::uint32_t recordCount) {
    return TestRecord{"TES3", {{"HEDR", HedrData(recordCount)}}};
}

std::vector<std::uint8_t> BuildRecord(const TestRecord& record) {
    // The data is built first because its size stands in the header before it.
    std::vector<std::uint8_t> data;
    for (const TestSubRecord& sub : record.subs) {
        PutType(data, sub.type);
        PutU32(data, static_cast<std::uint32_t>(sub.data.size()));
        data.insert(data.end(), sub.data.begin(), sub.data.end());
    }
    std::vector<std::uint8_t> out;
    PutType(out, record.type);
    // The size counts the subrecord headers but not the 16 bytes of this header: a TES3 record
    // with one HEDR writes 8 + 300 = 308 and is 324 bytes long.
    PutU32(out, static_cast<std::uint32_t>(data.size()));
    PutU32(out, record.headerWord1);
    PutU32(out, record.headerWord2);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

std::vector<std::uint8_t> BuildRecords(const std::vector<TestRecord>& records) {
    std::vector<std::uint8_t> out;
    for (const TestRecord& record : records) {
        std::vector<std::uint8_t> bytes = BuildRecord(record);
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
}

std::vector<std::uint8_t> BuildPlugin(const std::vector<TestRecord>& records) {
    // The count leaves out the TES3 record itself.
    std::vector<std::uint8_t> out = BuildRecord(Tes3Record(static_cast<std::uint32_t>(records.size())));
    std::vector<std::uint8_t> rest = BuildRecords(records);
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

std::uint32_t ReadU32(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        // at() throws std::out_of_range as soon as a byte lies past the end.
        value |= static_cast<std::uint32_t>(bytes.at(offset + i)) << (8 * i);
    }
    return value;
}

std::uint32_t ReadU32(std::string_view bytes, std::size_t offset) {
    if (offset + 4 > bytes.size()) {
        throw std::out_of_range("ReadU32 past the end");
    }
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        // Where char is signed, a byte such as 0xFF would widen to 0xFFFFFFFF and spoil the higher
        // bytes, hence the step through unsigned char.
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[offset + i]))
                 << (8 * i);
    }
    return value;
}

}  // namespace zv::test
