// A lesson being made: the map's edits as sets of changed cells, the clock form of event times,
// and saving through the lesson check and the builder's staged writer.
#include "authoring/lesson_draft.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "display/output_files.h"
#include "authoring/ascii_grid.h"
#include "authoring/input_error.h"
#include "authoring/lesson_description.h"
#include "authoring/lesson_save.h"
#include "authoring/texts.h"

namespace torvex::lessontool {

namespace {

// A dry summer afternoon: what a blank map starts with until the instructor says otherwise.
InitialConditions StartingConditions() {
    InitialConditions c;
    c.ConditionsSet = 1;
    c.StartWindSpeed = 10;
    c.StartWindDirection = 225;
    c.Temperature = 85;
    c.RelativeHumidity = 20;
    c.Moisture1Hour = 6;
    c.Moisture10Hour = 7;
    c.Moisture100Hour = 9;
    c.MoistureHerbaceous = 60;
    c.MoistureWoody = 100;
    c.TimeRatio = 15;
    c.RefuelTime = 30;
    c.ReloadTime = 15;
    return c;
}

Terrain GroundOf(const std::vector<float>& elevation, float cellSizeM) {
    return MakeTerrain(elevation, kMapSide, kMapSide, cellSizeM);
}

}  // namespace

const std::vector<std::string>& EventWords() {
    static const std::vector<std::string> words = {"IGNITE", "ARRIVAL", "WIND CHANGE", "INJURY/FAILURE",
                                                   "END OF SIMULATION"};
    return words;
}

LessonDraft LessonDraft::Blank(uint8_t fuelCode, float cellSizeM) {
    if (!IsLessonCode(fuelCode))
        throw InputError("fuel: " + std::to_string(fuelCode) + " is not a fuel code " + kLessonCodes);
    if (!UsableCellSize(cellSizeM)) throw InputError("cell size: expected a positive number of metres");
    FuelMap map;
    map.cellSizeM = cellSizeM;
    std::fill(map.codes.begin(), map.codes.end(), fuelCode);
    LessonFile lesson;
    lesson.Conditions = StartingConditions();
    lesson.MapBitmap = MakeMapBitmap(map);
    return FromLesson(std::move(lesson));
}

LessonDraft LessonDraft::FromLesson(LessonFile lesson, std::vector<uint8_t> trailer) {
    LessonDraft d;
    d.map_ = MapFromBitmap(lesson.MapBitmap);
    d.readMap_ = d.map_;
    d.ground_ = GroundOf(lesson.Elevation, d.map_.cellSizeM);
    d.records_ = std::move(lesson);
    d.trailer_ = std::move(trailer);
    return d;
}

LessonDraft LessonDraft::Open(const std::filesystem::path& fgl) {
    const std::vector<uint8_t> bytes = ReadBytes(fgl);
    std::string why;
    std::optional<LessonFile> lesson = ParseLesson(bytes, &why);
    if (!lesson) throw InputError(fgl.string() + ": " + why);
    const size_t end = SerialiseLesson(*lesson).size();
    std::vector<uint8_t> trailer;
    if (bytes.size() > end) trailer.assign(bytes.begin() + static_cast<ptrdiff_t>(end), bytes.end());
    try {
        return FromLesson(std::move(*lesson), std::move(trailer));
    } catch (const InputError& e) {
        throw InputError(fgl.string() + ": " + e.what());
    }
}

void LessonDraft::SetCellSize(float metres) {
    if (!UsableCellSize(metres)) throw InputError("cell size: expected a positive number of metres");
    map_.cellSizeM = metres;
    ground_ = GroundOf(records_.Elevation, metres);
}

MapEdit LessonDraft::Paint(const std::vector<CellPoint>& cells, uint8_t code) {
    MapEdit edit;
    for (const CellPoint& c : cells) {
        if (!OnMap(c.x, c.y)) continue;
        uint8_t& at = map_.At(c.x, c.y);
        if (at == code) continue;  // also every cell listed twice: the first visit changed it
        edit.cells.push_back({static_cast<int16_t>(c.x), static_cast<int16_t>(c.y), at, code});
        at = code;
    }
    return edit;
}

MapEdit LessonDraft::SetCell(CellPoint c, uint8_t code) { return Paint({c}, code); }

MapEdit LessonDraft::Brush(CellPoint c, int size, uint8_t code) {
    size = std::max(size, 1);
    const double r = (size - 1) / 2.0;
    const int reach = static_cast<int>(std::ceil(r));
    std::vector<CellPoint> cells;
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx)
            // r^2 + r keeps the disc's rim cells whose centres lie just outside the circle, so a
            // brush of 3 covers its whole 3 x 3 square and larger ones look round.
            if (dx * dx + dy * dy <= r * r + r) cells.push_back({c.x + dx, c.y + dy});
    return Paint(cells, code);
}

