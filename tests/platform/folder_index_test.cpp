// The folder index: names found without regard to case through every case variant of a folder,
// in the order a resolved path prefers them, and each folder listed once.

#include "platform/folder_index.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "support/temp_dir.h"

namespace zv::platform {
namespace {

// A look-up below the working directory and the native path it finds (none: nothing).
struct Lookup {
    const char* relative;
    std::optional<std::string> found;
};

void PrintTo(const Lookup& lookup, std::ostream* os) { *os << lookup.relative; }

class FolderIndexLookup : public ::testing::TestWithParam<Lookup> {
protected:
    FolderIndexLookup() {
        dir.WriteFile("Textures/du/a.dds", "a in du");
        dir.WriteFile("Textures/DU/b.dds", "b in DU");
        dir.WriteFile("Textures/DU/a.dds", "a in DU");
        dir.WriteFile("Textures/Du/c.dds", "c in Du");
        dir.WriteFile("Textures/file.dds/x", "a folder named like a file");
        dir.WriteFile("Meshes/m.nif", "m");
    }
    test::TempDir dir;
};

TEST_P(FolderIndexLookup, FindsTheNameInTheVariantThatAResolvedPathPrefers) {
    if (test::FileSystemIgnoresCase()) GTEST_SKIP() << "no two folders differ only in case here";
    FolderIndex index;
    const auto found = index.Find(".", GetParam().relative);
    ASSERT_EQ(found.has_value(), GetParam().found.has_value()) << (found ? found->native : "");
    if (found) {
        EXPECT_EQ(found->native, *GetParam().found);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FolderIndexLookup,
    ::testing::ValuesIn(std::vector<Lookup>{
        {"Textures\\du\\a.dds", "Textures/du/a.dds"},   // as spelled first
        {"Textures\\DU\\a.dds", "Textures/DU/a.dds"},   // as spelled, though du sorts later
        {"textures\\dU\\A.DDS", "Textures/DU/a.dds"},   // no variant spelled so: byte order (DU < Du < du)
        {"textures\\du\\b.dds", "Textures/DU/b.dds"},   // only the variant that holds it
        {"textures/du/C.dds", "Textures/Du/c.dds"},     // slashes too
        {"Textures\\du\\missing.dds", std::nullopt},
        {"Textures\\file.dds\\x", "Textures/file.dds/x"},
        {"Meshes\\m.nif\\below", std::nullopt},          // a file is no folder on the way
        {"Textures\\du\\..\\DU\\b.dds", std::nullopt},   // ".." is not followed
        {"", std::nullopt},
    }));

TEST(FolderIndex, ListsEachFolderOnceAndServesTheFileServicesWhileItLives) {
    test::TempDir dir;
    dir.WriteFile("Textures/Sub/A.dds", "a");
    dir.WriteFile("Textures/Sub/B.dds", "b");
    struct Counter : ListingObserver {
        void Listed(const std::string&) override { ++count; }
        int count = 0;
    } counter;
    SetListingObserver(&counter);
    {
        FolderIndex index;
        for (int round = 0; round < 3; ++round) {
            EXPECT_TRUE(index.Find(".", "textures\\sub\\a.dds").has_value());
            EXPECT_TRUE(ListDirectory("Textures\\Sub").has_value());
            EXPECT_TRUE(Exists("Textures\\Sub\\b.DDS"));
            const auto existing = ExistingNativePath("textures\\sub\\A.dds");
            ASSERT_TRUE(existing.has_value());
            if (!test::FileSystemIgnoresCase()) {
                EXPECT_EQ(*existing, "Textures/Sub/A.dds");
            }
            EXPECT_EQ(ExistingNativePath("Textures\\Sub\\C.dds"), std::nullopt);
            EXPECT_EQ(ExistingNativePath("Textures\\None\\A.dds"), std::nullopt);
        }
        EXPECT_EQ(counter.count, 3);  // ".", Textures and Sub
    }
    EXPECT_TRUE(ListDirectory("Textures\\Sub").has_value());
    EXPECT_EQ(counter.count, 4);  // without an index each listing is made again
    SetListingObserver(nullptr);
}

}  // namespace
}  // namespace zv::platform
