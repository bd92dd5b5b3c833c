/*
 * Swaps itself in as the current port, then on destruction restores the old one and replays
 * untaken lines.
 */
#include "operations/held_lines.h"

#include "log/message_log.h"

namespace zv {

HeldLines::HeldLines() : inner_(CurrentUi()) { SetUi(this); }

HeldLines::~HeldLines() {
    SetUi(&inner_);
    for (const std::string& line : lines_) inner_.AddListLine(line);
}

std::vector<std::string> HeldLines::Take() {
    std::vector<std::string> taken;
    taken.swap(lines_);
    return taken;
}

}  // namespace zv
