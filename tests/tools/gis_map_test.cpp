// Lessons on real landscapes: fuel rasters written by GDAL itself, cut, resampled and recoded by
// the builder, and the lesson's map written back as GeoTIFF.
#include <gdal.h>
#include <gtest/gtest.h>
#include <ogr_spatialref.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "lesson/lesson.h"
#include "authoring/ascii_grid.h"
#include "authoring/fuel_map_bitmap.h"
#include "authoring/gis_map.h"
#include "authoring/input_error.h"

namespace torvex::test {
namespace {

namespace fs = std::filesystem;
using namespace torvex::lessontool;
using nlohmann::json;

fs::path Dir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const fs::path dir = fs::temp_directory_path() / ("torvex-gis-test-" + std::to_string(::getpid())) /
                         (std::string(info->test_suite_name()) + "_" + info->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

class Cleanup : public ::testing::Environment {
public:
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(fs::temp_directory_path() / ("torvex-gis-test-" + std::to_string(::getpid())), ec);
    }
};
[[maybe_unused]] const auto* const kCleanup = ::testing::AddGlobalTestEnvironment(new Cleanup);

// One band of 16-bit codes, as fuel layers are published; epsg 0 leaves it without a system.
struct Raster {
    int width = 256, height = 256;
    std::array<double, 6> transform{500000, 30, 0, 4000000, 0, -30};
    int epsg = 32611;  // WGS 84 / UTM zone 11N
    std::optional<double> noData;
    std::function<int(int col, int row)> code = [](int, int) { return 1; };
    GDALDataType type = GDT_Int16;
    std::function<double(int col, int row)> value;  // in place of code, for values with fractions
    const char* driver = "GTiff";                   // or "AAIGrid" for an ESRI ASCII grid
};

void Write(const fs::path& path, const Raster& r) {
    GDALAllRegister();
    // Made in memory and copied, since some drivers (the ASCII grid's) only copy.
    GDALDatasetH ds = GDALCreate(GDALGetDriverByName("MEM"), "", r.width, r.height, 1, r.type, nullptr);
    ASSERT_NE(ds, nullptr);
    double gt[6];
    std::copy(r.transform.begin(), r.transform.end(), gt);
    GDALSetGeoTransform(ds, gt);
    if (r.epsg) {
        OGRSpatialReference srs;
        srs.importFromEPSG(r.epsg);
        char* wkt = nullptr;
        srs.exportToWkt(&wkt);
        GDALSetProjection(ds, wkt);
        CPLFree(wkt);
    }
    GDALRasterBandH band = GDALGetRasterBand(ds, 1);
    if (r.noData) GDALSetRasterNoDataValue(band, *r.noData);
    std::vector<double> row(static_cast<size_t>(r.width));
    for (int y = 0; y < r.height; ++y) {
        for (int x = 0; x < r.width; ++x) row[static_cast<size_t>(x)] = r.value ? r.value(x, y) : r.code(x, y);
        ASSERT_EQ(GDALRasterIO(band, GF_Write, 0, y, r.width, 1, row.data(), r.width, 1, GDT_Float64, 0, 0), CE_None);
    }
    GDALDatasetH out = GDALCreateCopy(GDALGetDriverByName(r.driver), path.c_str(), ds, FALSE, nullptr, nullptr, nullptr);
    ASSERT_NE(out, nullptr);
    GDALClose(out);
    GDALClose(ds);
}

gis::RasterMap Read(const fs::path& path, std::optional<gis::Centre> centre = {}, std::optional<double> cell = {}) {
    return gis::ReadRasterMap({path.string(), centre, cell});
}

std::string Refusal(const fs::path& path, std::optional<gis::Centre> centre = {}, std::optional<double> cell = {}) {
    try {
        Read(path, centre, cell);
    } catch (const InputError& e) {
        return e.what();
    }
    return "(read)";
}

struct ToolRun {
    int status;
    std::string out, err;
};

ToolRun RunTool(const std::string& tool, const std::string& args, const fs::path& dir) {
    const std::string cmd = "TORVEX_MAP_DIR='" + (dir / "cache").string() + "' '" TORVEX_PROGRAM_DIR "/" + tool +
                            "' " + args + " >'" + (dir / "out.txt").string() + "' 2>'" + (dir / "err.txt").string() + "'";
    const int raw = std::system(cmd.c_str());
    auto slurp = [](const fs::path& p) {
        std::ifstream in(p);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(dir / "out.txt"), slurp(dir / "err.txt")};
}

// The first demo lesson with its map replaced.
json LessonWithMap(const std::string& map) {
    json doc = json::parse(std::ifstream(fs::path(TORVEX_SOURCE_DIR) / "lessons" / "01-grass-fire.json"), nullptr, true, true);
    doc["map"] = map;
    return doc;
}

void WriteJson(const fs::path& p, const json& doc) { std::ofstream(p) << doc.dump(2); }

// --------------------------------------------------------------------------------------------

TEST(GisMap, RecodesFuelLayerCodes) {
    const std::map<double, int> cases = {{1, 1},    {7, 7},     {13, 13}, {98, 14}, {0, 15},   {14, 15}, {15, 15},
                                         {91, 15},  {92, 15},   {93, 15}, {99, 15}, {-9999, 15}, {255, 15},
                                         {2.5, 15}, {32767, 15}};
    for (const auto& [value, code] : cases) EXPECT_EQ(gis::LessonCode(value), code) << value;

    // A projected raster holding every kind of value, no-data included, read whole as it lies.
    const fs::path dir = Dir();
    const int values[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 91, 98, 99, -9999};
    Raster r;
    r.noData = -9999;
    r.code = [&](int x, int y) { return values[(x + 3 * y) % 17]; };
    Write(dir / "fuel.tif", r);
    const gis::RasterMap m = Read(dir / "fuel.tif");
    EXPECT_FALSE(m.majority);
    EXPECT_EQ(m.map.cellSizeM, 30.0f);
    for (int y = 0; y < kMapSide; ++y)
        for (int x = 0; x < kMapSide; ++x)
            ASSERT_EQ(m.map.At(x, y), gis::LessonCode(values[(x + 3 * y) % 17] == -9999 ? 0 : values[(x + 3 * y) % 17]))
                << x << "," << y;
    ASSERT_TRUE(m.georeference);
    EXPECT_EQ(m.georeference->transform, r.transform);
    EXPECT_NE(m.georeference->wkt.find("UTM zone 11N"), std::string::npos);
}

TEST(GisMap, GeoTiffGivesTheLessonItsAsciiGridGives) {
    const fs::path dir = Dir();
    const int values[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 98, 99};
    auto code = [&](int x, int y) { return values[(x / 7 + y / 5 + (x * y) % 3) % 15]; };
    Raster r;
    r.code = code;
    Write(dir / "fuel.tif", r);
    std::string asc = "ncols 256\nnrows 256\nxllcorner 500000\nyllcorner 3992320\ncellsize 30\n";
    for (int y = 0; y < kMapSide; ++y) {
        for (int x = 0; x < kMapSide; ++x) asc += std::to_string(code(x, y)) + (x == kMapSide - 1 ? "\n" : " ");
    }
    std::ofstream(dir / "fuel.asc") << asc;
    WriteJson(dir / "tif.json", LessonWithMap("fuel.tif"));
    WriteJson(dir / "asc.json", LessonWithMap("fuel.asc"));

    for (const char* name : {"tif", "asc"}) {
        const ToolRun b = RunTool("torvex-lesson", "build " + (dir / (std::string(name) + ".json")).string() + " -o " +
                                                   (dir / (std::string(name) + ".fgl")).string(), dir);
        ASSERT_EQ(b.status, 0) << b.err;
    }
    const std::vector<uint8_t> fromTif = ReadBytes(dir / "tif.fgl");
    EXPECT_EQ(fromTif, ReadBytes(dir / "asc.fgl"));
    const FuelMap m = MapFromBitmap(std::vector<uint8_t>(fromTif.end() - kMapBitmapSize, fromTif.end()));
    EXPECT_EQ(m.At(0, 0), 1);
    EXPECT_EQ(m.At(7 * 13, 0), 14);  // 98, open water
    EXPECT_EQ(m.At(7 * 14, 0), 15);  // 99, barren

    // The built lesson passes the check and burns in the runner.
    const ToolRun check = RunTool("torvex-lesson", "check " + (dir / "tif.fgl").string(), dir);
    EXPECT_EQ(check.status, 0) << check.err;
    const ToolRun run = RunTool("torvex-run", (dir / "tif.fgl").string() + " --minutes 30", dir);
    ASSERT_EQ(run.status, 0) << run.err;
    const size_t at = run.out.find("cells burned ");
    ASSERT_NE(at, std::string::npos) << run.out;
    EXPECT_GT(std::stoi(run.out.substr(at + 13)), 0) << run.out;
}

TEST(GisMap, WindowIsCutAroundTheCentre) {
    const fs::path dir = Dir();
    Raster r;
    r.width = 700;
    r.height = 500;
    r.code = [](int x, int y) { return 1 + (x + 5 * y) % 13; };
    Write(dir / "wide.tif", r);
    auto expectWindow = [&](const gis::RasterMap& m, int c0, int r0) {
        for (int y = 0; y < kMapSide; ++y)
            for (int x = 0; x < kMapSide; ++x) ASSERT_EQ(m.map.At(x, y), r.code(c0 + x, r0 + y)) << x << "," << y;
    };
    // Default: the raster's centre (column 350, row 250).
    expectWindow(Read(dir / "wide.tif"), 350 - 128, 250 - 128);
    // A centre in raster coordinates: the corner of raster cell (200, 300).
    const double cx = 500000 + 200 * 30, cy = 4000000 - 300 * 30;
    const gis::RasterMap at = Read(dir / "wide.tif", gis::Centre{cx, cy, false});
    expectWindow(at, 200 - 128, 300 - 128);
    EXPECT_EQ(at.georeference->transform[0], cx - 128 * 30);
    EXPECT_EQ(at.georeference->transform[3], cy + 128 * 30);
    // The same point as longitude and latitude: the window lands on the same raster cells.
    OGRSpatialReference utm, geo;
    utm.importFromEPSG(32611);
    geo.importFromEPSG(4326);
    utm.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    geo.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    std::unique_ptr<OGRCoordinateTransformation> ct(OGRCreateCoordinateTransformation(&utm, &geo));
    double lon = cx + 0.2, lat = cy - 0.2;  // inside the cell, away from its edges
    ASSERT_TRUE(ct->Transform(1, &lon, &lat));
    expectWindow(Read(dir / "wide.tif", gis::Centre{lon, lat, true}), 200 - 128, 300 - 128);
}

TEST(GisMap, GrownCellsTakeTheMajority) {
    const fs::path dir = Dir();
    // In every 2 x 2 block three cells agree; the fourth, at the block's centre-most corner,
    // differs. Non-fuel codes of different kinds count together as road or rock.
    Raster r;
    r.width = r.height = 512;
    r.code = [](int x, int y) {
        const int bx = x / 2, by = y / 2;
        const bool odd = x % 2 == 1 && y % 2 == 1;
        if ((bx + by) % 2 == 0) return odd ? 8 : 2;
        return odd ? 8 : (x % 2 == 0 ? 91 : 99);
    };
    Write(dir / "fine.tif", r);
    const gis::RasterMap m = Read(dir / "fine.tif", {}, 60.0);
    EXPECT_TRUE(m.majority);
    EXPECT_EQ(m.map.cellSizeM, 60.0f);
    for (int y = 0; y < kMapSide; ++y)
        for (int x = 0; x < kMapSide; ++x) ASSERT_EQ(m.map.At(x, y), (x + y) % 2 == 0 ? 2 : 15) << x << "," << y;
    EXPECT_FALSE(Read(dir / "fine.tif", {}, 30.0).majority);
}

TEST(GisMap, GeographicRasterNeedsACellSizeAndLandsOnUtm) {
    const fs::path dir = Dir();
    // One arc-second cells around 116.5 W, 34 N: grass west of 116.5 W, timber east of it.
    Raster r;
    r.width = r.height = 900;
    r.epsg = 4326;
    const double step = 1.0 / 3600;
    r.transform = {-116.5 - 450 * step, step, 0, 34.0 + 450 * step, 0, -step};
    r.code = [](int x, int) { return x < 450 ? 1 : 8; };
    Write(dir / "geo.tif", r);

    EXPECT_NE(Refusal(dir / "geo.tif").find("geographic coordinates (degrees)"), std::string::npos);
    const gis::RasterMap m = Read(dir / "geo.tif", gis::Centre{-116.5, 34.0, true}, 30.0);
    EXPECT_TRUE(m.majority);  // the cells east-west are about 25.7 m
    ASSERT_TRUE(m.georeference);
    EXPECT_NE(m.georeference->wkt.find("UTM zone 11N"), std::string::npos);
    EXPECT_EQ(m.georeference->transform[1], 30.0);
    // The meridian is close to the middle column in every row, a little aslant on the UTM grid.
    for (int y : {0, 128, 255}) {
        int firstTimber = -1;
        for (int x = 0; x < kMapSide && firstTimber < 0; ++x)
            if (m.map.At(x, y) == 8) firstTimber = x;
        EXPECT_NEAR(firstTimber, 128, 3) << "row " << y;
        EXPECT_EQ(m.map.At(0, y), 1);
        EXPECT_EQ(m.map.At(255, y), 8);
    }
    // A point in the raster's own coordinates (degrees here) is found on the UTM window, as the
    // same point given as longitude and latitude; the window's centre is the corner of four cells.
    for (const bool lonLat : {false, true}) {
        const auto cell = gis::CellAt(m, gis::Centre{-116.5 + 0.0001, 34.0 - 0.0001, lonLat});
        EXPECT_EQ(cell, std::make_pair(128, 128)) << lonLat;
    }
    try {
        gis::CellAt(m, gis::Centre{-116.6, 34.0, false});
        ADD_FAILURE() << "a point off the map was placed";
    } catch (const InputError& e) {
        EXPECT_NE(std::string(e.what()).find("x -116.6, y 34 lies off the map, which covers x -116.54"), std::string::npos)
            << e.what();
    }
}

TEST(GisMap, RefusalsSayWhy) {
    const fs::path dir = Dir();
    Raster r;
    r.width = 300;
    Write(dir / "utm.tif", r);
    Raster plain;
    plain.epsg = 0;
    Write(dir / "plain.tif", plain);
    std::ofstream(dir / "notes.tif") << "not a raster\n";

    const struct {
        fs::path file;
        std::optional<gis::Centre> centre;
        std::optional<double> cell;
        std::string reason;
    } cases[] = {
        {dir / "utm.tif", gis::Centre{500000 + 60 * 30, 4000000 - 128 * 30, false}, {},
         "the 256 x 256 window of 30 m cells runs off the raster: the window covers x 497960 to 505640, y 3992320 to "
         "4000000; the raster covers x 500000 to 509000, y 3992320 to 4000000"},
        // Too large to fit anywhere: the size that does fit, not where the window stands.
        {dir / "utm.tif", {}, 60.0, "the 256 x 256 window of 60 m cells is larger than the raster; largest cell size that fits: 30 m"},
        {dir / "utm.tif", {}, 30.5, "largest cell size that fits: 30 m"},
        {dir / "utm.tif", {}, 30.0 * 40, "give a smaller \"cellsize\""},
        {dir / "plain.tif", {}, {}, "no coordinate system, so the size of its cells is unknown"},
        {dir / "plain.tif", gis::Centre{1, 2, true}, 30.0, "a longitude and latitude cannot be found on it"},
        {dir / "notes.tif", {}, {}, "cannot be read as a raster"},
        {dir / "missing.tif", {}, {}, "does not exist"},
        // A centre in degrees: the refusal gives the extents in degrees as well.
        {dir / "utm.tif", gis::Centre{-117.0, 36.1, true}, {},
         "; in degrees, the window covers longitude -117.0"},
        {dir / "utm.tif", gis::Centre{-117.0, 36.1, true}, {}, ", the raster longitude -117 to -116.8"},
    };
    for (const auto& c : cases) {
        const std::string why = Refusal(c.file, c.centre, c.cell);
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.file << ": " << why;
    }
    // Without a system but with a cell size, the raster's cells are taken as they lie.
    EXPECT_EQ(Read(dir / "plain.tif", {}, 25.0).map.cellSizeM, 25.0f);

    // The builder names the file with the reason, and writes nothing.
    json doc = LessonWithMap("utm.tif");
    doc["centre"] = {500000 + 60 * 30, 4000000 - 128 * 30};
    WriteJson(dir / "off.json", doc);
    const ToolRun off = RunTool("torvex-lesson", "build " + (dir / "off.json").string() + " -o " + (dir / "off.fgl").string(), dir);
    EXPECT_EQ(off.status, 2);
    EXPECT_NE(off.err.find((dir / "utm.tif").string() + ": the 256 x 256 window"), std::string::npos) << off.err;
    EXPECT_FALSE(fs::exists(dir / "off.fgl"));
    // A map that is not there is named as missing, whatever its kind; status 1 as any unreadable file.
    for (const char* missing : {"missing.tif", "missing.asc"}) {
        doc = LessonWithMap(missing);
        WriteJson(dir / "missing.json", doc);
        const ToolRun gone = RunTool("torvex-lesson", "build " + (dir / "missing.json").string() + " -o " + (dir / "x.fgl").string(), dir);
        EXPECT_EQ(gone.status, 1) << missing;
        EXPECT_NE(gone.err.find((dir / missing).string() + ": does not exist"), std::string::npos) << gone.err;
    }
}

TEST(GisMap, ShowWritesTheMapAsGeoTiffAndRebuildsTheSameBytes) {
    const fs::path dir = Dir();
    Raster r;
    r.width = 400;
    r.code = [](int x, int y) { return x < 200 ? 1 + y % 13 : 98; };
    Write(dir / "fuel.tif", r);

    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "georeference kept" : "no georeference");
        const fs::path sub = dir / (keep ? "kept" : "plain");
        fs::create_directories(sub / "shown");
        json doc = LessonWithMap((dir / "fuel.tif").string());
        if (keep) doc["georeference"] = true;
        WriteJson(sub / "lesson.json", doc);
        ASSERT_EQ(RunTool("torvex-lesson", "build " + (sub / "lesson.json").string() + " -o " + (sub / "a.fgl").string(), sub).status, 0);
        // Whatever follows the map is not the program's business: the file still reads and checks clean.
        std::string why;
        const std::vector<uint8_t> built = ReadBytes(sub / "a.fgl");
        ASSERT_TRUE(ParseLesson(built, &why)) << why;
        EXPECT_EQ(RunTool("torvex-lesson", "check " + (sub / "a.fgl").string(), sub).status, 0);

