// The delay a click would see, for the scripted runs of the window and the console: an event posted
// every 20 ms, timed until the loop delivers it.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace torvex {

// Probes for `seconds`, then prints "PROGRAM: event delay over N samples: worst W ms, mean M ms" to out.
inline void StartLatencyProbe(QObject* context, double seconds, const char* program, FILE* out) {
    struct Probe {
        QElapsedTimer total;
        qint64 limitMs = 0, worstMs = 0, sumMs = 0;
        int samples = 0;
    };
    auto probe = std::make_shared<Probe>();
    probe->total.start();
    probe->limitMs = static_cast<qint64>(seconds * 1000);
    auto post = std::make_shared<std::function<void()>>();
    // The timer holds the next round; the last round lets go of it.
    *post = [context, probe, post, program, out] {
        if (probe->total.elapsed() >= probe->limitMs) {
            std::fprintf(out, "%s: event delay over %d samples: worst %lld ms, mean %.1f ms\n", program, probe->samples,
                         static_cast<long long>(probe->worstMs),
                         probe->samples ? double(probe->sumMs) / probe->samples : 0.0);
            std::fflush(out);
            return;
        }
        QElapsedTimer posted;
        posted.start();
        QTimer::singleShot(0, context, [probe, posted] {
            const qint64 ms = posted.elapsed();
            probe->worstMs = std::max(probe->worstMs, ms);
            probe->sumMs += ms;
            ++probe->samples;
        });
        QTimer::singleShot(20, context, *post);
    };
    (*post)();
}

}  // namespace torvex
