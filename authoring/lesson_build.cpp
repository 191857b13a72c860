// A lesson built from its description, with the builder's summary of the recoding and the ground.
#include "authoring/lesson_build.h"

#include <algorithm>
#include <iomanip>
#include <sstream>

#include "authoring/fuel_map_bitmap.h"
#include "authoring/gis_elevation.h"
#include "authoring/gis_map.h"
#include "authoring/input_error.h"
#include "authoring/lesson_description.h"
#include "authoring/texts.h"
#include "behaviour/adapter.h"

namespace torvex::lessontool {

namespace fs = std::filesystem;

namespace {

std::string Padded(std::string s, size_t width) {
    if (s.size() < width) s.resize(width, ' ');
    return s;
}

std::string LessonCodeName(int code) {
    const std::string number = (code < 10 ? " " : "") + std::to_string(code) + " ";
    if (code == kWaterCode) return number + "water";
    if (code == kRockCode) return number + "road or rock";
    if (code == 0) return number + "nothing";
    return number + FuelModelName(code);
}

// Where the elevations come from: "elevation" relative to baseDir, or the landscape file itself.
std::optional<fs::path> ElevationSource(const nlohmann::json& doc, const fs::path& baseDir, bool* landscape) {
    auto e = doc.find("elevation");
    auto l = doc.find("landscape");
    *landscape = l != doc.end();
    if (*landscape) e = l;
    if (e == doc.end()) return std::nullopt;
    if (!e->is_string() || e->get<std::string>().empty())
        throw InputError("elevation: expected the path of an elevation raster, or of a 256 x 256 .asc grid");
    const fs::path p = e->get<std::string>();
    return p.is_absolute() ? p : baseDir / p;
}

}  // namespace

std::vector<uint8_t> BuiltLesson::Bytes() const {
    std::vector<uint8_t> bytes = SerialiseLesson(lesson);
    bytes.insert(bytes.end(), trailer.begin(), trailer.end());
    return bytes;
}

BuiltLesson BuildLesson(const nlohmann::json& doc, const fs::path& baseDir) {
    BuiltLesson out;
    gis::MapWindow window;  // a .asc or .bmp map: a whole one without a place
    out.lesson = LessonFromJson(doc, FileMapLoader(baseDir, gis::RasterMapLoader(&window)), &out.trailer, &out.recoding);
    bool landscape = false;
    if (const auto elevation = ElevationSource(doc, baseDir, &landscape)) {
        gis::LessonElevation read =
            gis::ReadLessonElevation(*elevation, window, BitmapCellSize(out.lesson.MapBitmap), landscape);
        out.elevationSaid = std::move(read.said);
        out.elevationWarning = std::move(read.warning);
        out.lesson.Elevation = std::move(read.metres);
    }
    return out;
}

BuiltLesson BuildLessonFile(const fs::path& jsonPath, bool crosswalk) {
    const std::vector<uint8_t> bytes = ReadBytes(jsonPath);
    nlohmann::json doc = ParseJsonText(std::string(bytes.begin(), bytes.end()));
    if (crosswalk && doc.is_object()) doc["crosswalk"] = true;
    return BuildLesson(doc, jsonPath.parent_path());
}

std::string RecodingSummary(const std::string& mapName, const Recoding& r, float cellSizeM) {
    // The lesson code a source code became.
    auto became = [&r](int code) -> int {
        if (const SourceCode* c = FindCode(code, FuelScheme::ScottBurgan40); c && (code < 101 || r.crosswalked))
            return c->lessonCode;
        return code;
    };
    long changed = r.sourceNoData;
    for (const auto& [code, n] : r.sourceCells)
        if (!r.grid || became(code) != code) changed += n;
    if (changed == 0) return "";
    std::ostringstream out;
    if (!r.grid)
        out << mapName << ": " << SchemeName(r.scheme)
            << (r.scheme != FuelScheme::ScottBurgan40 ? ""
                : r.crosswalked                       ? std::string(", ") + kCrosswalkApproximate
                                                      : std::string(", kept as themselves"))
            << "; raster cells under the window";
    else
        out << mapName << ": codes recoded" << (r.crosswalked ? std::string(", the 40 models' ") + kCrosswalkApproximate : "");
    out << ":\n";
    for (const auto& [code, n] : r.sourceCells) {
        if (r.grid && became(code) == code) continue;
        const SourceCode* c = FindCode(code, FuelScheme::ScottBurgan40);
        const std::string label = c ? c->label : FuelModelName(code);
        out << "  " << std::setw(3) << code << " " << Padded(label, 54) << std::setw(8) << n << "  -> "
            << LessonCodeName(became(code)) << "\n";
    }
    if (r.sourceNoData > 0)
        out << "  " << Padded("    no data", 58) << std::setw(8) << r.sourceNoData << "  -> " << LessonCodeName(kRockCode)
            << "\n";
    out << mapName << ": the lesson's map, " << kMapSide * kMapSide << " cells of " << FloatText(cellSizeM) << " m:\n";
    size_t width = 30;  // the 40 models' names are longer than the 13's
    for (int code = 0; code < static_cast<int>(r.cells.size()); ++code)
        if (r.cells[static_cast<size_t>(code)] > 0) width = std::max(width, LessonCodeName(code).size() + 2);
    for (int code = 0; code < static_cast<int>(r.cells.size()); ++code) {
        const long n = r.cells[static_cast<size_t>(code)] - (code == kRockCode ? r.noDataCells : 0);
        if (n > 0) out << "  " << Padded(LessonCodeName(code), width) << std::setw(8) << n << "\n";
    }
    if (r.noDataCells > 0)
        out << "  " << Padded("   no data (road or rock)", width) << std::setw(8) << r.noDataCells << "\n";
    return out.str();
}

}  // namespace torvex::lessontool