        const ToolRun show = RunTool("torvex-lesson", "show " + (sub / "a.fgl").string() + " --map-out " +
                                                      (sub / "shown/map.tif").string() + " -o " +
                                                      (sub / "shown/lesson.json").string(), sub);
        ASSERT_EQ(show.status, 0) << show.err;
        const json shown = json::parse(std::ifstream(sub / "shown/lesson.json"));
        EXPECT_EQ(shown["map"], "map.tif");
        EXPECT_EQ(shown.contains("georeference"), keep);

        GDALDatasetH ds = GDALOpen((sub / "shown/map.tif").c_str(), GA_ReadOnly);
        ASSERT_NE(ds, nullptr);
        double gt[6] = {};
        EXPECT_EQ(GDALGetGeoTransform(ds, gt) == CE_None, keep);
        EXPECT_EQ(GDALGetSpatialRef(ds) != nullptr, keep);
        if (keep) {
            EXPECT_EQ(gt[0], 500000 + 72 * 30);
        }
        EXPECT_NE(GDALGetRasterColorTable(GDALGetRasterBand(ds, 1)), nullptr);
        GDALClose(ds);

        ASSERT_EQ(RunTool("torvex-lesson", "build " + (sub / "shown/lesson.json").string() + " -o " + (sub / "b.fgl").string(), sub).status, 0);
        EXPECT_EQ(ReadBytes(sub / "b.fgl"), built);
    }
    // Without the georeference the lesson file is what it always was.
    const std::vector<uint8_t> plain = ReadBytes(dir / "plain" / "a.fgl");
    std::string why;
    EXPECT_EQ(SerialiseLesson(*ParseLesson(plain, &why)), plain);
}

