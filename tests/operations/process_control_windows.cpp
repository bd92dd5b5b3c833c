// The tests that need POSIX process control, on Windows: they skip in their place, saying why.

#include <gtest/gtest.h>

namespace zv::test {
namespace {

// The POSIX test sends the program a termination signal while it saves. On Windows the request
// is a console event, which reaches only a program attached to a console of its own, not one
// whose streams go to files. What the program does on the request is shared by both.
TEST(InterruptTest, TerminationDuringAPluginSaveLeavesEveryFileWhole) {
    GTEST_SKIP() << "a termination request reaches a Windows program only through its console";
}

// The POSIX test preloads a library into the program that kills it before a chosen call.
TEST(RenameKillTest, UndoRestoresTheModAfterAKillAtAnyPoint) {
    GTEST_SKIP() << "killing the program before a chosen call needs a preloaded library (POSIX)";
}

}  // namespace
}  // namespace zv::test
