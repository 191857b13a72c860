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

#include "lesson/lesson.h"
#include "tools/gis_map.h"
#include "tools/lesson_json.h"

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
};

void Write(const fs::path& path, const Raster& r) {
    GDALAllRegister();
    GDALDatasetH ds = GDALCreate(GDALGetDriverByName("GTiff"), path.c_str(), r.width, r.height, 1, GDT_Int16, nullptr);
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
    std::vector<int16_t> row(static_cast<size_t>(r.width));
    for (int y = 0; y < r.height; ++y) {
        for (int x = 0; x < r.width; ++x) row[static_cast<size_t>(x)] = static_cast<int16_t>(r.code(x, y));
        ASSERT_EQ(GDALRasterIO(band, GF_Write, 0, y, r.width, 1, row.data(), r.width, 1, GDT_Int16, 0, 0), CE_None);
    }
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
        {dir / "utm.tif", {}, 60.0, "runs off the raster"},
        {dir / "utm.tif", {}, 30.0 * 40, "give a smaller \"cellsize\""},
        {dir / "plain.tif", {}, {}, "no coordinate system, so the size of its cells is unknown"},
        {dir / "plain.tif", gis::Centre{1, 2, true}, 30.0, "a longitude and latitude cannot be found on it"},
        {dir / "notes.tif", {}, {}, "cannot be read as a raster"},
        {dir / "missing.tif", {}, {}, "cannot be read as a raster"},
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
    doc = LessonWithMap("geo.asc");
    doc["centre"] = {{"lon", -116.5}, {"lat", 34}};
    WriteJson(dir / "asc-centre.json", doc);
    const ToolRun asc = RunTool("torvex-lesson", "build " + (dir / "asc-centre.json").string() + " -o " + (dir / "x.fgl").string(), dir);
    EXPECT_EQ(asc.status, 2);
    EXPECT_NE(asc.err.find("centre: only a GIS raster map is cut around a centre"), std::string::npos) << asc.err;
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

}  // namespace
}  // namespace torvex::test
