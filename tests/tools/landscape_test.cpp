// Lessons from FlamMap/FARSITE landscape files: their fuel-model and elevation bands give the lesson
// the map and ground the same bands as separate rasters give, by the same window rules.
#include <cpl_string.h>
#include <gdal.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "authoring/fuel_codes.h"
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

// The raster is 300 cells a side, while lessons come out 256 x 256, so every window is cut from
// inside it.
constexpr int kSide = 300;  // the landscape's cells a side, 30 m each

// Each band is a function of column and row. Elevation climbs 3 per column and 2 per row from 800,
// reaching 800 + 897 + 598 = 2295 at (299, 299), well inside Int16. Fuel cycles through 1..13 in
// 20-cell blocks; for example, cell (45, 10) gives 1 + (2 + 0) % 13 = 3.
struct Landscape {
    CellValue elevation = [](int c, int r) { return 800 + 3 * c + 2 * r; };
    CellValue fuel = [](int c, int r) { return 1 + (c / 20 + r / 20) % 13; };
    // When set, the LCP is written with ELEVATION_UNIT=FEET over the same raw numbers.
    bool feet = false;
};

// Albers over the conterminous states, as national landscapes come.
const char* const kAlbers =
    "PROJCS[\"NAD83 / Conus Albers\",GEOGCS[\"NAD83\",DATUM[\"North_American_Datum_1983\",SPHEROID[\"GRS 1980\","
    "6378137,298.257222101]],PRIMEM[\"Greenwich\",0],UNIT[\"degree\",0.0174532925199433]],PROJECTION["
    "\"Albers_Conic_Equal_Area\"],PARAMETER[\"latitude_of_center\",23],PARAMETER[\"longitude_of_center\",-96],"
    "PARAMETER[\"standard_parallel_1\",29.5],PARAMETER[\"standard_parallel_2\",45.5],PARAMETER[\"false_easting\",0],"
    "PARAMETER[\"false_northing\",0],UNIT[\"metre\",1]]";
// The raster's north-west corner in Albers metres; 300 cells of 30 m span 9000 m east and 9000 m
// south of it.
constexpr double kWest = -1500000, kNorth = 2000000;

// A raster of the given bands (all 16-bit) copied out by driver, with band descriptions.
void WriteRaster(const fs::path& path, const char* driver, const std::vector<CellValue>& bands,
                 const std::vector<std::string>& descriptions = {}, char** options = nullptr) {
    GDALAllRegister();
    // All bands are filled in a MEM dataset of Int16 bands first, then copied out through the
    // named driver.
    GDALDatasetH mem = GDALCreate(GDALGetDriverByName("MEM"), "", kSide, kSide, static_cast<int>(bands.size()), GDT_Int16, nullptr);
    ASSERT_NE(mem, nullptr);
    // North-up with 30 m square pixels; the negative row step makes rows run southward from
    // kNorth.
    double gt[6] = {kWest, 30, 0, kNorth, 0, -30};
    GDALSetGeoTransform(mem, gt);
    GDALSetProjection(mem, kAlbers);
    std::vector<double> row(kSide);
    for (size_t b = 0; b < bands.size(); ++b) {
        GDALRasterBandH band = GDALGetRasterBand(mem, static_cast<int>(b) + 1);
        // Bands past the end of descriptions get none. The landscape checks below refuse files by
        // these band names.
        if (b < descriptions.size()) GDALSetDescription(band, descriptions[b].c_str());
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) row[static_cast<size_t>(x)] = bands[b](x, y);
            // Rows go in as doubles one at a time, and GDAL converts each one to the band's Int16.
            ASSERT_EQ(GDALRasterIO(band, GF_Write, 0, y, kSide, 1, row.data(), kSide, 1, GDT_Float64, 0, 0), CE_None);
        }
    }
    GDALDatasetH out = GDALCreateCopy(GDALGetDriverByName(driver), path.c_str(), mem, FALSE, options, nullptr, nullptr);
    // A fatal assertion here returns only from WriteRaster, not from the calling test.
    ASSERT_NE(out, nullptr) << CPLGetLastErrorMsg();
    GDALClose(out);
    GDALClose(mem);
}

