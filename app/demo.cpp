// The window program's demo run without a display.
#include "app/demo.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/headless.h"
#include "app/session.h"
#include "display/png.h"

namespace torvex {

namespace fs = std::filesystem;

namespace {

// The demo stops by itself at the latest after a simulated day.
constexpr int32_t kDemoMinutes = 1440;

}  // namespace

int HeadlessDemoMain(const std::string& programDir, const std::string& lessonPath, std::ostream& out,
                     std::ostream& err) {
    std::string lesson = lessonPath;
    std::error_code ec;
    if (lesson.empty()) {
        std::vector<fs::path> lessons;
        const fs::path dir = fs::path(programDir) / "lessons";
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
            if (it->path().extension() == ".fgl") lessons.push_back(it->path());
        if (lessons.empty()) {
            err << "Torvex: no display, and no demo lesson in " << dir.string() << ".\n";
            return 1;
        }
        lesson = std::min_element(lessons.begin(), lessons.end())->string();
        out << "Torvex: no display; running the demo lesson " << lesson << " without a window.\n";
    } else {
        out << "Torvex: running the lesson " << lesson << " without a window.\n";
    }

    auto session = std::make_unique<Session>(programDir);
    Sim& sim = session->sim;
    sim.unpaced = true;
    std::string error;
    if (!LoadHeadlessLesson(sim, session->ui, lesson, &error)) {
        err << "Torvex: " << error << "\n";
        return 2;
    }
    HeadlessResult result = RunHeadless(sim, session->ui, kDemoMinutes);
    if (!result.minutes.empty()) out << TextLine(result.minutes.back()) << "\n";
    out << SummaryLine(result) << "\n";

    const fs::path png = fs::absolute("torvex-demo.png", ec);
    if (!WritePng(sim.picture, png.string(), &error)) {
        err << "Torvex: " << error << "\n";
        return 1;
    }
    out << "Final map picture written to " << png.string() << "\n";
    return 0;
}

}  // namespace torvex
