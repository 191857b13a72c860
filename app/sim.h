// One running program's state, owned in one place and passed to every operation: the state of every
// layer (each layer's functions take their own layer's part) and the loop's own.
#pragma once

#include <cstdint>

#include "driver/state.h"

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

struct Sim final : DriverState, private WindowYield {
    Sim(Ui& u, WallClock& w);

    YieldState yield;

private:
    // The loop's time slicing of the yields inside long steps (app/run_control.cpp).
    void Yield(int32_t element) override;
};

}  // namespace torvex
