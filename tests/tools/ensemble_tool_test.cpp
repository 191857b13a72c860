// torvex-run --ensemble as a process: the same figures whatever the jobs, other figures for another
// seed, slices merged into what one run gives, and bad arguments refused with status 2.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "lesson/lesson.h"
#include "support/run_tool.h"
#include "support/lesson_builder.h"
#include "support/lesson_bytes.h"

namespace torvex::test {
namespace {

namespace fs = std::filesystem;


// A grass fire lit at 13:00 in the middle of the map, pushed east by a west wind that swings and
// freshens at 13:20, ended at 13:40; a crew on site builds a line east of it from the first minute.
class EnsembleToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("torvex-ensemble-test-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "map");
        InitialConditions ic;
        ic.ConditionsSet = 1;
        ic.StartWindSpeed = 10;
        ic.StartWindDirection = 270;
        ic.Moisture1Hour = ic.Moisture10Hour = ic.Moisture100Hour = 6;
        ic.MoistureHerbaceous = ic.MoistureWoody = 100;
        ic.TimeRatio = 10;
        lesson = dir / "grass.fgl";
        WriteFileBytes(lesson.string(), LessonBuilder()
                                            .Conditions(ic)
                                            .Crew()
                                            .Ignition(780, 128, 128)
                                            .Arrival(780)
                                            .WindChange(800, 250, 15)
                                            .End(820)
                                            .Bytes());
        plan = dir / "plan.json";
        std::ofstream(plan) << R"([{"minute": 1, "do": "crew", "resource": "Crew 1", "points": [[272, 230], [272, 282]]}])";
    }
    void TearDown() override { fs::remove_all(dir); }

    Ran Run(const std::string& args) {
        return RunTorvexRun((dir / "map").string(), (dir / "stderr.txt").string(), args);
    }
    std::string Q(const fs::path& p) const { return "'" + p.string() + "'"; }
    std::string Ensemble(const std::string& more) const {
        return Q(lesson) + " --actions " + Q(plan) + " --json " + more;
    }

