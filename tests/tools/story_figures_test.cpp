// The review's figures of a run's end agree with the panel the trainee saw last: one rounding rule
// for the headline, the map caption, the timeline and the score, over the three demo lessons.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "review/story.h"
#include "base/formats.h"
#include "support/lesson_bytes.h"
#include "tools/run/runner.h"

namespace torvex::test {
namespace {

const std::string kLessons = std::string(TORVEX_PROGRAM_DIR) + "/lessons/";

// Lesson 02: a tanker line and a helicopter drop near the ignition, and the crew called up.
const std::string kBrushPlan = R"([
  {"minute": 30, "do": "tanker", "resource": "Tanker 12", "points": [[230, 250], [290, 250]]},
  {"minute": 32, "do": "helicopter", "resource": "Helicopter 7H", "at": [250, 280]},
  {"minute": 33, "do": "callup", "resource": "Crew 5 - Granite"}
])";

TEST(StoryFiguresTest, TheEndAgreesWithThePanelAndSavedIsTheDifferenceShown) {
    struct Case {
        const char* lesson;
        std::string plan;       // a file under the source tree, or
        const std::string* text;  // the plan's bytes
        bool contained;         // the fire went out before the run ended
    } cases[] = {
        {"01-grass-fire.fgl", std::string(TORVEX_SOURCE_DIR) + "/lessons/actions/01-grass-fire.actions.json", nullptr, true},
        {"02-brush-and-timber.fgl", "brush.json", &kBrushPlan, true},
        {"03-slash-fire.fgl", std::string(TORVEX_SOURCE_DIR) + "/tests/tools/class_plans/ana.json", nullptr, false},
    };
    TempDir dir;
    ScopedEnv maps("TORVEX_MAP_DIR", dir.File("map"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lesson);
        HeadlessOptions o;
        o.lessonPath = kLessons + c.lesson;
        PlanRun run;
        std::ostringstream err;
        ASSERT_EQ(RunPlan("test", o, c.plan, TORVEX_PROGRAM_DIR, err, false, {}, run, c.text), 0) << err.str();
        const Sim& sim = run.session->sim;
        const HeadlessUi& panel = run.session->ui;
        const RunStory story = TellRun(sim, run.record, c.plan, true);
        const Headline& h = story.headline;

        // The headline's end is the panel's last: elapsed, time, hectares and cost.
        EXPECT_EQ(ElapsedText(h.shownMinute), panel.Text(Control::lblElapse));
        EXPECT_EQ(ClockText(story.startTime, h.shownMinute), panel.Text(Control::lblTime));
        EXPECT_EQ(HectaresText(h.shownHectares), panel.Text(Control::lblAcres));
        EXPECT_EQ(CostText(h.cost), panel.Text(Control::lblCost));
        // The end picture's caption and the timeline's last row say the same minute.
        ASSERT_FALSE(story.pictures.empty());
        EXPECT_EQ(story.pictures.back().caption.substr(0, 5), panel.Text(Control::lblTime));
        ASSERT_FALSE(story.timeline.empty());
        EXPECT_EQ(story.timeline.back().minute, h.shownMinute) << story.timeline.back().text;

        // Hectares saved is the difference of the two figures shown.
        Baseline unfought;
        std::string error;
        ASSERT_TRUE(RunUnfought(sim, h.minutes, unfought, &error)) << error;
        const double saved = HectaresSaved(h, unfought);
        EXPECT_EQ(HectaresText(saved),
                  HectaresText(std::stod(HectaresText(unfought.shownHectares)) - std::stod(HectaresText(h.shownHectares))));

        // Containment: only a fire that went out; then no later than the replay's end, and cheaper
        // than the whole run when resources kept costing after it.
        if (c.contained) {
            ASSERT_GE(h.containedMinute, 0);
            EXPECT_LT(h.containedMinute, h.replayEnd);
            EXPECT_LE(h.costAtContainment, h.cost);
            EXPECT_EQ(ScoredCost(h), h.costAtContainment);
        } else {
            EXPECT_EQ(h.containedMinute, -1);
            EXPECT_EQ(ScoredCost(h), h.cost);
        }
    }
}

// The grass fire's sample plan: the fire is out at about 23 hours, the run's last fronts die out
// at 77 hours while the resources go on costing; the score counts the cost at containment.
TEST(StoryFiguresTest, ContainmentComesBeforeTheStopAndTheScoreUsesItsCost) {
    TempDir dir;
    ScopedEnv maps("TORVEX_MAP_DIR", dir.File("map"));
    HeadlessOptions o;
    o.lessonPath = kLessons + "01-grass-fire.fgl";
    PlanRun run;
    std::ostringstream err;
    const std::string plan = std::string(TORVEX_SOURCE_DIR) + "/lessons/actions/01-grass-fire.actions.json";
    ASSERT_EQ(RunPlan("test", o, plan, TORVEX_PROGRAM_DIR, err, false, {}, run), 0) << err.str();
    const Headline h = TellRun(run.session->sim, run.record, plan, false).headline;
    EXPECT_EQ(h.stop, "Fire Stopped");
    EXPECT_LT(h.replayEnd + 60, h.shownMinute);  // replay ends hours before the run
    EXPECT_EQ(h.containedMinute, h.replayEnd - 1);
    EXPECT_LT(h.costAtContainment, h.cost / 2);
    Baseline unfought;
    std::string error;
    ASSERT_TRUE(RunUnfought(run.session->sim, h.minutes, unfought, &error)) << error;
    EXPECT_DOUBLE_EQ(CostPerHectareSaved(h, unfought), h.costAtContainment / HectaresSaved(h, unfought));
}

}  // namespace
}  // namespace torvex::test
