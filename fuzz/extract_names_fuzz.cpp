// libFuzzer target for the extraction's checks of an archive's stored names: any bytes as a
// name. A name that passes is relative, below a packed resource folder, and cleans to a name
// that leaves no folder.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "operations/archive_sources.h"
#include "tables/resource_names.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 4096) return 0;
    const std::string_view name(reinterpret_cast<const char*>(data), size);
    if (!zv::ExtractNameProblem(name, "target", 40).empty()) return 0;
    const std::string clean = zv::CleanName(name);
    if (clean.empty() || zv::LeavesFolder(clean) || clean.find('/') != std::string::npos) std::abort();
    return 0;
}
