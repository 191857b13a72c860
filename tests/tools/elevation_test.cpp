// The ground under a lesson: elevations cut from rasters GDAL itself writes, read from 256 x 256
// grids, written back by show, and refused when a cell has none or no ground could be that high.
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
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "lesson/lesson.h"
#include "authoring/ascii_grid.h"
#include "authoring/gis_elevation.h"
#include "authoring/gis_map.h"
#include "authoring/input_error.h"

namespace torvex::test {
namespace {

namespace fs = std::filesystem;
using namespace torvex::lessontool;
using nlohmann::json;
using Cut = gis::RasterElevation::Cut;

fs::path Root() { return fs::temp_directory_path() / ("torvex-elevation-test-" + std::to_string(::getpid())); }

class Cleanup : public ::testing::Environment {
public:
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(Root(), ec);
    }
};
[[maybe_unused]] const auto* const kCleanup = ::testing::AddGlobalTestEnvironment(new Cleanup);

fs::path Dir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const fs::path dir = Root() / (std::string(info->test_suite_name()) + "_" + info->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// One band on a UTM grid of 30 m cells from (500000, 4000000); epsg 0 leaves it unplaced.
struct Raster {
    int width = 1000, height = 1000;
    GDALDataType type = GDT_Float32;
    std::array<double, 6> transform{500000, 30, 0, 4000000, 0, -30};
    int epsg = 32611;
    std::optional<double> noData;
    const char* unit = nullptr;
    std::function<double(int col, int row)> value = [](int, int) { return 1; };
};

void Write(const fs::path& path, const Raster& r) {
    GDALAllRegister();
    GDALDatasetH ds = GDALCreate(GDALGetDriverByName("GTiff"), path.c_str(), r.width, r.height, 1, r.type, nullptr);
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
    if (r.unit) GDALSetRasterUnitType(band, r.unit);
    std::vector<double> row(static_cast<size_t>(r.width));
    for (int y = 0; y < r.height; ++y) {
        for (int x = 0; x < r.width; ++x) row[static_cast<size_t>(x)] = r.value(x, y);
        ASSERT_EQ(GDALRasterIO(band, GF_Write, 0, y, r.width, 1, row.data(), r.width, 1, GDT_Float64, 0, 0), CE_None);
    }
    GDALClose(ds);
}

// A tilted plane: 700 m at the raster's north-west corner, rising 2 m per 100 m east and 1 m per
// 100 m south. Bilinear and averaged samples of a plane are the plane at the cell's centre.
double Plane(double east, double north) { return 700 + 0.02 * (east - 500000) + 0.01 * (4000000 - north); }
double PlaneCell(int col, int row) { return Plane(500000 + (col + 0.5) * 30, 4000000 - (row + 0.5) * 30); }

Raster Fuel() {
    Raster r;
    r.type = GDT_Int16;
    return r;
}
Raster Dem() {
    Raster r;
    r.value = PlaneCell;
    return r;
}

struct ToolRun {
    int status;
    std::string out, err;
};

ToolRun RunTool(const std::string& args, const fs::path& dir) {
    const std::string cmd = "TORVEX_MAP_DIR='" + (dir / "cache").string() + "' '" TORVEX_PROGRAM_DIR
                            "/torvex-lesson' " + args + " >'" + (dir / "out.txt").string() + "' 2>'" +
                            (dir / "err.txt").string() + "'";
    const int raw = std::system(cmd.c_str());
    auto slurp = [](const fs::path& p) {
        std::ifstream in(p);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(dir / "out.txt"), slurp(dir / "err.txt")};
}

ToolRun Build(const fs::path& json, const fs::path& out, const fs::path& dir) {
    return RunTool("build '" + json.string() + "' -o '" + out.string() + "'", dir);
}

// The first demo lesson on another map, with the ground of elevation (when given).
json LessonOn(const std::string& map, const std::string& elevation = "") {
    json doc = json::parse(std::ifstream(fs::path(TORVEX_SOURCE_DIR) / "lessons" / "01-grass-fire.json"), nullptr, true, true);
    doc["map"] = map;
    if (!elevation.empty()) doc["elevation"] = elevation;
    return doc;
}

void WriteJson(const fs::path& p, const json& doc) { std::ofstream(p) << doc.dump(2); }
void WriteText(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// A 256 x 256 fuel grid of grass, and an elevation grid with values that have no short decimal.
std::string GrassAsc() {
    FuelMap m;
    m.cellSizeM = 30;
    std::fill(m.codes.begin(), m.codes.end(), uint8_t(1));
    return WriteAscGrid(m);
}
std::vector<float> OddGround() {
    std::vector<float> e(65536);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) e[size_t(y) * 256 + x] = 812.0f + 1.37f * float(x) + 0.61f * float(y) + 1.0f / 3.0f;
    return e;
}

// ---------------------------------------------------------------------------------------------

TEST(Elevation, BuildShowAndBuildAgainGiveTheSameBytes) {
    const fs::path dir = Dir();
    WriteText(dir / "grass.asc", GrassAsc());
    WriteText(dir / "ground.asc", WriteElevationAsc(OddGround(), 30));
    Write(dir / "fuel.tif", Fuel());
    Write(dir / "dem.tif", Dem());

    const struct {
        const char* name;
        json doc;
        const char* mapOut;
        const char* elevationOut;
    } cases[] = {
        {"asc grid", LessonOn("grass.asc", "ground.asc"), "map.asc", "ground.asc"},
        {"asc grid shown as GeoTIFF", LessonOn("grass.asc", "ground.asc"), "map.asc", "ground.tif"},
        {"placed rasters", [] {
             json d = LessonOn("fuel.tif", "dem.tif");
             d["centre"] = {515000, 3985000};
             d["georeference"] = true;
             return d;
         }(), "map.tif", "ground.tif"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteJson(dir / "lesson.json", c.doc);
        const ToolRun built = Build(dir / "lesson.json", dir / "a.fgl", dir);
        ASSERT_EQ(built.status, 0) << built.err;
        EXPECT_NE(built.out.find("elevation: "), std::string::npos) << built.out;
        const std::vector<uint8_t> bytes = ReadBytes(dir / "a.fgl");
        std::string why;
        const auto lesson = ParseLesson(bytes, &why);
        ASSERT_TRUE(lesson) << why;
        ASSERT_EQ(lesson->Elevation.size(), 65536u);

        const ToolRun check = RunTool("check '" + (dir / "a.fgl").string() + "'", dir);
        EXPECT_EQ(check.status, 0);
        EXPECT_NE(check.out.find(", elevation " + gis::ElevationRange(lesson->Elevation) + "\n"), std::string::npos) << check.out;

        fs::create_directories(dir / "shown");
        const ToolRun show = RunTool("show '" + (dir / "a.fgl").string() + "' --map-out '" + (dir / "shown" / c.mapOut).string() +
                                         "' --elevation-out '" + (dir / "shown" / c.elevationOut).string() + "' -o '" +
                                         (dir / "shown/lesson.json").string() + "'",
                                     dir);
        ASSERT_EQ(show.status, 0) << show.err;
        EXPECT_EQ(json::parse(std::ifstream(dir / "shown/lesson.json"))["elevation"], c.elevationOut);
        const ToolRun again = Build(dir / "shown/lesson.json", dir / "b.fgl", dir);
        ASSERT_EQ(again.status, 0) << again.err;
        EXPECT_EQ(ReadBytes(dir / "b.fgl"), bytes);
        fs::remove_all(dir / "shown");
    }
    // The georeference is found behind the elevation block as well as straight after the map.
    gis::Georeference g{"LOCAL_CS[\"test\"]", {1, 2, 3, 4, 5, 6}};
    const std::vector<uint8_t> trailer = gis::GeoreferenceTrailer(g);
    LessonFile ground;
    ground.Elevation = OddGround();
    std::vector<uint8_t> after = SerialiseLesson(ground);
    after.erase(after.begin(), after.end() - static_cast<std::ptrdiff_t>(kElevationBlockBytes));
    after.insert(after.end(), trailer.begin(), trailer.end());
    for (const auto& bytes : {trailer, after}) {
        const auto found = gis::ParseGeoreferenceTrailer(bytes);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->transform, g.transform);
    }

    // The grid's floats come back exactly as written, read through GDAL.
    EXPECT_EQ(ParseLesson(ReadBytes(dir / "a.fgl"), nullptr)->Elevation.size(), 65536u);
    EXPECT_EQ(gis::ReadRasterElevation((dir / "ground.asc").string(), gis::MapWindow{}).metres, OddGround());

    // A flat lesson has nothing to write; a terrain lesson shown without the option says what it leaves out.
    WriteJson(dir / "flat.json", LessonOn("grass.asc"));
    ASSERT_EQ(Build(dir / "flat.json", dir / "flat.fgl", dir).status, 0);
    const ToolRun flat = RunTool("show '" + (dir / "flat.fgl").string() + "' --map-out '" + (dir / "m.asc").string() +
                                     "' --elevation-out '" + (dir / "e.asc").string() + "'",
                                 dir);
    EXPECT_EQ(flat.status, 2);
    EXPECT_NE(flat.err.find("the lesson has no elevations to write"), std::string::npos) << flat.err;
    EXPECT_FALSE(fs::exists(dir / "e.asc"));
    EXPECT_FALSE(fs::exists(dir / "m.asc"));
    const ToolRun left = RunTool("show '" + (dir / "a.fgl").string() + "' --map-out '" + (dir / "m.tif").string() + "'", dir);
    EXPECT_EQ(left.status, 0);
    EXPECT_NE(left.err.find("give --elevation-out FILE to keep them"), std::string::npos) << left.err;
}

TEST(Elevation, RasterIsCutWithTheFuelWindowAndResampled) {
    const fs::path dir = Dir();
    Write(dir / "fuel.tif", Fuel());
    Write(dir / "dem.tif", Dem());
    Raster feet = Dem();
    feet.unit = "ft";
    feet.value = [](int c, int r) { return PlaneCell(c, r) / 0.3048; };
    Write(dir / "feet.tif", feet);
    // The same ground on a grid of 10 m cells shifted by 5 m: nothing lines up with the map.
    Raster fine = Dem();
    fine.transform = {509995, 10, 0, 3990005, 0, -10};
    fine.value = [](int c, int r) { return Plane(509995 + (c + 0.5) * 10, 3990005 - (r + 0.5) * 10); };
    Write(dir / "fine.tif", fine);

    const struct {
        const char* dem;
        double cell;
        Cut cut;
    } cases[] = {
        {"dem.tif", 30, Cut::AsItLies},   // the map's own cells
        {"feet.tif", 30, Cut::AsItLies},  // scaled to metres
        {"dem.tif", 15, Cut::Bilinear},   // finer than the raster
        {"dem.tif", 90, Cut::Average},    // 3 x 3 raster cells to a map cell
        {"fine.tif", 30, Cut::Average},
        {"fine.tif", 7, Cut::Bilinear},
    };
    const gis::Centre centre{515000, 3985000, false};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.dem) + " under " + std::to_string(c.cell) + " m cells");
        const gis::RasterMap map = gis::ReadRasterMap({(dir / "fuel.tif").string(), centre, c.cell});
        ASSERT_EQ(map.elevationWindow.kind, gis::MapWindow::Kind::Placed);
        const gis::RasterElevation e = gis::ReadRasterElevation((dir / c.dem).string(), map.elevationWindow);
        EXPECT_EQ(e.cut, c.cut);
        const auto& t = map.elevationWindow.place->transform;
        for (int y = 0; y < 256; y += 17)
            for (int x = 0; x < 256; x += 15)
                ASSERT_NEAR(e.metres[size_t(y) * 256 + x], Plane(t[0] + (x + 0.5) * t[1], t[3] + (y + 0.5) * t[5]), 0.01)
                    << x << ", " << y;
    }

    // Through the builder: the lesson holds what the window gave, and says how it was cut.
    json doc = LessonOn("fuel.tif", "dem.tif");
    doc["centre"] = {515000, 3985000};
    doc["cellsize"] = 90;
    WriteJson(dir / "lesson.json", doc);
    const ToolRun built = Build(dir / "lesson.json", dir / "a.fgl", dir);
    ASSERT_EQ(built.status, 0) << built.err;
    const gis::RasterMap map = gis::ReadRasterMap({(dir / "fuel.tif").string(), centre, 90.0});
    const std::vector<float> expected = gis::ReadRasterElevation((dir / "dem.tif").string(), map.elevationWindow).metres;
    EXPECT_EQ(ParseLesson(ReadBytes(dir / "a.fgl"), nullptr)->Elevation, expected);
    EXPECT_NE(built.out.find("elevation: " + gis::ElevationRange(expected) + " from " + (dir / "dem.tif").string() +
                             ", averaged over its cells\n"),
              std::string::npos)
        << built.out;
}

