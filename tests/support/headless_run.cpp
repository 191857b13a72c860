// Lesson files played without a window, for headless tests.
#include "support/headless_run.h"

namespace torvex::test {

// Pacing is turned off here, before any Load, as the runner plays lesson files.
HeadlessRun::HeadlessRun(const std::string& programDir) {
    sim.programDir = programDir;
    sim.unpaced = true;
}

bool HeadlessRun::Load(const std::string& lessonPath, std::string* error) {
    return LoadHeadlessLesson(sim, ui, lessonPath, error);
}

HeadlessResult HeadlessRun::Play(int32_t minuteLimit, const PassHook& also) {
    // Each pass first does the script's actions due by that minute and writes skipped ones to
    // warn, so also sees the sim after them.
    return RunHeadless(sim, ui, minuteLimit, [&](Sim& s, int32_t minute) {
        ApplyDueActions(s, script, minute, warn, "test");
        if (also) also(s, minute);
    });
}

HeadlessPlay HeadlessRun::Start(int32_t minuteLimit) {
    // The lambda captures this for script and warn, so this HeadlessRun has to outlive the
    // HeadlessPlay it returns.
    return HeadlessPlay(sim, ui, minuteLimit,
                        [this](Sim& s, int32_t minute) { ApplyDueActions(s, script, minute, warn, "test"); });
}

}  // namespace torvex::test
