// torvex-run as a process: minute lines, the PNG of the burn, a repeatable second run, JSON, exit codes.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "app/actions.h"
#include "app/exact_point.h"
#include "app/headless.h"
#include "app/recorder.h"
#include "app/sim.h"
#include "lesson/lesson.h"
#include "support/lesson_builder.h"
#include "support/png_pixels.h"
#include "support/run_tool.h"
#include "support/sim_fixture.h"

namespace torvex::test {
namespace {

namespace fs = std::filesystem;


class RunToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("torvex-run-test-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "map");
        // A grass lesson: one ignition in the middle at 13:00, the end of the exercise at 13:15.
        LessonFile l;
        l.Conditions = Conditions(10);
        l.Events = {MakeEvent(780, "IGNITE", 128, 128), MakeEvent(795, "END OF SIMULATION")};
        lesson = Write(l, "small.fgl");
    }
    void TearDown() override { fs::remove_all(dir); }

    // Grass lessons: 6 % dead and 100 % live fuel moisture, the wind from the west.
    static InitialConditions Conditions(int16_t windMph) {
        InitialConditions ic;
        ic.ConditionsSet = 1;
        ic.StartWindSpeed = windMph;
        ic.StartWindDirection = 270;
        ic.Moisture1Hour = ic.Moisture10Hour = ic.Moisture100Hour = 6;
        ic.MoistureHerbaceous = ic.MoistureWoody = 100;
        ic.TimeRatio = 10;
        return ic;
    }
    // The lesson on a uniform grass map, written into the test's folder.
    fs::path Write(LessonFile l, const std::string& name) {
        l.MapBitmap = UniformMapBitmap(1);
        const fs::path path = dir / name;
        WriteFileBytes(path.string(), SerialiseLesson(l));
        return path;
    }

    // Runs the tool with stdout captured; stderr goes to a file of its own.
    Ran Run(const std::string& args, const std::string& shell = "") {
        return RunTorvexRun((dir / "map").string(), (dir / "stderr.txt").string(), args, shell);
    }
    std::string Stderr() {
        std::ifstream f(dir / "stderr.txt");
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
    std::string Quoted(const fs::path& p) { return "'" + p.string() + "'"; }

    fs::path dir, lesson;
};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

TEST_F(RunToolTest, PrintsTheMinutesWritesTheBurnAndRepeatsItself) {
    const fs::path png = dir / "final.png";
    Ran first = Run(Quoted(lesson) + " --png " + Quoted(png));
    ASSERT_EQ(first.status, 0) << Stderr();
    const std::vector<std::string> lines = Lines(first.out);
    ASSERT_GE(lines.size(), 10u) << first.out;
    EXPECT_EQ(lines.front(), "minute 0  day 1  13:00  elapsed 0 hr 0  hectares 0  cost $0  wind 16 km/h from 270");
    // The end falls due in the first pass that shows 13:15 or later (a step may cross half a minute).
    const std::string& last = lines[lines.size() - 2];
    EXPECT_TRUE(last.rfind("minute 15  day 1  13:15  elapsed 0 hr 15  hectares ", 0) == 0 ||
                last.rfind("minute 16  day 1  13:16  elapsed 0 hr 16  hectares ", 0) == 0)
        << last;
    EXPECT_EQ(lines.back().rfind("stop: end of simulation", 0), 0u) << lines.back();

    // The burn shows on the picture: the ignition cell's pixels are burned black on the blue background.
    std::ifstream f(png, std::ios::binary);
    RgbImage picture;
    std::string error;
    ASSERT_TRUE(DecodePng(std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), {}), picture, &error)) << error;
    ASSERT_EQ(picture.width, 512);
    auto rgb = [&](int x, int y) { return picture.At(x, y); };
    EXPECT_EQ(rgb(256, 256), (std::array<int, 3>{0, 0, 0}));
    EXPECT_NE(rgb(5, 5), (std::array<int, 3>{0, 0, 0}));

