#pragma once
// The limits that tests reach. The product's own (a million files per list and configuration
// entries, ten million reference rows) would take too long to fill, so a test that reaches a
// limit lowers all three to these for its life.

#include <cstdint>

namespace zv::test {

inline constexpr std::uint32_t TEST_LIST_FILES = 25000;
inline constexpr std::uint32_t TEST_CONFIG = 50000;
inline constexpr std::uint32_t TEST_XREF = 100000;

class LowLimits {
public:
    LowLimits();
    ~LowLimits();
    LowLimits(const LowLimits&) = delete;
    LowLimits& operator=(const LowLimits&) = delete;

private:
    std::uint32_t listFiles_, config_, xref_;
};

}  // namespace zv::test