namespace {

// The cells from a to b, each joined to the last by a side.
std::vector<CellPoint> SideJoinedLine(CellPoint a, CellPoint b) {
    std::vector<CellPoint> cells{a};
    const int dx = std::abs(b.x - a.x), dy = std::abs(b.y - a.y);
    const int sx = b.x > a.x ? 1 : -1, sy = b.y > a.y ? 1 : -1;
    int x = a.x, y = a.y;
    // Walk one side at a time, always toward the side whose crossing along the exact line comes next.
    for (int ix = 0, iy = 0; ix < dx || iy < dy;) {
        const long long across = static_cast<long long>(2 * ix + 1) * dy - static_cast<long long>(2 * iy + 1) * dx;
        if (across < 0 || (across == 0 && ix < dx)) {
            x += sx;
            ++ix;
        } else {
            y += sy;
            ++iy;
        }
        cells.push_back({x, y});
    }
    return cells;
}

}  // namespace

MapEdit LessonDraft::Line(CellPoint a, CellPoint b, uint8_t code) { return Paint(SideJoinedLine(a, b), code); }

MapEdit LessonDraft::Stroke(const std::vector<CellPoint>& points, uint8_t code) {
    if (points.empty()) return {};
    std::vector<CellPoint> cells{points.front()};
    for (size_t i = 1; i < points.size(); ++i) {
        const std::vector<CellPoint> part = SideJoinedLine(points[i - 1], points[i]);
        cells.insert(cells.end(), part.begin() + 1, part.end());
    }
    return Paint(cells, code);
}

MapEdit LessonDraft::Polygon(const std::vector<CellPoint>& points, uint8_t code) {
    if (points.empty()) return {};
    std::vector<CellPoint> cells;
    for (size_t i = 0; i < points.size(); ++i) {
        const std::vector<CellPoint> side = SideJoinedLine(points[i], points[(i + 1) % points.size()]);
        cells.insert(cells.end(), side.begin(), side.end());
    }
    int top = kMapSide, bottom = -1;
    for (const CellPoint& p : points) top = std::min(top, p.y), bottom = std::max(bottom, p.y);
    top = std::max(top, 0);
    bottom = std::min(bottom, kMapSide - 1);
    // Cell centres inside by the even-odd rule, one row at a time.
    for (int y = top; y <= bottom; ++y) {
        const double cy = y + 0.5;
        std::vector<double> crossings;
        for (size_t i = 0; i < points.size(); ++i) {
            const CellPoint p = points[i], q = points[(i + 1) % points.size()];
            const double py = p.y + 0.5, qy = q.y + 0.5;
            if ((py <= cy) == (qy <= cy)) continue;
            crossings.push_back(p.x + 0.5 + (cy - py) * (q.x - p.x) / (qy - py));
        }
        std::sort(crossings.begin(), crossings.end());
        for (size_t k = 0; k + 1 < crossings.size(); k += 2)
            for (int x = std::max(0, static_cast<int>(std::ceil(crossings[k] - 0.5)));
                 x <= std::min(kMapSide - 1, static_cast<int>(std::floor(crossings[k + 1] - 0.5))); ++x)
                cells.push_back({x, y});
    }
    return Paint(cells, code);
}

