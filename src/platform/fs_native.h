#pragma once
// What each platform's source file provides to the shared file services (fs_common.cpp).

#include <cstdio>
#include <string>

namespace zv::platform::native {

// Renames a native path over another, replacing it in one step. False on failure, also when
// the target is read-only.
bool RenameReplace(const std::string& from, const std::string& to);

// Removes a native path; false on failure.
bool Remove(const std::string& path);

// A name for a temporary file beside the native target that does not exist yet.
std::string TempNameBeside(const std::string& target);

// Gives a new file the access rights of the file it is to replace, when that exists.
void CopyPermissions(const std::string& from, std::FILE* to);

// Opens a native path with a C runtime mode.
std::FILE* Open(const std::string& path, const char* mode);

}  // namespace zv::platform::native
