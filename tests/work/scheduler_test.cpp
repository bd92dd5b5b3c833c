// Work spread over threads: results taken in index order whatever the thread count, and a
// fault met on a worker reported on the calling thread at its index's turn.

#include "work/scheduler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "log/message_log.h"
#include "support/recording_ui.h"
#include "support/temp_dir.h"

namespace zv {
namespace {

using test::RecordingUi;
using test::TempDir;
using test::UiScope;

// Sets the thread count of parallel work for one test.
class ThreadCount : public ::testing::TestWithParam<unsigned> {
protected:
    ThreadCount() { SetWorkerThreads(GetParam()); }
    ~ThreadCount() override { SetWorkerThreads(0); }
};

// What the calling thread saw, in the order it saw it.
struct Seen {
    std::vector<std::string> events;
    void Add(const char* what, std::size_t i) { events.push_back(what + std::to_string(i)); }
};

using RunInOrderTest = ThreadCount;

TEST_P(RunInOrderTest, TakesEveryResultInIndexOrderOnTheCallingThread) {
    constexpr std::size_t COUNT = 300;
    std::vector<std::size_t> results(COUNT, 0);
    Seen seen;
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < COUNT; ++i) {
        expected.push_back("before" + std::to_string(i));
        expected.push_back("take" + std::to_string(i * i));
    }
    RunInOrder(
        COUNT, [&](std::size_t i) { results[i] = i * i; }, [&](std::size_t i) { seen.Add("before", i); },
        [&](std::size_t i) { seen.Add("take", results[i]); });
    EXPECT_EQ(seen.events, expected);

    // The same through MakeInOrder, with results that the taker moves from.
    std::vector<std::string> taken;
    MakeInOrder<std::string>(
        COUNT, [](std::size_t i) { return std::string(i % 7 + 20, static_cast<char>('a' + i % 26)); },
        [&](std::size_t, std::string& result) { taken.push_back(std::move(result)); });
    ASSERT_EQ(taken.size(), COUNT);
    for (std::size_t i = 0; i < COUNT; ++i)
        EXPECT_EQ(taken[i], std::string(i % 7 + 20, static_cast<char>('a' + i % 26)));
}

TEST_P(RunInOrderTest, AFaultOnAWorkerIsReportedAtItsTurnAndNothingLaterIsTaken) {
    constexpr std::size_t COUNT = 100;
    constexpr std::size_t FAULTY = 37;
    RecordingUi ui;
    UiScope scope(ui);
    Seen seen;
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < FAULTY; ++i) {
        expected.push_back("before" + std::to_string(i));
        expected.push_back("take" + std::to_string(i));
    }
    expected.push_back("before" + std::to_string(FAULTY));
    const RefusalScope refusal;  // the fault ends the work by an exception, not the process
    EXPECT_THROW(RunInOrder(
                     COUNT,
                     [&](std::size_t i) {
                         // Two faults: the one of the lower index is the one reported.
                         if (i == FAULTY || i == FAULTY + 20) FatalError("Cannot read file %zu.nif", i);
                     },
                     [&](std::size_t i) { seen.Add("before", i); }, [&](std::size_t i) { seen.Add("take", i); }),
                 OperationRefused);
    EXPECT_EQ(seen.events, expected);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "Cannot read file 37.nif");
}

TEST_P(RunInOrderTest, AnExceptionOfTheWorkComesOutAtItsTurn) {
    std::vector<std::size_t> taken;
    try {
        RunInOrder(
            50,
            [](std::size_t i) {
                if (i == 12) throw std::runtime_error("twelve");
            },
            nullptr, [&](std::size_t i) { taken.push_back(i); });
        FAIL() << "the exception was lost";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "twelve");
    }
    EXPECT_EQ(taken.size(), 12u);
}

TEST_P(RunInOrderTest, WithALookAheadNoWorkRunsFurtherBeyondTheLastTakenIndex) {
    constexpr std::size_t COUNT = 200;
    constexpr std::size_t AHEAD = 3;
    std::atomic<std::size_t> taken{0};
    std::atomic<std::size_t> tooFar{0};
    std::vector<std::size_t> order;
    MakeInOrder<std::size_t>(
        COUNT,
        [&](std::size_t i) {
            if (i >= taken.load() + AHEAD) ++tooFar;
            return i;
        },
        [&](std::size_t, std::size_t& i) {
            order.push_back(i);
            taken.store(order.size());
        },
        AHEAD);
    EXPECT_EQ(tooFar.load(), 0u);
    ASSERT_EQ(order.size(), COUNT);
    for (std::size_t i = 0; i < COUNT; ++i) EXPECT_EQ(order[i], i);
}

