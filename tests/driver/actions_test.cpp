// Scripted trainee actions: the file's checks, actions carried out through the handlers, skips that warn.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/actions.h"
#include "app/headless.h"
#include "app/recorder.h"
#include "resources/roster.h"
#include "support/headless_run.h"
#include "support/lesson_bytes.h"
#include "support/roster_builder.h"
#include "support/sim_fixture.h"
#include "tools/run/runner.h"

namespace torvex::test {
namespace {

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// A recorded run's file around the given JSON array of actions: this engine's point version, or another.
std::string Recorded(const std::string& actions, int64_t version = kPointVersion) {
    return "{\"version\": " + std::to_string(version) + ", \"actions\": " + actions + "}";
}

class ActionsTest : public ::testing::Test, public SimFixture {
protected:
    void SetUp() override {
        InitialConditions ic;
        ic.ConditionsSet = 1;
        ic.Moisture1Hour = ic.Moisture10Hour = ic.Moisture100Hour = 8;
        ic.MoistureHerbaceous = ic.MoistureWoody = 100;
        ic.ReloadTime = 10;
        LoadInMemory(ic, {}, UniformMapBitmap(1, 30.0f));
        const RosterBuilder crew = RosterBuilder().Rate(30, "m/min");
        sim->roster.Roster = {Resource{}, crew,
                              RosterBuilder(crew).Name("Heli 1").Kind("Helicopter").Status("Callup").Activity("")
                                  .CallupDelay(5).DropCost(700)};
        sim->roster.ResourceCount = 2;
        sim->run.RunState = "RUN";
        sim->run.RunStarted = kTrue;
        sim->run.OnSite = kTrue;
    }
    ActionScript Script(const std::string& text) {
        ActionScript script;
        std::string error;
        EXPECT_TRUE(ParseActions(text, script, &error)) << error;
        return script;
    }
    std::string Apply(ActionScript& script, float simTime) {
        std::ostringstream warn;
        sim->run.SimTime = simTime;
        ApplyDueActions(*sim, script, Round32(simTime), warn, "torvex-run");
        return warn.str();
    }
    Resource& R(int i) { return sim->roster.Roster[i]; }
};

TEST_F(ActionsTest, RefusedFilesSayWhichEntryIsWrong) {
    struct Case {
        std::string text;
        std::string message;
    } cases[] = {
        // A syntax error names its line and column.
        {"[{", "not valid JSON at line 1, column 3: syntax error while parsing object key - unexpected end of input; "
               "expected string literal"},
        {"[\n  {\"minute\": 1,\n   \"do\": callup}\n]",
         "not valid JSON at line 3, column 10: syntax error while parsing value - invalid literal; last read: '\"do\": c'"},
        {"[1,\n2", "not valid JSON at line 2, column 2: syntax error while parsing array - unexpected end of input; "
                   "expected ']'"},
        // A number no double holds has no place to name, but is refused as the rest.
        {"[{\"minute\": 9999e939029}]", "not valid JSON at line 1, column 13: number 9999e939029 is too large"},
        {"\"minute\"", "the file must hold a JSON array of actions, or an object with \"version\" and \"actions\""},
        {"{\"minute\": 1}", "\"version\" must be a whole number, 1 or more"},
        {"{\"version\": 1.5, \"actions\": []}", "\"version\" must be a whole number, 1 or more"},
        {"{\"version\": 1, \"actions\": {}}", "\"actions\" must be a JSON array"},
        {"[{\"do\": \"callup\", \"resource\": \"A\"}]", "action #1: \"minute\" must be a number of minutes, 0 or more"},
        {"[{\"minute\": 1, \"do\": \"callup\", \"resource\": \"A\"}, {\"minute\": 2, \"do\": \"dig\", \"resource\": \"A\"}]",
         "action #2: unknown \"do\" \"dig\" (callup, release, abort, crew, equipment, tanker, helicopter, marker or "
         "stop)"},
        {"[{\"minute\": 1, \"do\": \"crew\", \"resource\": \"C\", \"points\": [[1, 2], [512, 3]]}]",
         "action #1: the point [512, 3] is off the map (0 to 511)"},
        {"[{\"minute\": 1, \"do\": \"marker\", \"resource\": \"C\", \"points\": [[1, 2]]}]",
         "action #1: a marker move takes exactly two points (from, to)"},
        {Recorded("[{\"minute\": 1, \"do\": \"stop\", \"point\": {\"step\": 3}}]"),
         "action #1: \"point\" must be {\"after_step\": S} (with \"pacing\": true) or {\"step\": S, \"element\": E, "
         "\"yield\": Y}, whole numbers"},
        {Recorded("[{\"minute\": 1, \"do\": \"stop\", \"point\": {\"step\": 3, \"element\": 0, \"yield\": 2}},"
                  " {\"note\": \"Arrive On Site\"},"
                  " {\"minute\": 1, \"do\": \"stop\", \"point\": {\"after_step\": 2, \"pacing\": true}}]"),
         "action #3: its point comes before that of action #1"},
        // Exact points only from a recorded run of this engine's point version: elsewhere they could
        // name another place in the run.
        {"[{\"minute\": 1, \"do\": \"callup\", \"resource\": \"A\"},"
         " {\"minute\": 1, \"do\": \"stop\", \"point\": {\"after_step\": 2}}]",
         "action #2: an exact \"point\" needs the file's \"version\" (a recorded run has it); without it the point may "
         "name another place in this engine's run"},
        {Recorded("[{\"minute\": 1, \"do\": \"stop\", \"point\": {\"after_step\": 2}}]", kPointVersion + 1),
         "action #1: its point was recorded by another version of the engine (version " +
             std::to_string(kPointVersion + 1) + ", this one is " + std::to_string(kPointVersion) +
             ") and would fall at another place in the run; record the run again, or remove the \"point\" entries "
             "to apply the actions at their minutes"},
        {"[{\"minute\": 1, \"do\": \"tanker\", \"resource\": \"T\", \"points\": [[1, 2]]}]",
         "action #1: a tanker line takes exactly two points"},
        // More points than a line holds: none a window could have made, each a redraw of the whole line.
        {"[{\"minute\": 1, \"do\": \"crew\", \"resource\": \"C\", \"points\": [" + [] {
             std::string points = "[0, 0]";
             for (int i = 1; i <= kMaxLinePoints; ++i) points += ", [" + std::to_string(i % 500) + ", 1]";
             return points;
         }() + "]}]",
         "action #1: a line of " + std::to_string(kMaxLinePoints + 1) + " points; a line holds at most " +
             std::to_string(kMaxLinePoints) + ", as the window draws it"},
        {"[{\"minute\": 1, \"do\": \"helicopter\", \"resource\": \"H\"}]", "action #1: \"at\" must be [x, y]"},
        {"[{\"minute\": 1, \"do\": \"crew\", \"resource\": \"C\", \"points\": [[1, \"2\"]]}]",
         "action #1: each point must be [x, y] with two numbers"},
        {"[{\"minute\": 1, \"do\": \"crew\", \"resource\": \"C\", \"points\": [[1, 2]], \"burnout\": \"up\"}]",
         "action #1: \"burnout\" must be \"left\" or \"right\""},
        // An intent is one line the timeline can show whole.
        {"[{\"minute\": 1, \"do\": \"callup\", \"resource\": \"A\", \"intent\": 3}]",
         "action #1: \"intent\" must be one line of text of at most 100 characters"},
        {"[{\"minute\": 1, \"do\": \"callup\", \"resource\": \"A\", \"intent\": \"hold\\nthe flank\"}]",
         "action #1: \"intent\" must be one line of text of at most 100 characters"},
        {"[{\"minute\": 1, \"do\": \"callup\", \"resource\": \"A\", \"intent\": \"" + std::string(101, 'x') + "\"}]",
         "action #1: \"intent\" must be one line of text of at most 100 characters"},
        // Names and what is shown of a plan or a record are plain text: no control characters, no
        // direction overrides.
        {"[{\"minute\": 1, \"do\": \"callup\", \"resource\": \"Crew\\u202e 1\"}]",
         "action #1: \"resource\" must be a resource name without control characters"},
        {"[{\"minute\": 1, \"do\": \"callup\", \"resource\": \"A\", \"intent\": \"hold \\u2067the flank\"}]",
         "action #1: \"intent\" must be one line of text of at most 100 characters"},
        {"{\"version\": 1, \"actions\": [], \"trainee\": \"Ana\\u0085\"}",
         "\"trainee\" must be a name without control characters"},
        // A seat's name is 40 characters, not bytes: the record's trainee is the same rule.
        {"{\"version\": 1, \"actions\": [], \"trainee\": \"" + Repeat("\u00e9", 41) + "\"}",
         "\"trainee\" must be a name of at most 40 characters"},
    };
    for (const Case& c : cases) {
        ActionScript script;
        script.actions.resize(3);
        std::string error;
        EXPECT_FALSE(ParseActions(c.text, script, &error)) << c.text;
        EXPECT_EQ(error, c.message);
        EXPECT_EQ(script.actions.size(), 3u);  // a refused file changes nothing
    }
}

TEST_F(ActionsTest, ActionsRunThroughTheHandlersAtTheirMinute) {
    ActionScript script = Script(R"([
        {"minute": 0, "do": "callup", "resource": "Heli 1"},
        {"minute": 2, "do": "crew", "resource": " Crew 1 ", "points": [[100, 100], [140, 100]], "burnout": "left"},
        {"minute": 3, "do": "helicopter", "resource": "Heli 1", "at": [50, 50]},
        {"minute": 6, "do": "helicopter", "resource": "Heli 1", "at": [50, 50]}
    ])");
    EXPECT_EQ(Apply(script, 0.5f), "");
    EXPECT_EQ(R(2).Status, "Active");
    EXPECT_EQ(R(2).BusyUntil, 6);  // 0.5 + 5 = 5.5, to the even 6
    EXPECT_EQ(R(1).Activity, "Available");  // minute 2 not reached yet

