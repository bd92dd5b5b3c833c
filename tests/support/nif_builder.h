#pragma once
// NIF mesh fixtures built in code.

#include <cstdint>
#include <string>
#include <vector>

namespace zv::test {

// One texture block of a fixture mesh.
struct NifTexture {
    std::string fileName;     // the texture path stored in the block
    bool external = true;     // the use-external flag
    std::string objectName{};  // the block's object name (empty: L = 0)
};

// A small NIF mesh in the real layout: the signature and header, and per texture one
// "NiSourceTexture" block, with a few other blocks before, between and after them.
// An internal texture (external false) with a file name keeps the name after the flag 0, so
// that only the flag tells it from an external one; with an empty name it has the internal
// layout (use-internal byte and a pixel-data link).
std::vector<std::uint8_t> BuildNif(const std::vector<NifTexture>& textures);

}  // namespace zv::test
