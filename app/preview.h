// The editor's live preview: a lesson's unfought fire run in a Sim of its own, as torvex-run runs it,
// to a chosen minute, with the arrival grid and the isochrones; cancellable from another thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "app/arrival_grid.h"
#include "lesson/lesson.h"

namespace torvex {

struct PreviewOptions {
    int32_t untilMinute = 480;  // fire minutes since the start
    int32_t stepMinutes = 30;   // between isochrones
    // Told after every pass with the fire's minute, on the preview's thread (a progress bar).
    std::function<void(float minute)> afterPass;
};

struct PreviewResult {
    ArrivalGrid arrival;
    // Every step up to untilMinute, or up to the minute the run ends when it ends before (the last
    // one on that minute even off the step): nothing is shown past a lesson's end.
    std::vector<Isochrone> isochrones;
    // Beside each isochrone, the hectares the trainee's panel shows at its minute (burning cells
    // count half there, so it is less than the isochrone's area while the edge burns).
    std::vector<double> panelHectares;
    float simTime = 0;         // where the run stopped
    int32_t endMinute = 0;     // the elapsed minute the panel shows at the end: torvex-run's final minute
    std::string stop;          // as torvex-run says it: "minutes", "end of simulation", "fire stopped", ...
    bool Ended() const { return stop != "minutes"; }  // stopped before the preview's time
};

// Set from any thread; the run looks at it between passes of the loop.
using CancelFlag = std::shared_ptr<std::atomic<bool>>;

// The lesson's bytes are what a save would write, so the fire is the one torvex-run gives the saved
// file, cell for cell: no trainee, no suppression, the lesson's ignitions, wind changes and end.
// programDir: the program folder (its FuelMap.cfg). The window's own map copy is left alone.
// False with a one-line reason: the lesson is refused (nothing else changes), or "cancelled".
bool RunPreview(const LessonFile& lesson, const std::string& programDir, const PreviewOptions& options,
                const CancelFlag& cancel, PreviewResult& out, std::string* error);

// The editor's previews, newest wins: starting one cancels the one before, which returns
// "cancelled" at its next pass. Run may be called from any thread, several at once.
class Previewer {
public:
    explicit Previewer(std::string programDir) : programDir_(std::move(programDir)) {}
    bool Run(const LessonFile& lesson, const PreviewOptions& options, PreviewResult& out, std::string* error);
    // Cancels whatever runs now (the editor closing).
    void CancelAll();

private:
    std::string programDir_;
    std::mutex mutex_;
    CancelFlag current_;
};

}  // namespace torvex
