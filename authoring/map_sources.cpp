// The loader of a lesson's map files: grids of lesson codes, 8-bit bitmaps, and GIS rasters
// through the loader given.
#include "authoring/map_sources.h"

#include <cmath>

#include "authoring/ascii_grid.h"
#include "authoring/fuel_map_bitmap.h"
#include "authoring/input_error.h"
#include "authoring/texts.h"

namespace torvex::lessontool {

namespace {

// The cell of a grid of lesson codes under a point in its own coordinates.
std::pair<int, int> GridCellAt(const GridPlace& g, const MapCentre& p) {
    if (p.lonLat)
        throw InputError("the grid has no coordinate system, so a longitude and latitude cannot be found on it; "
                         "give the point as {\"x\": ..., \"y\": ...} in its own coordinates");
    const double top = g.yll + kMapSide * g.cellSize, right = g.xll + kMapSide * g.cellSize;
    const double col = std::floor((p.x - g.xll) / g.cellSize), row = std::floor((top - p.y) / g.cellSize);
    if (col >= 0 && col < kMapSide && row >= 0 && row < kMapSide) return {static_cast<int>(col), static_cast<int>(row)};
    throw InputError("x " + NumberText(p.x) + ", y " + NumberText(p.y) + " lies off the map, which covers x " +
                     NumberText(g.xll) + " to " + NumberText(right) + ", y " + NumberText(g.yll) + " to " + NumberText(top));
}

}  // namespace

MapLoader FileMapLoader(std::filesystem::path baseDir, RasterLoader raster) {
    return [baseDir, raster](const MapRequest& req) {
        const std::filesystem::path p =
            std::filesystem::path(req.ref).is_absolute() ? std::filesystem::path(req.ref) : baseDir / req.ref;
        const std::string ext = Lower(p.extension().string());
        try {
            if (std::error_code ec; req.ref.rfind("/vsi", 0) != 0 && !std::filesystem::exists(p, ec))
                throw UnreadableFile(p.string() + ": does not exist");
            // A landscape is a GIS raster whatever its name ends in.
            if (req.landscape) {
                if (!raster) throw InputError("landscape: this build reads no GIS rasters");
                return raster(p, req);
            }
            const bool cut = req.centre || req.keepGeoreference || req.cellSizeM;
            if (ext == ".bmp" || (ext == ".asc" && !raster)) {
                if (req.centre) throw InputError("centre: only a GIS raster map is cut around a centre");
                if (req.keepGeoreference) throw InputError("georeference: only a GIS raster map has one to keep");
            }
            if (ext == ".asc" && (!cut || !raster)) {
                if (req.cellSizeM) throw InputError("cellsize: the grid gives its own cellsize");
                try {
                    LoadedMap out;
                    Recoding recoding;
                    GridPlace place;
                    out.bitmap = MakeMapBitmap(ReadLessonGrid(p.string(), &recoding, &place, req.crosswalk));
                    out.recoding = recoding;
                    if (place.known) out.locate = [place](const MapCentre& at) { return GridCellAt(place, at); };
                    return out;
                } catch (const NotLessonGrid&) {
                    if (!raster) throw;
                }
            }
            if (ext == ".bmp") {
                std::vector<uint8_t> bitmap = ImportBmp(ReadBytes(p), req.cellSizeM);
                if (req.crosswalk)  // the stored layout: one byte a cell after the headers
                    for (size_t i = kPixelOffset; i < bitmap.size(); ++i) bitmap[i] = CrosswalkCode(bitmap[i]);
                return LoadedMap{std::move(bitmap), {}, {}, {}};
            }
            if (raster) return raster(p, req);
        } catch (const InputError& e) {
            const std::string what = e.what();
            // The readers of whole files name the file themselves.
            if (what.rfind(p.string(), 0) == 0) throw;
            throw InputError(p.string() + ": " + what);
        }
        throw InputError("map: " + req.ref + " is neither a .asc grid nor a .bmp");
    };
}

}  // namespace torvex::lessontool
