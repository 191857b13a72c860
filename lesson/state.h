// The loaded lesson's state over the fire behaviour's.
#pragma once

#include <functional>
#include <vector>

#include "behaviour/state.h"
#include "lesson/lesson.h"

namespace torvex {

struct LessonState : BehaviourState {
    using BehaviourState::BehaviourState;
    Lesson lesson;

    // What a load asks of the layers above (their states set them), in this order: an open
    // deployment closed, the roster built afresh from the file's classes and resources, and once
    // the map is drawn a fresh run prepared.
    std::function<void()> abandonDeployment;
    std::function<void(const std::vector<ResourceClass>&, const std::vector<LessonResource>&)> buildRoster;
    std::function<void()> initialiseRun;
};

}  // namespace torvex
