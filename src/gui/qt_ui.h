#pragma once
// The Ui port over the dialog's widgets. The worker calls it from its own thread. List lines,
// the emptying of the list, the list's view (extent, top line), the title and the buttons going
// off are queued and applied by the GUI thread in batches, in order, so that a command neither
// waits for the GUI thread once per line nor while it paints; every other call (buttons coming
// back on included) runs on the GUI thread after the queued changes and the caller waits for
// it, so the GUI thread must never wait for the worker (it keeps running its event loop while
// an operation runs).

#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "log/ui.h"

class QWidget;

namespace zv::gui {

class DialogWindow;

// Asks for a file over a parent window: the chosen path, or nothing when cancelled.
using FileAsker = std::function<std::optional<std::string>(QWidget* parent, const FileDialogRequest&)>;

class QtUi final : public Ui {
public:
    // A port over window; file questions go to askFile (the real file dialog by default).
    explicit QtUi(DialogWindow& window, FileAsker askFile = {});

    void AddListLine(std::string_view text) override;
    int ListLineCount() override;
    void ClearList() override;
    void SetListHorizontalExtent(int pixels) override;
    void SetListTopLine(int line) override;
    void EnableButton(std::uint16_t id, bool enabled) override;
    // The buttons go off or come back on as EnableButton does, all of them in one step: a
    // command's end waits for the GUI thread once, not once per button.
    void EnableButtons(std::span<const std::uint16_t> ids, bool enabled) override;
    int ShowMessageBox(unsigned type, const std::string& text, const std::string& title) override;
    std::optional<std::string> AskFile(const FileDialogRequest& request) override;
    // The progress goes into the window's title, after the dialog's caption.
    void ShowProgress(const std::string& text) override;
    void EndProgress() override;
    // The dialog has the menu bar: messages may name its items.
    bool OffersMenuBar() const override { return true; }

    // Applies the queued lines and view changes; GUI thread only.
    void ApplyQueued();

private:
    // What the worker has asked of the dialog and the GUI thread has not applied yet: whether
    // the list is to be emptied first, the lines in order, then the last extent, top line and
    // window title asked for, and the buttons to turn off.
    struct Queued {
        bool clear = false;
        std::vector<QString> lines;
        std::optional<int> extent;
        std::optional<int> topLine;
        std::optional<QString> title;
        std::vector<std::uint16_t> disabled;
    };

    void SetButtonEnabled(std::uint16_t id, bool enabled);
    // Sets the window's title, queued when the worker asks.
    void SetTitle(QString title);

    bool OnGuiThread() const;
    // Queues a change from the worker; the first change of a batch asks the GUI thread to apply
    // it, at once or (lines and the top line) once the last batch of lines is old enough.
    template <class Change>
    void Queue(Change change, bool line = false);
    // Runs f on the GUI thread after the queued changes and waits for its result.
    template <class F>
    auto Call(F f);

    DialogWindow& window_;
    FileAsker askFile_;
    std::mutex mutex_;
    Queued queued_;            // guarded by mutex_
    bool applyPosted_ = false;  // guarded by mutex_
    // The list is laid out and painted once per batch: batches of lines come at most this often
    // (fast enough to read), so that a command writing thousands of lines does not keep the GUI
    // thread painting. The last batch's lines are all in place once the worker waits for the
    // GUI thread, as at the end of every command.
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds LINE_BATCH_INTERVAL{50};
    std::atomic<Clock::rep> lastApplied_{0};  // when the last batch of lines was applied
    // The list's lines as the caller sees them: the list's own count after each call that
    // waited for the GUI thread, plus the lines queued since.
    std::atomic<int> lines_{0};
};

}  // namespace zv::gui
