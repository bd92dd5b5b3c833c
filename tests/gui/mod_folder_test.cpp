// The folder the dialog works in: named on the command line, the current one, or chosen with
// the folder chooser (the last one offered first); then the start-up lines in that folder.

#include <QFileDialog>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gui/mod_folder.h"
#include "gui_fixture.h"
#include "support/mod_folder_cases.h"
#include "support/temp_dir.h"

namespace zv::gui::test {
namespace {

namespace fs = std::filesystem;

// A folder chooser that answers from a script and keeps what it was asked.
struct FakeChooser {
    std::optional<QString> reply;
    std::vector<std::pair<QString, QString>> asked;  // title, offered folder

    FolderAsker Asker() {
        return [this](const QString& title, const QString& offered) {
            asked.emplace_back(title, offered);
            return reply;
        };
    }
};

QString Q(const fs::path& path) { return QString::fromStdString(path.string()); }

using zv::test::FolderCase;

class EnteringTheModFolder : public ::testing::TestWithParam<FolderCase> {
protected:
    EnteringTheModFolder() : settings(Q(config.path() / "zorvalith.conf"), QSettings::IniFormat) {
        root.MakeDir("here");
        for (const char* mod : {"mod", "old"}) {
            for (const char* sub : {"Textures", "Meshes", "Icons", "Plugins"})
                root.MakeDir(std::string(mod) + "/" + sub);
        }
    }
    QString At(const char* relative) const { return Q(root.path() / relative); }

    zv::test::TempDir root;
    zv::test::TempDir config{false};
    QSettings settings;
    FakeChooser chooser;
};

TEST_P(EnteringTheModFolder, EntersAsksAndRemembers) {
    const FolderCase c = GetParam();
    if (c.hereHasASubfolder) root.MakeDir("here/plugins");  // any one, in any case
    if (c.stored != nullptr) settings.setValue(LAST_FOLDER_KEY, At(c.stored));
    if (c.reply != nullptr) chooser.reply = At(c.reply);
    fs::current_path(root.path() / "here");
    std::vector<QString> errors;

    EnterModFolder(c.argument != nullptr ? QStringList{At(c.argument)} : QStringList{}, settings,
                   chooser.Asker(), [&](const QString& text) { errors.push_back(text); });

    EXPECT_EQ(fs::current_path(), root.path() / c.entered);
    if (c.offered == nullptr) {
        EXPECT_TRUE(chooser.asked.empty());
    } else {
        ASSERT_EQ(chooser.asked.size(), 1u);
        EXPECT_EQ(chooser.asked[0].first, QStringLiteral("Choose the mod folder"));
        EXPECT_EQ(chooser.asked[0].second, At(c.offered));
    }
    EXPECT_EQ(settings.value(LAST_FOLDER_KEY).toString(), c.remembered != nullptr ? At(c.remembered) : QString());
    if (c.error == nullptr) {
        EXPECT_TRUE(errors.empty());
    } else {
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0], QStringLiteral("Cannot change to directory ") + At(c.error));
    }
}

INSTANTIATE_TEST_SUITE_P(ModFolder, EnteringTheModFolder, ::testing::ValuesIn(zv::test::FOLDER_CASES),
                         zv::test::FolderCaseName);

// The toolkit's chooser: its title, folders only, the offered folder open; Cancel gives nothing
// and accepting gives the folder.
TEST(FolderChooser, OffersTheFolderAndReturnsTheChosenOne) {
    const zv::test::TempDir dir(false);
    dir.MakeDir("offered/mod");
    const QString offered = Q(dir.path() / "offered");
    for (const bool accept : {false, true}) {
        SCOPED_TRACE(accept ? "accepted" : "cancelled");
        bool seen = false;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr || !dialog->isVisible()) return;
            timer.stop();
            seen = true;
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Choose the mod folder"));
            EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
            EXPECT_TRUE(dialog->testOption(QFileDialog::ShowDirsOnly));
            EXPECT_EQ(dialog->directory().absolutePath(), offered);
            if (accept) {
                // Entering the folder, rather than selecting its row, does not wait on the
                // dialog's listing, which the file system model fills in on a thread of its own.
                dialog->setDirectory(offered + QStringLiteral("/mod"));
                static_cast<QDialog*>(dialog)->accept();
            } else {
                dialog->reject();
            }
        });
        timer.start(5);
        const std::optional<QString> chosen = AskFolderWithDialog(QStringLiteral("Choose the mod folder"), offered);
        EXPECT_TRUE(seen);
        if (accept) {
            ASSERT_TRUE(chosen.has_value());
            EXPECT_EQ(*chosen, offered + QStringLiteral("/mod"));
        } else {
            EXPECT_FALSE(chosen.has_value());
        }
    }
}

// The start-up lines come after the choice: the Using line names the chosen folder and the
// counts are its own; after Cancel they are the error lines of the folder it was started in.
TEST_F(GuiTest, TheStartupLinesDescribeTheChosenFolder) {
    dir.WriteFile("Textures/a.dds", "x");
    const zv::test::TempDir elsewhere(false);
    const zv::test::TempDir config(false);
    QSettings settings(Q(config.path() / "zorvalith.conf"), QSettings::IniFormat);
    FakeChooser chooser;
    chooser.reply = Q(dir.path());
    fs::current_path(elsewhere.path());
    EnterModFolder({}, settings, chooser.Asker(), [](const QString&) { ADD_FAILURE(); });
    StartDialog();
    const std::vector<std::string> lines = ListLines();
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[2], "Using " + dir.path().string());
    EXPECT_EQ(lines[4], "Found 0 icon file(s)");
    EXPECT_EQ(lines[5], "Found 1 texture file(s)");
}

TEST_F(GuiTest, AfterCancelTheStartupLinesNameTheMissingSubfolders) {
    const zv::test::TempDir elsewhere(false);
    const zv::test::TempDir config(false);
    QSettings settings(Q(config.path() / "zorvalith.conf"), QSettings::IniFormat);
    FakeChooser chooser;
    fs::current_path(elsewhere.path());
    EnterModFolder({}, settings, chooser.Asker(), [](const QString&) { ADD_FAILURE(); });
    ASSERT_EQ(chooser.asked.size(), 1u);
    StartDialog();
    const std::vector<std::string> lines = ListLines();
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[2], "Using " + elsewhere.path().string());
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 4, lines.begin() + 8),
              (std::vector<std::string>{"ERROR: Cannot find subfolder Icons", "ERROR: Cannot find subfolder Textures",
                                        "ERROR: Cannot find subfolder Meshes", "ERROR: Cannot find subfolder Plugins"}));
}

}  // namespace
}  // namespace zv::gui::test
