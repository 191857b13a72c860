// The arrival grid's isochrones: the cells and true hectares at each step, and the outlines drawn of them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/arrival_grid.h"

namespace torvex::test {
namespace {

// '#' lit at minute 1, '.' never lit; digits lit at that minute times ten.
ArrivalGrid GridOf(const std::vector<std::string>& rows, float cellSizeM = 100) {
    ArrivalGrid g;
    g.height = static_cast<int>(rows.size());
    g.width = static_cast<int>(rows[0].size());
    g.cellSizeM = cellSizeM;
    for (const std::string& r : rows)
        for (char c : r) g.minutes.push_back(c == '#' ? 1.0f : c == '.' ? ArrivalGrid::kNone : float(c - '0') * 10);
    return g;
}

TEST(Isochrones, CellsAndTrueHectaresAtEachStepAndTheLimit) {
    // Cells of 50 m: a quarter hectare each. A cell lit on the step's minute is inside it.
    const ArrivalGrid g = GridOf({"12.", "233", "..9"}, 50);
    const std::vector<Isochrone> iso = Isochrones(g, 20, 75);
    ASSERT_EQ(iso.size(), 4u);
    const int32_t minutes[] = {20, 40, 60, 75};
    const int32_t cells[] = {3, 5, 5, 5};
    for (size_t i = 0; i < iso.size(); ++i) {
        EXPECT_EQ(iso[i].minute, minutes[i]);
        EXPECT_EQ(iso[i].cells, cells[i]) << iso[i].minute;
        EXPECT_DOUBLE_EQ(iso[i].hectares, cells[i] * 0.25);
    }
    EXPECT_TRUE(Isochrones(g, 0, 480).empty());
    EXPECT_TRUE(Isochrones(g, 30, 0).empty());
}

TEST(IsochroneOutlines, RingsWithTheLitCellsOnTheRight) {
    using Ring = std::vector<GridCorner>;
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        std::vector<Ring> rings;
    };
    const Case cases[] = {
        {"one cell", {"#"}, {{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}}},
        {"straight runs are one segment", {"...", ".##", "..."}, {{{1, 1}, {3, 1}, {3, 2}, {1, 2}, {1, 1}}}},
        {"cells touching at a corner stay apart",
         {"#.", ".#"},
         {{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, {{1, 1}, {2, 1}, {2, 2}, {1, 2}, {1, 1}}}},
        {"a hole is a ring of its own",
         {"###", "#.#", "###"},
         {{{0, 0}, {3, 0}, {3, 3}, {0, 3}, {0, 0}}, {{1, 1}, {1, 2}, {2, 2}, {2, 1}, {1, 1}}}},
        {"nothing lit", {"..", ".."}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(IsochroneOutlines(GridOf(c.rows), 1), c.rings) << c.name;
}

TEST(IsochroneOutlines, OnlyTheCellsLitByTheMinute) {
    // At minute 10 the cell lit at 20 is outside; at 20 the two make one ring.
    const ArrivalGrid g = GridOf({"12"});
    EXPECT_EQ(IsochroneOutlines(g, 10).size(), 1u);
    EXPECT_EQ(IsochroneOutlines(g, 10)[0][1], (GridCorner{1, 0}));
    EXPECT_EQ(IsochroneOutlines(g, 20)[0][1], (GridCorner{2, 0}));
}

}  // namespace
}  // namespace torvex::test