    Ran second = Run(Quoted(lesson));
    ASSERT_EQ(second.status, 0) << Stderr();
    EXPECT_EQ(second.out, first.out);
}

TEST_F(RunToolTest, JsonAndArrivalGrid) {
    const fs::path grid = dir / "arrival.asc";
    Ran r = Run(Quoted(lesson) + " --minutes 8 --json --arrival-grid " + Quoted(grid));
    ASSERT_EQ(r.status, 0) << Stderr();
    const nlohmann::json j = nlohmann::json::parse(r.out);
    ASSERT_TRUE(j["minutes"].is_array());
    const nlohmann::json& m0 = j["minutes"][0];
    EXPECT_EQ(m0["minute"], 0);
    for (const char* key : {"day", "time", "elapsed", "hectares", "cost", "wind_kph", "wind_direction"})
        EXPECT_TRUE(m0[key].is_string()) << key;
    EXPECT_EQ(m0["time"], "13:00");
    const nlohmann::json& fin = j["final"];
    EXPECT_EQ(fin["stop"], "minutes");
    EXPECT_GE(fin["sim_time"].get<double>(), 8.0);
    EXPECT_GT(fin["burned_cells"].get<int>(), 0);
    EXPECT_TRUE(fin["burning_cells"].is_number());
    EXPECT_GT(fin["hectares"].get<double>(), 0);

    std::ifstream g(grid);
    std::vector<std::string> rows;
    for (std::string l; std::getline(g, l);) rows.push_back(l);
    ASSERT_EQ(rows.size(), 6u + 256u);
    EXPECT_EQ(rows[5], "NODATA_value -9999");
    std::istringstream row(rows[6 + 128]);
    std::vector<std::string> cells{std::istream_iterator<std::string>(row), {}};
    ASSERT_EQ(cells.size(), 256u);
    EXPECT_EQ(cells[128], "1");  // lit by the event at the first step, fire time 1
    EXPECT_EQ(cells[0], "-9999");
}

// A lesson that carries its place on the ground gets its arrival grid placed there: the corner and
// cell size from its georeference, its coordinate system in a .prj beside it, so that GIS lays the
// grid on the map's ground. A lesson with no place, or one a grid cannot hold, keeps the grid as it was.
TEST_F(RunToolTest, ArrivalGridOfAPlacedLessonLiesOnItsMapsCoordinates) {
    const std::string utm =
        "PROJCS[\"WGS 84 / UTM zone 11N\",GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,"
        "298.257223563]],PRIMEM[\"Greenwich\",0],UNIT[\"degree\",0.0174532925199433]],PROJECTION[\"Transverse_Mercator\"],"
        "PARAMETER[\"latitude_of_origin\",0],PARAMETER[\"central_meridian\",-117],PARAMETER[\"scale_factor\",0.9996],"
        "PARAMETER[\"false_easting\",500000],PARAMETER[\"false_northing\",0],UNIT[\"metre\",1]]";
    LessonFile l;
    l.Conditions = Conditions(10);
    l.Events = {MakeEvent(780, "IGNITE", 128, 128), MakeEvent(795, "END OF SIMULATION")};
    l.MapBitmap = UniformMapBitmap(1);
    const std::vector<uint8_t> plain = SerialiseLesson(l);
    auto placedBy = [&](const std::array<double, 6>& gt) {
        nlohmann::ordered_json j;
        j["crs"] = utm;
        j["transform"] = gt;
        std::vector<uint8_t> bytes = plain;
        const std::string block = std::string(kGeoreferenceMagic) + j.dump() + "\n";
        bytes.insert(bytes.end(), block.begin(), block.end());
        return bytes;
    };
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        std::vector<std::string> header;  // xllcorner, yllcorner, cellsize
        bool prj;
    } cases[] = {
        {"placed on UTM, 20 m cells", placedBy({431000.5, 20, 0, 3990000, 0, -20}),
         {"xllcorner 431000.5", "yllcorner 3984880", "cellsize 20"}, true},
        {"no place", plain, {"xllcorner 0", "yllcorner 0", "cellsize 30"}, false},
        {"rotated cells, which a grid cannot hold", placedBy({431000, 20, 1, 3990000, 1, -20}),
         {"xllcorner 0", "yllcorner 0", "cellsize 30"}, false},
    };
    std::string cellsOfThePlain;
    for (const auto& c : cases) {
        const fs::path file = dir / "placed.fgl", grid = dir / "placed.asc", prj = dir / "placed.prj";
        fs::remove(prj);
        WriteFileBytes(file.string(), c.bytes);
        const Ran r = Run(Quoted(file) + " --minutes 8 --arrival-grid " + Quoted(grid));
        ASSERT_EQ(r.status, 0) << c.name << ": " << Stderr();
        std::ifstream g(grid);
        std::vector<std::string> rows;
        for (std::string line; std::getline(g, line);) rows.push_back(line);
        ASSERT_EQ(rows.size(), 6u + 256u) << c.name;
        EXPECT_EQ(std::vector<std::string>(rows.begin() + 2, rows.begin() + 5), c.header) << c.name;
        // The cells are the run's whatever the place.
        std::string cells;
        for (size_t i = 5; i < rows.size(); ++i) cells += rows[i] + "\n";
        if (cellsOfThePlain.empty()) cellsOfThePlain = cells;
        EXPECT_EQ(cells, cellsOfThePlain) << c.name;
        ASSERT_EQ(fs::exists(prj), c.prj) << c.name;
        if (c.prj) {
            std::ifstream p(prj);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(p), {}), utm + "\n") << c.name;
        }
    }
}

