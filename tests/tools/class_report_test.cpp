// The class debrief: seats' records retold and ranked against the unfought fire, a record of
// another lesson reported beside the others, the same figures on one thread as on several, and
// torvex-run --class with its page and its errors.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "review/story.h"
#include "base/common.h"
#include "support/run_tool.h"
#include "base/formats.h"
#include "support/lesson_bytes.h"
#include "review/class_report.h"
#include "tools/run/runner.h"

namespace torvex::test {
namespace {

namespace fs = std::filesystem;

const std::string kLessons = std::string(TORVEX_PROGRAM_DIR) + "/lessons/";
const std::string kLesson = kLessons + "03-slash-fire.fgl";
const std::string kPlans = std::string(TORVEX_SOURCE_DIR) + "/tests/tools/class_plans/";

// A seat of the class: the plan its trainee followed, and what that run's own debrief gave.
struct Trainee {
    const char* file;     // the record's file name
    const char* trainee;  // its "trainee", or null (the file's name names the seat)
    const char* plan;     // the plan played to make the record
    const char* lesson;   // the lesson it was played on
    Headline headline = {};
    double saved = 0;     // against its own unfought fire, as its debrief scores it
};

// What the trainee's own debrief says of a record retold on a lesson: its headline, and the
// hectares saved against the unfought fire the debrief runs beside it.
std::pair<Headline, Baseline> OwnDebrief(const std::string& lesson, const std::string& record, PlanRun& run) {
    HeadlessOptions o;
    o.lessonPath = lesson;
    std::ostringstream err;
    EXPECT_EQ(RunPlan("test", o, record, TORVEX_PROGRAM_DIR, err, false, {}, run), 0) << err.str();
    const Headline h = TellRun(run.session->sim, run.record, record, false).headline;
    Baseline b;
    std::string error;
    EXPECT_TRUE(RunUnfought(run.session->sim, h.minutes, b, &error)) << error;
    return {h, b};
}

std::string ReadText(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

class ClassReportTest : public ::testing::Test {
protected:
    // The records, made once: each plan played headless as torvex-run plays it, its recorder's file
    // written as a seat's would be. Eli's record is of another lesson.
    static void SetUpTestSuite() {
        dir = new TempDir;
        ScopedEnv maps("TORVEX_MAP_DIR", dir->File("map"));
        for (Trainee& t : trainees) {
            PlanRun run;
            const std::string plan = t.plan[0] == '/' ? t.plan : kPlans + t.plan;
            const auto [headline, unfought] = OwnDebrief(kLessons + t.lesson, plan, run);
            t.headline = headline;
            t.saved = HectaresSaved(headline, unfought);
            nlohmann::ordered_json record = run.record.Json();
            if (t.trainee) record["trainee"] = t.trainee;
            std::ofstream(dir->File(t.file)) << record.dump(2);
        }
    }
    static void TearDownTestSuite() {
        delete dir;
        dir = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(fs::is_regular_file(kLesson)) << "demo lesson not built: " << kLesson; }

    static std::vector<SeatRecord> Records(bool withMisfit) {
        std::vector<SeatRecord> records;
        for (const Trainee& t : trainees) {
            if (!withMisfit && std::string(t.lesson) != "03-slash-fire.fgl") continue;
            SeatRecord r;
            std::string error;
            EXPECT_TRUE(ReadSeatRecord(dir->File(t.file), r, &error)) << error;
            records.push_back(r);
        }
        return records;
    }
    static ClassResults Build(const std::vector<SeatRecord>& records, int threads) {
        ClassOptions options;
        options.programDir = TORVEX_PROGRAM_DIR;
        options.threads = threads;
        ClassResults r;
        std::string error;
        EXPECT_TRUE(BuildClassResults(kLesson, records, options, r, &error)) << error;
        return r;
    }
    static const Trainee& Named(const std::string& name) {
        for (const Trainee& t : trainees)
            if ((t.trainee ? std::string(t.trainee) : fs::path(t.file).stem().string()) == name) return t;
        ADD_FAILURE() << "no trainee " << name;
        return trainees[0];
    }

    // Runs torvex-run with stdout captured and stderr in a file.
    static Ran Run(const std::string& args) {
        return RunTorvexRun(dir->File("map"), dir->File("stderr.txt"), args);
    }
    static std::string Q(const std::string& s) { return "'" + s + "'"; }

    static inline TempDir* dir = nullptr;
    static inline Trainee trainees[] = {
        {"ana.json", "Ana Ruiz", "ana.json", "03-slash-fire.fgl"},
        {"ben.json", nullptr, "ben.json", "03-slash-fire.fgl"},
        {"cy.json", "Cy Okafor", "cy.json", "03-slash-fire.fgl"},
        {"dee.json", "Dee Park", "dee.json", "03-slash-fire.fgl"},
        {"fay.json", "Fay Lund", "fay.json", "03-slash-fire.fgl"},  // did nothing, and got three injects
        {"eli.json", "Eli Strand", TORVEX_SOURCE_DIR "/lessons/actions/01-grass-fire.actions.json", "01-grass-fire.fgl"},
    };
    TempDir maps;
    ScopedEnv mapDir{"TORVEX_MAP_DIR", maps.path()};
};

TEST_F(ClassReportTest, RanksByHectaresThenCostAndScoresAgainstTheUnfoughtFire) {
    const ClassResults r = Build(Records(true), 0);
    ASSERT_EQ(r.seats.size(), 6u);
    ASSERT_TRUE(r.unfought);

    // Ana and Dee hold the fire to the same figure; Ana's plan costs less. Fay's spot fire and wind
    // put her last. Eli's record is another lesson's: listed, not ranked, and the others ranked all the same.
    const std::vector<std::pair<std::string, int>> expected = {
        {"Ana Ruiz", 1}, {"Dee Park", 2}, {"Cy Okafor", 3}, {"ben", 4}, {"Fay Lund", 5}, {"Eli Strand", 0}};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(r.seats[i].name, expected[i].first) << i;
        EXPECT_EQ(r.seats[i].rank, expected[i].second) << expected[i].first;
    }
    EXPECT_EQ(r.seats[0].hectaresTenths, r.seats[1].hectaresTenths);
    EXPECT_LT(r.seats[0].cost, r.seats[1].cost);

    const SeatResult& eli = r.seats[5];
    // Its record names the lesson it was made on.
    EXPECT_EQ(eli.fault, "recorded on lesson 01-grass-fire.fgl, not 03-slash-fire.fgl");
    EXPECT_TRUE(eli.map.rgb.empty());

    int32_t lastStop = 0;
    for (size_t i = 0; i < 5; ++i) {
        const SeatResult& s = r.seats[i];
        SCOPED_TRACE(s.name);
        EXPECT_TRUE(s.fault.empty()) << s.fault;
        // Retold, each record gives the run it was made from, with the figures of its own debrief.
        const Trainee& t = Named(s.name);
        EXPECT_EQ(s.hectaresText, HectaresText(t.headline.shownHectares));
        EXPECT_EQ(s.cost, t.headline.cost);
        EXPECT_EQ(s.stopMinute, t.headline.shownMinute);
        EXPECT_EQ(s.savedText, HectaresText(t.saved));
        // Saved: its unfought fire's figure shown less the seat's, exactly as the two read.
        const UnfoughtFire& unfought = r.unfoughtFires.at(static_cast<size_t>(s.unfought));
        EXPECT_EQ(s.savedTenths, unfought.tenths - s.hectaresTenths);
        EXPECT_NEAR(std::stod(s.savedText), std::stod(unfought.text) - std::stod(s.hectaresText), 1e-9);
        EXPECT_EQ(s.stop, "Simulation Terminated");
        EXPECT_EQ(s.hectaresByMinute.back(), static_cast<float>(t.headline.shownHectares));
        lastStop = std::max(lastStop, s.stopMinute);
        // The same crop for every map.
        EXPECT_EQ(s.map.width, r.crop.width);
        EXPECT_EQ(s.map.height, r.crop.height);
        EXPECT_EQ(s.map.rgb.size(), static_cast<size_t>(r.crop.width) * r.crop.height * 3);
    }
    // Ben and Fay did nothing and ran as long as the unfought fires: nothing saved. Fay's injects are
    // her scenario's: her unfought fire received them too, the others' none.
    ASSERT_EQ(r.unfoughtFires.size(), 2u);
    EXPECT_EQ(r.unfoughtFires[0].seats, (std::vector<std::string>{"Ana Ruiz", "Dee Park", "Cy Okafor", "ben"}));
    EXPECT_TRUE(r.unfoughtFires[0].injects.empty());
    EXPECT_EQ(r.unfoughtFires[1].seats, std::vector<std::string>{"Fay Lund"});
    EXPECT_EQ(r.unfoughtFires[1].injects.size(), 3u);
    for (const UnfoughtFire& f : r.unfoughtFires)
        EXPECT_EQ(f.map.rgb.size(), static_cast<size_t>(r.crop.width) * r.crop.height * 3);
    EXPECT_EQ(r.seats[3].savedText, "0");
    EXPECT_EQ(r.seats[4].savedText, "0");
    EXPECT_EQ(r.seats[4].unfought, 1);
    EXPECT_EQ(r.unfoughtMinute, lastStop);
    EXPECT_EQ(r.unfoughtTenths, r.seats[3].hectaresTenths);
    // A small fire: the crop holds it, not the whole map.
    EXPECT_LT(r.crop.width * r.crop.height, 512 * 512 / 2);
    // The injects Fay received, as her retold run carried them out; the others received none.
    const SeatResult& fay = r.seats[4];
    ASSERT_EQ(fay.injects.size(), 3u);
    const Inject::Kind kinds[] = {Inject::Spot, Inject::Message, Inject::Wind};
    const int32_t minutes[] = {30, 60, 90};
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(fay.injects[k].inject.kind, kinds[k]) << k;
        // Queued when the panel shows its minute, carried out by the next running pass.
        EXPECT_GE(fay.injects[k].minute, minutes[k]) << k;
        EXPECT_LE(fay.injects[k].minute, minutes[k] + 1) << k;
        EXPECT_EQ(fay.injects[k].effect, "done") << k;
    }
    EXPECT_EQ(fay.injects[0].inject.x, 140);
    EXPECT_TRUE(r.seats[0].injects.empty());
    // Cy's crew was overrun.
    EXPECT_EQ(r.seats[2].overrun, std::vector<std::string>{"Crew 7 - Timberline"});
}

// The trial's exercise on the grass fire, ended by the instructor: the end falls in a step that
// burns on, and rounds to the next minute, after the panel last showed its figures. The class gives
// each seat, and each unfought fire, what the seat's panel and own debrief gave, not the run's last step.
TEST_F(ClassReportTest, SeatsFiguresAreThoseOfTheirOwnDebrief) {
    const std::string lesson = kLessons + "01-grass-fire.fgl";
    std::vector<SeatRecord> records;
    for (const char* file : {"grass-ended-ana.json", "grass-ended-dee.json"}) {
        SeatRecord r;
        std::string error;
        ASSERT_TRUE(ReadSeatRecord(kPlans + file, r, &error)) << error;
        records.push_back(r);
    }
    ClassOptions options;
    options.programDir = TORVEX_PROGRAM_DIR;
    ClassResults r;
    std::string error;
    ASSERT_TRUE(BuildClassResults(lesson, records, options, r, &error)) << error;
    ASSERT_EQ(r.seats.size(), 2u);
    ASSERT_EQ(r.unfoughtFires.size(), 2u);  // Dee's spot fire is her scenario's alone
    const std::string page = ClassReportHtml(r);
    for (const SeatResult& s : r.seats) {
        SCOPED_TRACE(s.name);
        ASSERT_TRUE(s.fault.empty()) << s.fault;
        PlanRun run;
        const auto [h, unfought] = OwnDebrief(lesson, s.source, run);
        ASSERT_NE(Round32(run.result.hectares * 10.0f), Round32(h.shownHectares * 10.0)) << "the fixture's point";
        ASSERT_NE(h.minutes, h.shownMinute) << "the fixture's point";
        EXPECT_EQ(s.hectaresText, HectaresText(h.shownHectares));
        EXPECT_EQ(s.stopMinute, h.shownMinute);
        EXPECT_EQ(s.stopMinute, s.injects.back().minute);  // the instructor's end, as its log line gave it
        EXPECT_EQ(s.cost, h.cost);
        EXPECT_EQ(s.savedText, HectaresText(HectaresSaved(h, unfought)));
        const UnfoughtFire& fire = r.unfoughtFires.at(static_cast<size_t>(s.unfought));
        EXPECT_EQ(fire.text, HectaresText(unfought.shownHectares));
        EXPECT_EQ(fire.minute, unfought.shownMinute);
        EXPECT_EQ(s.hectaresByMinute.back(), static_cast<float>(h.shownHectares));  // the curve ends where the panel did
        // The page's stop, elapsed and clock, is the panel's.
        EXPECT_NE(page.find("Stop: Simulation Terminated at " + ElapsedText(h.shownMinute) + " (" +
                            ClockText(r.startTime, h.shownMinute) + ")"),
                  std::string::npos);
    }
    EXPECT_EQ(r.seats[0].savedText, ".7");  // Ana's dozer saved a little before it was overrun
}

TEST_F(ClassReportTest, SeatsRetoldAtOnceGiveWhatEachGivesOneAtATime) {
    const std::vector<SeatRecord> records = Records(true);
    const ClassResults one = Build(records, 1), many = Build(records, 4);
    ASSERT_EQ(one.seats.size(), many.seats.size());
    ASSERT_EQ(one.unfoughtFires.size(), many.unfoughtFires.size());
    for (size_t f = 0; f < one.unfoughtFires.size(); ++f) {
        EXPECT_EQ(one.unfoughtFires[f].hectares, many.unfoughtFires[f].hectares);
        EXPECT_EQ(one.unfoughtFires[f].byMinute, many.unfoughtFires[f].byMinute);
        EXPECT_EQ(one.unfoughtFires[f].seats, many.unfoughtFires[f].seats);
    }
    for (size_t i = 0; i < one.seats.size(); ++i) {
        const SeatResult &a = one.seats[i], &b = many.seats[i];
        SCOPED_TRACE(a.name);
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.fault, b.fault);
        EXPECT_EQ(a.hectares, b.hectares);
        EXPECT_EQ(a.cost, b.cost);
        EXPECT_EQ(a.stopMinute, b.stopMinute);
        EXPECT_EQ(a.overrun, b.overrun);
        EXPECT_EQ(a.hectaresByMinute, b.hectaresByMinute);
        EXPECT_TRUE(a.map.rgb == b.map.rgb);
        EXPECT_EQ(a.warnings, b.warnings);
        EXPECT_EQ(a.savedTenths, b.savedTenths);
        EXPECT_EQ(a.injects.size(), b.injects.size());
    }
}

