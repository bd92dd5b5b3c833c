#pragma once
// The requests to stop that reach a running process from outside: Ctrl-C, a termination
// request, a closed terminal (on Windows a closed console or the end of the session).

namespace zv::platform {

// From now on such a request calls onInterrupt on a thread of its own instead of ending the
// process at once; onInterrupt is to end the process. Call it first in main, before any other
// thread starts (on POSIX the signals are blocked for every thread that starts later).
void HandleInterrupts(void (*onInterrupt)());

}  // namespace zv::platform
