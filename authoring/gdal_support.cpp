// What the readers and writers of rasters through GDAL share.
#include "authoring/gdal_support.h"

#include <cpl_conv.h>
#include <cpl_error.h>

#include <cctype>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "authoring/input_error.h"
#include "base/input_file.h"
#include "authoring/texts.h"

namespace torvex::gis {

using lessontool::InputError;

void UseGdal() {
    static std::once_flag once;
    std::call_once(once, [] { GDALAllRegister(); });
}

QuietErrors::QuietErrors() {
    CPLPushErrorHandler(CPLQuietErrorHandler);
    CPLErrorReset();
}

QuietErrors::~QuietErrors() { CPLPopErrorHandler(); }

std::string QuietErrors::Last(const std::string& fallback) {
    const char* m = CPLGetLastErrorMsg();
    return m && *m ? std::string(m) : fallback;
}

void DatasetCloser::operator()(void* ds) const {
    if (ds) GDALClose(ds);
}

bool IsAsciiGrid(GDALDatasetH ds) {
    GDALDriverH d = GDALGetDatasetDriver(ds);
    return d && std::string(GDALGetDriverShortName(d)) == "AAIGrid";
}

Dataset OpenRaster(const std::string& path) {
    UseGdal();
    // A device or a pipe would be read for ever by the drivers that scan a whole file.
    if (path.rfind("/vsi", 0) != 0)
        if (std::string refused = InputRefusal(path, UINT64_MAX); !refused.empty()) throw InputError(refused);
    const char* const asciiGrid[] = {"AAIGrid", nullptr};
    const char* const asDoubles[] = {"DATATYPE=Float64", nullptr};
    if (GDALIdentifyDriverEx(path.c_str(), GDAL_OF_RASTER, asciiGrid, nullptr)) {
        Dataset ds(GDALOpenEx(path.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, asciiGrid, asDoubles, nullptr));
        if (ds) {
            CheckAsciiGridValues(path, GDALGetRasterXSize(ds.get()), GDALGetRasterYSize(ds.get()));
            return ds;
        }
    } else if (Dataset ds{GDALOpenEx(path.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, nullptr, nullptr, nullptr)}) {
        return ds;
    }
    if (lessontool::Lower(std::filesystem::path(path).extension().string()) == ".asc") {
        // GDAL refuses some values (nan, inf) as if the header were wrong: the values' own fault first.
        CheckAsciiGridValues(path, 0, 0);
        throw InputError("not an ESRI ASCII grid GDAL can read: it needs a header of ncols, nrows, xllcorner, yllcorner "
                         "and cellsize, then the values");
    }
    throw InputError("cannot be read as a raster (" + QuietErrors::Last("no GDAL driver knows it") + ")");
}

std::string ReadFailure(GDALDatasetH ds, int row) {
    if (!IsAsciiGrid(ds)) return "cannot read its cells (" + QuietErrors::Last("read error") + ")";
    const int w = GDALGetRasterXSize(ds), h = GDALGetRasterYSize(ds);
    // GDAL's words tell a grid cut short from a value too long to be one.
    if (std::strstr(CPLGetLastErrorMsg(), "short"))
        return "its values run out in row " + std::to_string(row) + "; a grid of " + std::to_string(w) + " x " +
               std::to_string(h) + " cells holds " + std::to_string(static_cast<long long>(w) * h) + " values";
    return "row " + std::to_string(row) + " of its values cannot be read";
}

namespace {

// A word of a file as a message may show it.
std::string Printable(std::string s) {
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) c = '?';
    return s;
}

}  // namespace

namespace {

// The header's keywords; a word that is none of them is the first value, whatever it reads as
// ("abc", "nan").
bool HeaderKeyword(const std::string& word) {
    static const char* const kKeywords[] = {"ncols",     "nrows",     "xllcorner", "yllcorner", "xllcenter",
                                            "yllcenter", "cellsize",  "dx",        "dy",        "nodata_value"};
    const std::string lower = lessontool::Lower(word);
    for (const char* k : kKeywords)
        if (lower == k) return true;
    return false;
}

}  // namespace

void CheckAsciiGridValues(const std::string& path, int w, int h) {
    if (path.rfind("/vsi", 0) == 0) return;
    std::ifstream in(path, std::ios::binary);
    if (!in) return;  // GDAL has just read it; whatever fails now fails again in the read
    std::string word;
    long long cols = w, rows = h;
    // The header: a keyword and its value a line, up to the first value.
    while (in >> word && HeaderKeyword(word)) {
        const std::string key = lessontool::Lower(word);
        if (!(in >> word)) return;
        if (w <= 0 && (key == "ncols" || key == "nrows")) {
            char* end = nullptr;
            const long long n = std::strtoll(word.c_str(), &end, 10);
            // A header GDAL's own words fit better.
            if (end == word.c_str() || *end != '\0' || n <= 0 || n > INT32_MAX) return;
            (key == "ncols" ? cols : rows) = n;
        }
    }
    if (cols <= 0 || rows <= 0) return;
    const long long cells = cols * rows;
    long long n = 0;
    for (bool more = !word.empty() && in; more; more = static_cast<bool>(in >> word)) {
        if (n == cells) throw InputError("it holds more values than the " + std::to_string(cols) + " x " +
                                         std::to_string(rows) + " cells its header gives");
        char* end = nullptr;
        const double value = std::strtod(word.c_str(), &end);
        if (end == word.c_str() || *end != '\0' || !std::isfinite(value))
            throw InputError("value \"" + Printable(word.substr(0, 24)) + "\" at column " +
                             std::to_string(n % cols) + ", row " + std::to_string(n / cols) + " is not a number");
        ++n;
    }
    if (n < cells)
        throw InputError("its values run out in row " + std::to_string(n / cols) + "; a grid of " +
                         std::to_string(cols) + " x " + std::to_string(rows) + " cells holds " +
                         std::to_string(cells) + " values");
}

void ReadCells(GDALDatasetH ds, GDALRasterBandH band, int c0, int r0, int w, int h, double* out) {
    for (int r = 0; r < h; ++r)
        if (GDALRasterIO(band, GF_Read, c0, r0 + r, w, 1, out + static_cast<size_t>(r) * w, w, 1, GDT_Float64, 0, 0) !=
            CE_None)
            throw InputError(ReadFailure(ds, r0 + r));
}

std::string Wkt(const OGRSpatialReference& srs) {
    char* text = nullptr;
    const char* options[] = {"FORMAT=WKT2_2018", nullptr};
    srs.exportToWkt(&text, options);
    std::string s = text ? text : "";
    CPLFree(text);
    return s;
}

bool Transform::Apply(double& x, double& y) const {
    if (!ct) return true;
    return ct->Transform(1, &x, &y) != 0;
}

Transform MakeTransform(const OGRSpatialReference& from, const OGRSpatialReference& to) {
    Transform t;
    if (!from.IsSame(&to)) t.ct.reset(OGRCreateCoordinateTransformation(&from, &to));
    return t;
}

}  // namespace torvex::gis
