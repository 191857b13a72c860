// The editor's overview of a whole fuel raster (or landscape): a picture that fits a screen, fuels in
// the legend's colours with the relief shaded, and the mapping between its pixels and the 256 x 256
// window that torvex-lesson build cuts, so that a window dragged over it is a description build takes.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "authoring/fuel_codes.h"
#include "authoring/fuel_map_bitmap.h"

namespace torvex::gis {

// Where the map comes from, named as the description names it.
struct OverviewSource {
    std::string fuels;      // a fuel raster, or the landscape file
    std::string elevation;  // an elevation raster, "" for none (a landscape has its own)
    bool landscape = false;
};

struct RasterOverview {
    int width = 0, height = 0;                     // pixels
    std::vector<lessontool::Colour> pixels;        // row by row from the north-west
    lessontool::FuelScheme scheme = lessontool::FuelScheme::ThirteenModels;
    bool shaded = false;                           // the relief is shaded in
    int rasterWidth = 0, rasterHeight = 0;         // the raster's cells
    std::array<double, 6> transform{0, 1, 0, 0, 0, 1};  // raster cell -> its own coordinates
    bool geographic = false;                       // coordinates in degrees
    double metresPerUnit = 1;                      // of a projected raster's coordinates
    std::optional<double> rasterCellM;             // the raster's own cell (build's default cell size)

    // The point of the raster's coordinates under an overview position (pixels, fractions allowed).
    std::pair<double, double> Ground(double px, double py) const;
    // The overview position of a point in the raster's coordinates.
    std::pair<double, double> Pixel(double x, double y) const;
    // The window build cuts around the point of the raster's coordinates, in cells of cellM metres:
    // its left, top, right and bottom edges in overview pixels (approximate for a raster in degrees).
    std::array<double, 4> WindowRect(double x, double y, double cellM) const;
    // The centre a window dragged to overview position (px, py) takes: the nearest corner of the
    // raster's cells (a window of its own cell size is then cut cell on cell), moved in as little as
    // needed to keep the window on the raster. In the raster's coordinates.
    std::pair<double, double> WindowCentre(double px, double py, double cellM) const;
};

// The overview, at most maxWidth x maxHeight pixels. Throws lessontool::InputError with the reason
// (a file not there or GDAL cannot read, a rotated grid, values of no fuel scheme).
RasterOverview MakeOverview(const OverviewSource& source, int maxWidth, int maxHeight);

// The description's map part for a window centred at the point (as WindowCentre gives it) in cells of
// cellM metres (none: the raster's own): "map" with "elevation", or "landscape"; "centre"; "cellsize".
// With savedIn, the folder the description is to be saved in, the rasters are named relative to it
// (as build reads them), so that the description moves with its rasters.
nlohmann::json WindowDescription(const OverviewSource& source, std::pair<double, double> centre,
                                 std::optional<double> cellM, const std::filesystem::path& savedIn = {});

// The recoding summary build prints for that window, before it is taken (relative paths from baseDir).
// Throws lessontool::InputError as build would refuse the window.
std::string WindowRecodingSummary(const OverviewSource& source, std::pair<double, double> centre,
                                  std::optional<double> cellM, const std::string& baseDir = "");

}  // namespace torvex::gis