// The lesson file's events and map, as built.
LessonFile Built(const fs::path& fgl) {
    std::string why;
    std::optional<LessonFile> lesson = ParseLesson(ReadBytes(fgl), &why);
    EXPECT_TRUE(lesson) << why;
    return lesson ? *lesson : LessonFile{};
}

TEST(GisMap, ScottAndBurganRasterKeepsItsCodesAndIsCrosswalkedOnlyWhenAskedSayingItIsApproximate) {
    const fs::path dir = Dir();
    // Every code of the 40 models, the non-burnable five and no data, over the whole window.
    std::vector<int> values;
    for (const SourceCode& c : ScottBurganCrosswalk()) values.push_back(c.code);
    for (const SourceCode& c : NonBurnableCodes()) values.push_back(c.code);
    values.push_back(-9999);
    Raster r;
    r.noData = -9999;
    r.code = [&](int x, int y) { return values[static_cast<size_t>(x + 7 * y) % values.size()]; };
    Write(dir / "fbfm40.tif", r);

    for (const bool crosswalk : {false, true}) {
        SCOPED_TRACE(crosswalk ? "crosswalked" : "kept");
        gis::RasterRequest request{(dir / "fbfm40.tif").string(), {}, {}};
        request.crosswalk = crosswalk;
        const gis::RasterMap m = gis::ReadRasterMap(request);
        EXPECT_EQ(m.recoding.scheme, FuelScheme::ScottBurgan40);
        EXPECT_EQ(m.recoding.crosswalked, crosswalk);
        std::array<long, 256> expected{};
        long noData = 0;
        for (int y = 0; y < kMapSide; ++y)
            for (int x = 0; x < kMapSide; ++x) {
                const int v = r.code(x, y);
                const SourceCode* c = FindCode(v, FuelScheme::ScottBurgan40);
                const int code = v == -9999 ? kRockCode : v > 100 && !crosswalk ? v : c->lessonCode;
                ASSERT_EQ(m.map.At(x, y), code) << x << "," << y << ": " << v;
                ++expected[static_cast<size_t>(code)];
                noData += v == -9999;
            }
        EXPECT_EQ(m.recoding.cells, expected);
        EXPECT_EQ(m.recoding.noDataCells, noData);
        EXPECT_EQ(m.recoding.sourceNoData, noData);
        EXPECT_EQ(m.recoding.sourceCells.size(), 45u);
        EXPECT_LT(expected[kWaterCode] + expected[kRockCode], 65536 / 6);  // the non-burnable share only, never all rock
    }

    // The builder prints each source code with its cells and what it became, then the lesson's cells;
    // the lesson file holds the codes themselves unless asked to crosswalk.
    const gis::RasterMap m = Read(dir / "fbfm40.tif");
    const auto count = [&](int v) { return std::to_string(m.recoding.sourceCells.at(v)); };
    WriteJson(dir / "lesson.json", LessonWithMap("fbfm40.tif"));
    const ToolRun b = RunTool("torvex-lesson", "build " + (dir / "lesson.json").string() + " -o " + (dir / "a.fgl").string(), dir);
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(MapFromBitmap(Built(dir / "a.fgl").MapBitmap).codes, m.map.codes);
    for (const std::string& line : std::vector<std::string>{
             "map: the 40 Scott and Burgan fuel models, kept as themselves; raster cells under the window:",
             "102 GR2 Low load, dry climate grass", count(102) + "  -> 102 GR2 Low load, dry climate grass\n",
             count(98) + "  -> 14 water\n", "map: the lesson's map, 65536 cells of 30 m:",
             "  165 TU5 Very high load, dry climate timber-shrub", "  no data (road or rock)"})
        EXPECT_NE(b.out.find(line), std::string::npos) << line << "\n" << b.out;
    EXPECT_EQ(b.out.find("approximate"), std::string::npos) << b.out;

    // Asked on the command line or in the description, the same raster becomes the 13, said to be approximate.
    nlohmann::json asked = LessonWithMap("fbfm40.tif");
    asked["crosswalk"] = true;
    WriteJson(dir / "asked.json", asked);
    const ToolRun flag = RunTool("torvex-lesson", "build " + (dir / "lesson.json").string() + " --crosswalk -o " + (dir / "c.fgl").string(), dir);
    const ToolRun field = RunTool("torvex-lesson", "build " + (dir / "asked.json").string() + " -o " + (dir / "d.fgl").string(), dir);
    for (const ToolRun* run : {&flag, &field}) {
        ASSERT_EQ(run->status, 0) << run->err;
        for (const std::string& line : std::vector<std::string>{
                 "map: the 40 Scott and Burgan fuel models, crosswalked to the 13 (approximate",
                 count(102) + "  ->  1 Short Grass\n", count(165) + "  -> 10 Timber (litter/under.)\n",
                 "  13 Logging Slash - Heavy"})
            EXPECT_NE(run->out.find(line), std::string::npos) << line << "\n" << run->out;
    }
    const FuelMap crossed = MapFromBitmap(Built(dir / "c.fgl").MapBitmap);
    EXPECT_EQ(ReadBytes(dir / "c.fgl"), ReadBytes(dir / "d.fgl"));
    EXPECT_TRUE(std::all_of(crossed.codes.begin(), crossed.codes.end(), [](uint8_t c) { return c <= kHighestCode; }));
    asked["crosswalk"] = "yes";
    WriteJson(dir / "bad.json", asked);
    const ToolRun bad = RunTool("torvex-lesson", "build " + (dir / "bad.json").string() + " -o " + (dir / "e.fgl").string(), dir);
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("crosswalk: expected true or false"), std::string::npos) << bad.err;
    EXPECT_FALSE(fs::exists(dir / "e.fgl"));

    // A lesson of the 13 models' own grid prints nothing: nothing was recoded.
    std::ofstream(dir / "own.asc") << WriteAscGrid(FuelMap{});
    WriteJson(dir / "own.json", LessonWithMap("own.asc"));
    const ToolRun own = RunTool("torvex-lesson", "build " + (dir / "own.json").string() + " -o " + (dir / "own.fgl").string(), dir);
    EXPECT_EQ(own.status, 0) << own.err;
    EXPECT_EQ(own.out, "");
}

