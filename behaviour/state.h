// The fire behaviour's state over the engine's: its library instance, and the engine's requests answered.
#pragma once

#include "behaviour/adapter.h"
#include "fire/state.h"

namespace torvex {

struct BehaviourState : FireState {
    BehaviourState(Ui& u, WallClock& w);
    FireBehaviourLibrary behaviourLibrary;
};

}  // namespace torvex
