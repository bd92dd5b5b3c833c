#pragma once
// Links and named pipes for the tests of hostile folders: made where the system can, and where it
// cannot, a case that needs one is skipped rather than failed.

#include <filesystem>
#include <system_error>

#include "support/process.h"

namespace zv::test {

// Thrown by a case's preparation that this system cannot make; the case is then skipped.
struct CannotMake {
    const char* what;
};

// A symbolic link at link to target.
inline void Link(const std::filesystem::path& target, const std::filesystem::path& link) {
    std::error_code failed;
    std::filesystem::create_symlink(target, link, failed);
    if (failed) throw CannotMake{"this system makes no symbolic links"};
}

// A named pipe at path.
inline void Pipe(const std::filesystem::path& path) {
    if (!MakePipe(path)) throw CannotMake{"this system makes no named pipes in folders"};
}

}  // namespace zv::test