TEST_P(RunInOrderTest, WithALookAheadAFaultStillEndsTheWorkAtItsTurn) {
    // The workers that wait for room are let go when the fault ends the work.
    RecordingUi ui;
    UiScope scope(ui);
    std::vector<std::size_t> taken;
    const RefusalScope refusal;
    EXPECT_THROW(RunInOrder(
                     100,
                     [](std::size_t i) {
                         if (i == 37) FatalError("Cannot read file %zu.nif", i);
                     },
                     nullptr, [&](std::size_t i) { taken.push_back(i); }, 2),
                 OperationRefused);
    EXPECT_EQ(taken.size(), 37u);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "Cannot read file 37.nif");
}

INSTANTIATE_TEST_SUITE_P(Threads, RunInOrderTest, ::testing::Values(1u, 2u, 8u));

using WorkAheadTest = ThreadCount;

TEST_P(WorkAheadTest, KeepsToItsMostThreadsAndHasEveryIndexDoneWhenWaitedFor) {
    constexpr std::size_t COUNT = 64;
    constexpr unsigned MOST = 3;
    std::vector<std::size_t> results(COUNT, 0);
    std::vector<std::thread::id> threads(COUNT);
    {
        WorkAhead ahead(COUNT, [&](std::size_t i) {
            results[i] = i * 7 + 1;
            threads[i] = std::this_thread::get_id();
        }, MOST);
        for (std::size_t i = 0; i < COUNT; ++i) {
            ahead.Wait(i);
            EXPECT_EQ(results[i], i * 7 + 1) << i;
        }
    }
    const std::set<std::thread::id> distinct(threads.begin(), threads.end());
    EXPECT_LE(distinct.size(), GetParam() == 1 ? 1u : std::min(GetParam(), MOST));
    // With one thread the work runs on the calling thread, when waited for.
    if (GetParam() == 1) {
        EXPECT_EQ(*distinct.begin(), std::this_thread::get_id());
    }
}

INSTANTIATE_TEST_SUITE_P(Threads, WorkAheadTest, ::testing::Values(1u, 2u, 8u));

// Gated work: no index is taken up before the calling thread released it, and what the calling
// thread set before the release is what the work sees; a wait for a stretch returns with the
// index done; a fault comes out at its turn, and after a stop no more work starts.
struct GatedCase {
    unsigned threads;
    std::size_t stretch;
};

class GatedWorkTest : public ::testing::TestWithParam<GatedCase> {
protected:
    GatedWorkTest() { SetWorkerThreads(GetParam().threads); }
    ~GatedWorkTest() override { SetWorkerThreads(0); }
};

TEST_P(GatedWorkTest, TakesUpOnlyReleasedIndicesAndSeesWhatWasSetBeforeTheRelease) {
    constexpr std::size_t COUNT = 300;
    constexpr std::size_t STEP = 7;
    std::vector<std::size_t> inputs(COUNT, 0);  // set by the calling thread before each release
    std::vector<std::size_t> results(COUNT, 0);
    std::atomic<std::size_t> released{0};
    std::atomic<int> early{0};
    GatedWork gated(
        COUNT,
        [&](std::size_t i) {
            if (i >= released.load()) early.fetch_add(1);
            results[i] = inputs[i] * 3;
        },
        4, GetParam().stretch);
    for (std::size_t i = 0; i < COUNT; ++i) {
        if (i == released.load()) {
            const std::size_t next = std::min(COUNT, i + STEP);
            for (std::size_t j = i; j < next; ++j) inputs[j] = j + 1;
            released.store(next);
            gated.Release(next);
            // No worker may run ahead of the release meanwhile.
            std::this_thread::sleep_for(std::chrono::microseconds(i % 50 == 0 ? 200 : 0));
        }
        gated.Wait(i);
        EXPECT_EQ(results[i], (i + 1) * 3) << i;
    }
    EXPECT_EQ(early.load(), 0);
}

