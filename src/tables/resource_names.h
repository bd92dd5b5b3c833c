#pragma once
// The rules for the names of resources: separators, the prefix a texture name may carry, the
// ".dds" stem, and names that would leave their folder.

#include <cstdint>
#include <string>
#include <string_view>

#include "tables/resource_kind.h"

namespace zv {

// The prefix a texture name may carry in front of its path below Textures.
inline constexpr std::string_view TEXTURES_PREFIX = "Textures\\";

// Whether a character separates the parts of a name ("\" or "/").
constexpr bool IsNameSeparator(char c) { return c == '\\' || c == '/'; }

// The name with every "/" taken for "\".
std::string WithBackslashes(std::string_view name);

// Whether a name begins with "Textures\" (case ignored).
bool HasTexturesPrefix(std::string_view name);

// The stem length of a name: its length minus 3 when it ends in ".dds" (any case), else 0.
std::int32_t StemLength(std::string_view name);

// Whether names of the kind are found by their ".dds" stem (see mod_layout.h).
bool HasStemRule(ResourceKind kind);

// Whether a name, used below its folder, could reach outside it: an empty part (a leading,
// doubled or trailing separator), a part "." or "..", or a colon (a drive or a stream).
bool LeavesFolder(std::string_view name);

}  // namespace zv