// A lesson written in the Western 8-bit code page: the program matches its names as bytes (the class,
// "Callup", the injured resource), prints them as UTF-8 and takes them from a UTF-8 actions file.
TEST_F(RunToolTest, Windows1252NamesAreMatchedAsBytesAndPrintedAsUtf8) {
    LessonFile l;
    l.Conditions = Conditions(5);
    const ResourceClass crews = ClassBuilder().Name("Brigade l\xE9g\xE8re").Ground("Crew", 10);
    l.Classes = {crews};
    const LessonResource first = ResourceBuilder().Name("\xC9quipe 1").Of(crews);
    l.Resources = {first, ResourceBuilder().Name("R\xE9serve").Of(crews).Callup(5)};
    ScenarioEvent injury = MakeEvent(782, "INJURY/FAILURE");
    injury.ResourceName = first.Name;
    injury.Permanent = 1;
    l.Events = {MakeEvent(780, "IGNITE", 128, 128), MakeEvent(780, "ARRIVAL"), injury};
    const fs::path french = Write(l, "equipe.fgl");
    const fs::path plan = dir / "plan.json";
    std::ofstream(plan) << R"([{"minute": 1, "do": "callup", "resource": "R\u00e9serve"}])";

    Ran r = Run(Quoted(french) + " --minutes 5 --json --actions " + Quoted(plan));
    ASSERT_EQ(r.status, 0) << Stderr();
    EXPECT_EQ(Stderr(), "");
    const nlohmann::json resources = nlohmann::json::parse(r.out)["final"]["resources"];
    ASSERT_EQ(resources.size(), 2u);
    EXPECT_EQ(resources[0]["name"], "\xC3\x89quipe 1");
    EXPECT_EQ(resources[0]["kind"], "Crew");
    EXPECT_EQ(resources[0]["activity"], "Disabled");
    EXPECT_EQ(resources[1]["name"], "R\xC3\xA9serve");
    EXPECT_EQ(resources[1]["status"], "Active");
}

