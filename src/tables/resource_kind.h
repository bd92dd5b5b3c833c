#pragma once
// The kind of a resource folder, of a rename table entry, or of a referencing file.

#include <cstdint>

namespace zv {

enum ResourceKind : std::uint32_t {
    KIND_PLUGINS = 1,
    KIND_ICONS = 2,
    KIND_MESHES = 3,
    KIND_TEXTURES = 4,
};

// The folder of a kind: "Plugins", "Icons", "Meshes", "Textures".
const char* KindFolder(ResourceKind kind);

}  // namespace zv