    fs::path dir, lesson, plan;
};

TEST_F(EnsembleToolTest, TheFiguresDoNotDependOnTheJobsButOnTheSeed) {
    const Ran one = Run(Ensemble("--ensemble 6 --seed 7 --jobs 1"));
    ASSERT_EQ(one.status, 0) << one.err;
    const Ran two = Run(Ensemble("--ensemble 6 --seed 7 --jobs 2"));
    ASSERT_EQ(two.status, 0) << two.err;
    EXPECT_EQ(one.out, two.out);

    const nlohmann::json j = nlohmann::json::parse(one.out);
    ASSERT_EQ(j["variants"].size(), 6u);
    // The draws differ from variant to variant, and so does the fire.
    std::set<int> winds;
    std::set<double> burned;
    for (const auto& v : j["variants"]) {
        winds.insert(v["wind_direction"].get<int>());
        burned.insert(v["unfought_hectares"].get<double>());
        EXPECT_NEAR(v["hectares_saved"].get<double>(),
                    v["unfought_hectares"].get<double>() - v["hectares"].get<double>(), 1e-9);
    }
    EXPECT_GT(winds.size(), 2u);
    EXPECT_GT(burned.size(), 2u);
    // The ignition cell burned in every variant; the map's corner in none.
    bool ignition = false;
    for (const auto& cell : j["map"]["burned"]) {
        EXPECT_NE(cell[0].get<int>(), 0);
        if (cell[0] == 128 * 256 + 128) ignition = cell[1] == 6;
    }
    EXPECT_TRUE(ignition);

    const Ran other = Run(Ensemble("--ensemble 6 --seed 8 --jobs 2"));
    ASSERT_EQ(other.status, 0) << other.err;
    EXPECT_NE(nlohmann::json::parse(other.out)["variants"], j["variants"]);
}

TEST_F(EnsembleToolTest, SlicesMergedGiveWhatOneRunGives) {
    const Ran whole = Run(Ensemble("--ensemble 5 --seed 3"));
    ASSERT_EQ(whole.status, 0) << whole.err;
    const fs::path a = dir / "a.json", b = dir / "b.json";
    const Ran first = Run(Ensemble("--ensemble 5 --seed 3 --variants 4-5 --part " + Q(a)));
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_EQ(Run(Ensemble("--ensemble 5 --seed 3 --variants 1-3 --part " + Q(b))).status, 0);
    // The part written is what --json printed.
    std::ifstream part(a);
    EXPECT_EQ(nlohmann::json::parse(part), nlohmann::json::parse(first.out));

    const Ran merged = Run(Q(lesson) + " --json --merge " + Q(a) + " " + Q(b));
    ASSERT_EQ(merged.status, 0) << merged.err;
    EXPECT_EQ(merged.out, whole.out);
    const Ran text = Run(Q(lesson) + " --merge " + Q(a) + " " + Q(b));
    const Ran wholeText = Run(Q(lesson) + " --actions " + Q(plan) + " --ensemble 5 --seed 3");
    EXPECT_EQ(text.out, wholeText.out);
    EXPECT_NE(text.out.find("Hectares saved:"), std::string::npos) << text.out;

    // A slice missing, or given twice, is named rather than merged into another result.
    const Ran missing = Run(Q(lesson) + " --merge " + Q(a));
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("3 of 5 variants are missing, the first is variant 1"), std::string::npos) << missing.err;
    const Ran twice = Run(Q(lesson) + " --merge " + Q(a) + " " + Q(b) + " " + Q(a));
    EXPECT_EQ(twice.status, 2);
    EXPECT_NE(twice.err.find("variant 4 is in two parts"), std::string::npos) << twice.err;
    const fs::path c = dir / "c.json";
    ASSERT_EQ(Run(Ensemble("--ensemble 5 --seed 4 --variants 1-3 --part " + Q(c))).status, 0);
    const Ran otherSeed = Run(Q(lesson) + " --merge " + Q(a) + " " + Q(c));
    EXPECT_EQ(otherSeed.status, 2);
    EXPECT_NE(otherSeed.err.find("is of another ensemble"), std::string::npos) << otherSeed.err;
}

