#pragma once
// The scheduler: every way the commands spread work over threads. Work in order (RunInOrder,
// MakeInOrder), work started ahead (WorkAhead), and work split over a few threads side by side
// (RunOnThreads, ForEachInParallel).
//
// Work on files spread over several threads while everything that the run reports stays on the
// calling thread, in file order: workers make one result per file, the calling thread takes
// them in index order, and a fault that a worker met is reported when its file's turn comes,
// as if the calling thread had met it there. The scheduler holds those faults: on its workers a
// fatal error is diverted (FatalDiversion) into a fault held for the calling thread, which
// reports it (ReportFatal) at its turn; CaptureFault holds one on the calling thread likewise.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "log/message_log.h"

namespace zv {

// A fatal error that work met and did not report: held for the thread that reports it, at its
// turn.
struct CapturedFault {
    FatalReport report;
};

// Runs work on this thread with its fatal errors held: the fault that ended it, if one did, for
// the caller to report when its turn comes; none when it ran to its end.
std::optional<CapturedFault> CaptureFault(const std::function<void()>& work);

// Reports a held fault on this thread as FatalError (or FatalErrorBecause) would have reported
// it where it was met.
[[noreturn]] void RaiseCapturedFault(const CapturedFault& fault);

// The threads that parallel work uses: the machine's hardware threads (at least one), unless
// SetWorkerThreads chose a count.
unsigned WorkerThreads();

// Sets the thread count of parallel work; 0 goes back to the machine's. One thread does all
// work on the calling thread.
void SetWorkerThreads(unsigned count);

// Runs work(i) for every i below count on worker threads, and before(i) (when given) and
// take(i) on the calling thread in index order, take(i) once work(i) is done. work must
// neither log nor change what another work call reads; a FatalError in it (or an exception)
// comes out of the calling thread at i's turn, after before(i) and in place of take(i), and
// nothing later runs. While the calling thread keeps resolved folders, each worker keeps its
// own. With one thread, before, work and take take turns on the calling thread. With ahead
// given, the workers keep at most that many indices beyond the last one taken (done or under
// way), so that only so many results wait at a time. With maxThreads given, at most that many
// workers.
void RunInOrder(std::size_t count, const std::function<void(std::size_t)>& work,
                const std::function<void(std::size_t)>& before, const std::function<void(std::size_t)>& take,
                std::size_t ahead = 0, unsigned maxThreads = 0);

// Work started on worker threads at once (in index order) and taken up later, while the
// calling thread does other things meanwhile. The rules of RunInOrder hold for work; the
// workers stop (after the work they are doing) and are joined when it ends.
class WorkAhead {
public:
    // At most maxThreads workers when given (0: as many as parallel work uses).
    WorkAhead(std::size_t count, std::function<void(std::size_t)> work, unsigned maxThreads = 0);
    ~WorkAhead();
    WorkAhead(const WorkAhead&) = delete;
    WorkAhead& operator=(const WorkAhead&) = delete;

    // Waits until work(i) is done, then rethrows what it threw: a FatalError met there is
    // reported here, on the calling thread. Each index is waited for at most once; with one
    // thread, work(i) runs here and now.
    void Wait(std::size_t i);

private:
    class State;
    std::unique_ptr<State> state_;
};

// Work on worker threads in index order that waits for the calling thread's leave: a worker
// takes up an index only once Release has let it, for work that needs what the calling thread
// makes meanwhile (the folder of a file to write). The rules of RunInOrder hold for work.
class GatedWork {
public:
    // At most maxThreads workers when given (0: as many as parallel work uses). A Wait waits
    // for up to stretch released indices at once, from the one waited for, so that the calling
    // thread is not woken index by index.
    GatedWork(std::size_t count, std::function<void(std::size_t)> work, unsigned maxThreads = 0,
              std::size_t stretch = 1);
    ~GatedWork();
    GatedWork(const GatedWork&) = delete;
    GatedWork& operator=(const GatedWork&) = delete;

    // Lets the work of every index below count be taken up; what the calling thread did before
    // is seen by it. Counts only grow.
    void Release(std::size_t count);

    // Waits until work(i) is done, then rethrows what it threw: a FatalError met there is
    // reported here, on the calling thread. i must be released, and each index is waited for at
    // most once; with one thread, work(i) runs here and now.
    void Wait(std::size_t i);

    // Stops the workers once the work in hand is done, and joins them; no index is waited for
    // afterwards.
    void Stop();

private:
    class State;
    std::unique_ptr<State> state_;
};

// The indices of work started ahead, by the name of the file each reads: a walk or scan claims
// a file's index at most once, and reads the file itself when it has none.
class AheadIndex {
public:
    void Add(const std::string& name, std::size_t index) { indices_.try_emplace(name, index); }

    // The index of a file that is read ahead and not claimed yet, or none; it counts as claimed.
    std::optional<std::size_t> Claim(const std::string& name) {
        const auto found = indices_.find(name);
        if (found == indices_.end()) return std::nullopt;
        const std::size_t index = found->second;
        indices_.erase(found);
        return index;
    }

private:
    std::unordered_map<std::string, std::size_t> indices_;
};

// Calls run(worker) for every worker from 0 to threads - 1 at once, worker 0 on the calling
// thread, and returns when every call is done. run must not throw.
void RunOnThreads(unsigned threads, const std::function<void(unsigned worker)>& run);

// Calls work(worker, i) for every i of [0, n) on that many threads at once (worker from 0 to
// threads - 1), handing out neighbouring indices together, and returns when every call is done.
// Each thread resolves the folders of its paths once for itself.
void ForEachInParallel(std::size_t n, unsigned threads, const std::function<void(unsigned worker, std::size_t i)>& work);

// RunInOrder with a result per index: make(i) on a worker, take(i, result) on the calling
// thread, which may move from the result; at most `ahead` results beyond the last taken, when
// given.
template <typename Result, typename Make, typename Take>
void MakeInOrder(std::size_t count, Make make, Take take, std::size_t ahead = 0) {
    std::vector<std::optional<Result>> results(count);
    RunInOrder(
        count, [&](std::size_t i) { results[i].emplace(make(i)); }, nullptr,
        [&](std::size_t i) {
            take(i, *results[i]);
            results[i].reset();
        },
        ahead);
}

}  // namespace zv
