// The worker pool: every job once whatever the threads, the lowest failing job's exception on the
// caller, no job after a cancel.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/worker_pool.h"

namespace torvex {
namespace {

TEST(WorkerPoolTest, EveryJobRunsOnceInItsOwnSlotWhateverTheThreads) {
    for (size_t n : {0u, 1u, 3u, 50u})
        for (int threads : {1, 2, 7}) {
            std::vector<int> runs(n, 0), workers(n, -1);
            EXPECT_TRUE(RunJobs(n, threads, [&](size_t i, int worker) {
                ++runs[i];
                workers[i] = worker;
            }));
            for (size_t i = 0; i < n; ++i) {
                EXPECT_EQ(runs[i], 1) << n << " jobs, " << threads << " threads, job " << i;
                EXPECT_TRUE(workers[i] >= 0 && workers[i] < threads) << workers[i];
            }
        }
    EXPECT_EQ(WorkerThreads(3, 10), 3);
    EXPECT_EQ(WorkerThreads(16, 4), 4);
    EXPECT_EQ(WorkerThreads(0, 0), 1);
    EXPECT_EQ(WorkerThreads(0, 100, 1), 1);
    EXPECT_EQ(WorkerThreads(5, 100, 1), 5);
}

TEST(WorkerPoolTest, TheLowestFailingJobIsRethrownAndNoJobStartsAfterIt) {
    for (int threads : {1, 2, 4}) {
        std::vector<std::atomic<int>> runs(200);
        try {
            RunJobs(runs.size(), threads, [&](size_t i, int) {
                ++runs[i];
                // Job 20 throws last on several threads: it is still the one a single thread meets.
                if (i == 20) std::this_thread::sleep_for(std::chrono::milliseconds(30));
                if (i == 20 || i == 30 || i == 150) throw std::runtime_error("job " + std::to_string(i));
            });
            ADD_FAILURE() << "nothing was thrown";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "job 20") << threads << " threads";
        }
        for (size_t i = 0; i <= 20; ++i) EXPECT_EQ(runs[i].load(), 1) << i;
        if (threads == 1) {
            for (size_t i = 21; i < runs.size(); ++i) EXPECT_EQ(runs[i].load(), 0) << i;
        }
    }
}

TEST(WorkerPoolTest, ACancelStopsBetweenJobs) {
    std::atomic<bool> cancel{false};
    std::vector<int> runs(10, 0);
    EXPECT_FALSE(RunJobs(runs.size(), 1, [&](size_t i, int) {
        ++runs[i];
        if (i == 3) cancel = true;
    }, &cancel));
    EXPECT_EQ(runs, (std::vector<int>{1, 1, 1, 1, 0, 0, 0, 0, 0, 0}));
    int ran = 0;
    EXPECT_FALSE(RunJobs(10, 4, [&](size_t, int) { ++ran; }, &cancel));
    EXPECT_EQ(ran, 0);
}

}  // namespace
}  // namespace torvex
