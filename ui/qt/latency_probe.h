// The delay a click would see, for the scripted runs of the window and the console: an event posted
// every 20 ms, timed until the loop delivers it. Beside the wall-clock delay, the processor time this
// thread spent meanwhile: on a busy machine a long delay with little of it is the system running
// others, not the loop's own work.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>

namespace torvex {

inline double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Probes for `seconds`, then prints "PROGRAM: event delay over N samples: worst W ms, mean M ms; own
// work in the worst C ms, at most K ms in any" to out.
inline void StartLatencyProbe(QObject* context, double seconds, const char* program, FILE* out) {
    struct Probe {
        QElapsedTimer total;
        qint64 limitMs = 0, worstMs = 0, sumMs = 0;
        double worstCpuMs = 0, mostCpuMs = 0;
        int samples = 0;
    };
    auto probe = std::make_shared<Probe>();
    probe->total.start();
    probe->limitMs = static_cast<qint64>(seconds * 1000);
    auto post = std::make_shared<std::function<void()>>();
    // The timer holds the next round; the last round lets go of it.
    *post = [context, probe, post, program, out] {
        if (probe->total.elapsed() >= probe->limitMs) {
            std::fprintf(out,
                         "%s: event delay over %d samples: worst %lld ms, mean %.1f ms; own work in the worst %.1f ms, "
                         "at most %.1f ms in any\n",
                         program, probe->samples, static_cast<long long>(probe->worstMs),
                         probe->samples ? double(probe->sumMs) / probe->samples : 0.0, probe->worstCpuMs,
                         probe->mostCpuMs);
            std::fflush(out);
            return;
        }
        QElapsedTimer posted;
        posted.start();
        const double cpuAtPost = ThreadCpuMs();
        QTimer::singleShot(0, context, [probe, posted, cpuAtPost] {
            const qint64 ms = posted.elapsed();
            const double cpuMs = ThreadCpuMs() - cpuAtPost;
            if (ms > probe->worstMs) probe->worstCpuMs = cpuMs;
            probe->mostCpuMs = std::max(probe->mostCpuMs, cpuMs);
            probe->worstMs = std::max(probe->worstMs, ms);
            probe->sumMs += ms;
            ++probe->samples;
        });
        QTimer::singleShot(20, context, *post);
    };
    (*post)();
}

}  // namespace torvex