TEST(Elevation, RefusalsNameTheFileAndWriteNothing) {
    const fs::path dir = Dir();
    WriteText(dir / "grass.asc", GrassAsc());
    Write(dir / "fuel.tif", Fuel());
    auto grid = [&](const std::string& name, const std::function<std::string(int x, int y)>& cell, int cols = 256,
                    const std::string& extra = "") {
        std::string s = "ncols " + std::to_string(cols) + "\nnrows 256\nxllcorner 0\nyllcorner 0\ncellsize 30\n" + extra;
        for (int y = 0; y < 256; ++y) {
            for (int x = 0; x < cols; ++x) s += (x ? " " : "") + cell(x, y);
            s += "\n";
        }
        WriteText(dir / name, s);
    };
    grid("narrow.asc", [](int, int) { return "900"; }, 200);
    grid("short.asc", [](int, int) { return "900"; });
    {
        // Cut short in its 201st row.
        std::ifstream in(dir / "short.asc");
        std::string text(std::istreambuf_iterator<char>(in), {});
        size_t end = 0;
        for (int line = 0; line < 5 + 200; ++line) end = text.find('\n', end) + 1;
        WriteText(dir / "short.asc", text.substr(0, end + 40));
    }
    grid("holes.asc", [](int x, int y) { return (x == 4 || x == 9) && y == 2 ? "-9999" : "900"; }, 256,
         "NODATA_value -9999\n");
    grid("centimetres.asc", [](int x, int y) { return x == 5 && y == 1 ? "90000" : "900"; });
    grid("flat.asc", [](int, int) { return "900"; });
    grid("nan.asc", [](int x, int y) { return x == 0 && y == 0 ? "nan" : "900"; });
    grid("inf.asc", [](int x, int y) { return x == 3 && y == 0 ? "inf" : "900"; });
    Raster holed = Dem();
    holed.noData = -32768;
    holed.value = [](int c, int r) { return c == 500 && r == 500 ? -32768 : PlaneCell(c, r); };
    Write(dir / "holed.tif", holed);
    Raster plainFuel = Fuel();
    plainFuel.epsg = 0;
    Write(dir / "plainfuel.tif", plainFuel);
    Raster fine = Dem();
    fine.epsg = 0;
    fine.transform = {500000, 10, 0, 4000000, 0, -10};  // the same corner, cells a third the size
    Write(dir / "fine.tif", fine);
    Raster small = Dem();
    small.width = small.height = 300;  // east of it and south of it lies the window
    Write(dir / "small.tif", small);

    auto on = [](const std::string& map, const json& elevation) {
        json d = LessonOn(map);
        d["elevation"] = elevation;
        if (map == "fuel.tif" || map == "plainfuel.tif") d["centre"] = {515000, 3985000};
        if (map == "plainfuel.tif") d["cellsize"] = 30;
        return d;
    };
    const std::string at = dir.string() + "/";
    const struct {
        const char* what;
        json doc;
        int status;
        std::string reason;
    } cases[] = {
        {"missing", on("grass.asc", "nowhere.tif"), 1, at + "nowhere.tif: does not exist"},
        // The fuel map named again as the ground would build hills of fuel codes.
        {"a fuel raster", on("fuel.tif", "fuel.tif"), 2, at + "fuel.tif: it holds fuel codes, not elevations"},
        {"a fuel grid", on("grass.asc", "grass.asc"), 2, at + "grass.asc: it holds fuel codes, not elevations"},
        {"wrong size", on("grass.asc", "narrow.asc"), 2,
         at + "narrow.asc: it is 200 x 256 cells; under a lesson map without a place on the ground"},
        {"cut short", on("grass.asc", "short.asc"), 2,
         at + "short.asc: its values run out in row 200; a grid of 256 x 256 cells holds 65536 values"},
        // GDAL refuses these as if the header were wrong; the value is the fault.
        {"nan first", on("grass.asc", "nan.asc"), 2, at + "nan.asc: value \"nan\" at column 0, row 0 is not a number"},
        {"inf", on("grass.asc", "inf.asc"), 2, at + "inf.asc: value \"inf\" at column 3, row 0 is not a number"},
        {"nodata in a grid", on("grass.asc", "holes.asc"), 2,
         at + "holes.asc: 2 cells hold no elevation (NODATA_value), the first at column 4, row 2"},
        {"beyond any ground", on("grass.asc", "centimetres.asc"), 2,
         at + "centimetres.asc: the elevation at column 5, row 1 is 90000 m, outside -1000 to 9000 m"},
        {"nodata in the window", on("fuel.tif", "holed.tif"), 2,
         at + "holed.tif: 1 cells of the window have no elevation (the raster's no-data, or beyond its edge), the first at column"},
        {"window beyond the raster", on("fuel.tif", "small.tif"), 2,
         at + "small.tif: 65536 cells of the window have no elevation"},
        {"unplaced under a placed map", on("fuel.tif", "flat.asc"), 2, at + "flat.asc: it has no place on the ground"},
        {"not a path", on("grass.asc", 5), 2, "elevation: expected the path of an elevation raster"},
        {"unplaced, on other cells than the unplaced map", on("plainfuel.tif", "fine.tif"), 2,
         at + "fine.tif: its grid (cells of 10, corner at 500000, 4000000) is not the map raster's (cells of 30,"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteJson(dir / "lesson.json", c.doc);
        const ToolRun run = Build(dir / "lesson.json", dir / "out.fgl", dir);
        EXPECT_EQ(run.status, c.status);
        EXPECT_NE(run.err.find((dir / "lesson.json").string() + ": error: " + c.reason), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(dir / "out.fgl"));
    }
}

// The elevations written over the map they belong to would leave a lesson that cannot be built again.
TEST(Elevation, ShowRefusesTheMapsOwnFileForTheElevations) {
    const fs::path dir = Dir();
    const std::string lesson = TORVEX_PROGRAM_DIR "/lessons/04-ridge-and-valley.fgl";
    const ToolRun run = RunTool("show '" + lesson + "' --map-out '" + (dir / "x.asc").string() + "' --elevation-out '" +
                                    (dir / "." / "x.asc").string() + "' -o '" + (dir / "x.json").string() + "'",
                                dir);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("is the map's own file (--map-out)"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(dir / "x.asc"));
    EXPECT_FALSE(fs::exists(dir / "x.json"));
}

}  // namespace
}  // namespace torvex::test
