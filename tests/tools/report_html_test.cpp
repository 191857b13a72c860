// The after-action review page from a small made-up story: pictures cut to the fire with a scale
// and a key, the unfought fire's picture, the course records, the comparison in words.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>

#include "review/story.h"
#include "review/images.h"
#include "review/report_html.h"
#include "review/svg_chart.h"

namespace torvex::test {
namespace {

constexpr uint32_t kGrass = 0x3CA050u;

// The map with a burned block of cells [x0, x1) x [y0, y1), in picture pixels.
MapPicture Burned(int x0, int y0, int x1, int y1) {
    MapPicture p;
    p.Fill(kGrass);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) p.Set(x, y, kBlack);
    return p;
}

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

class ReportHtmlTest : public ::testing::Test {
protected:
    void SetUp() override {
        run.lesson = "lessons/03-slash-fire.fgl";
        run.plan = "plan.json";
        run.startTime = 780;
        run.cellSizeM = 30;
        run.headline.hectares = 30.54f;
        run.headline.cost = 12000;
        run.headline.minutes = 210;
        // The end as the panel showed it, as TellRun gives it.
        run.headline.shownMinute = 210;
        run.headline.shownHectares = ShownHectares(run.headline.hectares);
        run.headline.replayEnd = 210;
        run.headline.stop = "Fire Stopped";
        run.minutes.resize(211);
        for (size_t m = 1; m < run.minutes.size(); ++m) run.minutes[m] = {static_cast<float>(m) / 7, 50.0f * m, 10, 270};
        run.timeline = {{RecordEntry::Event, 0, "Ignition at cell (105, 152)", {}},
                        {RecordEntry::Action, 20, "Dozer 41: line 600 m", {}},
                        {RecordEntry::Action, 21, "Crew 7: line 300 m", {}},
                        {RecordEntry::Stop, 210, "Fire Stopped", {}}};
        MapPicture start;
        start.Fill(kGrass);
        run.pictures.push_back({"13:00 Ignition at cell (105, 152)", 0, start});
        run.pictures.push_back({"16:30 Fire Stopped", 210, Burned(200, 300, 220, 310)});
        unfought.hectares = 52.3f;
        unfought.simTime = 210;
        unfought.shownHectares = ShownHectares(unfought.hectares);
        unfought.minutes = run.minutes;
        unfought.picture = Burned(190, 290, 240, 330);
    }
    RunStory run;
    Baseline unfought;
};

// Every picture is cut to the same square around both fires; the page gives a scale in metres and
// says what the colours mean; the unfought fire has a picture of its own.
TEST_F(ReportHtmlTest, PicturesAreCutToTheFireWithAScaleAKeyAndTheUnfoughtFire) {
    const PictureCrop crop = FireCrop(run.pictures[0].picture, {&run.pictures[1].picture, &unfought.picture});
    EXPECT_LE(crop.x, 190 - 16);
    EXPECT_LE(crop.y, 290 - 16);
    EXPECT_GE(crop.x + crop.size, 240 + 16);
    EXPECT_GE(crop.y + crop.size, 330 + 16);
    EXPECT_LT(crop.size, 160);  // not the whole map with the fire a speck in it
    // Near an edge the square stays on the picture.
    const MapPicture corner = Burned(0, 500, 8, 512);
    const PictureCrop edge = FireCrop(run.pictures[0].picture, {&corner});
    EXPECT_EQ(edge.x, 0);
    EXPECT_EQ(edge.y + edge.size, 512);

    const std::string page = ReportHtml(run, &unfought, nullptr);
    EXPECT_EQ(Count(page, "<img"), 3u);  // the run's two pictures and the unfought fire's
    EXPECT_EQ(Count(page, "class=\"scale\""), 3u);
    // The cut is 96 pixels of 15 m: a bar of 500 m is the round length near a quarter of it.
    EXPECT_NE(page.find(">500 m</text>"), std::string::npos);
    for (const char* part : {"burning", "burned", "fireline built or drop laid", "The unfought fire at 3 hr 30",
                             "elapsed hours", "3 hr 30 (day 1, 16:30): Fire Stopped<", "30.5 ha", "52.3 ha",
                             "21.8 ha"})
        EXPECT_NE(page.find(part), std::string::npos) << part;
    // Marks on the charts carry the timeline's numbers.
    EXPECT_NE(page.find("<title>2: 0 hr 20 Dozer 41: line 600 m</title>"), std::string::npos);
    EXPECT_EQ(page.find("Trainee:"), std::string::npos);

    run.trainee = "Ana <Ruiz>";
    run.date = "2026-12-13";
    const std::string named = ReportHtml(run, &unfought, nullptr);
    EXPECT_NE(named.find("Trainee: <b>Ana &lt;Ruiz&gt;</b>; date: 2026-12-13"), std::string::npos);
}

// The comparison says in words which plan did better and by how much, each figure the difference
// of two shown ones; plan B's pictures and the map of where the fires differ follow.
TEST_F(ReportHtmlTest, ComparisonSaysWhichPlanDidBetter) {
    struct Case {
        float hectaresB;
        int32_t costB;
        std::vector<std::string> says;
    } cases[] = {
        {747.04f, 9000,
         {"Plan B burned 716.5 ha more than plan A: <span class=\"better\">plan A did better</span>",
          "Plan B cost $3000 less than plan A.", "+716.5 ha", "-$3000"}},
        {20.06f, 15000,
         {"Plan B burned 10.4 ha less than plan A: <span class=\"better\">plan B did better</span>",
          "Plan B cost $3000 more than plan A.", "-10.4 ha", "+$3000"}},
        {30.46f, 12000, {"Both plans burned 30.5 ha.", "Both cost $12000."}},
    };
    for (const Case& c : cases) {
        RunStory b = run;
        b.plan = "other.json";
        b.headline.hectares = c.hectaresB;
        b.headline.shownHectares = ShownHectares(c.hectaresB);
        b.headline.cost = c.costB;
        b.pictures.back().picture = Burned(205, 300, 230, 320);
        const std::string page = ReportHtml(run, nullptr, &b);
        for (const std::string& part : c.says) EXPECT_NE(page.find(part), std::string::npos) << part;
        EXPECT_NE(page.find("<h2>The map under plan B</h2>"), std::string::npos);
        EXPECT_NE(page.find("<h3>Where the two fires differ</h3>"), std::string::npos);
        EXPECT_NE(page.find("burned under plan B only"), std::string::npos);
        EXPECT_EQ(Count(page, "<img"), 5u);  // two pictures of each plan and the difference
    }
    // Cells burned under one plan only are told apart from those burned under both.
    MapPicture diff;
    FireDifference(run.pictures[0].picture, Burned(200, 300, 220, 310), Burned(210, 300, 230, 310), diff);
    EXPECT_EQ(diff.Get(205, 305), kOnlyAColour);
    EXPECT_EQ(diff.Get(215, 305), kBothColour);
    EXPECT_EQ(diff.Get(225, 305), kOnlyBColour);
    EXPECT_NE(diff.Get(100, 100), kGrass);  // the rest washed pale
}

// Marks minutes apart on a run of days keep their numbers apart: every tag is drawn, none over another.
TEST(SvgChartTest, CloseMarksKeepTheirTagsApart) {
    ChartSeries s{"This run", "#c01c28", false, {{0, 0}, {6000, 100}}};
    std::vector<ChartMark> marks;
    for (int i = 1; i <= 12; ++i) marks.push_back({i < 12 ? 5.0 * i : 6000.0, "entry", "#1a5fb4", std::to_string(i)});
    const std::string svg = SvgLineChart("Hectares burned", "hectares", {s}, marks, 780, {"elapsed hours", true});
    const std::regex tag(R"re(<rect x="([-\d.]+)" y="([-\d.]+)" width="([\d.]+)" height="13"[^>]*/><text[^>]*>(\d+)</text>)re");
    struct Box {
        double x, y, w;
    };
    std::vector<Box> boxes;
    std::vector<bool> seen(13, false);
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), tag); it != std::sregex_iterator(); ++it) {
        boxes.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3])});
        seen[std::stoi((*it)[4])] = true;
    }
    ASSERT_EQ(boxes.size(), 12u);
    for (int i = 1; i <= 12; ++i) EXPECT_TRUE(seen[i]) << i;
    for (size_t i = 0; i < boxes.size(); ++i)
        for (size_t j = i + 1; j < boxes.size(); ++j) {
            const bool apart = boxes[i].x + boxes[i].w <= boxes[j].x || boxes[j].x + boxes[j].w <= boxes[i].x ||
                               std::fabs(boxes[i].y - boxes[j].y) >= 13;
            EXPECT_TRUE(apart) << "tags " << i + 1 << " and " << j + 1;
        }
    EXPECT_NE(svg.find(">elapsed hours</text>"), std::string::npos);
    EXPECT_NE(svg.find(">100</text>"), std::string::npos);  // the last tick, hours 100 of a 6000-minute run
}