    EXPECT_EQ(Apply(script, 3.0f),
              "torvex-run: skipped action #3 (helicopter \"Heli 1\" at minute 3): it is not free (the list shows "
              "\"00:06\")\n");
    EXPECT_EQ(R(1).Activity, "Deployed");
    EXPECT_EQ(R(1).LineSlot, 1);
    EXPECT_EQ(sim->roster.LinePointCount[1], 42);
    EXPECT_EQ(R(1).BurnLeft, kTrue);
    EXPECT_EQ(sim->deploy.DeployMode, "");

    EXPECT_EQ(Apply(script, 6.0f), "");
    EXPECT_EQ(R(2).Activity, "Reload");
    EXPECT_FLOAT_EQ(R(2).Cost, 700.0f);
    EXPECT_EQ(sim->fire.Cell(25, 25).FuelLeft, 0);
    EXPECT_EQ(Apply(script, 60.0f), "");  // each action once
}

TEST_F(ActionsTest, ImpossibleActionsAreSkippedWithAWarning) {
    struct Case {
        const char* action;
        const char* reason;
    } cases[] = {
        {R"({"minute": 0, "do": "release", "resource": "Nobody"})", "no resource of that name"},
        {R"({"minute": 0, "do": "tanker", "resource": "Crew 1", "points": [[1, 1], [5, 5]]})",
         "Crew 1 is a crew, not an air tanker"},
        {R"({"minute": 0, "do": "abort", "resource": "Crew 1"})", "the list does not offer that for it (it shows \"Now\")"},
        {R"({"minute": 0, "do": "helicopter", "resource": "Heli 1", "at": [5, 5]})",
         "it is not free (the list shows \"Callup\")"},
    };
    for (const Case& c : cases) {
        ActionScript script = Script(std::string("[") + c.action + "]");
        std::string warning = Apply(script, 0);
        EXPECT_NE(warning.find(DescribeAction(script.actions[0])), std::string::npos) << warning;
        EXPECT_NE(warning.find(c.reason), std::string::npos) << warning;
    }
}

// Before arrival the trainee cannot act yet; the action waits for the resources, in file order, or
// is reported once at the end of a run they never arrived in.
TEST_F(ActionsTest, ActionsBeforeArrivalWaitForIt) {
    sim->run.OnSite = kFalse;
    ActionScript early = Script(R"([
        {"minute": 0, "do": "callup", "resource": "Heli 1"},
        {"minute": 0, "do": "tanker", "resource": "Heli 1", "points": [[1, 1], [5, 5]]},
        {"minute": 1, "do": "crew", "resource": "Crew 1", "points": [[100, 100], [140, 100]]}
    ])");
    EXPECT_EQ(Apply(early, 0), "torvex-run: skipped action #2 (tanker \"Heli 1\" at minute 0): Heli 1 is a helicopter, not an air tanker\n");
    EXPECT_EQ(Apply(early, 1), "");
    EXPECT_EQ(R(2).Status, "Callup");
    EXPECT_EQ(R(1).Activity, "Available");
    sim->run.OnSite = kTrue;
    EXPECT_EQ(Apply(early, 2), "");
    EXPECT_EQ(R(2).Status, "Active");
    EXPECT_EQ(R(2).BusyUntil, 7);
    EXPECT_EQ(R(1).Activity, "Deployed");
    std::ostringstream end;
    WarnUnfinishedActions(early, end, "torvex-run");
    EXPECT_EQ(end.str(), "");

