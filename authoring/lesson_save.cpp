// Writing a lesson file: checked first, then written under a temporary name and renamed.
#include "authoring/lesson_save.h"

#include <algorithm>
#include <fstream>
#include <system_error>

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

bool WriteFileStaged(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    const std::filesystem::path tmp = path.string() + ".part";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) {
            out.close();
            std::error_code ec;
            std::filesystem::remove(tmp, ec);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) std::filesystem::remove(tmp, ec);
    return !ec;
}

}  // namespace torvex::lessontool
