// What the dialog's program answers instead of opening: its help and its version.

#include "app/command_line.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

TEST(CommandLine, HelpAndVersionArePrintedAndEverythingElseOpensTheDialog) {
    const auto help = CommandLineReply({"--help"});
    ASSERT_TRUE(help);
    EXPECT_TRUE(help->starts_with("Usage: zorvalith [DIR]\n")) << *help;
    EXPECT_NE(help->find("Exit codes: 0"), std::string::npos);
    EXPECT_EQ(CommandLineReply({"-h"}), help);
    EXPECT_EQ(CommandLineReply({"--version"}), std::optional<std::string>("zorvalith " ZV_VERSION "\n"));
    EXPECT_EQ(CommandLineReply({"-V"}), CommandLineReply({"--version"}));
    EXPECT_EQ(CommandLineReply({}), std::nullopt);
    EXPECT_EQ(CommandLineReply({"some/mod"}), std::nullopt);
}

}  // namespace
}  // namespace zv
