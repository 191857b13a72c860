// The lesson check: what in a lesson's content would make the program misbehave, and what an
// instructor should hear about.
#pragma once

#include <string>
#include <vector>

#include "lesson/lesson.h"

namespace torvex::lessontool {

struct Finding {
    bool error;  // the program would misbehave; otherwise a warning for the instructor
    std::string text;
};

// Checks of a lesson's content beyond its layout, each naming where it stands ("events[2].EventType: ...").
std::vector<Finding> CheckLesson(const LessonFile& lesson);

}  // namespace torvex::lessontool
