// Small lessons in memory for headless tests.
#include "support/sim_fixture.h"

#include "app/run_control.h"

namespace torvex::test {

InitialConditions PlainConditions() {
    InitialConditions ic;
    ic.ConditionsSet = 1;
    ic.StartWindSpeed = 10;
    ic.StartWindDirection = 270;
    ic.Moisture1Hour = ic.Moisture10Hour = ic.Moisture100Hour = 8;
    ic.MoistureHerbaceous = ic.MoistureWoody = 100;
    ic.TimeRatio = 10;
    return ic;
}

void LoadInMemory(Sim& sim, const InitialConditions& ic, std::vector<ScenarioEvent> events,
                  std::vector<uint8_t> bitmap) {
    sim.lesson.Conditions = ic;
    sim.lesson.ScenarioEvents = std::move(events);
    sim.lesson.MapBitmap = std::move(bitmap);
    sim.run.RunState = "STOP";
    InitialiseRun(sim);
    sim.run.LessonLoaded = kTrue;
    sim.run.RunState = "STOP";
}

}  // namespace torvex::test
