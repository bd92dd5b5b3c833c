#include "work/scheduler.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>

#include "log/message_log.h"
#include "platform/fs.h"

namespace zv {
namespace {

std::atomic<unsigned> chosenThreads{0};

// What a fatal error on a worker (or in CaptureFault) throws: the fault, held unreported.
struct HeldFault {
    FatalReport report;
};

void HoldFault(FatalReport report) { throw HeldFault{std::move(report)}; }

// Indices that ForEachInParallel hands to a thread at a time: files of one folder stay together.
constexpr std::size_t STRETCH = 32;

// The shared state of one batch of work: the next index to take up, and what is done.
class WorkList {
public:
    // With ahead given, an index is taken up only while it is fewer than that many beyond the
    // last one the calling thread took; when gated, only once Release let it. A wait for an
    // index waits for the stretch of released indices that starts there.
    WorkList(std::size_t count, std::function<void(std::size_t)> work, bool resolveFolders, std::size_t ahead = 0,
             bool gated = false, std::size_t stretch = 1)
        : work_(std::move(work)),
          done_(count, 0),
          faults_(count),
          resolveFolders_(resolveFolders),
          ahead_(ahead),
          gated_(gated),
          stretch_(std::max<std::size_t>(stretch, 1)),
          limit_(ahead == 0 ? SIZE_MAX : ahead),
          released_(gated ? 0 : SIZE_MAX) {}

    // A worker's loop: takes up indices until none is left or the list is stopped.
    void Work() {
        const FatalDiversion held(HoldFault);
        std::optional<platform::ResolvedFolders> folders;
        if (resolveFolders_) folders.emplace();
        while (!stopped_.load(std::memory_order_relaxed)) {
            const std::size_t i = Claim();
            if (i >= done_.size()) break;
            std::exception_ptr fault;
            try {
                work_(i);
            } catch (...) {
                fault = std::current_exception();
            }
            const std::lock_guard lock(mutex_);
            faults_[i] = fault;
            done_[i] = 1;
            if (i == waitingFor_ || i == waitingUpTo_) ready_.notify_one();
        }
    }

    // Waits until index i is done, then runs before(i) (when given) and rethrows what its work
    // threw: a captured fault is reported here.
    void Wait(std::size_t i, const std::function<void(std::size_t)>& before) {
        std::exception_ptr fault;
        {
            std::unique_lock lock(mutex_);
            waitingFor_ = i;
            waitingUpTo_ = std::max(i, std::min({i + stretch_, released_, done_.size()}) - 1);
            ready_.wait(lock, [&] { return done_[i] != 0 && done_[waitingUpTo_] != 0; });
            fault = faults_[i];
        }
        if (before) before(i);
        if (!fault) return;
        try {
            std::rethrow_exception(fault);
        } catch (const HeldFault& held) {
            ReportFatal(held.report);
        }
    }

    // The calling thread took index i: the work may go on to ahead indices beyond it, one
    // more than before, for one waiting worker.
    void Taken(std::size_t i) {
        if (ahead_ == 0) return;
        {
            const std::lock_guard lock(mutex_);
            limit_ = i + 1 + ahead_;
        }
        room_.notify_one();
    }

    // Indices below count may be taken up (when gated).
    void Release(std::size_t count) {
        {
            const std::lock_guard lock(mutex_);
            released_ = std::max(released_, std::min(count, done_.size()));
        }
        room_.notify_all();
    }

    void Stop() {
        stopped_.store(true, std::memory_order_relaxed);
        if (ahead_ == 0 && !gated_) return;
        { const std::lock_guard lock(mutex_); }  // a worker that saw no stop is waiting by now
        room_.notify_all();
    }

private:
    // The next index to take up: at once, or with a look-ahead once it is within it. Past the
    // last index when none is left or the list was stopped meanwhile.
    std::size_t Claim() {
        if (ahead_ == 0 && !gated_) return next_.fetch_add(1, std::memory_order_relaxed);
        std::unique_lock lock(mutex_);
        room_.wait(lock, [&] {
            return (next_ < limit_ && next_ < released_) || next_ >= done_.size() ||
                   stopped_.load(std::memory_order_relaxed);
        });
        if (stopped_.load(std::memory_order_relaxed)) return done_.size();
        return next_.fetch_add(1, std::memory_order_relaxed);
    }

