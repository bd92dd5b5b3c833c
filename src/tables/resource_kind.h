#pragma once
// The kind of a resource folder, of a rename table entry, or of a referencing file.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zv {

enum ResourceKind : std::uint32_t {
    KIND_PLUGINS = 1,
    KIND_ICONS = 2,
    KIND_MESHES = 3,
    KIND_TEXTURES = 4,
    KIND_BOOKART = 5,
    KIND_SOUND = 6,
};

// One more than the largest kind: the size of an array indexed by kind.
inline constexpr std::size_t KIND_LIMIT = KIND_SOUND + 1;

// The hash key of a name of one kind, compared without regard to case.
std::string KindNameKey(ResourceKind kind, std::string_view name);

// The folder of a kind: "Plugins", "Icons", "Meshes", "Textures", "BookArt", "Sound".
const char* KindFolder(ResourceKind kind);

}  // namespace zv