TEST(GisMap, RasterThatIsNotAFuelCodeGridIsRefused) {
    const fs::path dir = Dir();
    const struct {
        const char* name;
        GDALDataType type;
        std::function<double(int, int)> value;
        std::string reason;  // empty: read
    } cases[] = {
        {"elevation.tif", GDT_Float32, [](int x, int y) { return 1200.25 + x + y; },
         "not a grid of fuel codes: 65536 of its cells hold values with fractions, 1455.25 (256 cells)"},
        {"whole-elevation.tif", GDT_Int16, [](int x, int) { return 1200 + x % 3; },
         "not a grid of fuel codes: its codes are the 13 fuel models (1-13, and 91-99 for non-burnable ground), but "
         "65536 of its cells hold 3 values outside them: 1200 (22016 cells), 1201 (21760 cells), 1202 (21760 cells)"},
        {"stray.tif", GDT_Int16, [](int x, int y) { return x == 0 && y < 3 ? 250 : 1 + x % 13; },
         "but 3 of its cells hold 1 value outside them: 250 (3 cells); cells without data should be marked"},
        {"mixed.tif", GDT_Int16, [](int x, int) { return x < 200 ? 102 : 4; },
         "mixes fuel code schemes: its codes are the 40 Scott and Burgan fuel models (101-204, and 91-99 for "
         "non-burnable ground), but 14336 of its cells hold 1 value outside them: 4 (14336 cells)"},
        {"surface.tif", GDT_Float32, [](int x, int y) { return 1000.5 + x * 256 + y; },
         "not a grid of fuel codes: more than 1000 different values under the window, with fractions, from 1000.5 to"},
        {"float-codes.tif", GDT_Float32, [](int x, int) { return 1 + x % 13; }, ""},
        // NaN counted as itself, not as every value it was compared with.
        {"ten-nan.tif", GDT_Float32, [](int x, int y) { return y == 7 && x < 10 ? std::nan("") : 1 + x % 13; },
         "not a grid of fuel codes: 10 of its cells hold values with fractions, nan (10 cells)"},
    };
    for (const auto& c : cases) {
        Raster r;
        r.type = c.type;
        r.value = c.value;
        Write(dir / c.name, r);
        const std::string why = Refusal(dir / c.name);
        if (c.reason.empty())
            EXPECT_EQ(why, "(read)") << c.name;
        else
            EXPECT_NE(why.find(c.reason), std::string::npos) << c.name << ": " << why;
    }
    // The builder names the file and writes nothing.
    WriteJson(dir / "lesson.json", LessonWithMap("elevation.tif"));
    const ToolRun b = RunTool("torvex-lesson", "build " + (dir / "lesson.json").string() + " -o " + (dir / "x.fgl").string(), dir);
    EXPECT_EQ(b.status, 2);
    EXPECT_NE(b.err.find((dir / "elevation.tif").string() + ": not a grid of fuel codes"), std::string::npos) << b.err;
    EXPECT_FALSE(fs::exists(dir / "x.fgl"));
}