// An elapsed axis ticks at round figures in the unit its title names: minutes for an hour's
// exercise, whole hours for a day's fire, never thirds or sixths of an hour.
TEST(SvgChartTest, ElapsedTicksAreRoundMinutesOrHours) {
    struct Case {
        double minutes;
        const char* title;
        std::vector<std::string> ticks;
    } cases[] = {
        {20, "elapsed minutes", {"0", "5", "10", "15", "20"}},
        {60.3, "elapsed minutes", {"0", "10", "20", "30", "40", "50", "60"}},
        {180, "elapsed minutes", {"0", "30", "60", "90", "120", "150", "180"}},
        {211, "elapsed hours", {"0", "1", "2", "3"}},
        {1400, "elapsed hours", {"0", "3", "6", "9", "12", "15", "18", "21"}},
        {4666, "elapsed hours", {"0", "12", "24", "36", "48", "60", "72"}},
    };
    const std::regex tick(R"re(<text x="[\d.]+" y="276" text-anchor="middle">([^<]*)</text>)re");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minutes);
        ChartSeries s{"This run", "#c01c28", false, {{0, 0}, {c.minutes, 40}}};
        ChartAxes axes{"elapsed hours", true};
        axes.xTitleMinutes = "elapsed minutes";
        const std::string svg = SvgLineChart("Hectares burned", "hectares", {s}, {}, 780, axes);
        std::vector<std::string> got;
        for (auto it = std::sregex_iterator(svg.begin(), svg.end(), tick); it != std::sregex_iterator(); ++it)
            got.push_back((*it)[1]);
        EXPECT_EQ(got, c.ticks);
        EXPECT_NE(svg.find(std::string(">") + c.title + "</text>"), std::string::npos);
    }
}

}  // namespace
}  // namespace torvex::test
