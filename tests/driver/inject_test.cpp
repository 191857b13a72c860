// Injects: what is accepted and refused, each kind's effect, and where in the loop they take effect.
#include <gtest/gtest.h>

#include "app/run_control.h"
#include "driver/inject.h"
#include "support/sim_fixture.h"

namespace torvex::test {
namespace {

using nlohmann::json;

// Each text is parsed and written back out with InjectJson, and the two dumps must match byte for
// byte. The expected side is parsed as ordered_json, so InjectJson must emit keys in the order
// they appear here: kind first, then the kind's own fields. The list covers the edge values each
// range allows, non-ASCII resource names and text, and both the timed and the permanent failure.
TEST(ParseInject, AcceptedInjectsComeBackAsWritten) {
    const char* accepted[] = {
        R"({"kind":"spot","x":120,"y":88})",
        R"({"kind":"spot","x":0,"y":255})",
        R"({"kind":"wind","speed":25,"direction":270})",
        R"({"kind":"wind","speed":0,"direction":360})",
        R"({"kind":"wind","speed":200,"direction":0})",
        R"({"kind":"failure","resource":"Dozer 41","minutes":60})",
        R"({"kind":"failure","resource":"Dozer 41","permanent":true})",
        R"({"kind":"failure","resource":"Équipe 3","minutes":32766})",
        R"({"kind":"delay","resource":"Crew 7","minutes":1})",
        R"({"kind":"message","text":"Radio: the road at Pine Flat is closed. Ünïcode ok"})",
        R"({"kind":"end"})",
    };
    for (const char* text : accepted) {
        Inject in;
        std::string error;
        ASSERT_TRUE(ParseInject(json::parse(text), in, &error)) << text << ": " << error;
        // The dumps are compared as whole strings, so this checks key order, the exact field set
        // and number formatting together.
        EXPECT_EQ(InjectJson(in).dump(), nlohmann::ordered_json::parse(text).dump()) << text;
    }
    // A failure for a time may say it is not permanent; it is written without.
    Inject in;
    // Passing nullptr for the error shows the error pointer may be left out when the caller
    // expects success.
    ASSERT_TRUE(ParseInject(json::parse(R"({"kind":"failure","resource":"D","permanent":false,"minutes":5})"), in,
                            nullptr));
    EXPECT_EQ(InjectJson(in).dump(), R"({"kind":"failure","resource":"D","minutes":5})");
    // The exercise protocol grows by adding fields: there an inject's unknown keys are ignored.
    std::string error;
    // By default a key a kind doesn't know is refused, as the "z" case in the next test shows.
    // UnknownFields::Ignore accepts such a key and drops it, so it is not written back out.
    ASSERT_TRUE(ParseInject(json::parse(R"({"kind":"spot","x":1,"y":2,"radius":3})"), in, &error,
                            UnknownFields::Ignore)) << error;
    EXPECT_EQ(InjectJson(in).dump(), R"({"kind":"spot","x":1,"y":2})");
}

// Every refusal must return false with one exact reason string and leave the target Inject
// unchanged. A single sentence for "kind" covers a missing key, an unknown word and a non-string
// value alike. Range errors are reported per field, and the rule for text and resource names also
// refuses U+0085 and the direction-override and isolate characters.
TEST(ParseInject, RefusedInjectsSayWhyAndChangeNothing) {
    // This sets the text limit at both ends: "a" plus these 500 bytes makes 501 and is refused,
    // while the 500 bytes alone are accepted at the end of the test.
    const std::string text500(500, 'a');
    struct Case {
        std::string json;
        std::string reason;
    } cases[] = {
        {R"([1])", "an inject must be a JSON object"},
        {R"({"x":1})", "\"kind\" must be spot, wind, failure, delay, message or end"},
        {R"({"kind":"flood"})", "\"kind\" must be spot, wind, failure, delay, message or end"},
        {R"({"kind":7})", "\"kind\" must be spot, wind, failure, delay, message or end"},
        {R"({"kind":"end","id":3})", "an inject of kind end has no \"id\""},
        {R"({"kind":"spot","x":1,"y":2,"z":3})", "an inject of kind spot has no \"z\""},
        {R"({"kind":"spot","x":1})", "\"y\" must be a whole number from 0 to 255"},
        {R"({"kind":"spot","x":256,"y":2})", "\"x\" must be a whole number from 0 to 255"},
        {R"({"kind":"spot","x":-1,"y":2})", "\"x\" must be a whole number from 0 to 255"},
        {R"({"kind":"spot","x":1.5,"y":2})", "\"x\" must be a whole number from 0 to 255"},
        {R"({"kind":"spot","x":"1","y":2})", "\"x\" must be a whole number from 0 to 255"},
        {R"({"kind":"spot","x":18446744073709551615,"y":2})", "\"x\" must be a whole number from 0 to 255"},
        {R"({"kind":"wind","speed":201,"direction":0})", "\"speed\" must be a whole number from 0 to 200"},
        {R"({"kind":"wind","speed":20,"direction":361})", "\"direction\" must be a whole number from 0 to 360"},
        {R"({"kind":"failure","resource":"D"})", "\"minutes\" must be a whole number from 1 to 32766"},
        {R"({"kind":"failure","resource":"D","minutes":0})", "\"minutes\" must be a whole number from 1 to 32766"},
        {R"({"kind":"failure","resource":"D","minutes":32767})", "\"minutes\" must be a whole number from 1 to 32766"},
        {R"({"kind":"failure","resource":"D","permanent":1})", "\"permanent\" must be true or false"},
        {R"({"kind":"failure","resource":"D","permanent":true,"minutes":5})",
         "a permanent failure has no \"minutes\""},
        {R"({"kind":"failure","minutes":5})",
         "\"resource\" must be a resource name of 1 to 40 bytes of UTF-8 without control characters"},
        {R"({"kind":"delay","resource":"","minutes":5})",
         "\"resource\" must be a resource name of 1 to 40 bytes of UTF-8 without control characters"},
        {R"({"kind":"delay","resource":"12345678901234567890123456789012345678901","minutes":5})",
         "\"resource\" must be a resource name of 1 to 40 bytes of UTF-8 without control characters"},
        {R"({"kind":"message","text":""})",
         "\"text\" must be a text of 1 to 500 bytes of UTF-8 without control characters"},
        {R"({"kind":"message","text":"two\nlines"})",
         "\"text\" must be a text of 1 to 500 bytes of UTF-8 without control characters"},
        {R"({"kind":"message","text":"bell\u0085"})",
         "\"text\" must be a text of 1 to 500 bytes of UTF-8 without control characters"},
        {R"({"kind":"message","text":"a)" + text500 + R"("})",
         "\"text\" must be a text of 1 to 500 bytes of UTF-8 without control characters"},
        {R"({"kind":"message","text":["hi"]})",
         "\"text\" must be a text of 1 to 500 bytes of UTF-8 without control characters"},
        // A direction override could make a message or a name read otherwise than it is.
        {R"({"kind":"message","text":"Radio: \u202eevif ta pots"})",
         "\"text\" must be a text of 1 to 500 bytes of UTF-8 without control characters"},
        {R"({"kind":"delay","resource":"Crew\u2066 7","minutes":5})",
         "\"resource\" must be a resource name of 1 to 40 bytes of UTF-8 without control characters"},
    };
    // The target is preset to a spot at x 9 before each parse, so a parse that half-filled it
    // before failing would show here.
    for (const Case& c : cases) {
        Inject in;
        in.kind = Inject::Spot;
        in.x = 9;
        std::string error;
        EXPECT_FALSE(ParseInject(json::parse(c.json), in, &error)) << c.json;
        EXPECT_EQ(error, c.reason) << c.json;
        EXPECT_EQ(in.kind, Inject::Spot);
        EXPECT_EQ(in.x, 9);
    }
    // Text that is not UTF-8 (a JSON made in the program, not parsed) is refused too.
    Inject in;
    std::string error;
    // A json built in code can hold a string that is not valid UTF-8, unlike one from json::parse,
    // so the validation cannot rely on the parser having refused it.
    EXPECT_FALSE(ParseInject(json{{"kind", "message"}, {"text", "caf\xe9"}}, in, &error));
    // The longest text is accepted.
    EXPECT_TRUE(ParseInject(json{{"kind", "message"}, {"text", text500}}, in, &error)) << error;
}

// DescribeInject makes the wording that the timeline and the record entries show, so any change
// here also changes the expected texts in the retell tests.
TEST(DescribeInject, TheTimelinesWords) {
    auto parsed = [](const char* text) {
        Inject in;
        EXPECT_TRUE(ParseInject(json::parse(text), in, nullptr)) << text;
        return DescribeInject(in);
    };
    EXPECT_EQ(parsed(R"({"kind":"spot","x":120,"y":88})"), "Inject: spot fire at cell 120, 88");
    EXPECT_EQ(parsed(R"({"kind":"wind","speed":25,"direction":270})"), "Inject: wind 25 mi/h from 270\u00b0");
    EXPECT_EQ(parsed(R"({"kind":"failure","resource":"Dozer 41","minutes":60})"),
              "Inject: failure of Dozer 41 for 60 minutes");
    EXPECT_EQ(parsed(R"({"kind":"failure","resource":"Dozer 41","permanent":true})"),
              "Inject: failure of Dozer 41 for the rest of the run");
    // One minute is written in the singular, with no "s".
    EXPECT_EQ(parsed(R"({"kind":"delay","resource":"Crew 7","minutes":1})"), "Inject: Crew 7 delayed 1 minute");
    EXPECT_EQ(parsed(R"({"kind":"message","text":"Radio check"})"), "Inject: message \"Radio check\"");
    EXPECT_EQ(parsed(R"({"kind":"end"})"), "Inject: end of the exercise");
}

// The fixture is a one-cell-ignition lesson with a hand-built roster. Tests index the roster with
// R(i) from 1, because slot 0 is kept empty and ResourceCount counts from 1.
class InjectTest : public ::testing::Test, public SimFixture {
protected:
    void SetUp() override {
        LoadInMemory(PlainConditions(), {MakeEvent(600, "IGNITE", 128, 128), MakeEvent(600, "ARRIVAL")},
                     UniformMapBitmap(1));
        // Resizing to 1 clears the loaded roster but keeps the unused slot 0, so the first Add
        // lands at index 1.
        auto& roster = sim->roster.Roster;
        roster.resize(1);
        Add("Dozer 41", "Equipment ", "Active", 0);
        Add("Crew 7", "Crew      ", "Active", 0);
        Add("Tanker 12", "Tanker    ", "Callup", 0);
        // The name is repeated at index 4 so tests can check that an inject naming it touches
        // every entry, not just the first match.
        Add("Dozer 41", "Equipment ", "Active", 0);  // two entries of one name: both are concerned
        Add("Crew 8", "Crew      ", "Released", 0);
        sim->unpaced = true;
        // The passes that the tests run only take effect while the run is playing.
        PlayClicked(*sim, true);
    }
    // Every resource starts with CallupDelay 20, the base that the delay cases add to (20 + 15 =
    // 35). Kind strings are padded to ten characters, which is why the messages show wide gaps, as
    // in "Equipment  Dozer 41".
    void Add(const char* name, const char* kind, const char* status, int16_t busyUntil) {
        Resource r;
        r.Name = name;
        r.Kind = kind;
        r.Status = status;
        r.Activity = "Available";
        r.BusyUntil = busyUntil;
        r.CallupDelay = 20;
        sim->roster.Roster.push_back(r);
        // ResourceCount is kept equal to the highest index in use, so it excludes slot 0.
        sim->roster.ResourceCount = static_cast<int16_t>(sim->roster.Roster.size() - 1);
    }
    // Parsed runs both the format check and the check against the lesson. A failure is reported
    // but the Inject is still returned, so the test goes on.
    Inject Parsed(const std::string& text) {
        Inject in;
        std::string error;
        EXPECT_TRUE(ParseInject(json::parse(text), in, &error)) << error;
        EXPECT_TRUE(CheckInject(*sim, in, &error)) << error;
        return in;
    }
    // Queues the inject and runs one pass of the loop; the effect it was carried out with.
    std::string Apply(const std::string& text) {
        // Apply expects one running pass to consume the whole queue. It returns the effect
        // recorded for the last inject applied.
        QueueInject(*sim, Parsed(text));
        RunPass(*sim);
        EXPECT_TRUE(sim->injects.pending.empty());
        return sim->injects.applied.back().effect;
    }
    Resource& R(int i) { return sim->roster.Roster[i]; }
};

// A case with an empty reason must pass CheckInject; any other case must fail with exactly that
// reason. The "dozer 41" case shows that names are matched case-sensitively.
TEST_F(InjectTest, CheckedAgainstTheLesson) {
    struct Case {
        const char* json;
        const char* reason;  // "" when it fits
    } cases[] = {
        {R"({"kind":"spot","x":255,"y":255})", ""},
        {R"({"kind":"failure","resource":"Dozer 41","minutes":5})", ""},
        {R"({"kind":"failure","resource":"dozer 41","minutes":5})", "the lesson has no resource named \"dozer 41\""},
        {R"({"kind":"delay","resource":"Nobody","minutes":5})", "the lesson has no resource named \"Nobody\""},
        {R"({"kind":"message","text":"hello"})", ""},
    };
    for (const Case& c : cases) {
        Inject in;
        ASSERT_TRUE(ParseInject(json::parse(c.json), in, nullptr));
        std::string error;
        EXPECT_EQ(CheckInject(*sim, in, &error), *c.reason == '\0') << c.json;
        if (*c.reason) {
            EXPECT_EQ(error, c.reason);
        }
    }
    // A smaller grid than the format allows: its cells only.
    sim->fire.GridWidth = 100;
    Inject in;
    ASSERT_TRUE(ParseInject(json::parse(R"({"kind":"spot","x":100,"y":3})"), in, nullptr));
    std::string error;
    EXPECT_FALSE(CheckInject(*sim, in, &error));
    EXPECT_EQ(error, "the cell 100, 3 is not on the map (100 by 256 cells)");
}

// The Applies run in sequence on one sim, so state carries from one to the next, and the count of
// six at the end includes every one of them.
TEST_F(InjectTest, EachKindHasTheEffectOfItsEventWord) {
    EXPECT_EQ(Apply(R"({"kind":"spot","x":40,"y":50})"), "done");
    EXPECT_LT(sim->fire.Cell(40, 50).ArrivalTime, 0);  // lit, as an IGNITE event lights it

    EXPECT_EQ(Apply(R"({"kind":"wind","speed":25,"direction":90})"), "done");
    EXPECT_EQ(sim->run.WindSpeed, 25);
    EXPECT_EQ(sim->run.WindDirection, 90);

    // The minute comes from truncating SimTime: 10.25 gives minute 10, so a 30-minute failure sets
    // BusyUntil to 10 + 30 = 40.
    sim->run.SimTime = 10.25f;
    EXPECT_EQ(Apply(R"({"kind":"failure","resource":"Dozer 41","minutes":30})"), "done");
    EXPECT_EQ(R(1).Activity, "Disabled");
    EXPECT_EQ(R(1).BusyUntil, 40);
    EXPECT_EQ(R(4).Activity, "Disabled");
    EXPECT_EQ(R(2).Activity, "Available");
    EXPECT_EQ(ui.messages.back(), "Equipment  Dozer 41 temporarily disabled");
    EXPECT_EQ(sim->injects.applied.back().minute, 10);
    EXPECT_EQ(Apply(R"({"kind":"failure","resource":"Crew 7","permanent":true})"), "done");
    // A permanent failure sets BusyUntil to 32767, the value the delay test treats as "never".
    EXPECT_EQ(R(2).BusyUntil, 32767);
    EXPECT_EQ(ui.messages.back(), "Crew       Crew 7 disabled forever");

    EXPECT_EQ(Apply(R"({"kind":"message","text":"Radio: check in"})"), "done");
    EXPECT_EQ(ui.messages.back(), "Radio: check in");
    EXPECT_EQ(ui.messageBoxes.back(), "Radio: check in");

    EXPECT_EQ(Apply(R"({"kind":"end"})"), "done");
    EXPECT_EQ(sim->run.RunState, "STOP");
    EXPECT_EQ(ui.messages.back(), "Simulation Terminated");
    EXPECT_TRUE(ui[Control::cmdReplay].visible);
    EXPECT_EQ(sim->injects.applied.size(), 6u);
}

// A delay holds back only a resource still on its way: travelling after its call-up, or not yet called.
TEST_F(InjectTest, DelayHoldsBackOnlyAResourceOnItsWay) {
    // The cases run in order on shared state, so each one sees what the earlier cases left behind.
    sim->run.SimTime = 12;
    R(2).BusyUntil = 20;   // Crew 7: called up, arrives at 20
    R(2).Activity = "";
    R(1).BusyUntil = 40;   // Dozer 41: there, disabled until 40
    R(1).Activity = "Disabled";
    R(4).BusyUntil = 32767;  // the other Dozer 41: disabled for good
    R(4).Activity = "";
    struct Case {
        const char* json;
        const char* effect;
        int index;
        int16_t busyUntil, callupDelay;
        const char* message;  // the message line, "" when unchanged
    } cases[] = {
        {R"({"kind":"delay","resource":"Crew 7","minutes":30})", "done", 2, 50, 20, "Crew       Crew 7 delayed 30 minutes"},
        {R"({"kind":"delay","resource":"Tanker 12","minutes":15})", "done", 3, 0, 35,
         "Tanker     Tanker 12 delayed 15 minutes"},
        {R"({"kind":"delay","resource":"Dozer 41","minutes":15})", "no effect: Dozer 41 is not on its way", 1, 40, 20, ""},
        {R"({"kind":"delay","resource":"Crew 8","minutes":15})", "no effect: Crew 8 is not on its way", 5, 0, 20, ""},
        // Never past BusyUntil's "never".
        {R"({"kind":"delay","resource":"Crew 7","minutes":32766})", "done", 2, 32766, 20,
         "Crew       Crew 7 delayed 32766 minutes"},
        {R"({"kind":"delay","resource":"Tanker 12","minutes":32766})", "done", 3, 0, 32766,
         "Tanker     Tanker 12 delayed 32766 minutes"},
    };
    // On every case the permanently disabled Dozer 41 must stay at 32767. A delay naming "Dozer
    // 41" must therefore leave both entries alone, because neither is on its way.
    for (const Case& c : cases) {
        const std::string before = ui[Control::lblMsg].text;
        ASSERT_EQ(R(4).BusyUntil, 32767);
        sim->run.SimTime = 12;
        // The fifth case shows the cap. Crew 7 is at 50 after the first case, and 50 + 32766 would
        // pass 32767, so BusyUntil stops at 32766. The Tanker's 35 + 32766 is capped the same way,
        // at 32766 for CallupDelay.
        EXPECT_EQ(Apply(c.json), c.effect) << c.json;
        EXPECT_EQ(R(c.index).BusyUntil, c.busyUntil) << c.json;
        EXPECT_EQ(R(c.index).CallupDelay, c.callupDelay) << c.json;
        // An inject with no effect must not rewrite the message line, so the label's earlier text
        // is expected back.
        EXPECT_EQ(ui[Control::lblMsg].text, *c.message ? std::string(c.message) : before) << c.json;
    }
}

// Carried out in the running pass right after the script's events, stamped with the steps done; a
// paused run keeps them; a new run forgets them.
TEST_F(InjectTest, TakenInTheNextRunningPassAfterTheEvents) {
    // Two running passes leave two fire steps done, and that count is the stamp expected on the
    // injects below.
    RunPass(*sim);
    RunPass(*sim);
    const int64_t steps = sim->yield.steps;
    ASSERT_EQ(steps, 2);
    // PauseClicked toggles: this call pauses, and the second call below resumes.
    PauseClicked(*sim);
    QueueInject(*sim, Parsed(R"({"kind":"message","text":"one"})"));
    QueueInject(*sim, Parsed(R"({"kind":"wind","speed":3,"direction":45})"));
    RunPass(*sim);
    EXPECT_EQ(sim->injects.pending.size(), 2u);  // paused: not yet
    PauseClicked(*sim);
    RunPass(*sim);
    ASSERT_EQ(sim->injects.applied.size(), 2u);
    EXPECT_EQ(sim->injects.applied[0].inject.text, "one");  // in the order queued
    // Both injects carry the step count from before the resumed pass's own fire step. That shows
    // they were applied ahead of it, and that the paused pass ran no step.
    EXPECT_EQ(sim->injects.applied[0].afterStep, steps);
    EXPECT_EQ(sim->injects.applied[1].afterStep, steps);
    EXPECT_EQ(sim->run.WindDirection, 45);

    // A wind change in the script and an inject due in one pass: the inject comes after the event.
    ScenarioEvent wind = MakeEvent(600, "WIND CHANGE");
    wind.NewWindDirection = 180;
    wind.NewWindSpeed = 9;
    sim->lesson.ScenarioEvents.push_back(wind);
    QueueInject(*sim, Parsed(R"({"kind":"wind","speed":4,"direction":300})"));
    // The scripted change to 180 and the inject to 300 are both due in this pass. Ending at 300
    // with the event marked Done shows the inject ran after the event.
    RunPass(*sim);
    EXPECT_EQ(sim->run.WindDirection, 300);
    EXPECT_EQ(sim->lesson.ScenarioEvents.back().Done, kTrue);

    QueueInject(*sim, Parsed(R"({"kind":"end"})"));
    // Starting a new run empties both the queue and the list of applied injects, so nothing
    // carries across runs.
    PlayClicked(*sim, true);
    EXPECT_TRUE(sim->injects.pending.empty());
    EXPECT_TRUE(sim->injects.applied.empty());
}

// One checked when it was queued but no longer fitting when due (a lesson swapped under it) is not
// carried out.
TEST_F(InjectTest, OneThatNoLongerFitsIsRefusedWhenDue) {
    QueueInject(*sim, Parsed(R"({"kind":"failure","resource":"Crew 7","minutes":5})"));
    // The resource is renamed after its check passed. When the inject comes due it is checked
    // again, and it is recorded as "refused: " followed by CheckInject's reason, with the roster
    // left untouched.
    sim->roster.Roster[2].Name = "Crew 9";
    RunPass(*sim);
    EXPECT_EQ(sim->injects.applied.back().effect, "refused: the lesson has no resource named \"Crew 7\"");
    EXPECT_EQ(R(2).Activity, "Available");
}

}  // namespace
}  // namespace torvex::test