TEST(GisMap, AsciiGridsOfAnySizeAreCutLikeGeoTiffs) {
    const fs::path dir = Dir();
    // A GDAL-written grid of 400 x 300 cells without a coordinate system, with no-data cells.
    Raster r;
    r.width = 400;
    r.height = 300;
    r.epsg = 0;
    r.driver = "AAIGrid";
    r.noData = -9999;
    r.code = [](int x, int y) { return (x + y) % 17 == 0 ? -9999 : 1 + (x + 3 * y) % 13; };
    Write(dir / "wide.asc", r);
    // The same with a coordinate system (GDAL writes it beside, as wide-utm.prj).
    Raster placed = r;
    placed.epsg = 32611;
    Write(dir / "wide-utm.asc", placed);

    auto expectWindow = [&](const fs::path& fgl, int c0, int r0) {
        const LessonFile lesson = Built(fgl);
        const FuelMap m = MapFromBitmap(lesson.MapBitmap);
        EXPECT_EQ(m.cellSizeM, 30.0f);
        for (int y = 0; y < kMapSide; ++y)
            for (int x = 0; x < kMapSide; ++x) {
                const int v = r.code(c0 + x, r0 + y);
                ASSERT_EQ(m.At(x, y), v == -9999 ? kRockCode : v) << fgl << " " << x << "," << y;
            }
    };
    const double cx = 500000 + 200 * 30, cy = 4000000 - 150 * 30;  // the corner of cell (200, 150)
    const struct {
        const char* map;
        json centre;  // null: the grid's centre
        int c0, r0;
    } cases[] = {
        {"wide.asc", nullptr, 200 - 128, 150 - 128},
        {"wide.asc", {cx + 60 * 30, cy}, 260 - 128, 150 - 128},
        {"wide-utm.asc", {cx - 40 * 30, cy + 10 * 30}, 160 - 128, 140 - 128},
    };
    int n = 0;
    for (const auto& c : cases) {
        json doc = LessonWithMap(c.map);
        if (!c.centre.is_null()) doc["centre"] = c.centre;
        const std::string name = "case" + std::to_string(n++);
        WriteJson(dir / (name + ".json"), doc);
        const ToolRun b = RunTool("torvex-lesson", "build " + (dir / (name + ".json")).string() + " -o " +
                                                   (dir / (name + ".fgl")).string(), dir);
        ASSERT_EQ(b.status, 0) << c.map << ": " << b.err;
        expectWindow(dir / (name + ".fgl"), c.c0, c.r0);
        EXPECT_NE(b.out.find("no data (road or rock)"), std::string::npos) << b.out;
    }
    // Longitude and latitude need the coordinate system.
    json doc = LessonWithMap("wide.asc");
    doc["centre"] = {{"lon", -117}, {"lat", 36}};
    WriteJson(dir / "degrees.json", doc);
    const ToolRun deg = RunTool("torvex-lesson", "build " + (dir / "degrees.json").string() + " -o " + (dir / "x.fgl").string(), dir);
    EXPECT_EQ(deg.status, 2);
    EXPECT_NE(deg.err.find("a longitude and latitude cannot be found on it"), std::string::npos) << deg.err;

    // A 256 x 256 grid of the 40 models' codes, written by hand, keeps them like a raster.
    std::string asc = "ncols 256\nnrows 256\nxllcorner 0\nyllcorner 0\ncellsize 20\nNODATA_value -9999\n";
    for (int y = 0; y < kMapSide; ++y)
        for (int x = 0; x < kMapSide; ++x) asc += std::string(y < 128 ? "102" : "183") + (x == kMapSide - 1 ? "\n" : " ");
    std::ofstream(dir / "fbfm40.asc") << asc;
    WriteJson(dir / "fbfm40.json", LessonWithMap("fbfm40.asc"));
    const ToolRun sb = RunTool("torvex-lesson", "build " + (dir / "fbfm40.json").string() + " -o " + (dir / "sb.fgl").string(), dir);
    ASSERT_EQ(sb.status, 0) << sb.err;
    const FuelMap m = MapFromBitmap(Built(dir / "sb.fgl").MapBitmap);
    EXPECT_EQ(m.cellSizeM, 20.0f);
    EXPECT_EQ(m.At(5, 0), 102);
    EXPECT_EQ(m.At(5, 200), 183);
    const ToolRun crossed = RunTool("torvex-lesson", "build " + (dir / "fbfm40.json").string() + " --crosswalk -o " + (dir / "sb13.fgl").string(), dir);
    ASSERT_EQ(crossed.status, 0) << crossed.err;
    EXPECT_NE(crossed.out.find("approximate"), std::string::npos) << crossed.out;
    const FuelMap m13 = MapFromBitmap(Built(dir / "sb13.fgl").MapBitmap);
    EXPECT_EQ(m13.At(5, 0), 1);    // GR2: short grass
    EXPECT_EQ(m13.At(5, 200), 8);  // TL3: closed timber litter
}

