// Writes that fail part-way (the file size limit of the process stands in for a full disk):
// the writer throws the failed write's message and the previous archive stays as it was.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bsa/bsa_archive.h"
#include "bsa/bsa_fixture.h"
#include "support/format_error_text.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace zv {
namespace {

using ::testing::HasSubstr;
namespace fs = std::filesystem;

void WriteWithLimit(const std::vector<std::string>& files, std::uint64_t bytes) {
    BsaArchive archive("out.bsa", files);
    const test::FileSizeLimit limit(bytes);
    archive.Write();
}

TEST(BsaWriteFailure, ThrowsTheFailedWriteAndKeepsThePreviousArchive) {
    if (!test::FileSizeLimit::Supported()) GTEST_SKIP() << test::NO_FILE_SIZE_LIMIT;
    test::TempDir dir;
    std::vector<std::string> manyFiles;  // a directory larger than the C runtime's buffer
    for (int i = 0; i < 200; ++i) {
        manyFiles.push_back("Icons\\a_long_icon_name_to_make_the_directory_large_" + std::to_string(i) + ".tga");
        dir.WriteFile(manyFiles.back(), "i");
    }
    dir.WriteFile("Textures/big.dds", std::string(200000, 'b'));
    test::WriteExampleFiles(dir);
    struct Case {
        std::vector<std::string> files;
        std::uint64_t limit;
        const char* message;
    };
    const Case cases[] = {
        {manyFiles, 1000, "Cannot write the directory of BSA archive out.bsa\n"},
        {{"Icons\\b.tga", "Textures\\big.dds"}, 1000, "Cannot write file textures\\big.dds into the BSA archive\n"},
        {test::ExampleList(), 150, "Cannot write BSA archive out.bsa\n"},  // fails when flushed
    };
    for (const Case& c : cases) {
        dir.WriteFile("out.bsa", "previous archive");
        EXPECT_THAT(test::FormatErrorText([&] { WriteWithLimit(c.files, c.limit); }), HasSubstr(c.message)) << c.message;
        EXPECT_EQ(dir.ReadFile("out.bsa"), "previous archive");
        for (const auto& entry : fs::directory_iterator(dir.path()))
            EXPECT_EQ(entry.path().filename().string().find(".zvtmp"), std::string::npos) << entry.path();
    }
}

}  // namespace
}  // namespace zv
