// The lesson's timed script: ignitions, arrival on site, wind changes, injuries and failures, the end.
#include "driver/events.h"

#include <cctype>
#include <string>

#include "base/busy.h"
#include "behaviour/ignition.h"
#include "driver/clock.h"
#include "driver/state.h"
#include "resources/deploy.h"

namespace torvex {

namespace {

std::string UpperCase(const std::string& s) {
    std::string u = s;
    for (char& ch : u) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return u;
}

void Arrival(DriverState& sim) {
    RunVars& run = sim.run;
    run.OnSite = kTrue;
    sim.clock.OnSiteTime = run.SimTime;
    run.PaceStart = sim.wall.NowWholeSeconds();
    run.PacedSeconds = 0;
    sim.ui.SetText(Control::lblMsg, "Arrive On Site");
}

}  // namespace

void WindChange(DriverState& sim, int16_t direction, int16_t speed) {
    sim.run.WindDirection = direction;
    sim.fire.WeatherChanged = kTrue;  // the next fire step rebuilds its spread data
    sim.run.WindSpeed = speed;
}

void ForEachNamed(DriverState& sim, const std::string& name, const std::function<void(Resource&)>& fn) {
    auto& roster = sim.roster.Roster;
    for (int j = 1; j <= sim.roster.ResourceCount && j < static_cast<int>(roster.size()); ++j)
        if (roster[j].Name == name) fn(roster[j]);
}

std::string MessageName(const Resource& r) { return r.Kind + " " + r.Name; }

void InjuryFailure(DriverState& sim, const std::string& name, bool permanent, int16_t duration) {
    ForEachNamed(sim, name, [&](Resource& r) {
        r.Activity = "Disabled";
        std::string message = MessageName(r);
        if (permanent) {
            r.BusyUntil = 32767;
            message += " disabled forever";
        } else {
            r.BusyUntil = Round16(static_cast<float>(duration) + sim.run.SimTime);
            message += " temporarily disabled";
        }
        sim.ui.SetText(Control::lblMsg, message);
        // The trainee gets time to read it; nothing is serviced meanwhile, so it is painted first.
        if (!sim.unpaced) {
            sim.ui.PaintNow();
            WaitSeconds(sim, 5);
        }
    });
}

void EndOfSimulation(DriverState& sim) {
    sim.run.RunState = "STOP";
    sim.run.RunStarted = kFalse;
    ShowStoppedControls(sim, "Simulation Terminated");
}

void ShowStoppedControls(DriverState& sim, const char* message) {
    // A deployment still open is cancelled as its Cancel would: its rubber band would stay on the
    // map through replay and the saved pictures, and an Accept in replay would lay it unrecorded.
    CancelClicked(sim);
    Ui& ui = sim.ui;
    ui.SetPressed(Control::btnPause, false);
    ui.SetEnabled(Control::btnPause, false);
    ui.SetPressed(Control::btnStop, false);
    ui.SetEnabled(Control::btnStop, false);
    ui.SetVisible(Control::btnPlay, false);
    ui.SetVisible(Control::btnPause, false);
    ui.SetVisible(Control::btnStop, false);
    ui.SetVisible(Control::cmdReplay, true);
    ui.SetVisible(Control::spnReplay, true);
    ui.SetEnabled(Control::cmdReplay, true);
    ui.SetText(Control::lblMsg, message);
}

void ProcessEvents(DriverState& sim) {
    // Computed once: events due later in this pass do not see a moved clock.
    const int32_t due = ClockMinute(sim);
    auto& events = sim.lesson.ScenarioEvents;
    // No early exit: events after an END OF SIMULATION still take effect in the same pass.
    for (size_t i = 0; i < events.size(); ++i) {
        ScenarioEvent& e = events[i];
        if (e.Done || e.EventTime > due) continue;
        const std::string word = UpperCase(e.EventType);
        if (word == "IGNITE")
            IgniteCell(sim, e.IgniteX, e.IgniteY);
        else if (word == "ARRIVAL")
            Arrival(sim);
        else if (word == "WIND CHANGE")
            WindChange(sim, e.NewWindDirection, e.NewWindSpeed);
        else if (word == "INJURY/FAILURE")
            InjuryFailure(sim, e.ResourceName, e.Permanent != 0, e.Duration);
        else if (word == "END OF SIMULATION")
            EndOfSimulation(sim);
        e.Done = kTrue;
    }
}

}  // namespace torvex
