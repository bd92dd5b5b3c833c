/*
 * Stands in for the user interface in tests: calls are logged in public members or kept as the
 * latest value, and questions are answered from two queues. Replies are used up in the order
 * queued, so a test queues them before it runs the code that asks. The two scope classes change
 * global state that the code under test reads, so they must live as long as it runs.
 */
#include "support/recording_ui.h"

#include "log/message_log.h"
#include "log/progress.h"

namespace zv::test {

void RecordingUi::AddListLine(std::string_view text) { lines.emplace_back(text); }
int RecordingUi::ListLineCount() { return static_cast<int>(lines.size()); }
void RecordingUi::ClearList() {
    lines.clear();
    ++clears;
}
void RecordingUi::SetListHorizontalExtent(int pixels) { horizontalExtent = pixels; }
void RecordingUi::SetListTopLine(int line) { topLine = line; }
void RecordingUi::EnableButton(std::uint16_t id, bool enabled) { buttonCalls.emplace_back(id, enabled); }

int RecordingUi::ShowMessageBox(unsigned type, const std::string& text, const std::string& title) {
    boxes.push_back({type, text, title});
    // With no answer queued, a yes/no box gets No and another box gets OK. The mask drops the
    // other flags in type before the comparison.
    if (answers_.empty()) return (type & MB_BUTTONS_MASK) == MB_YESNO ? IDNO : IDOK;
    const int answer = answers_.front();
    answers_.pop_front();
    return answer;
}

std::optional<std::string> RecordingUi::AskFile(const FileDialogRequest& request) {
    dialogs.push_back(request);
    // An empty queue and a queued nullopt both come out as a cancelled dialog.
    if (files_.empty()) return std::nullopt;
    auto file = files_.front();
    files_.pop_front();
    return file;
}

void RecordingUi::ShowProgress(const std::string& text) { progress.push_back(text); }
void RecordingUi::EndProgress() { progress.emplace_back("(end)"); }

void RecordingUi::QueueFile(std::optional<std::string> path) { files_.push_back(std::move(path)); }
void RecordingUi::QueueBoxAnswer(int answer) { answers_.push_back(answer); }

EveryProgressUpdate::EveryProgressUpdate()
    : firstAfter_(ProgressScope::firstAfter), updateEvery_(ProgressScope::updateEvery) {
    ProgressScope::firstAfter = std::chrono::milliseconds(0);
    ProgressScope::updateEvery = std::chrono::milliseconds(0);
}

EveryProgressUpdate::~EveryProgressUpdate() {
    ProgressScope::firstAfter = firstAfter_;
    ProgressScope::updateEvery = updateEvery_;
}

UiScope::UiScope(Ui& ui) { SetUi(&ui); }
// Sets null rather than the Ui set before, so an inner scope does not give an outer one back.
UiScope::~UiScope() { SetUi(nullptr); }

}  // namespace zv::test
