#include "bsa/bsa_threads.h"

#include <algorithm>

#include "work/scheduler.h"

namespace zv {
namespace {

// Most threads worth their start: the reads share one disk and one page cache.
constexpr unsigned MAX_THREADS = 4;

}  // namespace

unsigned ArchiveThreads() {
    return std::min(WorkerThreads(), MAX_THREADS);
}

}  // namespace zv