    sim->run.OnSite = kFalse;
    ActionScript never = Script(R"([{"minute": 5, "do": "release", "resource": "Crew 1"}])");
    EXPECT_EQ(Apply(never, 6), "");
    WarnUnfinishedActions(never, end, "torvex-run");
    EXPECT_EQ(end.str(), "torvex-run: skipped action #1 (release \"Crew 1\" at minute 5): resources are not on site yet\n");
}

// A recorded file: notes are only read past, points come back as written, and the plan is
// checked against the lesson before anything is applied.
TEST_F(ActionsTest, RecordedFilesRoundTripAndAreCheckedAgainstTheLesson) {
    ActionScript script = Script(Recorded(R"J([
        {"minute": 0, "note": "Ignition at cell (3, 4)"},
        {"minute": 2, "do": "callup", "resource": "Heli 1", "point": {"after_step": 7}},
        {"minute": 2, "do": "crew", "resource": "Crew 1", "points": [[10, 10], [20.5, 10]], "burnout": "right",
         "point": {"after_step": 7, "pacing": true}},
        {"minute": 3, "do": "marker", "resource": "Crew 1", "points": [[20, 10], [30, 12]],
         "point": {"step": 8, "element": 41, "yield": 9}},
        {"minute": 9, "do": "stop"}
    ])J"));
    ASSERT_EQ(script.actions.size(), 4u);
    EXPECT_EQ(script.actions[0].number, 2);
    EXPECT_EQ(script.actions[2].point.place, ExactPoint::FireStep);
    EXPECT_EQ(DescribePoint(script.actions[2].point), "fire step 8 after element 41 (yield 9)");
    EXPECT_EQ(ActionJson(script.actions[1]).dump(),
              R"({"minute":2,"do":"crew","resource":"Crew 1","points":[[10.0,10.0],[20.5,10.0]],"burnout":"right",)"
              R"("point":{"after_step":7,"pacing":true}})");
    EXPECT_EQ(ActionJson(script.actions[3]).dump(), R"({"minute":9,"do":"stop"})");
    EXPECT_EQ(script.actions[1].intent, "");  // a record without intents reads as it always did

    // An intent goes along with its action, and a hundred characters of any script are one line.
    const std::string flank = "hold the east flank before the wind shift \u2014 " + std::string(55, 'x') + "\u00e9";
    ActionScript planned = Script(Recorded(R"([{"minute": 2, "do": "callup", "resource": "Heli 1", "intent": ")" +
                                           flank + R"(", "point": {"after_step": 7}}])"));
    ASSERT_EQ(planned.actions.size(), 1u);
    EXPECT_EQ(planned.actions[0].intent, flank);
    EXPECT_EQ(ActionJson(planned.actions[0]).dump(),
              R"({"minute":2,"do":"callup","resource":"Heli 1","intent":")" + flank + R"(","point":{"after_step":7}})");
    std::string error;
    EXPECT_TRUE(CheckActions(*sim, script, &error)) << error;
    // Actions by minute need no version, whichever engine wrote them.
    EXPECT_EQ(Script(Recorded(R"([{"minute": 9, "do": "stop"}])", kPointVersion + 1)).actions.size(), 1u);

    struct Case {
        const char* action;
        const char* message;
    } refused[] = {
        {R"({"minute": 0, "do": "release", "resource": "Nobody"})",
         "action #1 (release \"Nobody\" at minute 0): the lesson has no resource of that name"},
        {R"({"minute": 0, "do": "tanker", "resource": "Crew 1", "points": [[1, 1], [5, 5]]})",
         "action #1 (tanker \"Crew 1\" at minute 0): Crew 1 is a crew, not an air tanker"},
        {R"({"minute": 0, "do": "marker", "resource": "Heli 1", "points": [[1, 1], [5, 5]]})",
         "action #1 (marker \"Heli 1\" at minute 0): only crews and equipment have a marker on the map"},
    };
    for (const Case& c : refused) {
        ActionScript bad = Script(std::string("[") + c.action + "]");
        EXPECT_FALSE(CheckActions(*sim, bad, &error));
        EXPECT_EQ(error, c.message);
    }

    // A point the run never reached is named after the run.
    sim->yield.steps = 7;
    EXPECT_FALSE(AllPointsReached(*sim, script, &error));
    EXPECT_EQ(error, "action #2 (callup \"Heli 1\" at minute 2): its point (after fire step 7) lies past the run's "
                     "end (after fire step 7)");
}