TEST_F(RunToolTest, RefusesBadArgumentsAndUnreadableLessonsWithStatusTwo) {
    const fs::path junk = dir / "junk.fgl";
    std::ofstream(junk) << "not a lesson";
    const fs::path stranger = dir / "stranger.json";
    std::ofstream(stranger) << R"([{"minute": 1, "do": "callup", "resource": "Nobody"}])";
    // A fire that would start off the map is refused as torvex-lesson check refuses it.
    LessonFile off;
    off.Conditions = Conditions(10);
    off.Events = {MakeEvent(780, "IGNITE", 300, 10), MakeEvent(795, "END OF SIMULATION")};
    const fs::path offMap = Write(off, "off.fgl");
    for (const std::string& args :
         {Quoted(lesson) + " --minutes 0", Quoted(junk), Quoted(dir / "missing.fgl"),
          Quoted(lesson) + " --frame-minutes 0", Quoted(lesson) + " --animation run.png",
          Quoted(lesson) + " --actions " + Quoted(stranger), Quoted(offMap)}) {
        Ran r = Run(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_TRUE(r.out.empty());
        const std::vector<std::string> err = Lines(Stderr());
        ASSERT_EQ(err.size(), 1u) << Stderr();
        EXPECT_EQ(err[0].rfind("torvex-run: ", 0), 0u);
    }
    EXPECT_NE(Stderr().find("events[0]: ignition cell (300, 10) lies outside the 256 x 256 map"), std::string::npos)
        << Stderr();
}

// An exact point the run never reaches is refused after the run, naming the entry.
TEST_F(RunToolTest, AnExactPointPastTheEndIsRefused) {
    const fs::path late = dir / "late.json";
    std::ofstream(late) << "{\"version\": " << kPointVersion
                        << R"(, "actions": [{"minute": 1, "do": "stop", "point": {"after_step": 999999}}]})";
    Ran r = Run(Quoted(lesson) + " --actions " + Quoted(late));
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(Stderr().find("action #1 (stop at minute 1): its point (after fire step 999999) lies past the run's end"),
              std::string::npos)
        << Stderr();
    // The JSON of such a run says it is not the plan's.
    r = Run(Quoted(lesson) + " --json --actions " + Quoted(late));
    EXPECT_EQ(r.status, 2);
    const nlohmann::json j = nlohmann::json::parse(r.out);
    ASSERT_EQ(j["refused"].size(), 1u) << r.out;
    EXPECT_NE(j["refused"][0].get<std::string>().find("lies past the run's end"), std::string::npos);
}

// Outputs are checked before the run and written only when the run did what its plan asked: an
// action the run never reached (by exact point or by minute) writes nothing, unless --minutes cut
// the run short on purpose.
TEST_F(RunToolTest, OutputsAreCheckedFirstAndWrittenOnlyWhenAllCanBe) {
    const fs::path late = dir / "late.json", past = dir / "past.json";
    std::ofstream(late) << "{\"version\": " << kPointVersion
                        << R"(, "actions": [{"minute": 1, "do": "stop", "point": {"after_step": 999999}}]})";
    std::ofstream(past) << R"([{"minute": 40, "do": "stop"}])";
    fs::create_directories(dir / "out");
    const fs::path out = dir / "out";
    auto with = [&](const fs::path& png, const fs::path& report) {
        return " --png " + Quoted(png) + " --report " + Quoted(report) + " --animation " + Quoted(out / "run.gif") +
               " --arrival-grid " + Quoted(out / "grid.asc");
    };
    const std::string outputs = with(out / "map.png", out / "review.html");
    struct Case {
        std::string args;
        int status;
        bool ran;         // minute lines printed
        bool written;       // the four outputs there
        std::string err;    // what stderr holds
        std::string shell;  // run before the tool
    } cases[] = {
        {"--actions " + Quoted(late) + outputs, 2, true, false,
         "action #1 (stop at minute 1): its point (after fire step 999999) lies past the run's end", ""},
        {"--actions " + Quoted(past) + outputs, 2, true, false,
         "action #1 (stop at minute 40) was never done: the run ended at minute 15\ntorvex-run: nothing written\n", ""},
        {"--minutes 5 --actions " + Quoted(past) + outputs, 0, true, true,
         "action #1 (stop at minute 40) was never done: the run ended at minute 5 (--minutes cut the run short)\n", ""},
        {with(dir / "missing" / "map.png", out / "review.html"), 2, false, false,
         "torvex-run: cannot write " + (dir / "missing" / "map.png").string() + ": the folder " +
             (dir / "missing").string() + " does not exist\n",
         ""},
        {with(out / "map.png", out), 2, false, false,
         "torvex-run: cannot write " + out.string() + ": it is a folder, not a file\n", ""},
        // Never over what the run reads, nor two outputs in one file.
        {with(lesson, out / "review.html"), 2, false, false,
         "torvex-run: cannot write " + lesson.string() + ": it is the lesson, which this command reads\n", ""},
        {"--actions " + Quoted(past) + " --minutes 5" + with(out / "map.png", past), 2, false, false,
         "torvex-run: cannot write " + past.string() + ": it is the plan, which this command reads\n", ""},
        {with(out / "map.png", out / "." / "map.png"), 2, false, false,
         "torvex-run: cannot write " + (out / "." / "map.png").string() + ": it is also the output " +
             (out / "map.png").string() + "\n",
         ""},
        // A disk that fills while the outputs are written: none of them, and no stage left behind.
        {outputs, 1, true, false, ": File too large\n",
         "trap '' XFSZ; ulimit -f 200; "},
        {outputs, 0, true, true, "", ""},
    };
    for (const Case& c : cases) {
        for (const char* f : {"map.png", "review.html", "run.gif", "grid.asc"}) fs::remove(out / f);
        const Ran r = Run(Quoted(lesson) + " " + c.args, c.shell);
        EXPECT_EQ(r.status, c.status) << c.args;
        EXPECT_EQ(r.out.find("minute 1 ") != std::string::npos, c.ran) << c.args;
        const std::string err = Stderr();
        if (c.err.empty())
            EXPECT_EQ(err, "") << c.args;
        else
            EXPECT_NE(err.find(c.err), std::string::npos) << c.args << "\n" << err;
        for (const char* f : {"map.png", "review.html", "run.gif", "grid.asc"})
            EXPECT_EQ(fs::exists(out / f), c.written) << c.args << ": " << f;
        // No half-written file is left behind under another name either.
        EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), c.written ? 4 : 0) << c.args;
    }
}

