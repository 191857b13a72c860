// What the readers and writers of rasters through GDAL share: GDAL set up once, its messages kept
// off the terminal, datasets closed, ESRI ASCII grids opened with every value as a double.
#pragma once

#include <gdal.h>
#include <ogr_spatialref.h>

#include <memory>
#include <string>

namespace torvex::gis {

// Registers GDAL's drivers, once per process.
void UseGdal();

// While it lives GDAL reports to no terminal; its last message can be told as a reason.
class QuietErrors {
public:
    QuietErrors();
    ~QuietErrors();
    QuietErrors(const QuietErrors&) = delete;
    QuietErrors& operator=(const QuietErrors&) = delete;
    static std::string Last(const std::string& fallback);
};

struct DatasetCloser {
    void operator()(void* ds) const;
};
using Dataset = std::unique_ptr<void, DatasetCloser>;

bool IsAsciiGrid(GDALDatasetH ds);

// Opens a raster read-only. An ESRI ASCII grid goes to GDAL's AAIGrid driver with every value read
// as a double: left to itself the driver guesses integers from the file's first part and cuts the
// fractions of later values. A .asc file that is no ESRI ASCII grid GDAL can read is refused in our
// own words. Throws lessontool::InputError with the reason (the caller names the file).
Dataset OpenRaster(const std::string& path);

// Reads columns [c0, c0 + w) of rows [r0, r0 + h) of band as doubles into out, row by row. A row that
// cannot be read throws lessontool::InputError: of an ESRI ASCII grid, the row where its values run
// out; of any other raster, with GDAL's reason.
void ReadCells(GDALDatasetH ds, GDALRasterBandH band, int c0, int r0, int w, int h, double* out);

// Why GDAL could not read row `row` of the dataset, as ReadCells says it.
std::string ReadFailure(GDALDatasetH ds, int row);

// GDAL reads a word that is no number in an ESRI ASCII grid as 0 and a value missing at the end as
// 0 too; this pass over the text refuses both, a value that is not finite (nan, inf), and values past
// the last cell, with where they are.
// w x h: the cells the header gives, or 0 x 0 to take them from the header here (for a grid GDAL
// could not open, whose values may be the reason). Throws InputError. Paths GDAL opens itself
// (/vsi...) pass.
void CheckAsciiGridValues(const std::string& path, int w, int h);

// The coordinate system as WKT 2.
std::string Wkt(const OGRSpatialReference& srs);

// A coordinate transformation, none between equal systems.
struct Transform {
    std::unique_ptr<OGRCoordinateTransformation> ct;
    bool Apply(double& x, double& y) const;
};
Transform MakeTransform(const OGRSpatialReference& from, const OGRSpatialReference& to);

}  // namespace torvex::gis
