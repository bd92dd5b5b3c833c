#pragma once
// The few threads on which an archive's files are read side by side.

#include "work/scheduler.h"  // ForEachInParallel, on which the archive's files are read

namespace zv {

// How many threads read an archive's files side by side: a few, never more than parallel work
// uses (the machine's threads, or the count SetWorkerThreads chose).
unsigned ArchiveThreads();

}  // namespace zv
