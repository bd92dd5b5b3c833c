#pragma once
// A step whose Execution log lines are not for the log as they come: working out a question
// (its plan is listed again by the command itself), or a document that must be the only output
// (its walk's warnings go into it). The lines are held here; everything else reaches the port
// in place.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "log/ui.h"

namespace zv {

// Puts itself in place of the current port for its lifetime, and puts that port back after.
class HeldLines final : public Ui {
public:
    HeldLines();
    // Lines not taken go to the port in place after all, in their order (a run that ends in a
    // refusal or a fault still says what it met).
    ~HeldLines() override;
    HeldLines(const HeldLines&) = delete;
    HeldLines& operator=(const HeldLines&) = delete;

    // The lines held so far, taken: none is passed on later.
    std::vector<std::string> Take();
    // Drops the lines held so far.
    void Drop() { lines_.clear(); }

    void AddListLine(std::string_view text) override { lines_.emplace_back(text); }
    int ListLineCount() override { return inner_.ListLineCount(); }
    void ClearList() override {}
    void SetListHorizontalExtent(int) override {}
    void SetListTopLine(int) override {}
    void EnableButton(std::uint16_t, bool) override {}
    int ShowMessageBox(unsigned type, const std::string& text, const std::string& title) override {
        return inner_.ShowMessageBox(type, text, title);
    }
    std::optional<std::string> AskFile(const FileDialogRequest& request) override { return inner_.AskFile(request); }

private:
    Ui& inner_;
    std::vector<std::string> lines_;
};

}  // namespace zv
