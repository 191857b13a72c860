// The resources' state over the lesson's: the roster and the deployment of the main window.
#pragma once

#include "lesson/state.h"
#include "resources/deploy.h"
#include "resources/roster.h"

namespace torvex {

struct ResourcesState : LessonState {
    ResourcesState(Ui& u, WallClock& w);
    RosterState roster;
    DeployState deploy;
};

}  // namespace torvex
