// The editor's raster overview: fuels in the legend's colours with the relief shaded, and a window
// dragged over it giving the description build takes, byte for byte as written by hand.
#include <gdal.h>
#include <gtest/gtest.h>
#include <ogr_spatialref.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "authoring/fuel_map_bitmap.h"
#include "authoring/input_error.h"
#include "authoring/lesson_build.h"
#include "authoring/lesson_description.h"
#include "authoring/raster_overview.h"
#include "support/lesson_bytes.h"

namespace torvex::test {
namespace {

namespace fs = std::filesystem;
using namespace torvex::lessontool;
using nlohmann::json;
using CellValue = std::function<double(int col, int row)>;

// One 16-bit band in UTM zone 11 north, the north-west corner at (500000, 4000000).
void WriteTiff(const fs::path& path, int w, int h, double cellM, const CellValue& value) {
    // Registers the GDAL drivers so that the GTiff driver can be looked up by name on the next
    // line.
    GDALAllRegister();
    GDALDatasetH ds = GDALCreate(GDALGetDriverByName("GTiff"), path.c_str(), w, h, 1, GDT_Int16, nullptr);
    ASSERT_NE(ds, nullptr);
    // The pixel height is negative, so row 0 is the northern edge and each later row lies cellM
    // metres further south.
    double gt[6] = {500000, cellM, 0, 4000000, 0, -cellM};
    GDALSetGeoTransform(ds, gt);
    OGRSpatialReference srs;
    // EPSG 32611 is WGS 84 / UTM zone 11N. Its WKT is exported and then freed with CPLFree after
    // GDAL has taken it.
    srs.importFromEPSG(32611);
    char* wkt = nullptr;
    srs.exportToWkt(&wkt);
    GDALSetProjection(ds, wkt);
    CPLFree(wkt);
    // Rows are filled as doubles and written as GDT_Float64, so GDAL converts each value to the
    // band's Int16 type as it writes.
    std::vector<double> row(static_cast<size_t>(w));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) row[static_cast<size_t>(x)] = value(x, y);
        ASSERT_EQ(GDALRasterIO(GDALGetRasterBand(ds, 1), GF_Write, 0, y, w, 1, row.data(), w, 1, GDT_Float64, 0, 0), CE_None);
    }
    GDALClose(ds);
}

// Starts from the demo lesson, drops its "map" key and overlays every key of `map`. The dragged
// and the hand-written description therefore share every other setting, and only the window keys
// can make their built bytes differ.
json Description(const json& map) {
    const std::vector<uint8_t> demo = ReadFileBytes(std::string(TORVEX_SOURCE_DIR) + "/lessons/01-grass-fire.json");
    json doc = ParseJsonText(std::string(demo.begin(), demo.end()));
    doc.erase("map");
    for (auto it = map.begin(); it != map.end(); ++it) doc[it.key()] = *it;
    return doc;
}

class OverviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Adding the process id keeps concurrent runs apart. remove_all first clears anything left
        // behind by an earlier run with the same id.
        dir = fs::temp_directory_path() / ("torvex-overview-test-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        // 1000 x 800 cells of 30 m: short grass in the west, timber in the east; the ground on a grid of its own.
        WriteTiff(dir / "fuel.tif", 1000, 800, 30, [](int c, int) { return c < 500 ? 1 : 10; });
        // 520 x 420 cells of 60 m span 31200 x 25200 m, slightly more than the fuel's 30000 x
        // 24000 m. The elevation climbs one unit per column eastward and half a unit per row
        // southward.
        WriteTiff(dir / "dem.tif", 520, 420, 60, [](int c, int r) { return 900 + c + 0.5 * r; });
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(OverviewTest, DraggedWindowBuildsWhatTheHandWrittenDescriptionBuilds) {
    const gis::OverviewSource source{(dir / "fuel.tif").string(), (dir / "dem.tif").string(), false};
    const gis::RasterOverview o = gis::MakeOverview(source, 500, 500);
    ASSERT_EQ(o.width, 500);  // two raster cells a pixel
    ASSERT_EQ(o.height, 400);
    // The overview reports the fuel raster's own cell size. The cases below fall back to it when
    // they give none.
    ASSERT_TRUE(o.rasterCellM);
    EXPECT_DOUBLE_EQ(*o.rasterCellM, 30);
    struct Case {
        const char* name;
        double px, py;
        std::optional<double> cellM;
        json hand;  // as an instructor who knows the raster writes it
    } const cases[] = {
        {"the raster's own cells", 250.3, 199.8, std::nullopt, {{"centre", {515030, 3988000}}}},
        {"larger cells, dragged past the corner: kept on the raster", 5, 5, 45.0,
         {{"centre", {505760, 3994240}}, {"cellsize", 45}}},
    };
    for (const Case& c : cases) {
        const auto centre = o.WindowCentre(c.px, c.py, c.cellM.value_or(*o.rasterCellM));
        const std::array<double, 4> rect = o.WindowRect(centre.first, centre.second, c.cellM.value_or(*o.rasterCellM));
        // The window drawn on the overview must stay inside the overview's pixel bounds.
        EXPECT_GE(rect[0], 0) << c.name;
        EXPECT_GE(rect[1], 0) << c.name;
        EXPECT_LE(rect[2], o.width) << c.name;
        EXPECT_LE(rect[3], o.height) << c.name;
        json hand = c.hand;
        hand["map"] = "fuel.tif";
        hand["elevation"] = "dem.tif";
        const BuiltLesson dragged = BuildLesson(Description(gis::WindowDescription(source, centre, c.cellM)), dir);
        const BuiltLesson written = BuildLesson(Description(hand), dir);
        // Both descriptions go through the same BuildLesson, so matching bytes show that the
        // dragged window reproduces the hand-written one exactly.
        EXPECT_EQ(dragged.Bytes(), written.Bytes()) << c.name;
        ASSERT_TRUE(written.recoding);
        // The summary shown while dragging must equal the text the build itself reports for its
        // recoding.
        EXPECT_EQ(gis::WindowRecodingSummary(source, centre, c.cellM),
                  RecodingSummary("map", *written.recoding, BitmapCellSize(written.lesson.MapBitmap)))
            << c.name;
    }
}

TEST_F(OverviewTest, FuelsInTheLegendsColoursWithTheReliefLitFromTheNorthWest) {
    const CellValue flat = [](int, int) { return 1000; };
    // Ground rising to the east faces west, towards the north-west light, so it is expected to be
    // brighter. The ground in the next case falls to the east and is expected to be darker.
    const CellValue risingEast = [](int c, int) { return 1000 + 2 * c; };
    const CellValue risingWest = [](int c, int) { return 3000 - 2 * c; };
    struct Case {
        const char* name;
        const CellValue* ground;
        int sign;  // brighter (+1), darker (-1) or as the legend (0) against the fuel's colour
    } const cases[] = {{"no ground", nullptr, 0}, {"flat", &flat, 0}, {"facing west", &risingEast, 1}, {"facing east", &risingWest, -1}};
    for (const Case& c : cases) {
        gis::OverviewSource source{(dir / "fuel.tif").string(), "", false};
        if (c.ground) {
            // Each case rewrites the same path on the fuel's own 1000 x 800 grid of 30 m.
            WriteTiff(dir / "ground.tif", 1000, 800, 30, *c.ground);
            source.elevation = (dir / "ground.tif").string();
        }
        // 1000 columns in 250 pixels gives four cells a pixel. Pixel x 40 covers columns 160 to
        // 163, which hold code 1, and x 200 covers columns 800 to 803, which hold code 10.
        const gis::RasterOverview o = gis::MakeOverview(source, 250, 250);
        ASSERT_EQ(o.width, 250);
        EXPECT_EQ(o.shaded, c.ground != nullptr) << c.name;
        for (const auto& [x, code] : {std::pair{40, 1}, std::pair{200, 10}}) {
            const Colour got = o.pixels[static_cast<size_t>(100) * o.width + x];
            const Colour legend = FuelColours()[code];
            const int diff = (got.r + got.g + got.b) - (legend.r + legend.g + legend.b);
            // (diff > 0) - (diff < 0) is the sign of diff: 1, 0 or -1.
            EXPECT_EQ((diff > 0) - (diff < 0), c.sign) << c.name << ", code " << code << ": " << diff;
        }
    }
}

TEST_F(OverviewTest, RefusalsSayWhy) {
    // A raster of fractional heights with no fuel codes, which must be refused; only the message's
    // leading file name is checked.
    WriteTiff(dir / "heights.tif", 300, 300, 30, [](int c, int) { return 1234.5 + c; });
    struct Case {
        gis::OverviewSource source;
        const char* says;
    } const cases[] = {
        {{(dir / "none.tif").string(), "", false}, "none.tif: does not exist"},
        {{(dir / "heights.tif").string(), "", false}, "heights.tif: "},
        {{(dir / "fuel.tif").string(), "", true}, "fuel.tif: it is no landscape file"},
    };
    for (const Case& c : cases) {
        // If no exception is thrown, the placeholder contains none of the expected texts, so the
        // check below fails.
        std::string why = "(made)";
        try {
            gis::MakeOverview(c.source, 100, 100);
        } catch (const InputError& e) {
            why = e.what();
        }
        EXPECT_NE(why.find(c.says), std::string::npos) << why;
        // Each refusal must fit on a single line.
        EXPECT_EQ(why.find('\n'), std::string::npos) << why;
    }
}

}  // namespace
}  // namespace torvex::test
