// The resources' state over the lesson's: the roster and the deployment of the main window.
#include "resources/state.h"

namespace torvex {

ResourcesState::ResourcesState(Ui& u, WallClock& w) : LessonState(u, w) {
    abandonDeployment = [this] { AbandonDeployment(*this); };
    buildRoster = [this](const std::vector<ResourceClass>& classes, const std::vector<LessonResource>& resources) {
        BuildRoster(roster, classes, resources);
    };
}

}  // namespace torvex
