// A save that fails part-way: the process may write only a few hundred bytes to any file.
#include <gtest/gtest.h>

#include "support/format_error_text.h"
#include "plugin_test_util.h"
#include "plugins/plugin_file.h"
#include "support/process.h"

namespace zv {
namespace {

using test::TestRecord;
using test::Zstring;

TEST(PluginSaveFailure, LeavesTheOriginalByteForByte) {
    if (!test::FileSizeLimit::Supported()) GTEST_SKIP() << test::NO_FILE_SIZE_LIMIT;
    test::TempDir dir;
    std::vector<std::uint8_t> bytes = test::BuildPlugin(
        {TestRecord{"MISC", {{"NAME", Zstring("bowl")}, {"MODL", Zstring("m\\a.nif")}, {"DESC", std::string(3000, 'd')}}}});
    bytes[test::BUILT_COUNT_OFFSET] = 5;  // a save would change the count
    dir.WriteFile("Plugins/a.esp", bytes);
    EXPECT_EQ(test::FormatErrorText([] {
                  PluginFile plugin(test::PLUGINS, "a.esp");
                  plugin.ReadAllObjects();
                  plugin.records()[1]->FindSubRecord("MODL")->SetString("a longer name.nif");
                  const test::FileSizeLimit limit(400);
                  plugin.SaveFile();
              }),
              "Cannot write file Plugins\\a.esp");
    EXPECT_EQ(dir.Snapshot(), test::OnlyPlugin(test::AsString(bytes)));
}

}  // namespace
}  // namespace zv