MapEdit LessonDraft::Flood(CellPoint c, uint8_t code) {
    if (!OnMap(c.x, c.y)) return {};
    const uint8_t from = map_.At(c.x, c.y);
    if (from == code) return {};
    std::vector<CellPoint> region, todo{c};
    std::vector<uint8_t> seen(static_cast<size_t>(kMapSide) * kMapSide, 0);
    seen[static_cast<size_t>(c.y) * kMapSide + c.x] = 1;
    while (!todo.empty()) {
        const CellPoint p = todo.back();
        todo.pop_back();
        region.push_back(p);
        const CellPoint next[] = {{p.x + 1, p.y}, {p.x - 1, p.y}, {p.x, p.y + 1}, {p.x, p.y - 1}};
        for (const CellPoint& n : next) {
            if (!OnMap(n.x, n.y) || map_.At(n.x, n.y) != from) continue;
            uint8_t& s = seen[static_cast<size_t>(n.y) * kMapSide + n.x];
            if (s) continue;
            s = 1;
            todo.push_back(n);
        }
    }
    return Paint(region, code);
}

void LessonDraft::Undo(const MapEdit& e) {
    for (auto it = e.cells.rbegin(); it != e.cells.rend(); ++it) map_.At(it->x, it->y) = it->before;
}

void LessonDraft::Redo(const MapEdit& e) {
    for (const CellChange& c : e.cells) map_.At(c.x, c.y) = c.after;
}

LessonFile LessonDraft::Lesson() const {
    LessonFile out = records_;
    if (map_.codes != readMap_.codes || map_.cellSizeM != readMap_.cellSizeM) out.MapBitmap = MakeMapBitmap(map_);
    return out;
}

LessonDraft::Saved LessonDraft::Save(const std::filesystem::path& fgl, bool withDescription) const {
    Saved saved;
    const LessonFile lesson = Lesson();
    std::vector<uint8_t> bytes;
    if (!LessonFileBytes(lesson, trailer_, &saved.findings, &bytes)) return saved;

    // The lesson file, its description and the grids it names are one set: all of them reach their
    // places or none does, so a lesson file never stands beside a description of something else.
    OutputFiles outputs;
    auto asText = [](const std::vector<uint8_t>& b) { return std::string_view(reinterpret_cast<const char*>(b.data()), b.size()); };
    std::vector<std::pair<std::filesystem::path, std::vector<uint8_t>>> files;
    if (withDescription) {
        std::filesystem::path base = fgl;
        base.replace_extension();
        const std::string stem = base.filename().string();
        const bool standard = IsStandardBitmap(lesson.MapBitmap);
        // A map whose bitmap the builder would not make (another colour table) goes as that bitmap.
        const std::string mapName = stem + (standard ? ".asc" : ".map.bmp");
        const std::filesystem::path folder = fgl.parent_path();
        auto text = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
        files.push_back({folder / mapName, standard ? text(WriteAscGrid(map_)) : lesson.MapBitmap});
        nlohmann::ordered_json doc = LessonToJson(lesson, mapName);
        if (!standard) doc["cellsize"] = map_.cellSizeM;
        if (!lesson.Elevation.empty()) {
            const std::string elevationName = stem + ".elevation.asc";
            files.push_back({folder / elevationName, text(WriteElevationAsc(lesson.Elevation, map_.cellSizeM))});
            doc["elevation"] = elevationName;
        }
        files.push_back({base.string() + ".json", text(DumpJson(doc))});
    }
    files.push_back({fgl, bytes});
    std::string why;
    for (const auto& [path, content] : files)
        if (!outputs.Write(path.string(), asText(content), &why)) {
            outputs.Discard();
            saved.error = why;
            return saved;
        }
    if (!outputs.Commit(&why)) {
        saved.error = why;
        return saved;
    }
    saved.ok = true;
    return saved;
}

std::vector<std::string> EventFindings(const std::vector<Finding>& findings, size_t eventCount) {
    std::vector<std::string> out(eventCount);
    for (const Finding& f : findings) {
        if (f.text.rfind("events[", 0) != 0) continue;
        const size_t close = f.text.find(']');
        if (close == std::string::npos) continue;
        size_t i = 0;
        try {
            i = std::stoul(f.text.substr(7, close - 7));
        } catch (const std::exception&) {
            continue;
        }
        if (i >= eventCount) continue;
        if (!out[i].empty()) out[i] += "; ";
        out[i] += f.text.substr(f.text.find(": ", close) == std::string::npos ? close + 1 : f.text.find(": ", close) + 2);
    }
    return out;
}

}  // namespace torvex::lessontool
