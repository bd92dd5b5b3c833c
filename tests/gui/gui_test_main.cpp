// The GUI tests' entry: one QApplication on the offscreen platform for every test.

#include <QApplication>
#include <QtGlobal>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Death tests run in a fresh process that starts the whole program again; forking a
    // process with the toolkit's threads would not be safe.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The build registers the tests with the offscreen platform; a run by hand gets it too.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