// Retelling: each action comes at its own point; one whose point was passed comes late, with a warning.
TEST_F(ActionsTest, ActionsComeAtTheirExactPoints) {
    ActionScript script = Script(Recorded(R"([
        {"minute": 0, "do": "callup", "resource": "Heli 1", "point": {"after_step": 3}},
        {"minute": 0, "do": "crew", "resource": "Crew 1", "points": [[100, 100], [140, 100]],
         "point": {"step": 5, "element": 12, "yield": 4}}
    ])"));
    std::ostringstream warn;
    sim->yield.steps = 2;
    ApplyActionsAtPoint(*sim, script, warn, "t");
    EXPECT_EQ(R(2).Status, "Callup");
    sim->yield.steps = 3;
    ApplyActionsAtPoint(*sim, script, warn, "t");
    EXPECT_EQ(R(2).Status, "Active");
    // The next one is in step 5: that step's fourth yield is asked to stop.
    EXPECT_EQ(sim->yield.stopStep, 5);
    EXPECT_EQ(sim->yield.stopYield, 4u);
    EXPECT_EQ(R(1).Activity, "Available");
    sim->yield.steps = 5;  // step 5 is over: the point has gone by
    ApplyActionsAtPoint(*sim, script, warn, "t");
    EXPECT_EQ(R(1).Activity, "Deployed");
    EXPECT_EQ(warn.str(), "t: action #2 (crew \"Crew 1\" at minute 0) comes late: the run passed its point (fire step "
                          "5 after element 12 (yield 4)) and stands after fire step 5\n");
}

