// The hourglass over long work, and the blocking wait.
#include "base/busy.h"

#include <cmath>

#include "base/common.h"
#include "base/state.h"

namespace torvex {

void SetBusy(BaseState& s, std::string_view mode, std::string_view message) {
    RunVars& run = s.run;
    if (mode == "On") {
        s.ui.SetPointer(Pointer::Hourglass);
        run.PacedSeconds += static_cast<float>(s.wall.NowWholeSeconds() - run.PaceStart);
        s.Busy = true;
    } else if (mode == "Off") {
        s.ui.SetPointer(Pointer::Arrow);
        run.PaceStart = s.wall.NowWholeSeconds();
        s.Busy = false;
    }
    s.ui.SetText(Control::lblMsg, message);
}

void WaitSeconds(BaseState& s, double seconds) {
    WallClock& wall = s.wall;
    double last = wall.SecondsSinceMidnight();
    // Counted from the reading rounded to whole seconds, so the wait lies within half a second of asked.
    double waited = last - RoundHalfEven(last);
    while (waited < seconds) {
        double msLeft = (seconds - waited) * 1000.0;
        wall.SleepMs(msLeft > 100 ? 100 : msLeft < 1 ? 1 : static_cast<int>(std::ceil(msLeft)));
        double now = wall.SecondsSinceMidnight();
        double step = now - last;
        if (step < -43200) step += 86400;  // the time of day went past midnight
        if (step > 0) waited += step;
        last = now;
    }
}

}  // namespace torvex
