// Simulation clock, status panel texts, minute history and wall-clock pacing.
#include "driver/clock.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "driver/state.h"
#include "resources/resource_minute.h"

namespace torvex {

int32_t ClockMinute(const DriverState& sim) {
    // 32-bit rounding keeps the clock counting past 32,767 minutes.
    return Round32(sim.run.SimTime) + sim.run.StartTime;
}

void UpdateClock(DriverState& sim) {
    ClockState& c = sim.clock;
    Ui& ui = sim.ui;
    const float simTime = sim.run.SimTime;
    const int32_t m = ClockMinute(sim);

    PanelTexts& texts = c.Texts;

    const std::string& day = texts.day.Of(m);
    if (day != c.ShownDayText) {
        ui.SetText(Control::lblDay, day);
        c.ShownDayText = day;
    }

    const std::string& time = texts.time.Of(m);
    if (time != c.ShownTimeText) {
        ui.SetText(Control::lblTime, time);
        c.ShownTimeText = time;
        // The only minute beat of the resources: once per change of the shown time of day.
        if (sim.run.OnSite) {
            ++c.ResourceMinutes;
            UpdateResources(sim);
        }
    }

    const double area = ShownHectares(sim.fire.BurnedArea);
    if (area != c.ShownArea) {
        ui.SetText(Control::lblAcres, HectaresText(area));
        c.ShownArea = area;
    }

    c.ShownElapsed = Round32(simTime);
    ui.SetText(Control::lblElapse, texts.elapsed.Of(c.ShownElapsed));
    ui.SetText(Control::lblWD, texts.windDirection.Of(sim.run.WindDirection));
    ui.SetText(Control::lblWS, texts.windSpeed.Of(sim.run.WindSpeed));

    float sum = 0;
    const auto& roster = sim.roster.Roster;
    for (int j = 1; j <= sim.roster.ResourceCount && j < static_cast<int>(roster.size()); ++j) sum += roster[j].Cost;
    const int32_t cost = Round32(sum);
    ui.SetText(Control::lblCost, texts.cost.Of(cost));

    const int16_t fuel = sim.fire.ActiveFuel;
    if (fuel != c.ShownFuel) {
        c.ShownFuel = fuel;
        std::string path;
        if (fuel >= 0 && fuel <= kMaxFuelEntries) path = sim.display.FuelTable[fuel].PhotoPath;
        if (!path.empty() && path.front() != '/' && !sim.programDir.empty()) path = sim.programDir + "/" + path;
        ui.ShowFuelPhoto(path);
    }

    // Entry m holds the last update made while SimTime was in [m - 1, m).
    const double whole = std::trunc(static_cast<double>(simTime));
    const size_t entry = whole > 0 ? static_cast<size_t>(whole) + 1 : 1;
    c.MinuteHistory.resize(entry + 1);
    c.MinuteHistory[entry] = {static_cast<float>(area), static_cast<float>(cost), sim.run.WindSpeed,
                              sim.run.WindDirection};
}

void PaceToWallClock(DriverState& sim) {
    if (sim.unpaced) {
        // No wait, but the window system still has its turn here, as after a met budget: a
        // retold run delivers the handlers the trainee's wait ran.
        sim.ui.ProcessEvents();
        return;
    }
    RunVars& run = sim.run;
    const float behind = run.SimTime - sim.clock.OnSiteTime;
    const double ratio = sim.timeRatio > 0 ? sim.timeRatio : sim.lesson.Conditions.TimeRatio;
    for (;;) {
        const double paced = static_cast<double>(sim.wall.NowWholeSeconds() - run.PaceStart) + run.PacedSeconds;
        if (ratio * (paced / 60.0) >= behind) {
            sim.ui.ProcessEvents();
            return;
        }
        // A close, pause or stop handled during the wait ends it: the budget may never be met
        // (a time ratio of 0), and nobody is waiting for the paced step any more.
        if (run.EndRequested || run.RunState != "RUN") return;
        // Block in the event loop rather than spin; whole seconds make finer slices pointless.
        sim.ui.WaitForEvents(50);
    }
}

void ResetClock(DriverState& sim) {
    ClockState& c = sim.clock;
    c.ShownDayText.clear();
    c.ShownTimeText.clear();
    c.ShownArea = -1;
    c.ShownElapsed = 0;
    c.MinuteHistory.resize(2);
    // Replay back to minute 0 shows the run's starting panel rather than a wind of 0 from 0.
    const InitialConditions& ic = sim.lesson.Conditions;
    c.MinuteHistory[0] = {0.0f, 0.0f, ic.StartWindSpeed, ic.StartWindDirection};
}

}  // namespace torvex