// An instructor's inject in a record or a plan: read back as written, refused when malformed, queued
// for the next pass when due, skipped with a warning when the lesson cannot take it.
TEST_F(ActionsTest, InjectEntriesAreReadCheckedAndQueued) {
    const std::string record = R"({"version": 1, "trainee": "Ana Ruiz", "actions": [
        {"what": "inject", "minute": 2, "id": 4, "inject": {"kind": "spot", "x": 10, "y": 12},
         "point": {"after_step": 7}},
        {"minute": 2, "do": "callup", "resource": "Heli 1", "point": {"after_step": 7}},
        {"what": "inject", "minute": 3, "inject": {"kind": "failure", "resource": "Nobody", "minutes": 5},
         "point": {"after_step": 9}}
    ]})";
    ActionScript script = Script(record);
    EXPECT_EQ(script.trainee, "Ana Ruiz");
    // Forty accented letters are a seat's name, eighty bytes: a record carries it.
    EXPECT_EQ(Script(R"({"version": 1, "trainee": ")" + Repeat("\u00e9", 40) + R"(", "actions": []})").trainee,
              Repeat("\u00e9", 40));
    ASSERT_EQ(script.actions.size(), 3u);
    EXPECT_EQ(ActionJson(script.actions[0]).dump(),
              R"({"what":"inject","minute":2,"id":4,"inject":{"kind":"spot","x":10,"y":12},"point":{"after_step":7}})");
    EXPECT_EQ(DescribeAction(script.actions[2]), "#3 (inject failure at minute 3)");
    std::string error;
    EXPECT_TRUE(CheckActions(*sim, script, &error)) << error;  // injects are checked when due
    // A plan without points takes injects by minute.
    EXPECT_EQ(Script(R"([{"what": "inject", "minute": 5, "inject": {"kind": "end"}}])").actions[0].inject.kind,
              Inject::End);

    struct Case {
        std::string entry;
        std::string message;
    } refused[] = {
        {R"({"what": "wind", "minute": 1})", "action #1: \"what\" must be \"inject\""},
        {R"({"what": "inject", "minute": 1})", "action #1: \"inject\" is missing"},
        {R"({"what": "inject", "minute": 1, "do": "stop", "inject": {"kind": "end"}})",
         "action #1: an entry has \"do\" or \"what\", not both"},
        {R"({"what": "inject", "minute": 1, "resource": "A", "inject": {"kind": "end"}})",
         "action #1: an inject entry has no \"resource\""},
        {R"({"what": "inject", "minute": 1, "id": 0, "inject": {"kind": "end"}})",
         "action #1: \"id\" must be a whole number from 1 to 4294967295"},
        {R"({"what": "inject", "minute": 1, "inject": {"kind": "wind", "speed": 300, "direction": 0}})",
         "action #1: \"inject\": \"speed\" must be a whole number from 0 to 200"},
        {R"({"what": "inject", "inject": {"kind": "end"}})",
         "action #1: \"minute\" must be a number of minutes, 0 or more"},
        {R"({"what": "inject", "minute": 1, "inject": {"kind": "end"}, "point": {"after_step": 3, "pacing": true}})",
         "action #1: an inject's \"point\" must be {\"after_step\": S}"},
    };
    for (const Case& c : refused) {
        ActionScript kept = script;
        EXPECT_FALSE(ParseActions(Recorded("[" + c.entry + "]"), kept, &error)) << c.entry;
        EXPECT_EQ(error, c.message);
        EXPECT_EQ(kept.actions.size(), 3u);
    }
    for (const char* trainee : {R"(7)", R"("12345678901234567890123456789012345678901")"}) {
        EXPECT_FALSE(ParseActions(std::string(R"({"version": 1, "actions": [], "trainee": )") + trainee + "}", script,
                                  &error));
        EXPECT_EQ(error, "\"trainee\" must be a name of at most 40 characters");
    }

    // Retold: each inject is queued at the turn of its point, for the pass that follows; one the lesson
    // cannot take is skipped with the usual warning.
    std::ostringstream warn;
    sim->yield.steps = 7;
    ApplyActionsAtPoint(*sim, script, warn, "t");
    ASSERT_EQ(sim->injects.pending.size(), 1u);
    EXPECT_EQ(sim->injects.pending[0].id, 4u);
    EXPECT_EQ(R(2).Status, "Active");
    sim->yield.steps = 9;
    ApplyActionsAtPoint(*sim, script, warn, "t");
    EXPECT_EQ(sim->injects.pending.size(), 1u);
    EXPECT_EQ(warn.str(), "t: skipped action #3 (inject failure at minute 3): the lesson has no resource named \"Nobody\"\n");

    ActionScript byMinute = Script(R"([{"what": "inject", "minute": 4, "inject": {"kind": "message", "text": "hi"}}])");
    EXPECT_EQ(Apply(byMinute, 3), "");
    EXPECT_EQ(sim->injects.pending.size(), 1u);
    EXPECT_EQ(Apply(byMinute, 4), "");
    ASSERT_EQ(sim->injects.pending.size(), 2u);
    EXPECT_EQ(sim->injects.pending[1].text, "hi");
}

