// Where a lesson's map lies on the ground, as its georeference block carries it: for outputs that are
// laid on the map's own coordinates (the arrival grid and its .prj).
#pragma once

#include <optional>
#include <string>

#include "app/arrival_grid.h"

namespace torvex {

struct MapPlace {
    GridPlace grid;   // the south-west corner and the cell size, in the coordinate system's units
    std::string wkt;  // the coordinate system; empty when it is not known
};

// From the lesson file: none when it carries no georeference, or one an ESRI ASCII grid cannot hold
// (cells not laid north up, or not square). A lesson the run refuses gives none: the run says why.
std::optional<MapPlace> LessonMapPlace(const std::string& lessonPath);

}  // namespace torvex