    std::function<void(std::size_t)> work_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::condition_variable room_;  // the look-ahead moved on, or the list was stopped
    std::vector<char> done_;
    std::vector<std::exception_ptr> faults_;
    std::size_t waitingFor_ = 0;    // the index the calling thread waits for
    std::size_t waitingUpTo_ = 0;   // the last index of the stretch it waits for
    std::atomic<std::size_t> next_{0};
    std::atomic<bool> stopped_{false};
    bool resolveFolders_;
    std::size_t ahead_;     // 0: no bound
    bool gated_;            // indices wait for their release
    std::size_t stretch_;   // indices a wait waits for at once, from the one waited for
    std::size_t limit_;     // the first index not to take up yet by the look-ahead
    std::size_t released_;  // the first index not released yet
};

// The workers of one batch, stopped and joined on every way out.
class Workers {
public:
    Workers(WorkList& list, unsigned count) : list_(list) {
        threads_.reserve(count);
        for (unsigned t = 0; t < count; ++t) threads_.emplace_back([&list] { list.Work(); });
    }
    ~Workers() {
        list_.Stop();
        for (std::thread& thread : threads_) thread.join();
    }
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

private:
    WorkList& list_;
    std::vector<std::thread> threads_;
};

// The threads for a batch of count indices.
unsigned ThreadsFor(std::size_t count) {
    return static_cast<unsigned>(std::min<std::size_t>(WorkerThreads(), count));
}

}  // namespace

unsigned WorkerThreads() {
    const unsigned chosen = chosenThreads.load();
    if (chosen != 0) return chosen;
    return std::max(1u, std::thread::hardware_concurrency());
}

void SetWorkerThreads(unsigned count) { chosenThreads.store(count); }

std::optional<CapturedFault> CaptureFault(const std::function<void()>& work) {
    const FatalDiversion held(HoldFault);
    try {
        work();
    } catch (const HeldFault& fault) {
        return CapturedFault{fault.report};
    }
    return std::nullopt;
}

void RaiseCapturedFault(const CapturedFault& fault) { ReportFatal(fault.report); }

void RunInOrder(std::size_t count, const std::function<void(std::size_t)>& work,
                const std::function<void(std::size_t)>& before, const std::function<void(std::size_t)>& take,
                std::size_t ahead, unsigned maxThreads) {
    // More threads than indices allowed ahead would only wait.
    unsigned threads = ThreadsFor(ahead == 0 ? count : std::min(count, ahead));
    if (maxThreads != 0) threads = std::min(threads, maxThreads);
    if (threads <= 1) {
        for (std::size_t i = 0; i < count; ++i) {
            if (before) before(i);
            work(i);
            take(i);
        }
        return;
    }
    WorkList list(count, work, platform::ResolvedFolders::Current() != nullptr, ahead);
    const Workers workers(list, threads);
    for (std::size_t i = 0; i < count; ++i) {
        list.Wait(i, before);
        take(i);
        list.Taken(i);
    }
}

void RunOnThreads(unsigned threads, const std::function<void(unsigned worker)>& run) {
    std::vector<std::jthread> others;
    for (unsigned worker = 1; worker < threads; ++worker) others.emplace_back(run, worker);
    run(0);
}

void ForEachInParallel(std::size_t n, unsigned threads, const std::function<void(unsigned worker, std::size_t i)>& work) {
    std::atomic<std::size_t> next{0};
    RunOnThreads(threads, [&](unsigned worker) {
        const platform::ResolvedFolders folders;  // the callers create no folder meanwhile
        for (;;) {
            const std::size_t begin = next.fetch_add(STRETCH);
            if (begin >= n) return;
            for (std::size_t i = begin; i < std::min(n, begin + STRETCH); ++i) work(worker, i);
        }
    });
}

// The work of a WorkAhead: on workers, or (with one thread) none, each index done when waited for.
class WorkAhead::State {
public:
    State(std::size_t count, std::function<void(std::size_t)> work, unsigned maxThreads) {
        // Even a single index goes to a worker: the calling thread goes on meanwhile.
        const unsigned threads = maxThreads != 0 ? std::min(ThreadsFor(count), maxThreads) : ThreadsFor(count);
        if (WorkerThreads() <= 1 || count == 0) {
            inline_ = std::move(work);
            return;
        }
        list_.emplace(count, std::move(work), platform::ResolvedFolders::Current() != nullptr);
        workers_.emplace(*list_, std::max(threads, 1u));
    }

    void Wait(std::size_t i) {
        if (list_) return list_->Wait(i, nullptr);
        inline_(i);
    }

private:
    std::function<void(std::size_t)> inline_;
    std::optional<WorkList> list_;
    std::optional<Workers> workers_;  // after the list: stopped and joined before it goes
};

WorkAhead::WorkAhead(std::size_t count, std::function<void(std::size_t)> work, unsigned maxThreads)
    : state_(std::make_unique<State>(count, std::move(work), maxThreads)) {}

WorkAhead::~WorkAhead() = default;

void WorkAhead::Wait(std::size_t i) { state_->Wait(i); }

// The work of a GatedWork: on workers, or (with one thread) none, each index done when waited for.
class GatedWork::State {
public:
    State(std::size_t count, std::function<void(std::size_t)> work, unsigned maxThreads, std::size_t stretch) {
        const unsigned threads = maxThreads != 0 ? std::min(ThreadsFor(count), maxThreads) : ThreadsFor(count);
        if (threads <= 1) {
            inline_ = std::move(work);
            return;
        }
        // The calling thread makes what the work needs meanwhile: the workers keep no folders.
        list_.emplace(count, std::move(work), false, 0, true, stretch);
        workers_.emplace(*list_, threads);
    }

    void Release(std::size_t count) {
        if (list_) list_->Release(count);
    }

    void Wait(std::size_t i) {
        if (list_) return list_->Wait(i, nullptr);
        inline_(i);
    }

    void Stop() { workers_.reset(); }

private:
    std::function<void(std::size_t)> inline_;
    std::optional<WorkList> list_;
    std::optional<Workers> workers_;  // after the list: stopped and joined before it goes
};

GatedWork::GatedWork(std::size_t count, std::function<void(std::size_t)> work, unsigned maxThreads,
                     std::size_t stretch)
    : state_(std::make_unique<State>(count, std::move(work), maxThreads, stretch)) {}

GatedWork::~GatedWork() = default;

void GatedWork::Release(std::size_t count) { state_->Release(count); }

void GatedWork::Wait(std::size_t i) { state_->Wait(i); }

void GatedWork::Stop() { state_->Stop(); }

}  // namespace zv