TEST(Intent, TypedTextBecomesOneBoundedLine) {
    const struct {
        std::string typed, kept;
    } cases[] = {
        {"", ""},
        {"  hold the east flank  ", "hold the east flank"},
        {"hold\nthe\tflank\r", "hold the flank"},
        {"hold\u202ethe\u0085flank", "hold the flank"},
        {std::string(120, 'x'), std::string(100, 'x')},
        // Cut between characters, never inside one.
        {std::string(99, 'x') + "\u00e9\u00e9", std::string(99, 'x') + "\u00e9"},
    };
    for (const auto& c : cases) EXPECT_EQ(OneLineIntent(c.typed), c.kept) << c.typed;
}

TEST_F(ActionsTest, ResourcesAsJson) {
    R(1).Cost = 12.5f;
    nlohmann::ordered_json j = ResourcesJson(*sim);
    ASSERT_EQ(j.size(), 2u);
    EXPECT_EQ(j[0].dump(), R"({"name":"Crew 1","kind":"Crew","status":"Active","activity":"Available","cost":12.5})");
    EXPECT_EQ(j[1]["kind"], "Helicopter");
    EXPECT_EQ(j[1]["activity"], "");
}

// Files that are no plan are refused with a clear reason, quickly, and leave the plan held as it was.
TEST(ActionsFile, UnreadableFilesAreRefusedAndChangeNothing) {
    TempDir dir;
    const std::string plan = dir.File("plan.json");
    {
        std::ofstream(plan) << R"([{"minute": 1, "do": "callup", "resource": "A"}])";
    }
    struct Case {
        std::string path;
        std::string message;
    } cases[] = {
        {dir.path(), "actions file " + dir.path() + " is a folder, not a file"},
        {dir.File("none.json"), "cannot open actions file " + dir.File("none.json")},
        {"/dev/zero", "actions file /dev/zero is a device, not a file"},
    };
    for (const Case& c : cases) {
        ActionScript script;
        std::string error;
        ASSERT_TRUE(ReadActions(plan, script, &error)) << error;
        EXPECT_FALSE(ReadActions(c.path, script, &error)) << c.path;
        EXPECT_EQ(error, c.message);
        ASSERT_EQ(script.actions.size(), 1u);
        EXPECT_EQ(script.actions[0].resource, "A");
    }
}

