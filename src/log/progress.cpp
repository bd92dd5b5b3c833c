/*
 * Advance counts every file but sends text to the Ui only once next_ has passed, and the
 * destructor ends only a progress that was shown.
 */
#include "log/progress.h"

#include "log/message_log.h"

namespace zv {

ProgressScope::ProgressScope(std::string step, std::uint32_t total)
    : step_(std::move(step)), total_(total), next_(Clock::now() + firstAfter) {}

ProgressScope::~ProgressScope() {
    if (shown_) CurrentUi().EndProgress();
}

void ProgressScope::Advance() {
    ++done_;
    const Clock::time_point now = Clock::now();
    if (now < next_) return;
    next_ = now + updateEvery;
    shown_ = true;
    CurrentUi().ShowProgress(step_ + " " + std::to_string(done_) + "/" + std::to_string(total_));
}

}  // namespace zv
