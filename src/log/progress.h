#pragma once
// Progress of a long step, reported through the current Ui without knowing the front end: the
// step's name and the files done of its total, first shown once the step has run for half a
// second, then at most ten times a second, and taken away when the step ends.

#include <chrono>
#include <cstdint>
#include <string>

namespace zv {

class ProgressScope {
public:
    // A step of total files, named as the progress shows it ("Updating meshes").
    ProgressScope(std::string step, std::uint32_t total);
    // Takes the progress away, if it was shown.
    ~ProgressScope();
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

    // One more file done.
    void Advance();

    // How long a step runs before its progress shows, and the least time between two updates;
    // a test sets both to zero to see every update.
    static inline std::chrono::milliseconds firstAfter{500};
    static inline std::chrono::milliseconds updateEvery{100};

private:
    using Clock = std::chrono::steady_clock;

    std::string step_;
    std::uint32_t total_;
    std::uint32_t done_ = 0;
    Clock::time_point next_;  // when the next update may show
    bool shown_ = false;
};

}  // namespace zv