// A standard output that cannot take the run (a full disk) is a failure, whichever form it has.
TEST_F(RunToolTest, AFullStandardOutputIsAFailure) {
    for (const std::string form : {"", " --json", " --baseline"}) {
        const Ran r = Run(Quoted(lesson) + form + " >/dev/full");
        EXPECT_EQ(r.status, 1) << form;
        EXPECT_EQ(Stderr().rfind("torvex-run: cannot write the standard output (", 0), 0u) << form << ": " << Stderr();
        EXPECT_EQ(Lines(Stderr()).size(), 1u) << Stderr();
    }
}

// A seat's record with injects, written by a run in this process, retold by the program: the same fire.
// A plan's inject the lesson cannot take is skipped with a warning.
TEST_F(RunToolTest, RetellsTheInjectsOfARecord) {
    ScopedEnv mapDir("TORVEX_MAP_DIR", (dir / "map").string());
    HeadlessUi ui;
    FakeClock clock;
    Sim sim{ui, clock};
    sim.programDir = TORVEX_PROGRAM_DIR;
    sim.unpaced = true;
    std::string error;
    ASSERT_TRUE(LoadHeadlessLesson(sim, ui, lesson.string(), &error)) << error;
    const std::pair<int32_t, const char*> planned[] = {{2, R"({"kind":"spot","x":60,"y":200})"},
                                                       {4, R"({"kind":"wind","speed":30,"direction":0})"}};
    size_t next = 0;
    Recorder record;
    record.Start(sim);
    const HeadlessResult live = RunHeadless(
        sim, ui, 0,
        [&](Sim& s, int32_t minute) {
            for (; next < std::size(planned) && planned[next].first <= minute; ++next) {
                Inject in;
                ASSERT_TRUE(ParseInject(nlohmann::json::parse(planned[next].second), in, &error)) << error;
                QueueInject(s, in);
            }
        },
        {}, [&] { record.AfterPass(sim); });
    ASSERT_EQ(sim.injects.applied.size(), 2u);
    const fs::path recordPath = dir / "seat.json";
    std::ofstream(recordPath) << record.Json().dump(1);

    Ran r = Run(Quoted(lesson) + " --json --actions " + Quoted(recordPath));
    ASSERT_EQ(r.status, 0) << Stderr();
    EXPECT_EQ(Stderr(), "");
    const nlohmann::json j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["final"]["stop"], "end of simulation");
    EXPECT_EQ(j["final"]["burned_cells"], sim.fire.BurnedOutCount);
    EXPECT_EQ(j["final"]["burning_cells"], sim.fire.BurningCount);
    ASSERT_EQ(j["minutes"].size(), live.minutes.size());
    EXPECT_EQ(j["minutes"].back()["hectares"], live.minutes.back().hectares);
    EXPECT_EQ(j["minutes"].back()["wind_direction"], "0");

    const fs::path plan = dir / "plan.json";
    std::ofstream(plan) << R"([{"what": "inject", "minute": 1, "inject": {"kind": "failure", "resource": "Nobody",
                                "permanent": true}}])";
    r = Run(Quoted(lesson) + " --minutes 3 --actions " + Quoted(plan));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(Stderr(), "torvex-run: skipped action #1 (inject failure at minute 1): the lesson has no resource named "
                        "\"Nobody\"\n");
}

