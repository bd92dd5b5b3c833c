// Regenerates the sample mod: make_sample_mod FOLDER (the checked-in copy is examples/sample-mod).

#include <cstdio>
#include <exception>

#include "support/sample_mod.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sample_mod FOLDER\n");
        return 2;
    }
    try {
        zv::test::WriteSampleMod(argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
