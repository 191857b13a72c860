// Lesson files played without a window, as the runner plays them, for headless tests.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>

#include "app/actions.h"
#include "app/headless.h"
#include "app/sim.h"
#include "support/fake_ui.h"

namespace torvex::test {

// A lesson file played as the runner plays it: no window, a fake wall clock, pacing off, and the
// script's actions done at their minutes.
struct HeadlessRun {
    explicit HeadlessRun(const std::string& programDir);
    HeadlessRun(const HeadlessRun&) = delete;
    HeadlessRun& operator=(const HeadlessRun&) = delete;

    // False with the loader's one-line reason.
    bool Load(const std::string& lessonPath, std::string* error);
    // Plays to the end of the run or minuteLimit (0: none); in each pass the due actions are done,
    // then also is told.
    HeadlessResult Play(int32_t minuteLimit = 0, const PassHook& also = {});
    // The same a pass at a time, for runs played side by side: Pass until false, then Result.
    HeadlessPlay Start(int32_t minuteLimit = 0);

    HeadlessUi ui;
    FakeClock clock;
    Sim sim{ui, clock};
    ActionScript script;
    std::ostringstream warn;  // the actions skipped
};

}  // namespace torvex::test