TEST(ActionsOption, RunnerTakesAnActionsFile) {
    HeadlessOptions o;
    std::string error;
    ASSERT_TRUE(ParseHeadlessArgs({"a.fgl", "--actions", "plan.json", "--json"}, o, &error)) << error;
    EXPECT_EQ(o.actionsPath, "plan.json");
    HeadlessOptions missing;
    EXPECT_FALSE(ParseHeadlessArgs({"a.fgl", "--actions"}, missing, &error));
    EXPECT_EQ(error, "--actions: 1 required FILE missing");
}

// A trainee can act as soon as the panel shows the arrival minute: actions at that minute are done then.
TEST(ActionsDemo, ActionsAtTheArrivalMinuteTakeEffect) {
    struct Case {
        const char* lesson;
        int32_t arrival;
        const char* plan;
        const char* resource;
        const char* activity;
        float cost;
    } cases[] = {
        {"01-grass-fire", 20,
         R"([{"minute": 20, "do": "equipment", "resource": "Dozer 41", "points": [[400, 306], [400, 200]]},
             {"minute": 20, "do": "callup", "resource": "Crew 3 - Ridge"}])",
         "Dozer 41", "Deployed", 0},
        {"02-brush-and-timber", 15,
         R"([{"minute": 15, "do": "helicopter", "resource": "Helicopter 7H", "at": [210, 400]},
             {"minute": 15, "do": "tanker", "resource": "Tanker 12", "points": [[180, 380], [240, 380]]}])",
         "Helicopter 7H", "Reload", 200},
    };
    const std::string dir = TORVEX_PROGRAM_DIR;
    for (const Case& c : cases) {
        const std::string lesson = dir + "/lessons/" + c.lesson + ".fgl";
        ASSERT_TRUE(std::ifstream(lesson)) << "demo lesson not built: " << lesson;
        HeadlessRun run(dir);
        std::string error;
        ASSERT_TRUE(run.Load(lesson, &error)) << error;
        ASSERT_TRUE(ParseActions(c.plan, run.script, &error)) << error;
        int32_t doneAt = -1;
        run.Play(c.arrival + 1, [&](Sim&, int32_t minute) {
            if (doneAt < 0 && run.script.actions[0].done && run.script.actions[1].done) doneAt = minute;
        });
        WarnUnfinishedActions(run.script, run.warn, "test");
        EXPECT_EQ(run.warn.str(), "") << c.lesson;
        EXPECT_EQ(doneAt, c.arrival) << c.lesson;
        const RosterState& roster = run.sim.roster;
        const int index = [&] {
            for (int i = 1; i <= roster.ResourceCount; ++i)
                if (Trim(roster.Roster[i].Name) == c.resource) return i;
            return 0;
        }();
        ASSERT_NE(index, 0);
        EXPECT_EQ(roster.Roster[index].Activity, c.activity) << c.lesson;
        EXPECT_GE(roster.Roster[index].Cost, c.cost) << c.lesson;
    }
}

