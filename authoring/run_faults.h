// What in a lesson's resources and events the program cannot run sensibly, for the check and the
// description alike (the loader still takes stored lessons as they are).
#pragma once

#include <string>
#include <vector>

#include "lesson/lesson.h"

namespace torvex::lessontool {

// The first time, delay or flag the run cannot carry out as meant, named by its field as the lesson
// description names it: "events[2].Duration: -10 minutes is not 0 or more", "events[2].Permanent: 2
// is not 0 or 1", "resources[0].Name: \"Crew\u0007X\" holds a control character"; empty when there is none.
std::string RunFault(const LessonFile& lesson);

// Resources that share a name: one line each for the later ones, which an injury, a failure inject
// or a record cannot tell from the first.
std::vector<std::string> DuplicateNames(const LessonFile& lesson);

}  // namespace torvex::lessontool