// The review outputs: the unfought fire in the summary and the JSON, the HTML page, the animations.
TEST_F(RunToolTest, BaselineReportAndAnimations) {
    const fs::path html = dir / "review.html", gif = dir / "run.gif", webp = dir / "run.webp";
    Ran r = Run(Quoted(lesson) + " --baseline --json --report " + Quoted(html) + " --animation " + Quoted(gif));
    ASSERT_EQ(r.status, 0) << Stderr();
    const nlohmann::json j = nlohmann::json::parse(r.out);
    // No actions: the unfought fire is this fire.
    EXPECT_EQ(j["final"]["baseline"]["hectares"], j["final"]["hectares"]);
    EXPECT_EQ(j["final"]["baseline"]["burned_cells"], j["final"]["burned_cells"]);
    EXPECT_EQ(j["final"]["hectares_saved"], 0.0);

    std::ifstream page(html);
    const std::string text((std::istreambuf_iterator<char>(page)), {});
    for (const char* part : {"<h1>After-action review</h1>", "Score against the unfought fire", "<svg",
                             "Unfought fire", "Ignition at cell (128, 128)", "Simulation Terminated",
                             "data:image/webp;base64,"})
        EXPECT_NE(text.find(part), std::string::npos) << part;
    EXPECT_EQ(text.find("src=\"http"), std::string::npos);  // nothing fetched from elsewhere

    std::ifstream g(gif, std::ios::binary);
    std::string head(6, '\0');
    g.read(head.data(), 6);
    EXPECT_EQ(head, "GIF89a");
    EXPECT_EQ(fs::status(gif).permissions() & fs::perms::others_read, fs::perms::others_read);

    r = Run(Quoted(lesson) + " --animation " + Quoted(webp) + " --frame-minutes 5");
    ASSERT_EQ(r.status, 0) << Stderr();
    std::ifstream w(webp, std::ios::binary);
    std::string riff(12, '\0');
    w.read(riff.data(), 12);
    EXPECT_EQ(riff.substr(0, 4), "RIFF");
    EXPECT_EQ(riff.substr(8, 4), "WEBP");

    // Without asking, nothing is written.
    const auto before = std::distance(fs::directory_iterator(dir), fs::directory_iterator());
    r = Run(Quoted(lesson) + " --baseline");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("baseline: unfought fire "), std::string::npos);
    EXPECT_NE(r.out.find("; hectares saved 0\n"), std::string::npos) << r.out;
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), before + 0);
}