// The landscape (elevation, slope, aspect, fuel models, canopy cover), and the same elevation and
// fuels as two GeoTIFFs beside it.
void WriteLandscape(const fs::path& dir, const Landscape& l) {
    // Slope, aspect and canopy cover are zero; only elevation (band 1) and fuel (band 4) feed the
    // lesson.
    const CellValue flat = [](int, int) { return 0; };
    // With no unit option the list stays null, which GDALCreateCopy and CSLDestroy both accept.
    char** options = l.feet ? CSLSetNameValue(nullptr, "ELEVATION_UNIT", "FEET") : nullptr;
    WriteRaster(dir / "land.lcp", "LCP", {l.elevation, flat, flat, l.fuel, flat}, {}, options);
    CSLDestroy(options);
    // dem.tif receives exactly the elevation band's numbers with no unit conversion, so it matches
    // the landscape only while it is in metres.
    const CellValue metres = [&](int c, int r) { return l.elevation(c, r); };
    WriteRaster(dir / "fuel.tif", "GTiff", {l.fuel});
    WriteRaster(dir / "dem.tif", "GTiff", {metres});
}

// Every case starts from the first demo lesson's description, keeping its conditions and events.
// Its "map" is removed, and then each key of `where` is set, replacing any key already there.
json Description(const json& where) {
    const std::vector<uint8_t> demo = ReadFileBytes(std::string(TORVEX_SOURCE_DIR) + "/lessons/01-grass-fire.json");
    json doc = ParseJsonText(std::string(demo.begin(), demo.end()));
    doc.erase("map");
    for (auto it = where.begin(); it != where.end(); ++it) doc[it.key()] = *it;
    return doc;
}

// Returns the InputError text, or "(built)" when BuildLesson accepts the description, so a case
// that expects a refusal fails its find. Any other exception escapes and fails the test.
std::string Refusal(const json& doc, const fs::path& dir) {
    try {
        BuildLesson(doc, dir);
    } catch (const InputError& e) {
        return e.what();
    }
    return "(built)";
}

class LandscapeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder is named after the process ID so separate runs don't share it. It is emptied
        // before each test and removed after.
        dir = fs::temp_directory_path() / ("torvex-landscape-test-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(LandscapeTest, GivesTheLessonItsBandsGiveAsSeparateRasters) {
    struct Case {
        const char* name;
        CellValue fuel;
        json window;
        FuelScheme scheme;
    };
    // Eight codes laid out in 15-cell blocks by (c/15 + 3*(r/15)) % 8; for example, cell (20, 20)
    // gives (1 + 3) % 8 = 4, which is code 183.
    const int fbfm40[] = {102, 121, 142, 165, 183, 202, 98, 91};
    // Both windows lie inside the 9000 m square. With 256 cells of 30 m, the first spans x
    // 660..8340 and y 560..8240 from the corner. With 33 m cells, the second spans 276..8724 on
    // both axes, so it is resampled.
    const Case cases[] = {
        {"the 13 models, the raster's own cells", [](int c, int r) { return 1 + (c / 20 + r / 20) % 13; },
         {{"centre", {kWest + 4500, kNorth - 4400}}}, FuelScheme::ThirteenModels},
        {"the 40 models, larger cells", [&](int c, int r) { return fbfm40[(c / 15 + 3 * (r / 15)) % 8]; },
         {{"centre", {kWest + 4500, kNorth - 4500}}, {"cellsize", 33}}, FuelScheme::ScottBurgan40},
    };
    for (const Case& c : cases) {
        Landscape l;
        l.fuel = c.fuel;
        WriteLandscape(dir, l);
        // Two descriptions that differ only in where the bands come from: one landscape, or a
        // separate map and elevation.
        json landscape = Description(c.window), separate = Description(c.window);
        landscape["landscape"] = "land.lcp";
        separate["map"] = "fuel.tif";
        separate["elevation"] = "dem.tif";
        const BuiltLesson a = BuildLesson(landscape, dir), b = BuildLesson(separate, dir);
        // The lesson files must match byte for byte, and then the fuel recoding each build reports
        // must match as well.
        EXPECT_EQ(a.Bytes(), b.Bytes()) << c.name;
        ASSERT_TRUE(a.recoding && b.recoding) << c.name;
        EXPECT_EQ(a.recoding->scheme, c.scheme) << c.name;
        EXPECT_EQ(RecodingSummary("map", *a.recoding, 30), RecodingSummary("map", *b.recoding, 30)) << c.name;
        ASSERT_EQ(a.lesson.Elevation.size(), 256u * 256u) << c.name;
        // The report of where the elevations came from names the landscape file, not a separate
        // raster.
        EXPECT_NE(a.elevationSaid.find("land.lcp"), std::string::npos) << a.elevationSaid;
    }
}