TEST_F(EnsembleToolTest, APartIsHeldToItsLessonAndItsOwnVariants) {
    const fs::path good = dir / "good.json";
    ASSERT_EQ(Run(Ensemble("--ensemble 4 --seed 3 --variants 1-2 --part " + Q(good))).status, 0);
    std::ifstream in(good);
    const nlohmann::json part = nlohmann::json::parse(in);
    ASSERT_FALSE(part["map"]["burned"].empty());
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const struct {
        std::string pointer;  // empty: the text itself
        std::string value, message;
    } cases[] = {
        {"", "{\"ensemble\": 1, \"size\": 1e999}", "not valid JSON: number 1e999 is too large"},
        {"", deep, "not valid JSON: nested deeper than 64 levels"},
        {"", "{\"ensemble\": 1, \"size\": [", "not valid JSON: parse error at line 1"},
        {"/map/width", "16", "map: 16 x "},
        {"/map/height", "70000", "map.height: expected"},
        {"/map/burned", "[[0, 2147483647]]", "map.burned[0].count: expected a count from 1 to 2, the part's variants"},
        {"/map/unfought_burned", "[[0, 1], [0, 1]]", "map.unfought_burned[1]: cell 0 is given twice"},
        {"/map/burned", "[[4294967296, 1]]", "map.burned[0].cell: expected a cell of the lesson's map"},
        {"/variants/0/hectares", "1e300", "variants[0].hectares: expected a number of hectares from 0 to"},
        {"/variants/1/unfought_hectares", "-0.1", "variants[1].unfought_hectares: expected a number of hectares"},
        {"/variants/0/cost", "4294967296", "variants[0].cost: expected"},
        {"/variants/0/stop_minute", "-5", "variants[0].stop_minute: expected"},
        {"/variants/0/variant", "9", "variants[0].variant: expected a variant from 1 to 4, the size"},
        {"/variants_run", "3", "variants: 2 variants, but variants_run says 3"},
        {"/size", "1000000", "size: expected"},
        {"/seed", "-1", "seed: expected a whole number from 0 up"},
        {"/lesson_fingerprint", "\"0000000000000000\"", "made on another lesson"},
    };
    for (const auto& c : cases) {
        std::string text = c.value;
        if (!c.pointer.empty()) {
            nlohmann::json j = part;
            j[nlohmann::json::json_pointer(c.pointer)] = nlohmann::json::parse(c.value);
            text = j.dump();
        }
        const fs::path bad = dir / "bad.json";
        std::ofstream(bad, std::ios::trunc) << text;
        const Ran r = Run(Q(lesson) + " --merge " + Q(bad) + " --png " + Q(dir / "p.png"));
        EXPECT_EQ(r.status, 2) << c.pointer << " " << c.value.substr(0, 40);
        EXPECT_EQ(r.err.rfind("torvex-run: " + bad.string() + ": ", 0), 0u) << "names the part: " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.pointer << "\n" << r.err;
        EXPECT_EQ(r.err.find("json.exception"), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(fs::exists(dir / "p.png"));
    }
}

TEST_F(EnsembleToolTest, BadArgumentsAreRefusedWithStatusTwo) {
    std::ofstream(dir / "not-a-part.json") << R"({"minutes": []})";
    // As the plain run refuses them: an action past the run's end, and one the lesson cannot take.
    std::ofstream(dir / "late.json") << R"([{"minute": 90, "do": "crew", "resource": "Crew 1", "points": [[272, 230], [272, 282]]}])";
    std::ofstream(dir / "nobody.json") << R"([{"minute": 1, "do": "crew", "resource": "Nobody", "points": [[272, 230], [272, 282]]}])";
    const struct {
        std::string args, message;
    } cases[] = {
        {Ensemble("--ensemble 0"), "needs a whole number of variants from 1 to 100000, not '0'"},
        {Ensemble("--ensemble 100001"), "needs a whole number of variants from 1 to 100000, not '100001'"},
        {Ensemble("--ensemble many"), "not 'many'"},
        {Ensemble("--ensemble 6 --jobs 0"), "needs a whole number of threads from 1 to 256"},
        {Ensemble("--ensemble 6 --variants 0-3"), "--variants 0-3 does not lie within 1-6"},
        {Ensemble("--ensemble 6 --variants 5-2"), "--variants 5-2 does not lie within 1-6"},
        {Ensemble("--ensemble 6 --variants 3-7"), "--variants 3-7 does not lie within 1-6"},
        {Ensemble("--ensemble 6 --variants 3"), "--variants needs FIRST-LAST, two whole numbers, not '3'"},
        {Ensemble("--seed 4"), "go with --ensemble N"},
        {Q(lesson) + " --ensemble 6", "--ensemble needs the plan: --actions FILE"},
        {Ensemble("--ensemble 6 --compare " + Q(plan)), "--ensemble does not go with --compare"},
        {Ensemble("--ensemble 6 --variants 1-2 --report " + Q(dir / "r.html")), "--report needs the whole ensemble"},
        {Q(lesson) + " --merge " + Q(dir / "not-a-part.json"), "not an ensemble part"},
        {Q(lesson) + " --merge " + Q(dir / "none.json"), "cannot open part"},
        {Ensemble("--ensemble 6 --png " + Q(dir / "none" / "p.png")), "cannot write"},
        {Q(lesson) + " --actions " + Q(dir / "late.json") + " --ensemble 2", "was never done: the run ended at minute 40"},
        {Q(lesson) + " --actions " + Q(dir / "nobody.json") + " --ensemble 2", "Nobody"},
    };
    for (const auto& c : cases) {
        const Ran r = Run(c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
        EXPECT_EQ(r.out, "") << c.args;
    }
}

}  // namespace
}  // namespace torvex::test
