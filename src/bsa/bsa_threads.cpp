#include "bsa/bsa_threads.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "log/parallel_work.h"
#include "platform/fs.h"

namespace zv {
namespace {

// Most threads worth their start: the reads share one disk and one page cache.
constexpr unsigned MAX_THREADS = 4;
// Indices handed to a thread at a time: files of one folder stay together.
constexpr std::size_t STRETCH = 32;

}  // namespace

unsigned ArchiveThreads() {
    return std::min(WorkerThreads(), MAX_THREADS);
}

void ForEachInParallel(std::size_t n, unsigned threads, const std::function<void(unsigned worker, std::size_t i)>& work) {
    std::atomic<std::size_t> next{0};
    const auto run = [&](unsigned worker) {
        const platform::ResolvedFolders folders;  // the callers create no folder meanwhile
        for (;;) {
            const std::size_t begin = next.fetch_add(STRETCH);
            if (begin >= n) return;
            for (std::size_t i = begin; i < std::min(n, begin + STRETCH); ++i) work(worker, i);
        }
    };
    std::vector<std::jthread> others;
    for (unsigned worker = 1; worker < threads; ++worker) others.emplace_back(run, worker);
    run(0);
}

}  // namespace zv
