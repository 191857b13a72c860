// The main loop pass, run control (Play, Pause, Stop) and InitialiseRun.
#pragma once

#include <cstdint>
#include <functional>

namespace torvex {

struct Sim;

void InitialiseRun(Sim& sim);
// Creates the library and hands it the lesson's five fuel moistures (InitialiseRun's part).
void StartFireBehaviour(Sim& sim);
void PlayClicked(Sim& sim, bool pressed);
void PauseClicked(Sim& sim);
void StopClicked(Sim& sim, bool pressed);
// The stop after a fire step found no front left.
void FireStoppedStop(Sim& sim);

// One pass of the loop's simulation work, run after the window system had its turn. afterEvents runs
// where a trainee's clicks are first serviced in a running pass: after the pass's events and panel.
void RunPass(Sim& sim, const std::function<void(Sim&)>& afterEvents = {});
// The whole loop: until the main window closes. Idle passes block waiting for events.
// afterPass: an observer told after every pass.
void RunLoop(Sim& sim, const std::function<void()>& afterPass = {});

// Makes the yield-th yield of fire step `step` deliver events whatever the time slice.
void StopAtYield(Sim& sim, int64_t step, uint32_t yield);

}  // namespace torvex