TEST_P(GatedWorkTest, AFaultComesOutAtItsTurnAndNothingStartsAfterTheStop) {
    constexpr std::size_t COUNT = 100;
    constexpr std::size_t FAULTY = 37;
    RecordingUi ui;
    UiScope scope(ui);
    const RefusalScope refusal;
    std::atomic<std::size_t> started{0};
    GatedWork gated(
        COUNT,
        [&](std::size_t i) {
            started.fetch_add(1);
            if (i == FAULTY) FatalError("Cannot write file %zu.dds", i);
        },
        0, GetParam().stretch);
    gated.Release(FAULTY + 10);
    for (std::size_t i = 0; i < FAULTY; ++i) gated.Wait(i);
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_THROW(gated.Wait(FAULTY), OperationRefused);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "Cannot write file 37.dds");
    gated.Stop();
    const std::size_t atStop = started.load();
    EXPECT_LE(atStop, FAULTY + 10);
    gated.Release(COUNT);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(started.load(), atStop);
}

INSTANTIATE_TEST_SUITE_P(Threads, GatedWorkTest,
                         ::testing::Values(GatedCase{1, 1}, GatedCase{2, 1}, GatedCase{8, 1}, GatedCase{8, 32}));

// A fault held on the calling thread: nothing of it is reported until it is raised, then it is
// reported whole (with its reason) after what was logged meanwhile; work that ran to its end
// holds none, and fatal errors after the capture are reported as they happen again.
TEST(CaptureFaultTest, HoldsTheFaultUnreportedUntilItIsRaisedAtItsTurn) {
    TempDir dir;
    RecordingUi ui;
    UiScope scope(ui);
    const RefusalScope refusal;
    ASSERT_TRUE(OpenCurrentFile(LOG_FILE_NAME));
    EXPECT_FALSE(CaptureFault([] { PrintMessage("Reading a.esp\n"); }));
    const std::optional<CapturedFault> fault =
        CaptureFault([] { FatalErrorBecause("Permission denied", "Cannot read file %s", "b.esp"); });
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->report.message, "Cannot read file b.esp");
    EXPECT_EQ(fault->report.reason, "Permission denied");
    EXPECT_TRUE(ui.boxes.empty());
    PrintMessage("Reading c.esp\n");
    EXPECT_THROW(RaiseCapturedFault(*fault), OperationRefused);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "Cannot read file b.esp\n\nDo not forget to check log file zorvalith.log");
    EXPECT_EQ(dir.ReadFile(LOG_FILE_NAME),
              "Reading a.esp\r\nReading c.esp\r\n\r\nERROR: Cannot read file b.esp\r\nReason: Permission denied\r\n"
              "\r\nOperation has been aborted.\r\nNothing has been changed.\r\n");
    EXPECT_THROW(FatalError("Cannot write file %s", "d.esp"), OperationRefused);
    EXPECT_EQ(ui.boxes.size(), 2u);
}

// Side by side on a given number of threads: every index once, each on one of those threads,
// the worker numbers below the thread count, worker 0 on the calling thread.
class SideBySideTest : public ::testing::TestWithParam<unsigned> {};

TEST_P(SideBySideTest, VisitsEveryIndexOnceOnTheGivenThreads) {
    const unsigned threads = GetParam();
    constexpr std::size_t COUNT = 1000;  // several stretches for each thread
    std::vector<std::atomic<int>> visits(COUNT);
    std::vector<unsigned> workers(COUNT, 0);
    std::vector<std::thread::id> ids(COUNT);
    ForEachInParallel(COUNT, threads, [&](unsigned worker, std::size_t i) {
        visits[i].fetch_add(1);
        workers[i] = worker;
        ids[i] = std::this_thread::get_id();
    });
    std::set<std::thread::id> distinct;
    for (std::size_t i = 0; i < COUNT; ++i) {
        EXPECT_EQ(visits[i].load(), 1) << i;
        EXPECT_LT(workers[i], threads) << i;
        if (workers[i] == 0) {
            EXPECT_EQ(ids[i], std::this_thread::get_id()) << i;
        }
        distinct.insert(ids[i]);
    }
    EXPECT_LE(distinct.size(), threads);

    std::vector<std::atomic<int>> runs(threads);
    RunOnThreads(threads, [&](unsigned worker) { runs[worker].fetch_add(1); });
    for (unsigned t = 0; t < threads; ++t) EXPECT_EQ(runs[t].load(), 1) << t;
}

INSTANTIATE_TEST_SUITE_P(Threads, SideBySideTest, ::testing::Values(1u, 3u, 8u));

}  // namespace
}  // namespace zv
