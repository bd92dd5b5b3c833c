// libFuzzer target for the keep file's reader: any bytes as a keep file, and each pattern it
// takes matched against a few stored paths.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "operations/keep_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1 << 20)) return 0;
    zv::fuzz::SetUpOnce();
    const std::vector<std::uint8_t> bytes(data, data + size);
    zv::fuzz::RunInput([&] {
        const auto keep = zv::ParseKeepFile(bytes);
        if (!keep) return;
        for (const char* path : {"Textures\\a.dds", "Meshes\\sub\\b.nif", "Icons\\c.tga", "textures"})
            keep->Keeps(path);
    });
    return 0;
}
