#pragma once
// Small texts made from the system's paths: a path's file name.

#include <string>
#include <string_view>

#include "platform/names.h"

namespace zv {

// The part of a stored path after its last backslash (the whole path when it has none).
inline std::string FileNameOf(std::string_view path) {
    const std::size_t slash = path.rfind('\\');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace zv
