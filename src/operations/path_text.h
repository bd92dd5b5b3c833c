#pragma once
// Small texts made from the system's paths: the hash key of a name compared without regard to
// case, and a path's file name.

#include <string>
#include <string_view>

#include "platform/names.h"

namespace zv {

// The name with A-Z folded to a-z, every other byte unchanged: two names are equal without
// regard to case exactly when their folded forms are equal, so it serves as a hash key.
inline std::string FoldedName(std::string_view name) {
    std::string folded(name);
    for (char& c : folded) c = static_cast<char>(FoldChar(static_cast<unsigned char>(c)));
    return folded;
}

// The part of a stored path after its last backslash (the whole path when it has none).
inline std::string FileNameOf(std::string_view path) {
    const std::size_t slash = path.rfind('\\');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace zv
