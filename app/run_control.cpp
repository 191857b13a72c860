// The main loop pass, run control (Play, Pause, Stop) and InitialiseRun.
#include "app/run_control.h"

#include "app/sim.h"
#include "behaviour/adapter.h"
#include "driver/clock.h"
#include "driver/events.h"
#include "driver/inject.h"
#include "driver/paint_log.h"
#include "fire/fire_step.h"
#include "fire/grid.h"

namespace torvex {

namespace {
constexpr uint32_t kCyan = Rgb(0, 255, 255);
constexpr uint32_t kBlue = Rgb(0, 0, 255);
}  // namespace

Sim::Sim(Ui& u, WallClock& w) : DriverState(u, w) {
    windowYield = this;
    initialiseRun = [this] { InitialiseRun(*this); };
}

void StartFireBehaviour(Sim& sim) {
    const InitialConditions& c = sim.lesson.Conditions;
    StartFireBehaviourPercent(sim.behaviourLibrary, c.Moisture1Hour, c.Moisture10Hour, c.Moisture100Hour,
                              c.MoistureHerbaceous, c.MoistureWoody);
}

void InitialiseRun(Sim& sim) {
    RunVars& run = sim.run;
    const InitialConditions& ic = sim.lesson.Conditions;

    // Steps 1 and 3: the grid from the lesson's map bitmap (checked when the lesson was read).
    BuildGrid(sim.fire, sim.lesson.MapBitmap);
    run.DirectionCount = 16;
    run.WindSpeed = ic.StartWindSpeed;
    run.WindDirection = ic.StartWindDirection;
    run.SimTime = 0;
    run.FireStopped = kFalse;

    StartFireBehaviour(sim);
    ResetEngine(sim);

    for (ScenarioEvent& e : sim.lesson.ScenarioEvents) e.Done = kFalse;
    sim.injects.pending.clear();
    sim.injects.applied.clear();

    for (int slot = 1; slot <= kLineSlots; ++slot) {
        sim.roster.LineSlotUsed[slot] = kFalse;
        GroundMarker& m = sim.roster.GrndRes[slot - 1];
        m.visible = false;
        m.fill = kCyan;
        m.border = kBlue;
        ShowMarker(sim, slot - 1);
    }

    run.StartTime = sim.lesson.ScenarioEvents.empty() ? 0 : sim.lesson.ScenarioEvents[0].EventTime;
    ResetClock(sim);
    ResetPaintLog(sim.paint);
    sim.yield.steps = 0;
    sim.yield.stopStep = 0;
    sim.yield.place = RunPlace::BetweenPasses;

    Ui& ui = sim.ui;
    ui.SetPressed(Control::btnPlay, false);
    ui.SetEnabled(Control::btnPlay, true);
    ui.SetPressed(Control::btnPause, false);
    ui.SetEnabled(Control::btnPause, false);
    ui.SetEnabled(Control::btnStop, false);
    ui.SetEnabled(Control::cmdReplay, false);
    ui.SetEnabled(Control::spnReplay, false);
    ui.SetVisible(Control::cmdReplay, false);
    ui.SetVisible(Control::spnReplay, false);
    ui.SetVisible(Control::btnPlay, true);
    ui.SetVisible(Control::btnPause, true);
    ui.SetVisible(Control::btnStop, true);
    for (Control c : {Control::lblDay, Control::lblTime, Control::lblElapse, Control::lblWD, Control::lblWS,
                      Control::lblAcres, Control::lblCost})
        ui.SetText(c, "");

    run.OnSite = kFalse;
    sim.clock.ShownDayText.clear();
}

void FireStoppedStop(Sim& sim) {
    sim.run.RunState = "STOP";
    sim.run.RunStarted = kFalse;
    ShowStoppedControls(sim, "Fire Stopped");
}

void PlayClicked(Sim& sim, bool pressed) {
    if (!sim.run.LessonLoaded || !pressed) return;
    InitialiseRun(sim);
    sim.run.RunState = "RUN";
    sim.run.RunStarted = kTrue;
    Ui& ui = sim.ui;
    ui.SetPressed(Control::btnPlay, false);
    ui.SetEnabled(Control::btnPlay, false);
    ui.SetPressed(Control::btnPause, false);
    ui.SetEnabled(Control::btnPause, true);
    ui.SetPressed(Control::btnStop, false);
    ui.SetEnabled(Control::btnStop, true);
    ui.SetText(Control::lblMsg, "Simulation Started");
}

void PauseClicked(Sim& sim) {
    RunVars& run = sim.run;
    if (!run.RunStarted) return;
    if (run.RunState == "RUN") {
        run.RunState = "PAUSE";
        sim.ui.SetText(Control::lblMsg, "Simulation Paused...");
        run.PacedSeconds += static_cast<float>(sim.wall.NowWholeSeconds() - run.PaceStart);
    } else {
        run.RunState = "RUN";
        sim.ui.SetText(Control::lblMsg, "");
        run.PaceStart = sim.wall.NowWholeSeconds();
    }
}

void StopClicked(Sim& sim, bool pressed) {
    if (!sim.run.RunStarted || !pressed) return;
    sim.run.RunState = "STOP";
    sim.run.RunStarted = kFalse;
    ShowStoppedControls(sim, "Simulation Stopped");
}

namespace {
// Brings the next look forward to a stop inside the running step.
void LookAtStop(YieldState& y) {
    if (y.stopStep != y.steps || y.place != RunPlace::FireStep) return;
    const uint32_t stop = y.stepFirstCall + y.stopYield;
    // Unsigned differences: the counter may wrap.
    if (stop - y.calls != 0 && stop - y.calls < y.nextLook - y.calls) y.nextLook = stop;
}
}  // namespace

// The window system gets its turn only when a time slice has passed or a stop is due.
void Sim::Yield(int32_t element) {
    YieldState& y = yield;
    // Reading the clock costs more than a counter test, so look at it every 64th call only.
    if (++y.calls != y.nextLook) return;
    y.nextLook = y.calls + 64;
    const bool stop = y.stopStep == y.steps && y.place == RunPlace::FireStep && y.calls - y.stepFirstCall == y.stopYield;
    int64_t now = wall.MonotonicMs();
    if (!stop && now - y.lastMs < y.sliceMs) return;
    if (stop) y.stopStep = 0;
    y.lastMs = now;
    y.element = element;
    ui.ProcessEvents();
    LookAtStop(y);
}

void StopAtYield(Sim& sim, int64_t step, uint32_t yield) {
    YieldState& y = sim.yield;
    y.stopStep = step;
    y.stopYield = yield;
    LookAtStop(y);
}

void RunPass(Sim& sim, const std::function<void(Sim&)>& afterEvents) {
    RunVars& run = sim.run;
    if (run.RunState == "RUN") {
        ProcessEvents(sim);
        // Injects come right after the script's events; the steps done say where, for a retold run.
        const size_t applied = sim.injects.applied.size();
        ApplyInjects(sim);
        for (size_t i = applied; i < sim.injects.applied.size(); ++i) sim.injects.applied[i].afterStep = sim.yield.steps;
        UpdateClock(sim);
        if (afterEvents && run.RunState == "RUN") afterEvents(sim);
        YieldState& y = sim.yield;
        if (run.OnSite) {
            y.place = RunPlace::Pacing;
            PaceToWallClock(sim);
        }
        ++y.steps;
        y.stepFirstCall = y.calls;
        y.place = RunPlace::FireStep;
        LookAtStop(y);
        sim.fire.Stepping = true;
        FireStep(sim);
        sim.fire.Stepping = false;
        y.place = RunPlace::BetweenPasses;
        // A lesson opened while the step yielded is loaded now that the lists are free again.
        auto pending = std::move(sim.afterStep);
        sim.afterStep.clear();
        for (auto& fn : pending) fn();
        if (run.RunState == "RUN" && run.FireStopped) FireStoppedStop(sim);
    }
    sim.ui.RefreshMap();
}

void RunLoop(Sim& sim, const std::function<void()>& afterPass) {
    while (!sim.run.EndRequested) {
        if (sim.run.RunState == "RUN") {
            sim.ui.ProcessEvents();
        } else {
            // Idle: block until the window system has something, rather than spinning.
            sim.ui.WaitForEvents(100);
        }
        if (sim.run.EndRequested) break;
        RunPass(sim);
        if (afterPass) afterPass();
    }
}

}  // namespace torvex
