// A lesson being made: its records and map held editable, the map's edits returning what they
// changed (for undo), and its saving through the lesson check and the builder's own writer.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/terrain.h"
#include "lesson/lesson.h"
#include "authoring/fuel_map_bitmap.h"
#include "authoring/lesson_check.h"

namespace torvex::lessontool {

struct CellPoint {
    int x = 0, y = 0;
    bool operator==(const CellPoint&) const = default;
};

struct CellChange {
    int16_t x, y;
    uint8_t before, after;
};

// Every cell one edit changed, each once, with what it held before and after: undo puts the
// befores back, redo the afters, so both restore the map exactly.
struct MapEdit {
    std::vector<CellChange> cells;
    bool Empty() const { return cells.empty(); }
};

// The event words a lesson's script knows, in the order the editor offers them.
const std::vector<std::string>& EventWords();

class LessonDraft {
public:
    // A whole map of one fuel code (0-15) in cells of cellSizeM metres, with sample conditions and
    // no classes, resources or events. Throws InputError on a code or cell size no lesson holds.
    static LessonDraft Blank(uint8_t fuelCode, float cellSizeM);
    // An existing lesson; trailer is what its file carries after the records (kept as it is).
    // Throws InputError when its map bitmap cannot be read.
    static LessonDraft FromLesson(LessonFile lesson, std::vector<uint8_t> trailer = {});
    // A lesson file; throws UnreadableFile or InputError naming the file.
    static LessonDraft Open(const std::filesystem::path& fgl);

    InitialConditions& Conditions() { return records_.Conditions; }
    const InitialConditions& Conditions() const { return records_.Conditions; }
    std::vector<ResourceClass>& Classes() { return records_.Classes; }
    const std::vector<ResourceClass>& Classes() const { return records_.Classes; }
    std::vector<LessonResource>& Resources() { return records_.Resources; }
    const std::vector<LessonResource>& Resources() const { return records_.Resources; }
    std::vector<ScenarioEvent>& Events() { return records_.Events; }
    const std::vector<ScenarioEvent>& Events() const { return records_.Events; }

    const FuelMap& Map() const { return map_; }
    uint8_t Fuel(int x, int y) const { return map_.At(x, y); }
    static bool OnMap(int x, int y) { return x >= 0 && y >= 0 && x < kMapSide && y < kMapSide; }
    float CellSize() const { return map_.cellSizeM; }
    // Throws InputError on a cell size no lesson holds.
    void SetCellSize(float metres);
    // The ground's slope and aspect with its elevations; absent for a flat lesson.
    const Terrain& Ground() const { return ground_; }

    // Map edits. Cells off the map are left out; an edit that changes nothing returns an empty one.
    MapEdit SetCell(CellPoint c, uint8_t code);
    // A disc `size` cells across centred on c (1: the cell alone).
    MapEdit Brush(CellPoint c, int size, uint8_t code);
    // A straight line one cell wide whose cells join by their sides, so that a road or creek has no
    // diagonal gap for the fire to pass through.
    MapEdit Line(CellPoint a, CellPoint b, uint8_t code);
    // A freehand stroke: the lines through the points in turn.
    MapEdit Stroke(const std::vector<CellPoint>& points, uint8_t code);
    // The polygon through the points, its outline and every cell whose centre lies inside.
    MapEdit Polygon(const std::vector<CellPoint>& points, uint8_t code);
    // The cells of c's fuel joined to c by their sides.
    MapEdit Flood(CellPoint c, uint8_t code);
    void Undo(const MapEdit& e);
    void Redo(const MapEdit& e);

    // The lesson as its file will hold it. The map bitmap is the one read while the map is unchanged,
    // so an unchanged lesson keeps its bytes.
    LessonFile Lesson() const;
    const std::vector<uint8_t>& Trailer() const { return trailer_; }
    // The lesson check's findings of the lesson as it stands.
    std::vector<Finding> Check() const { return CheckLesson(Lesson()); }

    struct Saved {
        bool ok = false;
        std::vector<Finding> findings;  // the check's refusals and warnings
        std::string error;              // a file that could not be written
    };
    // The lesson check first: while it refuses nothing is written. Then the .fgl; with description
    // also its JSON beside it (NAME.json naming NAME.asc and, with terrain, NAME.elevation.asc),
    // which torvex-lesson build makes into the same bytes. Every file is written staged.
    Saved Save(const std::filesystem::path& fgl, bool withDescription) const;

private:
    LessonDraft() = default;
    MapEdit Paint(const std::vector<CellPoint>& cells, uint8_t code);

    LessonFile records_;  // MapBitmap: the bitmap as read
    FuelMap map_;
    FuelMap readMap_;     // the map as read, to tell whether it changed
    std::vector<uint8_t> trailer_;
    Terrain ground_;
};

// What each event of the lesson check says about events[i], in the check's words; empty for an
// event it does not question.
std::vector<std::string> EventFindings(const std::vector<Finding>& findings, size_t eventCount);

}  // namespace torvex::lessontool
