// torvex-behave: its JSON keys, its table, the fire on a slope and its refusals of bad arguments.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

struct Result {
    int exit = -1;
    std::string out, err;
};

std::string Slurp(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

Result Behave(const std::string& args) {
    const std::filesystem::path tool = std::filesystem::path(TORVEX_PROGRAM_DIR) / "torvex-behave";
    EXPECT_TRUE(std::filesystem::exists(tool)) << "build the torvex-behave target first: " << tool;
    auto dir = std::filesystem::temp_directory_path();
    std::string tag = std::to_string(::getpid());
    auto out = dir / ("behave-out-" + tag), err = dir / ("behave-err-" + tag);
    std::string cmd = tool.string() + " " + args + " >" + out.string() + " 2>" + err.string();
    Result r;
    int status = std::system(cmd.c_str());
    r.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = Slurp(out);
    r.err = Slurp(err);
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return r;
}

// A standard output that cannot take the table (a full disk) is a failure, not a silent success.
TEST(BehaveTool, AFullStandardOutputIsAFailure) {
    const auto err = std::filesystem::temp_directory_path() / ("behave-full-" + std::to_string(::getpid()));
    for (const std::string args : {"", "--json"}) {
        const std::string cmd = std::string(TORVEX_PROGRAM_DIR) + "/torvex-behave " + args + " >/dev/full 2>" + err.string();
        const int status = std::system(cmd.c_str());
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1) << args;
        EXPECT_EQ(Slurp(err), "torvex-behave: cannot write the standard output (No space left on device)\n") << args;
    }
    std::filesystem::remove(err);
}

// The 13 models, then the 40 by their codes.
std::vector<int> ModelCodes() {
    std::vector<int> codes;
    for (const auto& [first, last] : {std::pair{1, 13}, {101, 109}, {121, 124}, {141, 149}, {161, 165}, {181, 189},
                                      {201, 204}})
        for (int c = first; c <= last; ++c) codes.push_back(c);
    return codes;
}

TEST(BehaveTool, JsonHasExactlyTheKeysForEveryModel) {
    Result r = Behave("--wind 10 --direction 270 --moisture 8,8,8,100,100 --json");
    ASSERT_EQ(r.exit, 0) << r.err;
    nlohmann::json rows = nlohmann::json::parse(r.out);
    ASSERT_TRUE(rows.is_array());
    const std::vector<int> codes = ModelCodes();
    ASSERT_EQ(rows.size(), codes.size());
    const std::set<std::string> keys = {"model", "name", "head_m_min", "back_m_min", "head_ch_h",
                                        "max_spread_direction", "length_to_breadth", "flame_m", "flame_ft"};
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto& row = rows[i];
        std::set<std::string> got;
        for (auto it = row.begin(); it != row.end(); ++it) got.insert(it.key());
        EXPECT_EQ(got, keys) << "row " << i;
        EXPECT_EQ(row["model"], codes[i]);
        double head = row["head_m_min"], back = row["back_m_min"];
        EXPECT_GT(head, back) << "model " << codes[i];
        EXPECT_NEAR(row["head_ch_h"].get<double>(), head * 60 / 20.1168, 0.01);
        EXPECT_NEAR(row["flame_ft"].get<double>(), row["flame_m"].get<double>() / 0.3048, 0.01);
        EXPECT_DOUBLE_EQ(row["length_to_breadth"].get<double>(), 2.25);
        EXPECT_DOUBLE_EQ(row["max_spread_direction"].get<double>(), 90);  // from the west, the head runs east
    }
    EXPECT_EQ(rows[0]["name"], "Short Grass");
    EXPECT_EQ(rows[12]["name"], "Logging Slash - Heavy");
    EXPECT_EQ(rows[13]["name"].get<std::string>().rfind("GR1", 0), 0u) << rows[13]["name"];
    EXPECT_EQ(rows[52]["name"].get<std::string>().rfind("SB4", 0), 0u) << rows[52]["name"];
}

TEST(BehaveTool, TheHerbaceousMoistureCuresTheFortysGrass) {
    // GR2 (row 14) burns far faster cured (30 %) than green (120 %); TL8, without grass, is the same.
    const nlohmann::json cured = nlohmann::json::parse(Behave("--moisture 6,7,8,30,60 --json").out);
    const nlohmann::json green = nlohmann::json::parse(Behave("--moisture 6,7,8,120,60 --json").out);
    ASSERT_EQ(cured[14]["model"], 102);
    ASSERT_EQ(cured[47]["model"], 188);
    EXPECT_GT(cured[14]["head_m_min"].get<double>(), 10 * green[14]["head_m_min"].get<double>());
    EXPECT_EQ(cured[47]["head_m_min"], green[47]["head_m_min"]);
}

