#pragma once
// The few threads on which an archive's files are read side by side.

#include <cstddef>
#include <functional>

namespace zv {

// How many threads read an archive's files side by side: a few, never more than parallel work
// uses (the machine's threads, or the count SetWorkerThreads chose).
unsigned ArchiveThreads();

// Calls work(worker, i) for every i of [0, n) on that many threads at once (worker from 0 to
// threads - 1), handing out neighbouring indices together, and returns when every call is done.
// Each thread resolves the folders of its paths once for itself.
void ForEachInParallel(std::size_t n, unsigned threads, const std::function<void(unsigned worker, std::size_t i)>& work);

}  // namespace zv