// The GIF of the sample plan: a clock on every frame; after the map's last change only the run's
// end, held, where the fire kept the run going hours longer with nothing painted (before, hundreds
// of frames alike to the pixel).
TEST_F(RunToolTest, AnimationEndsWithTheLastChangeAndHoldsTheEnd) {
    const std::string demo = TORVEX_PROGRAM_DIR "/lessons/01-grass-fire.fgl";
    const std::string plan = TORVEX_SOURCE_DIR "/lessons/actions/01-grass-fire.actions.json";
    const fs::path gifPath = dir / "run.gif";
    const Ran r = Run("'" + demo + "' --json --actions '" + plan + "' --animation " + Quoted(gifPath));
    ASSERT_EQ(r.status, 0) << Stderr();
    const int end = static_cast<int>(std::lround(nlohmann::json::parse(r.out)["final"]["sim_time"].get<double>()));

    int code = 0;
    GifFileType* gif = DGifOpenFileName(gifPath.c_str(), &code);
    ASSERT_NE(gif, nullptr);
    ASSERT_EQ(DGifSlurp(gif), GIF_OK);
    const int n = gif->ImageCount;
    // Each frame composed over the last, as a viewer shows it; the last three kept.
    std::vector<std::vector<uint8_t>> frames(3);
    std::vector<uint8_t> canvas(512 * 512, 0);
    std::vector<int> delays;
    for (int i = 0; i < n; ++i) {
        GraphicsControlBlock gcb;
        ASSERT_EQ(DGifSavedExtensionToGCB(gif, i, &gcb), GIF_OK);
        delays.push_back(gcb.DelayTime);
        const SavedImage& im = gif->SavedImages[i];
        const GifImageDesc& d = im.ImageDesc;
        for (int y = 0; y < d.Height; ++y)
            for (int x = 0; x < d.Width; ++x) {
                const uint8_t c = im.RasterBits[y * d.Width + x];
                if (c != gcb.TransparentColor) canvas[(d.Top + y) * 512 + d.Left + x] = c;
            }
        frames[static_cast<size_t>(i) % 3] = canvas;
    }
    DGifCloseFile(gif, &code);
    ASSERT_GE(n, 3);
    EXPECT_LT(n, end - 100) << "frames " << n << " for a run of " << end << " minutes";
    EXPECT_EQ(delays.back(), 300);
    EXPECT_EQ(delays[n - 2], 5);
    // Outside the clock's corner: the frame before the hold is the map's last change, and the hold
    // differs from it only in the clock.
    auto mapDiffers = [&](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        for (int y = 0; y < 512; ++y)
            for (int x = 0; x < 512; ++x)
                if ((x >= 100 || y >= 24) && a[y * 512 + x] != b[y * 512 + x]) return true;
        return false;
    };
    const auto& hold = frames[(n - 1) % 3];
    const auto& lastChange = frames[(n - 2) % 3];
    const auto& before = frames[(n - 3) % 3];
    EXPECT_TRUE(mapDiffers(lastChange, before));
    EXPECT_FALSE(mapDiffers(hold, lastChange));
    EXPECT_NE(hold, lastChange);  // the clock moved on to the end
}

// Two plans on the demo lesson: the sample dozer line against doing nothing.
TEST_F(RunToolTest, ComparesTwoPlansMinuteByMinute) {
    const std::string demo = TORVEX_PROGRAM_DIR "/lessons/01-grass-fire.fgl";
    ASSERT_TRUE(fs::exists(demo)) << "demo lesson not built: " << demo;
    const fs::path nothing = dir / "nothing.json";
    std::ofstream(nothing) << "[]";
    const std::string plan = TORVEX_SOURCE_DIR "/lessons/actions/01-grass-fire.actions.json";
    Ran r = Run("'" + demo + "' --minutes 240 --json --actions '" + plan + "' --compare " + Quoted(nothing));
    ASSERT_EQ(r.status, 0) << Stderr();
    const nlohmann::json j = nlohmann::json::parse(r.out);
    const auto& c = j["compare"];
    EXPECT_EQ(c["plan"], "nothing.json");
    EXPECT_GE(c["minutes"].size(), 239u);
    const auto& last = c["minutes"].back();
    EXPECT_NEAR(last["hectares_difference"].get<double>(),
                last["hectares_b"].get<double>() - last["hectares_a"].get<double>(), 1e-9);
    EXPECT_LT(last["cost_difference"].get<double>(), 0);           // doing nothing costs nothing
    EXPECT_GT(c["final"]["hectares_difference"].get<double>(), 0);  // and burns more

    r = Run("'" + demo + "' --minutes 60 --actions '" + plan + "' --compare " + Quoted(nothing));
    ASSERT_EQ(r.status, 0) << Stderr();
    const std::vector<std::string> lines = Lines(r.out);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "compare: A 01-grass-fire.actions.json, B nothing.json");
    EXPECT_EQ(lines[1], "minute 0  hectares A 0  B 0  B-A +0.0  cost A $0  B $0  B-A +0");
    EXPECT_EQ(lines.back().rfind("difference B-A: hectares ", 0), 0u) << lines.back();
}