// The timeline gives a tanker drop the length of the band laid, which the class's drop length cuts,
// not the length the trainee dragged.
TEST(ActionsDemo, TimelineGivesADropLineAsLaid) {
    const std::string dir = TORVEX_PROGRAM_DIR;
    const std::string lesson = dir + "/lessons/02-brush-and-timber.fgl";
    ASSERT_TRUE(std::ifstream(lesson)) << "demo lesson not built: " << lesson;
    HeadlessRun run(dir);
    std::string error;
    ASSERT_TRUE(run.Load(lesson, &error)) << error;
    ASSERT_TRUE(ParseActions(R"([{"minute": 15, "do": "tanker", "resource": "Tanker 12", "points": [[100, 300], [160, 300]]},
                                 {"minute": 15, "do": "tanker", "resource": "Tanker 12", "points": [[100, 300], [110, 300]]}])",
                             run.script, &error))
        << error;
    // 60 pixels dragged are 900 m; the class drops 400 m, which 26 whole pixels of 15 m hold.
    EXPECT_EQ(ActionText(run.sim, run.script.actions[0]), "Tanker 12: drop line 390 m");
    EXPECT_EQ(ActionText(run.sim, run.script.actions[1]), "Tanker 12: drop line 150 m");
}

// The demo lesson's sample plan: a dozer line from the road to the north edge holds the fire's east side.
TEST(ActionsDemo, DozerLineHoldsTheFire) {
    const std::string dir = TORVEX_PROGRAM_DIR;
    const std::string lesson = dir + "/lessons/01-grass-fire.fgl";
    const std::string plan = std::string(TORVEX_SOURCE_DIR) + "/lessons/actions/01-grass-fire.actions.json";
    ASSERT_TRUE(std::ifstream(lesson)) << "demo lesson not built: " << lesson;
    auto run = [&](bool withPlan, int& burnedEast) {
        HeadlessRun run(dir);
        std::string error;
        EXPECT_TRUE(run.Load(lesson, &error)) << error;
        if (withPlan) {
            EXPECT_TRUE(ReadActions(plan, run.script, &error)) << error;
        }
        HeadlessResult r = run.Play();
        EXPECT_EQ(run.warn.str(), "");
        EXPECT_EQ(r.stop, "fire stopped");
        const FireEngine& fire = run.sim.fire;
        burnedEast = 0;
        for (int y = 0; y < fire.GridHeight; ++y)
            for (int x = 201; x < fire.GridWidth; ++x) burnedEast += fire.Cell(x, y).ArrivalTime < 0;
        return r.hectares;
    };
    int eastWithout = 0, eastWith = 0;
    float without = run(false, eastWithout);
    float with = run(true, eastWith);
    EXPECT_GT(eastWithout, 1000);
    EXPECT_EQ(eastWith, 0);
    EXPECT_LT(with, without);
}

}  // namespace
}  // namespace torvex::test
