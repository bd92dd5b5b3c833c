// Progress of a long step: shown through the current Ui once the step has run a while, each
// update with the files done of the total, taken away at the end.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "log/progress.h"
#include "support/recording_ui.h"

namespace zv::test {
namespace {

using Texts = std::vector<std::string>;

TEST(Progress, EachUpdateShowsTheStepAndTheFilesDoneOfTheTotalAndTheEndTakesItAway) {
    RecordingUi ui;
    const UiScope scope(ui);
    const EveryProgressUpdate every;
    {
        ProgressScope progress("Updating meshes", 3);
        for (int i = 0; i < 3; ++i) progress.Advance();
        EXPECT_EQ(ui.progress, (Texts{"Updating meshes 1/3", "Updating meshes 2/3", "Updating meshes 3/3"}));
    }
    EXPECT_EQ(ui.progress.back(), "(end)");
    EXPECT_EQ(ui.lines, Texts{});  // the progress is no list line
}

TEST(Progress, AStepShorterThanTheWaitShowsNothingAndEndsNothing) {
    RecordingUi ui;
    const UiScope scope(ui);
    const auto saved = ProgressScope::firstAfter;
    ProgressScope::firstAfter = std::chrono::hours(1);
    {
        ProgressScope progress("Scanning plugins", 1000);
        for (int i = 0; i < 1000; ++i) progress.Advance();
    }
    ProgressScope::firstAfter = saved;
    EXPECT_EQ(ui.progress, Texts{});
}

}  // namespace
}  // namespace zv::test
