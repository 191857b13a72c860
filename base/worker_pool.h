// Worker threads for jobs that share nothing: the ensemble's variants, what-if's retellings, the
// class's seats, each a Sim of its own.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>

namespace torvex {

// Threads for `jobs` jobs: `wanted` when above 0, else one per hardware thread, at most `most` when
// that is above 0; never more than the jobs, never fewer than one.
int WorkerThreads(int wanted, size_t jobs, int most = 0);

// A job: index below the job count; worker below the threads, for scratch of that thread's own.
using WorkerJob = std::function<void(size_t index, int worker)>;

// Runs job(i, worker) once for every i below n on `threads` threads, the caller's among them, each
// taking the next index from a shared counter. A job writes only its own slot (or its worker's, to be
// summed by the caller), so the results do not depend on the number of threads. No job starts once
// cancel is set or a job has thrown; after every thread has stopped, the exception of the lowest
// index that threw is rethrown here, the one a single thread would have met first. Returns false
// when cancel was set, with jobs left undone.
bool RunJobs(size_t n, int threads, const WorkerJob& job, const std::atomic<bool>* cancel = nullptr);

}  // namespace torvex
