// Writing a lesson file: the check before any byte of it is made.
#include "authoring/lesson_save.h"

#include <algorithm>

namespace torvex::lessontool {

bool AnyError(const std::vector<Finding>& findings) {
    return std::any_of(findings.begin(), findings.end(), [](const Finding& f) { return f.error; });
}

bool LessonFileBytes(const LessonFile& lesson, const std::vector<uint8_t>& trailer, std::vector<Finding>* findings,
                     std::vector<uint8_t>* bytes) {
    std::vector<Finding> found = CheckLesson(lesson);
    bool ok = !AnyError(found);
    if (std::string why; ok && !CheckLessonLimits(lesson, &why)) {
        found.push_back({true, why});
        ok = false;
    }
    if (ok && bytes) {
        *bytes = SerialiseLesson(lesson);
        bytes->insert(bytes->end(), trailer.begin(), trailer.end());
    }
    if (findings) *findings = std::move(found);
    return ok;
}

}  // namespace torvex::lessontool
