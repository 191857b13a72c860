// One running program's state, owned in one place and passed to every operation.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/state.h"
#include "behaviour/adapter.h"
#include "behaviour/templates.h"
#include "display/map_image.h"
#include "driver/clock.h"
#include "fire/grid.h"
#include "fire/memo.h"
#include "lesson/lesson.h"
#include "resources/deploy.h"
#include "resources/roster.h"

namespace torvex {

// Where in the loop the window system delivers events: the place a handler ran.
enum class RunPlace : uint8_t { BetweenPasses, Pacing, FireStep };

// Time slicing of the yields inside long steps: the window system gets a pass only when
// some milliseconds have gone by, so a yield per front element costs a counter test.
// It also says where a handler runs: fire step, element and yield, so a run can be retold.
struct YieldState {
    int64_t lastMs = 0;
    uint32_t calls = 0;
    uint32_t nextLook = 64;      // the call that looks at the clock (every 64th, or a stop)
    int sliceMs = 15;
    RunPlace place = RunPlace::BetweenPasses;
    int64_t steps = 0;           // fire steps begun this run
    uint32_t stepFirstCall = 0;  // calls before the running step's first yield
    int32_t element = 0;         // front element handled before the last delivering yield
    // A yield that must deliver whatever the clock says (a retold run's handler): in step
    // stopStep, its stopYield-th yield. 0: none.
    int64_t stopStep = 0;
    uint32_t stopYield = 0;
};

struct Sim final : BaseState, private WindowYield {
    Sim(Ui& u, WallClock& w) : BaseState(u, w) { windowYield = this; }

    Lesson lesson;
    FireEngine fire;
    FireMemo fireMemo;
    SpreadData spread;
    FireBehaviourLibrary behaviourLibrary;
    RosterState roster;
    ClockState clock;
    MapDisplay display;
    DeployState deploy;
    YieldState yield;

    // Work that must wait until the running fire step has returned (a lesson opened mid-step).
    std::vector<std::function<void(Sim&)>> afterStep;
    // Headless tools leave out the five-second wait of an injury and the pacing.
    bool unpaced = false;

private:
    // The loop's time slicing of the yields inside long steps (app/run_control.cpp).
    void Yield(int32_t element) override;
};

}  // namespace torvex
