#pragma once
// A Ui that records every call and answers dialogs and boxes from queued replies.

#include <chrono>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "log/ui.h"

namespace zv::test {

class RecordingUi : public Ui {
public:
    struct Box {
        unsigned type;
        std::string text;
        std::string title;
    };

    void AddListLine(std::string_view text) override;
    int ListLineCount() override;
    void ClearList() override;
    void SetListHorizontalExtent(int pixels) override;
    void SetListTopLine(int line) override;
    void EnableButton(std::uint16_t id, bool enabled) override;
    int ShowMessageBox(unsigned type, const std::string& text, const std::string& title) override;
    std::optional<std::string> AskFile(const FileDialogRequest& request) override;
    void ShowProgress(const std::string& text) override;
    void EndProgress() override;
    bool OffersMenuBar() const override { return menuBar; }

    // Replies for the next file dialog (nothing: cancelled) and the next box.
    void QueueFile(std::optional<std::string> path);
    void QueueBoxAnswer(int answer);

    std::vector<std::string> lines;          // the list as it stands
    std::vector<Box> boxes;                  // every box shown
    std::vector<FileDialogRequest> dialogs;  // every file dialog shown
    std::vector<std::pair<std::uint16_t, bool>> buttonCalls;
    int horizontalExtent = 0;
    int topLine = 0;
    int clears = 0;
    std::vector<std::string> progress;       // every progress text, "(end)" for each end
    bool menuBar = false;                    // whether it stands for a front end with the menu bar

private:
    std::deque<std::optional<std::string>> files_;
    std::deque<int> answers_;
};

// Shows every progress update at once, for a scope: no wait before the first, none between.
class EveryProgressUpdate {
public:
    EveryProgressUpdate();
    ~EveryProgressUpdate();
    EveryProgressUpdate(const EveryProgressUpdate&) = delete;
    EveryProgressUpdate& operator=(const EveryProgressUpdate&) = delete;

private:
    std::chrono::milliseconds firstAfter_, updateEvery_;
};

// Makes a Ui the dialog's port for a scope, and takes it away afterwards.
class UiScope {
public:
    explicit UiScope(Ui& ui);
    ~UiScope();
    UiScope(const UiScope&) = delete;
    UiScope& operator=(const UiScope&) = delete;
};

}  // namespace zv::test