TEST(GisMap, IgnitionCanBeGivenAsAPointOnTheGround) {
    const fs::path dir = Dir();
    Raster r;
    r.width = 700;
    r.height = 500;
    Write(dir / "wide.tif", r);
    // The window around the raster's centre: columns 222-477, rows 122-377 of the raster.
    const double left = 500000 + 222 * 30, top = 4000000 - 122 * 30;
    OGRSpatialReference utm, geo;
    utm.importFromEPSG(32611);
    geo.importFromEPSG(4326);
    utm.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    geo.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    std::unique_ptr<OGRCoordinateTransformation> ct(OGRCreateCoordinateTransformation(&utm, &geo));
    auto lonLat = [&](double x, double y) {
        EXPECT_TRUE(ct->Transform(1, &x, &y));
        return json{{"lon", x}, {"lat", y}};
    };
    const struct {
        json at;
        int x, y;             // the cell, when placed
        std::string refusal;  // else the reason
    } cases[] = {
        {{{"x", left + 40.5 * 30}, {"y", top - 200.5 * 30}}, 40, 200, ""},
        {json::array({left + 0.1, top - 0.1}), 0, 0, ""},
        {lonLat(left + 255.5 * 30, top - 17.5 * 30), 255, 17, ""},
        {{{"x", left - 30}, {"y", top - 30}}, 0, 0,
         "events[0].at: x 506630, y 3996310 lies off the map, which covers x 506660 to 514340, y 3988660 to 3996340"},
        {lonLat(left + 300 * 30, top - 17.5 * 30), 0, 0, "lies off the map, which covers longitude -116.9"},
        {{{"x", 1}}, 0, 0, "events[0].at: expected [x, y] in the raster's coordinates or {\"lon\": ..., \"lat\": ...}"},
    };
    int n = 0;
    for (const auto& c : cases) {
        json doc = LessonWithMap("wide.tif");
        json& e = doc["events"][0];
        ASSERT_EQ(e["EventType"], "IGNITE");
        e.erase("IgniteX");
        e.erase("IgniteY");
        e["at"] = c.at;
        const std::string name = "case" + std::to_string(n++);
        WriteJson(dir / (name + ".json"), doc);
        const ToolRun b = RunTool("torvex-lesson", "build " + (dir / (name + ".json")).string() + " -o " +
                                                   (dir / (name + ".fgl")).string(), dir);
        if (c.refusal.empty()) {
            ASSERT_EQ(b.status, 0) << c.at << ": " << b.err;
            const LessonFile lesson = Built(dir / (name + ".fgl"));
            EXPECT_EQ(lesson.Events[0].IgniteX, c.x) << c.at;
            EXPECT_EQ(lesson.Events[0].IgniteY, c.y) << c.at;
        } else {
            EXPECT_EQ(b.status, 2) << c.at;
            EXPECT_NE(b.err.find(c.refusal), std::string::npos) << c.at << ": " << b.err;
        }
    }
    // Not for another event, not beside a cell, and not on a map without a place on the ground.
    const struct {
        std::function<void(json&)> edit;
        std::string map, refusal;
    } wrong[] = {
        {[](json& d) { d["events"][1]["at"] = {1, 2}; }, "wide.tif", "events[1].at: only an IGNITE event is placed on the ground"},
        {[](json& d) { d["events"][0]["at"] = {1, 2}; }, "wide.tif", "events[0].at: give the cell (IgniteX, IgniteY) or the point"},
        {[](json& d) {
             d["events"][0].erase("IgniteX");
             d["events"][0].erase("IgniteY");
             d["events"][0]["at"] = {1, 2};
         },
         "plain.bmp", "events[0].at: the map has no place on the ground"},
    };
    std::ofstream(dir / "plain.bmp", std::ios::binary).write(
        reinterpret_cast<const char*>(MakeMapBitmap(FuelMap{}).data()), static_cast<std::streamsize>(kMapBitmapSize));
    for (const auto& w : wrong) {
        json doc = LessonWithMap(w.map);
        ASSERT_GT(doc["events"].size(), 1u);
        w.edit(doc);
        WriteJson(dir / "wrong.json", doc);
        const ToolRun b = RunTool("torvex-lesson", "build " + (dir / "wrong.json").string() + " -o " + (dir / "x.fgl").string(), dir);
        EXPECT_EQ(b.status, 2);
        EXPECT_NE(b.err.find(w.refusal), std::string::npos) << b.err;
    }
    // On a grid of lesson codes, the point is read in the grid's own coordinates.
    FuelMap grass;
    std::fill(grass.codes.begin(), grass.codes.end(), 1);
    std::string asc = WriteAscGrid(grass);
    asc.replace(asc.find("xllcorner 0"), 11, "xllcorner 1000");
    std::ofstream(dir / "grass.asc") << asc;
    json doc = LessonWithMap("grass.asc");
    doc["events"][0].erase("IgniteX");
    doc["events"][0].erase("IgniteY");
    doc["events"][0]["at"] = {{"x", 1000 + 30 * 10.5}, {"y", 30 * 5.5}};
    WriteJson(dir / "grid.json", doc);
    const ToolRun grid = RunTool("torvex-lesson", "build " + (dir / "grid.json").string() + " -o " + (dir / "grid.fgl").string(), dir);
    ASSERT_EQ(grid.status, 0) << grid.err;
    EXPECT_EQ(Built(dir / "grid.fgl").Events[0].IgniteX, 10);
    EXPECT_EQ(Built(dir / "grid.fgl").Events[0].IgniteY, 255 - 5);
}

}  // namespace
}  // namespace torvex::test
