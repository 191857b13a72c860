// torvex-lesson: builds lesson files from JSON and fuel grids, shows them back and checks them.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "behaviour/adapter.h"
#include "lesson/file_kind.h"
#include "lesson/lesson.h"
#include "tools/cli.h"
#include "authoring/ascii_grid.h"
#include "authoring/fuel_map_bitmap.h"
#include "authoring/geotiff_out.h"
#include "authoring/gis_elevation.h"
#include "authoring/gis_map.h"
#include "authoring/input_error.h"
#include "authoring/lesson_check.h"
#include "authoring/lesson_build.h"
#include "authoring/lesson_description.h"
#include "authoring/lesson_save.h"
#include "authoring/map_png.h"
#include "authoring/texts.h"
#include "display/output_files.h"

namespace fs = std::filesystem;
using namespace torvex;
using namespace torvex::lessontool;

namespace {

constexpr int kOk = 0;
constexpr int kUnreadable = 1;  // a file that cannot be read or written
constexpr int kBadFile = 2;     // the input is faulty (a bad command line gives 2 as well)

constexpr const char* kExitStatus =
    "Exit status: 0 done, 1 a file that cannot be read or written, 2 a bad command line or faulty input.";

const std::string kFooter = R"(The JSON holds "conditions" (ConditionsSet, StartWindSpeed in mi/h, StartWindDirection,
Temperature in F, RelativeHumidity, Moisture1Hour, Moisture10Hour, Moisture100Hour,
MoistureHerbaceous, MoistureWoody, TimeRatio, RefuelTime, ReloadTime), "classes" (ClassName,
Category, AirKind, AirSpareText, Endurance, AirSpareValue, DropLength in m, GroundKind,
RateUnits, ProductionRate), "resources" (Name, ClassName, InitialStatus, CallupDelay,
ResourceNote, DropCost, HourlyCost), "events" (Done, EventTime as a minute of the day,
EventType, IgniteX, IgniteY, NewWindDirection, NewWindSpeed, ResourceName, Permanent,
Duration) and "map": the path, relative to the JSON file, of an ESRI ASCII grid (.asc,
256 x 256 fuel codes: 0-13 fuel models, 14 water, 15 road or bare rock, 101-204 the 40 Scott
and Burgan models (GR1-GR9 101-109, GS1-GS4 121-124, SH1-SH9 141-149, TU1-TU5 161-165, TL1-TL9
181-189, SB1-SB4 201-204); cellsize in metres)
or of an 8-bit 256 x 256 BMP (then "cellsize" in the JSON when the BMP holds none), or of
any raster GDAL reads, such as a national fuel layer's GeoTIFF: the 256 x 256 window around
"centre" ([x, y] in the raster's coordinates or {"lon": ..., "lat": ...}; default its centre) is
cut in cells of "cellsize" metres (default the raster's own; needed for rasters in degrees, which
are laid on the UTM zone of the centre), resampled by nearest neighbour or, when the cells grow,
by majority, and recoded: the 13 fuel models' codes 1-13 and the 40 Scott and Burgan models'
codes 101-204 stay, 98 becomes 14 (water), 91-93, 99 and no-data 15 (road or bare rock); values
with fractions or outside the scheme are refused. "crosswalk": true (or build --crosswalk) turns
the 40 models' codes into the nearest of the 13 instead, an approximation: the fire differs. An IGNITE event may give
"at" (a point: [x, y] in the raster's coordinates or {"lon": ..., "lat": ...}) instead of its
cell. "georeference": true keeps the window's place on the ground in the lesson file,
after the map, where the program does not look, so that show can write a placed GeoTIFF.
"elevation" names the ground's elevations in metres: any raster GDAL reads, cut with the same
window as the fuels (same centre, cells and coordinate system) and resampled bilinearly, or
averaged where the lesson's cell is larger than the raster's; or, under a 256 x 256 .asc or .bmp
map, which has no place on the ground, a 256 x 256 grid such as a .asc. Every cell needs one.
"landscape" names a FlamMap/FARSITE landscape file (.lcp) in place of "map" and "elevation": its
fuel-model band is the map and its elevation band the ground, cut by the same rules (centre,
cellsize, resampling, recoding); its canopy bands are not read.
// comments are allowed. Fields an event type or class category does not use may be left out.

)" + std::string(kExitStatus);

std::string_view Bytes(const std::vector<uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// An output that cannot be written: said once, with the status for it.
int CannotWrite(const std::string& why) {
    std::cerr << "torvex-lesson: " << why << "\n";
    return kUnreadable;
}

void Report(const std::string& file, const std::vector<Finding>& findings) {
    for (const Finding& f : findings) std::cerr << file << ": " << (f.error ? "error: " : "warning: ") << f.text << "\n";
}

// Reads and parses a lesson file; says why not on failure.
// *ignored: how many bytes after the map are no block of ours (another program's, which loading
// passes over).
std::optional<LessonFile> LoadLesson(const std::string& name, int* status,
                                     std::optional<gis::Georeference>* georeference = nullptr,
                                     size_t* ignored = nullptr) {
    std::vector<uint8_t> bytes;
    try {
        bytes = ReadBytes(name);
    } catch (const InputError& e) {
        std::cerr << "torvex-lesson: " << e.what() << "\n";
        *status = kUnreadable;
        return std::nullopt;
    }
    std::string why;
    std::optional<LessonFile> lesson = ParseLesson(bytes, &why);
    if (!lesson) {
        if (const std::string other = OtherKind(bytes, FileKind::Lesson); !other.empty())
            std::cerr << "torvex-lesson: " << name << " " << other << "\n";
        else
            std::cerr << name << ": error: " << why << "\n";
        *status = kBadFile;
    } else {
        const size_t end = SerialiseLesson(*lesson).size();
        std::optional<gis::Georeference> placed;
        if (bytes.size() > end)
            placed = gis::ParseGeoreferenceTrailer(std::vector<uint8_t>(bytes.begin() + static_cast<ptrdiff_t>(end), bytes.end()));
        // The reader has refused whatever starts like our georeference block and is not one.
        const std::string_view magic = kGeoreferenceMagic;
        const std::string_view rest(reinterpret_cast<const char*>(bytes.data()) + std::min(end, bytes.size()),
                                    bytes.size() - std::min(end, bytes.size()));
        if (ignored) *ignored = rest.substr(0, magic.size()) == magic ? 0 : rest.size();
        // A CRS GDAL cannot use is the file's fault, said now rather than as a GeoTIFF that cannot be written.
        if (const std::string why = placed ? gis::CrsFault(*placed) : std::string(); !why.empty()) {
            std::cerr << name << ": error: " << why << "\n";
            *status = kBadFile;
            return std::nullopt;
        }
        if (georeference) *georeference = std::move(placed);
    }
    return lesson;
}

// The files the lesson's JSON names (relative to the JSON's folder), each taken as an input that no
// output may write over; none when the JSON cannot be read (the build says why in its own words).
void TakeNamedInputs(const std::string& input, OutputFiles& outputs) {
    static constexpr std::pair<const char*, const char*> kNamed[] = {{"map", "the lesson's fuel map"},
                                                                     {"elevation", "the lesson's elevation raster"},
                                                                     {"landscape", "the lesson's landscape file"}};
    try {
        const std::vector<uint8_t> bytes = ReadBytes(input);
        const nlohmann::json doc = ParseJsonText(std::string(bytes.begin(), bytes.end()));
        if (!doc.is_object()) return;
        for (const auto& [key, what] : kNamed) {
            auto e = doc.find(key);
            if (e == doc.end() || !e->is_string() || e->get<std::string>().empty()) continue;
            const fs::path p = e->get<std::string>();
            outputs.Input((p.is_absolute() ? p : fs::path(input).parent_path() / p).string(), what);
        }
    } catch (const std::exception&) {
        // The build reads it again and says what is wrong with it.
    }
}

int Build(const std::string& input, const std::string& output, bool crosswalk) {
    // The lesson is never written over what it is built from, whatever name the file goes by.
    OutputFiles outputs;
    outputs.Input(input, "the lesson's description");
    TakeNamedInputs(input, outputs);
    if (std::string why; !outputs.Check(output, &why)) return CannotWrite(why);
    BuiltLesson built;
    try {
        built = BuildLessonFile(input, crosswalk);
        if (!built.elevationWarning.empty()) std::cerr << input << ": warning: " << built.elevationWarning << "\n";
    } catch (const UnreadableFile& e) {
        // The JSON itself is named once; a map it names, after the JSON that names it.
        const std::string what = e.what();
        if (what.rfind(input, 0) == 0)
            std::cerr << "torvex-lesson: " << what << "\n";
        else
            std::cerr << input << ": error: " << what << "\n";
        return kUnreadable;
    } catch (const InputError& e) {
        if (const std::string other = OtherKindAt(input, FileKind::LessonDescription); !other.empty())
            std::cerr << "torvex-lesson: " << input << " " << other << "\n";
        else
            std::cerr << input << ": error: " << e.what() << "\n";
        return kBadFile;
    }
    const LessonFile& lesson = built.lesson;
    if (built.recoding) std::cout << RecodingSummary("map", *built.recoding, BitmapCellSize(lesson.MapBitmap));
    std::cout << built.elevationSaid;
    std::vector<Finding> findings;
    std::vector<uint8_t> bytes;
    const bool writable = LessonFileBytes(lesson, built.trailer, &findings, &bytes);
    Report(input, findings);
    if (!writable) return kBadFile;
    if (std::string why; !outputs.Write(output, Bytes(bytes), &why) || !outputs.Commit(&why)) return CannotWrite(why);
    return kOk;
}

std::string MapExtension(const std::string& path) { return Lower(fs::path(path).extension().string()); }

// Whether two paths name one file, whether or not it exists yet.
bool SamePath(const std::string& a, const std::string& b) {
    std::error_code ea, eb;
    const fs::path pa = fs::weakly_canonical(a, ea), pb = fs::weakly_canonical(b, eb);
    return ea || eb ? a == b : pa == pb;
}

// Where show puts the map when not told: beside the JSON it writes (beside the lesson when the JSON
// goes to the standard output) under the same name, as a GeoTIFF when the lesson has a place on the
// ground, which only a GeoTIFF keeps.
std::string DefaultMapOut(const std::string& input, const std::string& jsonOut, bool placed) {
    fs::path beside = jsonOut.empty() ? fs::path(input) : fs::path(jsonOut);
    return beside.replace_extension(placed ? ".tif" : ".asc").string();
}

int Show(const std::string& input, std::string mapOut, const std::string& jsonOut, const std::string& pngOut,
         const std::string& elevationOut) {
    int status = kOk;
    std::optional<gis::Georeference> georeference;
    std::optional<LessonFile> lesson = LoadLesson(input, &status, &georeference);
    if (!lesson) return status;
    if (mapOut.empty()) mapOut = DefaultMapOut(input, jsonOut, georeference.has_value());
    const std::string ext = MapExtension(mapOut);
    const bool tiff = ext == ".tif" || ext == ".tiff";
    if (!elevationOut.empty() && lesson->Elevation.empty()) {
        std::cerr << input << ": error: the lesson has no elevations to write (--elevation-out)\n";
        return kBadFile;
    }
    if (!elevationOut.empty() && SamePath(elevationOut, mapOut)) {
        std::cerr << "torvex-lesson: --elevation-out " << elevationOut << " is the map's own file (--map-out); give another\n";
        return kBadFile;
    }
    // Every file or none, and none over the lesson shown.
    OutputFiles outputs;
    outputs.Input(input, "the lesson shown");
    if (std::string why; !outputs.Check({mapOut, pngOut, elevationOut, jsonOut}, &why)) return CannotWrite(why);
    if (elevationOut.empty() && !lesson->Elevation.empty())
        std::cerr << input << ": warning: the lesson's elevations are left out; give --elevation-out FILE to keep them\n";
    FuelMap map;
    try {
        map = MapFromBitmap(lesson->MapBitmap);
    } catch (const InputError& e) {
        std::cerr << input << ": error: " << e.what() << "\n";
        return kBadFile;
    }
    if (georeference && !tiff)
        std::cerr << input << ": warning: the lesson's georeference is kept only in a .tif map\n";
    std::vector<uint8_t> mapBytes;
    if (ext == ".bmp") {
        mapBytes = lesson->MapBitmap;
    } else {
        if (!IsStandardBitmap(lesson->MapBitmap))
            std::cerr << input << ": warning: the map bitmap's headers or colours are not the builder's own; "
                                  "write the map as .bmp to keep them\n";
        if (FirstUnknownCode(map))
            std::cerr << input << ": warning: the map holds codes other than " << kLessonCodes
                      << ", which the builder refuses\n";
        if (!tiff) {
            const std::string text = WriteAscGrid(map);
            mapBytes.assign(text.begin(), text.end());
        }
    }
    std::string why;
    if (tiff) {
        if (!outputs.WriteWith(
                mapOut, [&](const std::string& s) { return gis::WriteMapGeoTiff(s, lesson->MapBitmap, georeference, &why); },
                &why))
            return CannotWrite(why);
    } else if (!outputs.Write(mapOut, Bytes(mapBytes), &why)) {
        return CannotWrite(why);
    }
    if (!pngOut.empty() && !outputs.Write(pngOut, Bytes(MapPreviewPng(lesson->MapBitmap, 2)), &why))
        return CannotWrite(why);
    if (!elevationOut.empty()) {
        const std::string eext = MapExtension(elevationOut);
        const float cell = BitmapCellSize(lesson->MapBitmap);
        if (eext == ".tif" || eext == ".tiff") {
            if (!outputs.WriteWith(
                    elevationOut,
                    [&](const std::string& s) {
                        return gis::WriteElevationGeoTiff(s, lesson->Elevation, cell, georeference, &why);
                    },
                    &why))
                return CannotWrite(why);
        } else if (!outputs.Write(elevationOut, WriteElevationAsc(lesson->Elevation, cell), &why)) {
            return CannotWrite(why);
        }
    }

    // The files are named as the JSON file will find them: relative to the JSON's own folder.
    auto reference = [&](const std::string& path) {
        if (jsonOut.empty()) return path;
        const fs::path base = fs::absolute(jsonOut).parent_path();
        return fs::absolute(path).lexically_normal().lexically_relative(base.lexically_normal()).string();
    };
    nlohmann::ordered_json doc = LessonToJson(*lesson, reference(mapOut));
    if (tiff && georeference) doc["georeference"] = true;
    if (!elevationOut.empty()) doc["elevation"] = reference(elevationOut);
    const std::string json = DumpJson(doc);
    if (!jsonOut.empty() && !outputs.Write(jsonOut, json, &why)) return CannotWrite(why);
    if (!outputs.Commit(&why)) return CannotWrite(why);
    if (jsonOut.empty()) std::cout << json;
    return kOk;
}

int Check(const std::string& input) {
    int status = kOk;
    size_t ignored = 0;
    std::optional<LessonFile> lesson = LoadLesson(input, &status, nullptr, &ignored);
    if (!lesson) return status;
    std::vector<Finding> findings = CheckLesson(*lesson);
    // Loading passes over another program's bytes (stored lessons may carry them); the instructor hears of them here.
    if (ignored)
        findings.push_back({false, std::to_string(ignored) +
                                       (ignored == 1 ? " byte after the map that is no block of ours is ignored"
                                                     : " bytes after the map that are no block of ours are ignored")});
    Report(input, findings);
    if (AnyError(findings)) return kBadFile;
    std::cout << input << ": ok: " << lesson->Classes.size() << " classes, " << lesson->Resources.size()
              << " resources, " << lesson->Events.size() << " events, 256 x 256 map of "
              << FloatText(BitmapCellSize(lesson->MapBitmap)) << " m cells";
    if (!lesson->Elevation.empty()) std::cout << ", elevation " << gis::ElevationRange(lesson->Elevation);
    std::cout << "\n";
    return kOk;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app("Makes and inspects lesson files.", "torvex-lesson");
    app.footer(kFooter);
    app.require_subcommand(1);
    // The whole usage at once, as the manual page gives it.
    app.formatter(std::make_shared<cli::CommandsFormatter>());
    app.set_help_all_flag("--help-all", "Print this help with every command's options and exit");

    std::string input, output, mapOut, pngOut, elevationOut;
    CLI::App* build = app.add_subcommand("build", "Builds a lesson file from its JSON description and the fuel map it names.");
    build->add_option("LESSON.json", input, "the lesson's description")->required();
    build->add_option("-o", output, "the lesson file to write (required)")->type_name("LESSON.fgl")->required();
    bool crosswalk = false;
    build->add_flag("--crosswalk", crosswalk,
                    "turn the 40 Scott and Burgan models' codes into the nearest of the 13 (approximate: the fire "
                    "differs), as \"crosswalk\": true in the JSON");

    CLI::App* show = app.add_subcommand("show", "Prints the lesson as JSON (or writes it to -o) and writes its fuel map.");
    show->footer("Building what show gives back yields the same bytes. A .tif map is a GeoTIFF, placed on the ground\n"
                 "when the lesson kept its georeference.\n\n" + std::string(kExitStatus));
    show->add_option("LESSON.fgl", input, "the lesson file")->required();
    show->add_option("--map-out", mapOut,
                     "the fuel map to write: an ESRI ASCII grid, an 8-bit BMP or a GeoTIFF (default: beside the JSON "
                     "under its name, .tif for a placed lesson, else .asc)")
        ->type_name("MAP.asc|MAP.bmp|MAP.tif")
        ->check(cli::Check([](const std::string& path) -> std::string {
            const std::string ext = MapExtension(path);
            if (ext == ".asc" || ext == ".bmp" || ext == ".tif" || ext == ".tiff") return {};
            return "must name a .asc, .bmp or .tif file, not '" + path + "'";
        }));
    show->add_option("-o", output, "write the JSON to this file instead of printing it")->type_name("LESSON.json");
    show->add_option("--png-out", pngOut, "also write a picture of the map")->type_name("MAP.png");
    show->add_option("--elevation-out", elevationOut,
                     "write the lesson's elevations (metres): an ESRI ASCII grid, or a GeoTIFF placed as the map is")
        ->type_name("ELEVATION.asc|ELEVATION.tif")
        ->check(cli::Check([](const std::string& path) -> std::string {
            const std::string ext = MapExtension(path);
            if (ext == ".asc" || ext == ".tif" || ext == ".tiff") return {};
            return "must name a .asc or .tif file, not '" + path + "'";
        }));

    CLI::App* check = app.add_subcommand("check", "Says what is wrong with a lesson file; exit status 2 when it is faulty.");
    check->add_option("LESSON.fgl", input, "the lesson file")->required();
    check->footer(kExitStatus);

    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "help") args[0] = "--help";
    if (!args.empty() && args[0][0] != '-' && app.get_subcommands([&](CLI::App* c) { return c->check_name(args[0]); }).empty()) {
        std::cerr << "torvex-lesson: unknown command " << args[0] << " (try torvex-lesson --help)\n";
        return cli::kBadCommandLine;
    }
    if (int status = cli::Parse(app, args, std::cout, std::cerr); status >= 0) return status;
    int status = kOk;
    if (build->parsed())
        status = Build(input, output, crosswalk);
    else if (show->parsed())
        status = Show(input, mapOut, output, pngOut, elevationOut);
    else
        status = Check(input);
    return FinishOutput("torvex-lesson", status, std::cout, std::cerr);
}
