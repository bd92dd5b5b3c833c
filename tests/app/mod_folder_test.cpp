// The folders the dialog asks for, as every front end asks them: the mod folder (named, current
// or chosen, the last one offered first) and the game's data folder for the check.

#include "app/mod_folder.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/fs.h"
#include "support/mod_folder_cases.h"
#include "support/temp_dir.h"

namespace zv {
namespace {

namespace fs = std::filesystem;

// Settings in memory, a chooser that answers from a script, and the errors shown.
struct FakeChoices final : FolderChoices {
    std::optional<std::string> Remembered(const char* key) override {
        const auto found = kept.find(key);
        if (found == kept.end()) return std::nullopt;
        return found->second;
    }
    void Remember(const char* key, const std::string& folder) override { kept[key] = folder; }
    std::optional<std::string> AskFolder(const std::string& title, const std::string& offered) override {
        asked.emplace_back(title, offered);
        return reply;
    }
    void ShowError(const std::string& text) override { errors.push_back(text); }

    std::map<std::string, std::string> kept;
    std::optional<std::string> reply;
    std::vector<std::pair<std::string, std::string>> asked;  // title, offered folder
    std::vector<std::string> errors;
};

using test::FolderCase;

class ChoosingTheModFolder : public ::testing::TestWithParam<FolderCase> {
protected:
    ChoosingTheModFolder() {
        root.MakeDir("here");
        for (const char* mod : {"mod", "old"})
            for (const char* sub : {"Textures", "Meshes", "Icons", "Plugins"}) root.MakeDir(std::string(mod) + "/" + sub);
    }
    // A folder below the root as the current directory names it.
    std::string At(const char* relative) const { return (root.path() / relative).string(); }

    test::TempDir root{false};
    FakeChoices choices;
};

TEST_P(ChoosingTheModFolder, EntersAsksAndRemembers) {
    const FolderCase c = GetParam();
    const fs::path before = fs::current_path();
    if (c.hereHasASubfolder) root.MakeDir("here/plugins");  // any one, in any case
    if (c.stored != nullptr) choices.kept[LAST_FOLDER_KEY] = At(c.stored);
    if (c.reply != nullptr) choices.reply = At(c.reply);
    fs::current_path(root.path() / "here");

    EnterModFolder(c.argument != nullptr ? std::vector<std::string>{At(c.argument)} : std::vector<std::string>{},
                   choices);

    EXPECT_EQ(fs::current_path(), root.path() / c.entered);
    fs::current_path(before);
    if (c.offered == nullptr) {
        EXPECT_TRUE(choices.asked.empty());
    } else {
        ASSERT_EQ(choices.asked.size(), 1u);
        EXPECT_EQ(choices.asked[0].first, "Choose the mod folder");
        EXPECT_EQ(choices.asked[0].second, At(c.offered));
    }
    EXPECT_EQ(choices.Remembered(LAST_FOLDER_KEY).value_or(""), c.remembered != nullptr ? At(c.remembered) : "");
    if (c.error == nullptr) {
        EXPECT_TRUE(choices.errors.empty());
    } else {
        EXPECT_EQ(choices.errors, std::vector<std::string>{"Cannot change to directory " + At(c.error)});
    }
}

INSTANTIATE_TEST_SUITE_P(ModFolder, ChoosingTheModFolder, ::testing::ValuesIn(test::FOLDER_CASES),
                         test::FolderCaseName);

// The check asks for the game's data folder every time, offering the one chosen last while it
// exists; the chosen folder becomes --data, Cancel checks the mod alone.
TEST(CheckOptions, AskForTheGameDataOfferingTheLastAndRememberIt) {
    const test::TempDir data(false);
    FakeChoices choices;
    choices.reply = data.path().string();
    CommandOptions options = AskCheckOptions(choices);
    EXPECT_EQ(options.Values("--data"), std::vector<std::string>{data.path().string()});
    ASSERT_EQ(choices.asked.size(), 1u);
    EXPECT_EQ(choices.asked[0], std::make_pair(std::string(CHOOSE_GAME_DATA_TITLE), platform::CurrentDirectory()));

    choices.reply.reset();
    options = AskCheckOptions(choices);
    EXPECT_FALSE(options.Has("--data"));
    ASSERT_EQ(choices.asked.size(), 2u);
    EXPECT_EQ(choices.asked[1].second, data.path().string());
    EXPECT_EQ(choices.Remembered(GAME_DATA_KEY), data.path().string());

    choices.kept[GAME_DATA_KEY] = (data.path() / "gone").string();
    AskCheckOptions(choices);
    EXPECT_EQ(choices.asked[2].second, platform::CurrentDirectory());
}

}  // namespace
}  // namespace zv
