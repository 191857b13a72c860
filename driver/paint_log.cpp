// Minute-by-minute replay from the paint log.
#include "driver/paint_log.h"

#include <cmath>

#include "driver/clock.h"
#include "driver/state.h"

namespace torvex {

namespace {

// Replay paints straight onto the picture: stepping must never add to the log it walks.
void PaintDirect(DriverState& sim, int16_t x, int16_t y, uint32_t colour) { sim.picture.Set(x, y, colour); }

void ShowReplayPanel(DriverState& sim, int32_t m) {
    const auto& history = sim.clock.MinuteHistory;
    // Minutes no clock update reached read as zeros.
    MinuteRecord entry = m >= 0 && static_cast<size_t>(m) < history.size() ? history[m] : MinuteRecord{};
    Ui& ui = sim.ui;
    const int32_t clock = sim.run.StartTime + m;
    ui.SetText(Control::lblDay, DayText(clock));
    ui.SetText(Control::lblTime, TimeText(clock));
    ui.SetText(Control::lblElapse, ElapsedText(m));
    ui.SetText(Control::lblWD, WindDirectionText(entry.windDirection));
    ui.SetText(Control::lblWS, WindSpeedText(entry.windSpeed));
    ui.SetText(Control::lblAcres, HectaresText(entry.area));
    ui.SetText(Control::lblCost, "$" + NumberText(entry.cost));
    ui.RefreshMap();
}

}  // namespace

void StartReplay(DriverState& sim) {
    for (int i = 0; i < kLineSlots; ++i) {
        sim.roster.GrndRes[i].visible = false;
        ShowMarker(sim, i);
    }
    sim.ui.SetEnabled(Control::spnReplay, true);
    sim.ui.SetText(Control::lblMsg, "Replay Mode");
}

void ReplayBack(DriverState& sim) {
    PaintLogState& log = sim.paint;
    if (log.ReplayMinute > 0) {
        --log.ReplayMinute;
        int32_t k = log.ReplayPosition;
        // Undo strictly in reverse order, so a pixel painted several times gets its oldest colour back.
        while (k >= 1 && log.PaintLog[k].time >= log.ReplayMinute) {
            const PaintRecord& r = log.PaintLog[k];
            PaintDirect(sim, r.x, r.y, r.previous);
            --k;
        }
        log.ReplayPosition = k >= 1 ? k : 1;
    }
    ShowReplayPanel(sim, log.ReplayMinute);
}

void ReplayForward(DriverState& sim) {
    PaintLogState& log = sim.paint;
    if (log.ReplayMinute < log.ReplayLastMinute) {
        ++log.ReplayMinute;
        const int32_t n = log.count;
        // Record 0 is never written: a run that painted no cell has position 0 but a stale last
        // minute from the run before, and must not replay that empty slot onto pixel (0, 0).
        int32_t k = log.ReplayPosition >= 1 ? log.ReplayPosition : 1;
        // The cells of the last step are painted before the step publishes its time, so their records
        // may carry the rounded-up minute that is the last one here; the last minute shows them all,
        // as the picture did when the run stopped.
        const bool last = log.ReplayMinute == log.ReplayLastMinute;
        while (k <= n && (log.PaintLog[k].time < log.ReplayMinute || (last && k <= log.ReplayEndPosition))) {
            const PaintRecord& r = log.PaintLog[k];
            PaintDirect(sim, r.x, r.y, r.colour);
            ++k;
        }
        log.ReplayPosition = k <= n ? k : n;
    }
    ShowReplayPanel(sim, log.ReplayMinute);
}

}  // namespace torvex
