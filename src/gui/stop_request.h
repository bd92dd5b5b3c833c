#pragma once
// What a request to stop (Ctrl-C, a termination request) does to the dialog while no operation
// runs: it closes as if closed, with exit code 0.

namespace zv::gui {

// Ends the dialog's event loops with exit code 0, once the toolkit's event loop runs; before the
// toolkit is there nothing has been done, and the process ends at once. Called from any thread.
void QuitQuietly();

}  // namespace zv::gui