// Plan A in a comparison is the plan run alone, minute for minute: the same hectares and cost at
// every minute it prints alone, and no figures at any other minute (before, a comparison printed the
// minute history, a different sample, and padded the plan that stopped first with its last minute).
TEST_F(RunToolTest, ComparedPlansShowTheMinutesEachShowsAlone) {
    const std::string demo = TORVEX_PROGRAM_DIR "/lessons/01-grass-fire.fgl";
    ASSERT_TRUE(fs::exists(demo)) << "demo lesson not built";
    const fs::path nothing = dir / "nothing.json";
    std::ofstream(nothing) << "[]";
    const std::string plan = TORVEX_SOURCE_DIR "/lessons/actions/01-grass-fire.actions.json";

    // minute -> "hectares cost" as each printed it.
    auto figures = [](const std::string& out, const std::regex& line) {
        std::map<int, std::string> m;
        std::smatch g;
        for (const std::string& l : Lines(out))
            if (std::regex_match(l, g, line)) m[std::stoi(g[1])] = g[2].str() + " " + g[3].str();
        return m;
    };
    const std::regex alone(R"(minute (\d+)  day .*  hectares (\S+)  cost (\S+)  wind .*)");
    const std::regex columnA(R"(minute (\d+)  hectares A (\S+)  B \S+  B-A \S+  cost A (\S+)  B .*)");
    const std::regex columnB(R"(minute (\d+)  hectares A \S+  B (\S+)  B-A \S+  cost A \S+  B (\S+)  B-A .*)");

    const Ran a = Run("'" + demo + "' --actions '" + plan + "'");
    const Ran b = Run("'" + demo + "' --actions " + Quoted(nothing));
    const Ran both = Run("'" + demo + "' --actions '" + plan + "' --compare " + Quoted(nothing));
    ASSERT_EQ(both.status, 0) << Stderr();
    const std::map<int, std::string> aAlone = figures(a.out, alone), bAlone = figures(b.out, alone);
    ASSERT_GT(aAlone.size(), 4000u);
    // Doing nothing lets the fire run longer: plan A has stopped before B's last minutes.
    ASSERT_GT(bAlone.rbegin()->first, aAlone.rbegin()->first);

    std::map<int, std::string> aCompared = figures(both.out, columnA), bCompared = figures(both.out, columnB);
    for (auto* m : {&aCompared, &bCompared}) std::erase_if(*m, [](const auto& e) { return e.second == "- -"; });
    for (const auto& [compared, byItself, name] : {std::tuple{&aCompared, &aAlone, "A"}, {&bCompared, &bAlone, "B"}}) {
        EXPECT_EQ(compared->size(), byItself->size()) << name;
        for (const auto& [minute, shown] : *compared)
            if (!byItself->count(minute) || byItself->at(minute) != shown) {
                ADD_FAILURE() << name << " minute " << minute << ": " << shown << " compared, "
                              << (byItself->count(minute) ? byItself->at(minute) : "no line") << " alone";
                break;
            }
    }
}

}  // namespace
}  // namespace torvex::test
