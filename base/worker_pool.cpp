// Worker threads over a shared job counter, exceptions carried back to the caller.
#include "base/worker_pool.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace torvex {

int WorkerThreads(int wanted, size_t jobs, int most) {
    int threads = wanted;
    if (threads <= 0) {
        threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
        if (most > 0) threads = std::min(threads, most);
    }
    return static_cast<int>(std::clamp<size_t>(static_cast<size_t>(threads), 1, std::max<size_t>(jobs, 1)));
}

bool RunJobs(size_t n, int threads, const WorkerJob& job, const std::atomic<bool>* cancel) {
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    std::mutex lock;
    size_t failedAt = n;
    std::exception_ptr failure;
    auto cancelled = [&] { return cancel && cancel->load(); };
    auto work = [&](int worker) {
        while (!failed.load() && !cancelled()) {
            const size_t i = next.fetch_add(1);
            if (i >= n) return;
            try {
                job(i, worker);
            } catch (...) {
                std::lock_guard<std::mutex> g(lock);
                if (i < failedAt) {
                    failedAt = i;
                    failure = std::current_exception();
                }
                failed = true;
            }
        }
    };
    std::vector<std::thread> pool;
    const int wanted = static_cast<int>(std::min<size_t>(static_cast<size_t>(std::max(threads, 1)), std::max<size_t>(n, 1)));
    pool.reserve(static_cast<size_t>(wanted - 1));
    try {
        for (int t = 1; t < wanted; ++t) pool.emplace_back(work, t);
    } catch (const std::system_error&) {
        // The system gave fewer threads: the ones started (and this one) do all the jobs.
    }
    work(0);
    for (std::thread& t : pool) t.join();
    if (failure) std::rethrow_exception(failure);
    return !cancelled();
}

}  // namespace torvex
