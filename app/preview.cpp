// The editor's live preview: the lesson's unfought fire in a Sim of its own, newest preview wins.
#include "app/preview.h"

#include <algorithm>

#include "app/headless.h"
#include "app/session.h"

namespace torvex {

bool RunPreview(const LessonFile& lesson, const std::string& programDir, const PreviewOptions& options,
                const CancelFlag& cancel, PreviewResult& out, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (options.untilMinute < 1 || options.stepMinutes < 1)
        return fail("the preview's time and step must be whole minutes from 1 up");
    std::string why;
    if (!CheckLessonLimits(lesson, &why)) return fail(why);
    auto cancelled = [&] { return cancel && cancel->load(std::memory_order_relaxed); };
    if (cancelled()) return fail("cancelled");

    // Through the file's own bytes: the preview reads the lesson exactly as the saved file will be read.
    auto session = std::make_unique<Session>(programDir);
    Sim& sim = session->sim;
    sim.unpaced = true;
    if (!LoadHeadlessLessonBytes(sim, session->ui, SerialiseLesson(lesson), "(edited)", error, MapCopy::None))
        return false;
    // Ends where torvex-run --minutes N ends, so the preview is that run's arrival grid.
    HeadlessPlay play(sim, session->ui, options.untilMinute, {}, {}, {}, MinuteLimit::Shown);
    while (play.Pass()) {
        if (options.afterPass) options.afterPass(sim.run.SimTime);
        if (cancelled()) return fail("cancelled");
    }

    const HeadlessResult& ran = play.Result();
    PreviewResult r;
    r.arrival = ArrivalGridOf(sim.fire);
    r.simTime = ran.simTime;
    r.endMinute = ran.shownMinute;
    r.stop = ran.stop;
    r.isochrones = Isochrones(r.arrival, options.stepMinutes,
                              r.Ended() ? std::min(options.untilMinute, r.endMinute) : options.untilMinute);
    // The panel's figure of each minute is the minute line torvex-run prints for it; the last line
    // is the panel as the run left it.
    for (const Isochrone& i : r.isochrones) {
        double shown = 0;
        for (const MinuteLine& l : ran.minutes) {
            if (l.minute > i.minute) break;
            shown = l.area;
        }
        r.panelHectares.push_back(shown);
    }
    out = std::move(r);
    return true;
}

bool Previewer::Run(const LessonFile& lesson, const PreviewOptions& options, PreviewResult& out, std::string* error) {
    CancelFlag mine = std::make_shared<std::atomic<bool>>(false);
    {
        std::lock_guard lock(mutex_);
        if (current_) current_->store(true);
        current_ = mine;
    }
    const bool ok = RunPreview(lesson, programDir_, options, mine, out, error);
    std::lock_guard lock(mutex_);
    if (current_ == mine) current_.reset();
    return ok;
}

void Previewer::CancelAll() {
    std::lock_guard lock(mutex_);
    if (current_) current_->store(true);
    current_.reset();
}

}  // namespace torvex
