// The state every layer shares: the window and clock it talks through, the run variables, the map
// picture and its paint log. Each layer above adds its own state by deriving from the one below,
// and `Sim` at the top derives from the highest, so a Sim binds to any layer's state.
#pragma once

#include <cstdint>
#include <string>

#include "base/paint.h"
#include "base/picture.h"
#include "base/run_state.h"
#include "base/yield.h"
#include "ui/clock.h"
#include "ui/ui.h"

namespace torvex {

struct BaseState {
    BaseState(Ui& u, WallClock& w) : ui(u), wall(w) {}
    BaseState(const BaseState&) = delete;
    BaseState& operator=(const BaseState&) = delete;

    Ui& ui;
    WallClock& wall;

    RunVars run;
    PaintLogState paint;
    MapPicture picture;
    bool Busy = false;  // between SetBusy "On" and "Off"
    // Folder the program's data files are looked up in by bare name.
    std::string programDir = ".";
    // The loop's turn for the window system; none outside a program's loop.
    WindowYield* windowYield = nullptr;
};

// Lets the window system process pending events if the loop says a turn is due.
inline void YieldToWindow(BaseState& s, int32_t element = 0) {
    if (s.windowYield) s.windowYield->Yield(element);
}

}  // namespace torvex
