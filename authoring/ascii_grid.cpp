// ESRI ASCII grids: lesson codes read through GDAL's AAIGrid driver, and the grids show writes.
#include "authoring/ascii_grid.h"

#include <cmath>
#include <optional>

#include "authoring/gdal_support.h"
#include "authoring/input_error.h"
#include "authoring/texts.h"

namespace torvex::lessontool {

FuelMap ReadLessonGrid(const std::string& path, Recoding* recoding, GridPlace* place, bool crosswalk) {
    // GDAL says no more of a file it cannot open than of one that is no grid.
    if (path.rfind("/vsi", 0) != 0) CheckReadable(path);
    gis::UseGdal();
    gis::QuietErrors quiet;
    const char* const asciiGrid[] = {"AAIGrid", nullptr};
    const char* const asDoubles[] = {"DATATYPE=Float64", nullptr};
    gis::Dataset owner(GDALOpenEx(path.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, asciiGrid, asDoubles, nullptr));
    GDALDatasetH ds = owner.get();
    if (!ds) {
        gis::CheckAsciiGridValues(path, 0, 0);  // a value GDAL refuses is said as such, not as a bad header
        throw NotLessonGrid("not an ESRI ASCII grid GDAL can read: it needs a header of ncols, nrows, xllcorner, "
                            "yllcorner and cellsize, then the values");
    }
    const int w = GDALGetRasterXSize(ds), h = GDALGetRasterYSize(ds);
    if (w != kMapSide || h != kMapSide)
        throw NotLessonGrid("it is " + std::to_string(w) + " x " + std::to_string(h) + " cells, expected 256 x 256");
    gis::CheckAsciiGridValues(path, w, h);
    double gt[6];
    if (GDALGetGeoTransform(ds, gt) != CE_None || gt[2] != 0 || gt[4] != 0)
        throw InputError("its cells are not laid north up; a grid of lesson codes gives xllcorner, yllcorner and "
                         "cellsize");
    if (gt[1] != -gt[5])
        throw InputError("its cells are " + NumberText(gt[1]) + " by " + NumberText(-gt[5]) +
                         "; a grid of lesson codes has square cells of one cellsize");
    const float cellSize = static_cast<float>(gt[1]);
    if (!UsableCellSize(cellSize)) throw InputError("cellsize must be a positive number of metres");

    GDALRasterBandH band = GDALGetRasterBand(ds, 1);
    std::vector<double> values(size_t{kMapSide} * kMapSide);
    gis::ReadCells(ds, band, 0, 0, kMapSide, kMapSide, values.data());
    int hasNoData = 0;
    const double noDataValue = GDALGetRasterNoDataValue(band, &hasNoData);
    const std::optional<double> noData = hasNoData ? std::optional<double>(noDataValue) : std::nullopt;

    FuelMap map;
    Recoding rec;
    rec.grid = true;
    bool forty = false;
    for (int y = 0; y < kMapSide; ++y)
        for (int x = 0; x < kMapSide; ++x) {
            const double v = values[size_t(y) * kMapSide + size_t(x)];
            auto at = [&] { return " at column " + std::to_string(x) + ", row " + std::to_string(y); };
            // Cells without data cannot burn.
            if (noData && (v == *noData || (std::isnan(v) && std::isnan(*noData)))) {
                ++rec.sourceNoData;
                ++rec.noDataCells;
                map.At(x, y) = kRockCode;
                continue;
            }
            if (!std::isfinite(v)) throw InputError("value" + at() + " is not a number");
            if (v != std::floor(v)) throw InputError("value " + NumberText(v) + at() + " is not a whole number");
            if (!((v >= 0 && v <= 255 && IsLessonCode(static_cast<int>(v))) || (v >= 91 && v <= 99)))
                throw InputError("value " + NumberText(v) + at() + " is not a fuel code 0-15, 91-99 or one of the 40 Scott and Burgan models' 101-204");
            int n = static_cast<int>(v);
            ++rec.sourceCells[n];
            // The non-fuel codes of national fuel layers: open water, and the rest as road or bare rock.
            if (n >= 91 && n <= 99) n = n == 98 ? kWaterCode : kRockCode;
            if (n > kHighestCode) {
                forty = true;
                if (crosswalk) n = CrosswalkCode(static_cast<uint8_t>(n));
            }
            map.At(x, y) = static_cast<uint8_t>(n);
        }
    map.cellSizeM = cellSize;
    if (forty) rec.scheme = FuelScheme::ScottBurgan40;
    rec.crosswalked = forty && crosswalk;
    for (uint8_t code : map.codes) ++rec.cells[code];
    if (recoding) *recoding = rec;
    // GDAL has turned a centre given (xllcenter) into the corner.
    if (place) *place = GridPlace{gt[0], gt[3] + kMapSide * gt[5], gt[1], true};
    return map;
}

std::string WriteAscGrid(const FuelMap& map) {
    std::string s = "ncols 256\nnrows 256\nxllcorner 0\nyllcorner 0\ncellsize " + FloatText(map.cellSizeM) +
                    "\nNODATA_value -9999\n";
    s.reserve(s.size() + kMapSide * kMapSide * 3);
    for (int y = 0; y < kMapSide; ++y) {
        for (int x = 0; x < kMapSide; ++x) {
            if (x) s += ' ';
            s += std::to_string(map.At(x, y));
        }
        s += '\n';
    }
    return s;
}

std::string WriteElevationAsc(const std::vector<float>& metres, float cellSizeM) {
    std::string s = "ncols 256\nnrows 256\nxllcorner 0\nyllcorner 0\ncellsize " + FloatText(cellSizeM) + "\n";
    s.reserve(s.size() + metres.size() * 8);
    for (int y = 0; y < kMapSide; ++y) {
        for (int x = 0; x < kMapSide; ++x) {
            if (x) s += ' ';
            s += FloatText(metres[size_t(y) * kMapSide + size_t(x)]);
        }
        s += '\n';
    }
    return s;
}

}  // namespace torvex::lessontool