TEST_F(ClassReportTest, TorvexRunPrintsTheRankingAndWritesThePage) {
    const std::string page = dir->File("class.html");
    std::string records;
    for (const char* f : {"ben.json", "fay.json", "ana.json", "cy.json", "dee.json"}) records += " " + Q(dir->File(f));
    const Ran r = Run(Q(kLesson) + " --class" + records + " --report " + Q(page));
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream lines(r.out);
    std::vector<std::string> got;
    for (std::string l; std::getline(lines, l);) got.push_back(l);
    ASSERT_EQ(got.size(), 7u) << r.out;
    EXPECT_EQ(got[0].rfind("1  Ana Ruiz  hectares ", 0), 0u) << got[0];
    EXPECT_EQ(got[3].rfind("4  ben  hectares ", 0), 0u) << got[3];
    EXPECT_NE(got[3].find("saved 0  overruns 0  stop Simulation Terminated at 3 hr "), std::string::npos) << got[3];
    EXPECT_EQ(got[4].rfind("5  Fay Lund  hectares ", 0), 0u) << got[4];
    EXPECT_EQ(got[5].rfind("unfought fire for Ana Ruiz, Dee Park, Cy Okafor, ben  hectares ", 0), 0u) << got[5];
    EXPECT_EQ(got[6].rfind("unfought fire for Fay Lund  hectares ", 0), 0u) << got[6];

    const std::string html = ReadText(page);
    for (const char* name : {"Ana Ruiz", "Dee Park", "Cy Okafor", "ben", "Unfought fire", "Hectares saved",
                             "Elapsed time (hours)", "<svg",
                             "Inject: spot fire at cell 140, 96", "Inject: wind 20 mi/h from 250"})
        EXPECT_NE(html.find(name), std::string::npos) << name;
    size_t maps = 0;
    for (size_t at = 0; (at = html.find("src=\"data:image/webp;base64,", at)) != std::string::npos; ++at) ++maps;
    EXPECT_EQ(maps, 7u);  // the seats' and the two unfought fires'
    // Self-contained: nothing fetched from elsewhere.
    EXPECT_EQ(html.find("src=\"http"), std::string::npos);

    const Ran json = Run(Q(kLesson) + " --class" + records + " --json");
    ASSERT_EQ(json.status, 0) << json.err;
    const nlohmann::json j = nlohmann::json::parse(json.out);
    ASSERT_EQ(j["seats"].size(), 5u);
    EXPECT_EQ(j["seats"][0]["name"], "Ana Ruiz");
    EXPECT_EQ(j["seats"][0]["rank"], 1);
    EXPECT_NEAR(j["seats"][0]["hectares_saved"].get<double>(),
                j["seats"][0]["unfought_hectares"].get<double>() - j["seats"][0]["hectares"].get<double>(), 1e-9);
    EXPECT_EQ(j["seats"][0]["unfought_hectares"], j["unfought"]["hectares"]);
    EXPECT_EQ(j["seats"][4]["injects"][0]["inject"]["kind"], "spot");
    EXPECT_EQ(j["seats"][4]["injects"][0]["effect"], "done");

    // With a record of another lesson: the others still ranked and the page written; the status says so.
    fs::remove(page);
    const Ran misfit = Run(Q(kLesson) + " --class" + records + " " + Q(dir->File("eli.json")) + " --report " + Q(page));
    EXPECT_EQ(misfit.status, 2);
    EXPECT_NE(misfit.out.find("1  Ana Ruiz"), std::string::npos) << misfit.out;
    EXPECT_NE(misfit.out.find("-  Eli Strand  fault: "), std::string::npos) << misfit.out;
    EXPECT_NE(misfit.err.find(dir->File("eli.json") + ": "), std::string::npos) << misfit.err;
    EXPECT_TRUE(fs::is_regular_file(page));
}

