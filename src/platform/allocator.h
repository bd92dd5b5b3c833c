#pragma once
// How the C library's allocator serves a process of many threads.

namespace zv::platform {

// Lets the allocator's heaps grow and shrink in steps of megabytes instead of pages. Each
// thread past the first allocates from a heap of its own, grown page range by page range, and
// every step takes the process's memory map for writing, which the other threads' page faults
// then wait for. Call it first in main.
void TuneAllocator();

}  // namespace zv::platform
