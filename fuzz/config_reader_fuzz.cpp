// libFuzzer target for the configuration reader: any text as a rename configuration.

#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "tables/config_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1 << 20)) return 0;
    zv::fuzz::SetUpOnce();
    zv::fuzz::WriteInput("in.cfg", data, size);
    zv::fuzz::RunInput([] { zv::LoadConfigFile("in.cfg"); });
    return 0;
}