// A record that is a record but whose actions do not hold is one seat's fault: the others are ranked,
// the page is written, and the status says a seat was left out; its name is taken only when plain.
TEST_F(ClassReportTest, RecordsWhoseActionsDoNotHoldAreListedBesideTheRanking) {
    struct Case {
        const char* file;
        const char* json;
        const char* seat;
        const char* fault;
    } cases[] = {
        {"offmap.json",
         R"({"version": 1, "trainee": "Mallory", "actions": [{"minute": 5, "do": "crew", "resource": "Crew 7 - Timberline", "points": [[9999, 9999], [1, 1]]}]})",
         "Mallory", "action #1: the point [9999, 9999] is off the map (0 to 511)"},
        {"engine99.json",
         R"({"version": 99, "trainee": "Otto", "actions": [{"minute": 5, "do": "stop", "point": {"after_step": 4}}]})",
         "Otto", "action #1: its point was recorded by another version of the engine (version 99"},
        {"reversed.json",
         "{\"version\": 1, \"trainee\": \"Mal\\u202Elory\", \"actions\": [{\"minute\": -1, \"do\": \"stop\"}]}",
         "reversed", "\"trainee\" must be a name without control characters"},
    };
    const std::string page = dir->File("faulty-class.html");
    std::string args = Q(kLesson) + " --class " + Q(dir->File("ana.json"));
    for (const Case& c : cases) {
        std::ofstream(dir->File(c.file)) << c.json;
        args += " " + Q(dir->File(c.file));
    }
    const Ran r = Run(args + " --report " + Q(page));
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out.rfind("1  Ana Ruiz  hectares ", 0), 0u) << r.out;
    EXPECT_TRUE(fs::is_regular_file(page));
    const std::string html = ReadText(page);
    EXPECT_NE(html.find("Ana Ruiz"), std::string::npos);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_NE(r.out.find(std::string("-  ") + c.seat + "  fault: " + c.fault), std::string::npos) << r.out;
        EXPECT_NE(r.err.find(dir->File(c.file) + ": " + c.fault), std::string::npos) << r.err;
        EXPECT_NE(html.find(c.seat), std::string::npos);
    }
}