TEST_F(LandscapeTest, ElevationsInFeetBecomeMetres) {
    Landscape l;
    // A constant 3000 ft, which must arrive as 3000 x 0.3048 = 914.4 m.
    l.elevation = [](int, int) { return 3000; };
    l.feet = true;
    WriteLandscape(dir, l);
    const BuiltLesson built = BuildLesson(Description({{"landscape", "land.lcp"}}), dir);
    ASSERT_FALSE(built.lesson.Elevation.empty());
    EXPECT_FLOAT_EQ(built.lesson.Elevation[0], static_cast<float>(3000 * 0.3048));
}

TEST_F(LandscapeTest, BuildWritesTheLessonTheLibraryBuilds) {
    WriteLandscape(dir, Landscape{});
    const json doc = Description({{"landscape", "land.lcp"}});
    std::ofstream(dir / "lesson.json") << doc.dump(2);
    // This runs the command-line tool with all output sent to out.txt, which is printed if the
    // tool fails. The file it writes must equal what BuildLesson returns in-process.
    const std::string cmd = "TORVEX_MAP_DIR='" + dir.string() + "' '" TORVEX_PROGRAM_DIR "/torvex-lesson' build '" +
                            (dir / "lesson.json").string() + "' -o '" + (dir / "out.fgl").string() + "' >'" +
                            (dir / "out.txt").string() + "' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << std::ifstream(dir / "out.txt").rdbuf();
    EXPECT_EQ(ReadFileBytes((dir / "out.fgl").string()), BuildLesson(doc, dir).Bytes());
}

TEST_F(LandscapeTest, OverviewIsTheOneItsBandsGiveAsSeparateRasters) {
    WriteLandscape(dir, Landscape{});
    // The landscape alone is compared with the fuel and elevation GeoTIFFs together; the
    // landscape's overview must be shaded, and every pixel must have the same colour.
    const gis::RasterOverview land = gis::MakeOverview({(dir / "land.lcp").string(), "", true}, 150, 150);
    const gis::RasterOverview separate =
        gis::MakeOverview({(dir / "fuel.tif").string(), (dir / "dem.tif").string(), false}, 150, 150);
    EXPECT_TRUE(land.shaded);
    ASSERT_EQ(land.pixels.size(), separate.pixels.size());
    for (size_t i = 0; i < land.pixels.size(); ++i) {
        const Colour a = land.pixels[i], b = separate.pixels[i];
        // ASSERT stops at the first differing pixel instead of reporting thousands.
        ASSERT_TRUE(a.r == b.r && a.g == b.g && a.b == b.b) << "pixel " << i;
    }
}

TEST_F(LandscapeTest, RefusalsSayWhy) {
    WriteLandscape(dir, Landscape{});
    const CellValue one = [](int, int) { return 1; };
    // Two bands named Elevation and Slope but none named "Fuel models", so the refusal can name
    // the missing band.
    WriteRaster(dir / "elevation-only.tif", "GTiff", {one, one}, {"Elevation", "Slope"});
    struct Case {
        json where;
        const char* says;
    } const cases[] = {
        {{{"landscape", "land.lcp"}, {"map", "fuel.tif"}}, "landscape: the landscape file gives the map and the elevations"},
        {{{"landscape", "land.lcp"}, {"elevation", "dem.tif"}}, "give no \"map\" or \"elevation\" with it"},
        {{{"landscape", 7}}, "landscape: expected the path of a FlamMap/FARSITE landscape file (.lcp)"},
        {{{"landscape", "fuel.tif"}}, "fuel.tif: it is no landscape file: it has no \"Elevation\" and no \"Fuel models\" band"},
        {{{"landscape", "elevation-only.tif"}}, "elevation-only.tif: it is no landscape file: it has no \"Fuel models\" band"},
        {{{"landscape", "none.lcp"}}, "none.lcp: does not exist"},
        {{{"landscape", "land.lcp"}, {"centre", {0, 0}}}, "runs off the raster"},
    };
    // Each refusal must contain its fragment, fit on one line, and never show GDAL's in-memory
    // "/vsimem" paths.
    for (const Case& c : cases) {
        const std::string why = Refusal(Description(c.where), dir);
        EXPECT_NE(why.find(c.says), std::string::npos) << c.where.dump() << ": " << why;
        EXPECT_EQ(why.find('\n'), std::string::npos) << why;
        EXPECT_EQ(why.find("/vsimem"), std::string::npos) << why;
    }
}

}  // namespace
}  // namespace torvex::test
