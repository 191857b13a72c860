// The fire behaviour's state over the engine's: its library instance, and the engine's requests answered.
#include "behaviour/state.h"

#include "behaviour/templates.h"
#include "behaviour/wind_change.h"

namespace torvex {

BehaviourState::BehaviourState(Ui& u, WallClock& w) : FireState(u, w) {
    buildTemplates = [this] { BuildSpreadTemplates(*this); };
    reaimFront = [this] { ApplyWindChange(*this); };
    buildGroundTemplate = [this](uint32_t g) { BuildGroundTemplate(*this, g); };
}

}  // namespace torvex
