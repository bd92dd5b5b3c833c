#pragma once
// Little-endian integers in the binary formats (meshes, plugins, archives): one helper for each
// direction, never a cast of a buffer to a struct. Callers check that four bytes remain.

#include <cstddef>
#include <cstdint>
#include <span>

namespace zv {

// The 32-bit number in the four bytes at p.
inline std::uint32_t ReadU32Le(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Stores a 32-bit number in the four bytes at p.
inline void WriteU32Le(std::uint8_t* p, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The same at a position of a byte span.
inline std::uint32_t ReadU32Le(std::span<const std::uint8_t> bytes, std::size_t position) {
    return ReadU32Le(bytes.data() + position);
}

inline void WriteU32Le(std::span<std::uint8_t> bytes, std::size_t position, std::uint32_t value) {
    WriteU32Le(bytes.data() + position, value);
}

}  // namespace zv
