#pragma once
// Text between the Windows user interface (UTF-16) and the core, whose texts and paths are in
// the code page that the file services take: UTF-8 where the manifest's choice of it holds, else
// the system's ANSI code page.

#include <optional>
#include <string>
#include <string_view>

namespace zv::win32 {

// A core text for the user interface; bytes that the code page does not know become U+FFFD.
std::wstring Widen(std::string_view text);

// A user-interface text (a path) for the core, or nothing when a character has no place in the
// code page: such a name cannot be used through the file services.
std::optional<std::string> Narrow(std::wstring_view text);

}  // namespace zv::win32