TEST(BehaveTool, TableListsTheModelsAndHelpExplains) {
    Result table = Behave("--wind 0 --moisture 40,40,40,100,100");
    ASSERT_EQ(table.exit, 0) << table.err;
    EXPECT_NE(table.out.find("Head ch/h"), std::string::npos);
    EXPECT_NE(table.out.find("Timber (litter/under.)"), std::string::npos);
    EXPECT_NE(table.out.find("Logging Slash - Heavy"), std::string::npos);
    Result help = Behave("--help");
    EXPECT_EQ(help.exit, 0);
    EXPECT_NE(help.out.find("Usage: torvex-behave"), std::string::npos);
}

TEST(BehaveTool, OnASlopeTheHeadRunsUpItOrBetweenItAndTheWind) {
    const nlohmann::json flat = nlohmann::json::parse(Behave("--wind 0 --json").out);
    struct Case {
        const char* args;
        double lo, hi;  // compass range of the head's direction
    };
    const Case cases[] = {
        {"--wind 0 --slope 25 --aspect 180 --json", 0, 0},             // facing south: up is north
        {"--wind 0 --slope 12.5 --aspect 45 --json", 225, 225},
        {"--wind 8 --direction 270 --slope 25 --aspect 180 --json", 0.5, 89.5},  // wind east, up north
        {"--wind 8 --direction 0 --slope 30 --aspect 90 --json", 180.5, 269.5},  // wind south, up west
    };
    for (const Case& c : cases) {
        const Result r = Behave(c.args);
        ASSERT_EQ(r.exit, 0) << c.args << ": " << r.err;
        const nlohmann::json rows = nlohmann::json::parse(r.out);
        ASSERT_EQ(rows.size(), ModelCodes().size()) << c.args;
        for (size_t i = 0; i < rows.size(); ++i) {
            const double dir = rows[i]["max_spread_direction"];
            EXPECT_GE(dir, c.lo) << c.args << " model " << rows[i]["model"];
            EXPECT_LE(dir, c.hi) << c.args << " model " << rows[i]["model"];
            EXPECT_GT(rows[i]["head_m_min"].get<double>(), flat[i]["head_m_min"].get<double>())
                << c.args << " model " << rows[i]["model"];
        }
    }
    const Result table = Behave("--wind 0 --slope 20 --aspect 90");
    ASSERT_EQ(table.exit, 0) << table.err;
    EXPECT_NE(table.out.find("Slope 20 deg facing 90 deg (upslope towards 270 deg)"), std::string::npos) << table.out;
    EXPECT_NE(table.out.find("Head dir"), std::string::npos);
    EXPECT_NE(Behave("--wind 0").out.find("Flat ground"), std::string::npos);
}

TEST(BehaveTool, BadArgumentsExitTwoWithAReason) {
    struct Case { const char* args; const char* says; };
    const Case cases[] = {
        {"--wind", "--wind: 1 required MPH missing"},
        {"--wind fast", "--wind: 'fast'"},
        {"--wind 10.5", "--wind: '10.5'"},
        {"--wind -1", "--wind: '-1'"},
        {"--direction 400", "--direction: '400'"},
        {"--moisture 8,8,8,100", "five"},
        {"--moisture 8,8,8,100,100,3", "got more"},
        {"--moisture 8,,8,100,100", "10-hour"},
        {"--moisture 8,8,8,100,x", "woody"},
        {"--slope 81 --aspect 0", "--slope: '81' is not a slope in degrees from 0 to 80"},
        {"--slope -5 --aspect 0", "--slope: '-5'"},
        {"--slope steep --aspect 0", "--slope: 'steep'"},
        {"--slope nan --aspect 0", "--slope: 'nan'"},
        {"--slope 20 --aspect 361", "--aspect: '361' is not a compass direction in degrees from 0 to 360"},
        {"--slope 20 --aspect SW", "--aspect: 'SW'"},
        {"--slope 20", "--slope requires --aspect"},
        {"--aspect 90", "--aspect requires --slope"},
        {"--colour red", "unknown option --colour"},
        {"10", "unexpected argument 10"},
    };
    for (const Case& c : cases) {
        Result r = Behave(c.args);
        EXPECT_EQ(r.exit, 2) << c.args;
        EXPECT_TRUE(r.out.empty()) << c.args;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << ": " << r.err;
    }
}

}  // namespace
