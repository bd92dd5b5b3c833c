// How often the archive tools list a folder, counted where the file services list one: verify
// --against and extract's checks list each folder once however many names they look up in it,
// and find an archive's lower-case names in every case variant of a folder (du beside DU).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>

#include "bsa/bsa_fixture.h"
#include "operations/operations.h"
#include "platform/fs.h"
#include "support/recording_ui.h"
#include "support/temp_dir.h"

namespace zv {
namespace {

using ::testing::Contains;
using ::testing::Each;
using ::testing::HasSubstr;
using ::testing::Pair;

// Counts the listings of each native folder while it lives.
class ListingCounter : public platform::ListingObserver {
public:
    ListingCounter() { platform::SetListingObserver(this); }
    ~ListingCounter() override { platform::SetListingObserver(nullptr); }
    ListingCounter(const ListingCounter&) = delete;
    ListingCounter& operator=(const ListingCounter&) = delete;

    void Listed(const std::string& nativeFolder) override {
        std::lock_guard lock(mutex_);
        ++counts_[nativeFolder];
    }
    std::map<std::string, int> Counts() const {
        std::lock_guard lock(mutex_);
        return counts_;
    }

private:
    mutable std::mutex mutex_;
    std::map<std::string, int> counts_;
};

// A packed tree whose folders hold many files with capitals (the archive stores them in lower
// case, so that no name is found as spelled), and two folders that differ only in case.
class ArchiveListings : public ::testing::Test {
protected:
    ArchiveListings() {
        dir.MakeModFolders();
        for (int i = 0; i < FILES_PER_FOLDER; ++i) {
            const std::string n = std::to_string(i);
            dir.WriteFile("Textures/Many/Rock" + n + ".DDS", test::FileBytes(10 + i, 1));
            dir.WriteFile("Meshes/Deep/Er/Tree" + n + ".NIF", test::FileBytes(20 + i, 2));
        }
        dir.WriteFile("Icons/Sub/I.tga", "icon");
        if (!test::FileSystemIgnoresCase()) {
            dir.WriteFile("Textures/du/a.dds", "in du");
            dir.WriteFile("Textures/DU/b.dds", "in DU");
        }
    }

    OperationStatus Pack() {
        test::UiScope scope(ui);
        return CreateBsaArchive("out.bsa");
    }

    static constexpr int FILES_PER_FOLDER = 40;
    test::TempDir dir;
    test::RecordingUi ui;
};

TEST_F(ArchiveListings, VerifyAgainstTheFolderListsEachFolderOnceAndFindsCaseVariants) {
    ASSERT_EQ(Pack(), OperationStatus::Completed);
    ui.lines.clear();
    const ListingCounter counter;
    {
        test::UiScope scope(ui);
        EXPECT_EQ(VerifyBsaArchive("out.bsa", std::string(".")), OperationStatus::Completed);
    }
    const int files = 2 * FILES_PER_FOLDER + 1 + (test::FileSystemIgnoresCase() ? 0 : 2);
    EXPECT_THAT(ui.lines, Contains(std::to_string(files) + " files checked, 0 problems found"));
    const auto counts = counter.Counts();
    EXPECT_THAT(counts, Each(Pair(::testing::_, 1)));
    EXPECT_THAT(counts, Contains(Pair(HasSubstr("Many"), 1)));
    EXPECT_THAT(counts, Contains(Pair(HasSubstr("Er"), 1)));
}

TEST_F(ArchiveListings, VerifyAgainstAnotherFolderNamesWhatDiffersThroughEveryVariant) {
    if (test::FileSystemIgnoresCase()) GTEST_SKIP() << "no two folders differ only in case here";
    ASSERT_EQ(Pack(), OperationStatus::Completed);
    dir.WriteFile("Textures/DU/b.dds", "in DU, changed");
    ui.lines.clear();
    {
        test::UiScope scope(ui);
        EXPECT_EQ(VerifyBsaArchive("out.bsa", std::string(".")), OperationStatus::ProblemsFound);
    }
    EXPECT_THAT(ui.lines, Contains("ERROR: textures\\du\\b.dds differs from Textures\\du\\b.dds"));
    EXPECT_THAT(ui.lines, Contains(HasSubstr("1 problems found")));
}

TEST_F(ArchiveListings, ExtractChecksListEachFolderOnceAndSeeFilesInEveryVariant) {
    ASSERT_EQ(Pack(), OperationStatus::Completed);
    ui.lines.clear();
    const ListingCounter counter;
    {
        test::UiScope scope(ui);
        EXPECT_EQ(ExtractBsaArchive("out.bsa", ".", false), OperationStatus::Refused);
    }
    EXPECT_THAT(ui.lines, Contains("ERROR: Textures\\many\\rock7.dds exists already (--overwrite replaces it)"));
    if (!test::FileSystemIgnoresCase()) {
        EXPECT_THAT(ui.lines, Contains("ERROR: Textures\\du\\b.dds exists already (--overwrite replaces it)"));
    }
    EXPECT_THAT(counter.Counts(), Each(Pair(::testing::_, 1)));
}

TEST_F(ArchiveListings, ExtractWithOverwriteReplacesTheFileInItsOwnVariant) {
    if (test::FileSystemIgnoresCase()) GTEST_SKIP() << "no two folders differ only in case here";
    ASSERT_EQ(Pack(), OperationStatus::Completed);
    dir.WriteFile("Textures/DU/b.dds", "changed");
    {
        test::UiScope scope(ui);
        EXPECT_EQ(ExtractBsaArchive("out.bsa", ".", true), OperationStatus::Completed);
    }
    EXPECT_EQ(dir.ReadFile("Textures/DU/b.dds"), "in DU");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "Textures/du/b.dds"));
}

}  // namespace
}  // namespace zv
