#include "tables/table_store.h"

#include <cstdint>

#include <gtest/gtest.h>

namespace zv {
namespace {

struct Entry {
    std::uint32_t value;
    char text[12];
};

// Through every growth the entries written stay, and every entry not yet written reads as zero,
// also one far past the last written and one after the store was emptied.
TEST(TableStore, KeepsWrittenEntriesAndReadsTheOthersAsZero) {
    TableStore<Entry> store;
    EXPECT_EQ(store.allocated(), 0u);
    constexpr std::uint32_t COUNT = 5000;  // past the first block and several doublings
    for (std::uint32_t i = 0; i < COUNT; i += 2) {
        Entry& entry = store[i];
        EXPECT_EQ(entry.value, 0u) << i;
        entry.value = i + 1;
        entry.text[0] = 'x';
    }
    for (std::uint32_t i = 0; i < COUNT; ++i) {
        const Entry& entry = store[i];
        ASSERT_EQ(entry.value, i % 2 == 0 ? i + 1 : 0u) << i;
        ASSERT_EQ(entry.text[0], i % 2 == 0 ? 'x' : '\0') << i;
    }
    EXPECT_GE(store.allocated(), COUNT);
    EXPECT_LT(store.allocated(), 2 * COUNT);
    EXPECT_EQ(store[100000].value, 0u);  // a jump grows the store to hold it, zeroed up to it
    EXPECT_EQ(store[COUNT + 1].value, 0u);
    EXPECT_EQ(store[COUNT - 2].value, COUNT - 1);
    store.reset();
    EXPECT_EQ(store.allocated(), 0u);
    EXPECT_EQ(store[10].value, 0u);
}

}  // namespace
}  // namespace zv