TEST_F(ClassReportTest, TorvexRunRefusesBadRecordsAndAnUnwritablePageBeforeRunning) {
    std::ofstream(dir->File("broken.json")) << "{\"version\": 1, \"actions\": [";
    const std::string ana = Q(dir->File("ana.json"));
    struct Case {
        std::string args;
        int status;
        std::string message;
    } cases[] = {
        {ana + " " + Q(dir->File("broken.json")), 2, dir->File("broken.json") + ": not valid JSON"},
        {ana + " " + Q(dir->File("absent.json")), 2, dir->File("absent.json") + ": cannot be read"},
        {ana + " --report " + Q(dir->File("no-folder/class.html")), 2,
         "cannot write " + dir->File("no-folder/class.html") + ": the folder " + dir->File("no-folder") +
             " does not exist"},
        {ana + " --actions " + ana, 2, "--class does not go with --actions"},
    };
    const Ran noLesson = Run(Q(dir->File("absent.fgl")) + " --class " + ana);
    EXPECT_EQ(noLesson.status, 2);
    EXPECT_NE(noLesson.err.find("cannot open lesson " + dir->File("absent.fgl")), std::string::npos) << noLesson.err;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const Ran r = Run(Q(kLesson) + " --class " + c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    EXPECT_FALSE(fs::exists(dir->File("no-folder")));
}

// A class of two from figures alone: Ana ranked with two injects, Eli with a fault.
ClassResults SmallClass() {
    ClassResults r;
    r.lesson = "/lessons/03-slash-fire.fgl";
    r.startTime = 660;
    r.unfought = true;
    r.unfoughtMinute = 211;
    r.unfoughtText = "56.5";
    r.unfoughtByMinute = {0, 1, 2};
    r.unfoughtFires.emplace_back();
    r.unfoughtFires[0].text = "56.5";
    r.unfoughtFires[0].byMinute = r.unfoughtByMinute;
    r.unfoughtFires[0].seats = {"Ana <Ruiz>"};
    SeatResult ana;
    ana.name = "Ana <Ruiz>";
    ana.rank = 1;
    ana.hectaresText = "33.8";
    ana.savedText = "22.7";
    ana.stop = "Simulation Terminated";
    ana.stopMinute = 211;
    ana.hectaresByMinute = {0, 1, 1.5f};
    ana.map = {2, 1, {255, 0, 0, 0, 0, 255}};
    AppliedInject spot;
    spot.inject.kind = Inject::Spot;
    spot.inject.x = 120;
    spot.inject.y = 88;
    spot.minute = 40;
    spot.effect = "done";
    AppliedInject late;
    late.inject.kind = Inject::Delay;
    late.inject.resource = "Helicopter 3";
    late.inject.minutes = 30;
    late.minute = 90;
    late.effect = "no effect: Helicopter 3 is on site";
    ana.injects = {spot, late};
    SeatResult eli;
    eli.name = "Eli";
    eli.source = "eli.json";
    eli.fault = "action #1: the lesson has no resource of that name";
    r.seats = {ana, eli};
    return r;
}

// The page from figures alone: each seat's injects with their effects, names made safe, a seat with
// a fault said as such.
TEST(ClassReportPage, ShowsEachSeatsInjectsAndFaults) {
    const std::string html = ClassReportHtml(SmallClass());
    for (const std::string& text :
         {std::string("<td>11:40</td><td>0 hr 40</td><td class=\"wrap\">Inject: spot fire at cell 120, 88</td>"
                      "<td class=\"wrap\">done</td>"),
          std::string("Inject: Helicopter 3 delayed 30 minutes</td><td class=\"wrap\">no effect: Helicopter 3 is on site"),
          std::string("Ana &lt;Ruiz&gt;"), std::string("Not ranked: action #1: the lesson has no resource of that name"),
          std::string("data:image/webp;base64,")})
        EXPECT_NE(html.find(text), std::string::npos) << text;
    EXPECT_EQ(html.find("Ana <Ruiz>"), std::string::npos);
}

// Text from a trainee or the instructor may be one long word. It must break where it stands, not
// widen the page: in a table only cells that may break inside a word take it (the others keep
// their columns' words whole), elsewhere the page's own wrapping does.
TEST(ClassReportPage, LongWordsBreakRatherThanWidenThePage) {
    ClassResults r = SmallClass();
    const std::string name(40, 'N'), message(480, 'M'), effect = "refused: " + std::string(200, 'E'),
                      intent(90, 'I'), fault(300, 'F'), warning(300, 'W');
    SeatResult& ana = r.seats[0];
    ana.name = name;
    ana.injects[0].inject.kind = Inject::Message;
    ana.injects[0].inject.text = message;
    ana.injects[1].effect = effect;
    ana.intents = {"0 hr 21: Dozer 41: line 4590 m \u2014 " + intent};
    ana.warnings = warning;
    r.unfoughtFires[0].seats = {name};
    r.seats[1].fault = fault;
    const std::string html = ClassReportHtml(r);
    ASSERT_NE(html.find(".wrap, .legend li { overflow-wrap: anywhere; }"), std::string::npos);
    ASSERT_NE(html.find("body { overflow-wrap: break-word; }"), std::string::npos);
    for (const std::string& word : {name, message, effect.substr(9), intent, fault, warning}) {
        size_t shown = 0;
        for (size_t at = 0; (at = html.find(word, at)) != std::string::npos; at += word.size()) {
            const std::string before = html.substr(0, at);
            if (before.rfind('<') != std::string::npos && before.rfind('<') > before.rfind('>')) continue;  // an attribute
            ++shown;
            const size_t cell = before.rfind("<td"), closed = before.rfind("</td>");
            if (cell == std::string::npos || (closed != std::string::npos && closed > cell)) continue;
            const std::string tag = before.substr(cell, before.find('>', cell) - cell);
            EXPECT_NE(tag.find("class=\"wrap\""), std::string::npos) << word.substr(0, 12) << "... in " << tag;
        }
        EXPECT_GT(shown, 0u) << word.substr(0, 12);
    }
}

// On terrain the class's maps are what the trainees' windows showed: the ground under its hillshade,
// the fire's own colours kept, so a seat and the unfought fire read alike.
TEST(ClassReportTerrain, FinalMapsCarryTheHillshadeOverTheGroundOnly) {
    TempDir dir;
    ScopedEnv maps("TORVEX_MAP_DIR", dir.File("map"));
    std::ofstream(dir.File("idle.json")) << "{\"version\": 1, \"actions\": []}";
    HeadlessOptions o;
    o.lessonPath = kLessons + "04-ridge-and-valley.fgl";
    PlanRun run;
    std::ostringstream err;
    ASSERT_EQ(RunPlan("test", o, dir.File("idle.json"), TORVEX_PROGRAM_DIR, err, false, {}, run), 0) << err.str();
    std::ofstream(dir.File("ana.json")) << run.record.Json().dump(2);
    SeatRecord record;
    std::string error;
    ASSERT_TRUE(ReadSeatRecord(dir.File("ana.json"), record, &error)) << error;
    ClassOptions options;
    options.programDir = TORVEX_PROGRAM_DIR;
    ClassResults r;
    ASSERT_TRUE(BuildClassResults(o.lessonPath, {record}, options, r, &error)) << error;
    ASSERT_EQ(r.seats.size(), 1u);

    const Sim& sim = run.session->sim;
    const std::vector<uint32_t>& ground = sim.display.Ground;
    int groundPixels = 0, shaded = 0, fire = 0;
    for (const RgbPicture* map : {&r.seats[0].map, &r.unfoughtFires.at(0).map}) {
        ASSERT_EQ(map->rgb.size(), size_t(r.crop.width) * r.crop.height * 3);
        for (int y = 0; y < r.crop.height; ++y)
            for (int x = 0; x < r.crop.width; ++x) {
                const size_t at = size_t(r.crop.y + y) * MapPicture::kSize + r.crop.x + x;
                const uint32_t painted = sim.picture.pixels[at];
                const uint8_t* shown = &map->rgb[(size_t(y) * r.crop.width + x) * 3];
                const uint32_t colour = shown[0] | (shown[1] << 8) | (uint32_t(shown[2]) << 16);
                if (painted != ground[at]) {
                    ++fire;
                    EXPECT_EQ(colour, painted) << "burned pixel " << x << "," << y;
                } else {
                    ++groundPixels;
                    if (colour != painted) ++shaded;
                }
            }
    }
    EXPECT_GT(fire, 0);
    EXPECT_GT(shaded, groundPixels / 2) << "the ridges' faces are lit or darkened";
}

// A trainee who stops their own run early, having done nothing, saved nothing: the unfought fire is
// weighed at their stop, not at the minute the rest of the class reached.
TEST(ClassReportEarlyStop, StoppingEarlySavesNothing) {
    TempDir dir;
    ScopedEnv maps("TORVEX_MAP_DIR", dir.File("map"));
    std::ofstream(dir.File("stop.plan.json")) << R"([{"minute": 30, "do": "stop"}])";
    HeadlessOptions o;
    o.lessonPath = kLessons + "01-grass-fire.fgl";
    std::vector<SeatRecord> records;
    for (const auto& [name, plan] : {std::pair<std::string, std::string>{"Lea", dir.File("stop.plan.json")},
                                     {"Max", TORVEX_SOURCE_DIR "/lessons/actions/01-grass-fire.actions.json"}}) {
        PlanRun run;
        std::ostringstream err;
        ASSERT_EQ(RunPlan("test", o, plan, TORVEX_PROGRAM_DIR, err, false, {}, run), 0) << err.str();
        nlohmann::ordered_json record = run.record.Json();
        record["trainee"] = name;
        std::ofstream(dir.File(name + ".json")) << record.dump(2);
        SeatRecord r;
        std::string error;
        ASSERT_TRUE(ReadSeatRecord(dir.File(name + ".json"), r, &error)) << error;
        records.push_back(r);
    }
    ClassOptions options;
    options.programDir = TORVEX_PROGRAM_DIR;
    ClassResults r;
    std::string error;
    ASSERT_TRUE(BuildClassResults(o.lessonPath, records, options, r, &error)) << error;
    ASSERT_EQ(r.unfoughtFires.size(), 1u);
    for (const SeatResult& s : r.seats) {
        SCOPED_TRACE(s.name);
        if (s.name == "Lea") {
            EXPECT_LT(s.stopMinute, r.unfoughtFires[0].minute);
            EXPECT_EQ(s.savedTenths, 0) << s.savedText;
        } else {
            EXPECT_EQ(s.savedTenths, r.unfoughtFires[0].tenths - s.hectaresTenths);
            EXPECT_GT(s.savedTenths, 0);
        }
    }
}

}  // namespace
}  // namespace torvex::test
