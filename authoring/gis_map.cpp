// Fuel maps from GIS rasters through GDAL.
#include "authoring/gis_map.h"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <gdal.h>
#include <gdal_alg.h>
#include <gdalwarper.h>
#include <ogr_spatialref.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <mutex>

namespace torvex::gis {

using lessontool::FuelMap;
using lessontool::InputError;
using lessontool::kMapSide;

namespace {

// Marks a GeoTIFF written from a lesson: its values are lesson codes already.
constexpr const char* kCodesKey = "TORVEX_CODES";
constexpr const char* kCodesValue = "lesson";
constexpr const char* kCellSizeKey = "TORVEX_CELLSIZE";
constexpr const char* kTrailerMagic = "TORVEX-GEOREFERENCE\n";

// The most raster cells read for one window along each side: a cell 32 times the raster's.
constexpr int kMostSourceCells = 8192;

void RegisterOnce() {
    static std::once_flag once;
    std::call_once(once, [] { GDALAllRegister(); });
}

// GDAL reports through a handler; its messages are gathered here and told as the reason.
class QuietErrors {
public:
    QuietErrors() {
        CPLPushErrorHandler(CPLQuietErrorHandler);
        CPLErrorReset();
    }
    ~QuietErrors() { CPLPopErrorHandler(); }
    static std::string Last(const std::string& fallback) {
        const char* m = CPLGetLastErrorMsg();
        return m && *m ? std::string(m) : fallback;
    }
};

struct DatasetCloser {
    void operator()(void* ds) const {
        if (ds) GDALClose(ds);
    }
};
using Dataset = std::unique_ptr<void, DatasetCloser>;

std::string Num(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.10g", v);
    return buf;
}

std::string Extent(double x0, double y0, double x1, double y1) {
    return "x " + Num(x0) + " to " + Num(x1) + ", y " + Num(y0) + " to " + Num(y1);
}

std::string Wkt(const OGRSpatialReference& srs) {
    char* text = nullptr;
    const char* options[] = {"FORMAT=WKT2_2018", nullptr};
    srs.exportToWkt(&text, options);
    std::string s = text ? text : "";
    CPLFree(text);
    return s;
}

struct Transform {
    std::unique_ptr<OGRCoordinateTransformation> ct;
    bool Apply(double& x, double& y) const {
        if (!ct) return true;
        return ct->Transform(1, &x, &y) != 0;
    }
};

Transform MakeTransform(const OGRSpatialReference& from, const OGRSpatialReference& to) {
    Transform t;
    if (!from.IsSame(&to)) t.ct.reset(OGRCreateCoordinateTransformation(&from, &to));
    return t;
}

// The bounding box of a quadrilateral's outline, its sides sampled, after a transform.
struct Box {
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    bool ok = true;
};

Box OutlineBox(const std::array<std::pair<double, double>, 4>& corners, const Transform& t) {
    Box b;
    constexpr int kSteps = 64;
    for (int side = 0; side < 4; ++side) {
        const auto [ax, ay] = corners[static_cast<size_t>(side)];
        const auto [cx, cy] = corners[static_cast<size_t>((side + 1) % 4)];
        for (int i = 0; i < kSteps; ++i) {
            const double f = static_cast<double>(i) / kSteps;
            double x = ax + f * (cx - ax), y = ay + f * (cy - ay);
            if (!t.Apply(x, y)) {
                b.ok = false;
                continue;
            }
            b.x0 = std::min(b.x0, x), b.x1 = std::max(b.x1, x), b.y0 = std::min(b.y0, y), b.y1 = std::max(b.y1, y);
        }
    }
    return b;
}

std::string Degrees(const Box& b) {
    return "longitude " + Num(b.x0) + " to " + Num(b.x1) + ", latitude " + Num(b.y0) + " to " + Num(b.y1);
}

// Pixel position of raster coordinates, through the inverse of the grid transform.
struct PixelMapper {
    double inv[6];
    bool Init(const double gt[6]) { return GDALInvGeoTransform(const_cast<double*>(gt), inv) != 0; }
    void Apply(double x, double y, double& px, double& py) const {
        px = inv[0] + x * inv[1] + y * inv[2];
        py = inv[3] + x * inv[4] + y * inv[5];
    }
};

// More different values than any fuel scheme has by far: the raster is not a fuel code grid.
constexpr size_t kMostValues = 1000;

// Marks cells without data while the window is resampled; they become road or rock after.
constexpr uint8_t kNoDataMark = 16;

void ReadRow(GDALRasterBandH band, int c0, int row, int w, std::vector<double>& out) {
    if (GDALRasterIO(band, GF_Read, c0, row, w, 1, out.data(), w, 1, GDT_Float64, 0, 0) != CE_None)
        throw InputError("cannot read its cells (" + QuietErrors::Last("read error") + ")");
}

struct NoData {
    bool has = false;
    double value = 0;
    explicit NoData(GDALRasterBandH band) {
        int hasNoData = 0;
        value = GDALGetRasterNoDataValue(band, &hasNoData);
        has = hasNoData != 0;
    }
    bool Is(double v) const { return has && (v == value || (std::isnan(v) && std::isnan(value))); }
};

// Counts the values of the raster cells [c0, c0 + w) x [r0, r0 + h) whose centres fall inside the
// lesson's window (all of them without a transformer), chooses their fuel scheme and starts the
// account of the recoding.
lessontool::Recoding Survey(GDALRasterBandH band, int c0, int r0, int w, int h, void* toWindow) {
    const NoData noData(band);
    lessontool::ValueCounts counts;
    std::vector<double> row(static_cast<size_t>(w)), xs(static_cast<size_t>(w)), ys(static_cast<size_t>(w)),
        zs(static_cast<size_t>(w));
    std::vector<int> ok(static_cast<size_t>(w), TRUE);
    for (int r = 0; r < h; ++r) {
        ReadRow(band, c0, r0 + r, w, row);
        if (toWindow) {
            for (int c = 0; c < w; ++c) xs[size_t(c)] = c + 0.5, ys[size_t(c)] = r + 0.5, zs[size_t(c)] = 0;
            GDALGenImgProjTransform(toWindow, FALSE, w, xs.data(), ys.data(), zs.data(), ok.data());
        }
        for (int c = 0; c < w; ++c) {
            const size_t i = static_cast<size_t>(c);
            if (toWindow && !(ok[i] && xs[i] >= 0 && xs[i] < kMapSide && ys[i] >= 0 && ys[i] < kMapSide)) continue;
            if (noData.Is(row[i])) ++counts.noData;
            else counts.Add(row[i]);
        }
        // A fuel scheme has a few dozen codes; a measured surface would fill the memory here.
        if (counts.cells.size() > kMostValues) {
            const bool fractions = std::any_of(counts.cells.begin(), counts.cells.end(),
                                               [](const auto& v) { return v.first != std::floor(v.first); });
            throw InputError("not a grid of fuel codes: more than " + std::to_string(kMostValues) +
                             " different values under the window" + (fractions ? ", with fractions" : "") +
                             ", from " + Num(counts.cells.begin()->first) + " to " + Num(counts.cells.rbegin()->first) +
                             "; a fuel raster holds whole-number codes of a few dozen kinds");
        }
    }
    std::string why;
    const std::optional<lessontool::FuelScheme> scheme = lessontool::ChooseScheme(counts, &why);
    if (!scheme) throw InputError(why);
    lessontool::Recoding out;
    out.scheme = *scheme;
    out.sourceNoData = counts.noData;
    for (const auto& [value, n] : counts.cells) out.sourceCells[static_cast<int>(value)] = n;
    return out;
}

// Reads raster rows [r0, r0 + h) x columns [c0, c0 + w) of band 1 and recodes them in the scheme;
// cells without data are marked. Values outside the scheme can only lie beyond the window here,
// where they serve the resampling alone.
std::vector<uint8_t> ReadRecoded(GDALRasterBandH band, int c0, int r0, int w, int h, lessontool::FuelScheme scheme) {
    const NoData noData(band);
    std::vector<uint8_t> out(static_cast<size_t>(w) * h);
    std::vector<double> row(static_cast<size_t>(w));
    for (int r = 0; r < h; ++r) {
        ReadRow(band, c0, r0 + r, w, row);
        for (int c = 0; c < w; ++c) {
            const double v = row[static_cast<size_t>(c)];
            out[static_cast<size_t>(r) * w + c] =
                noData.Is(v) ? kNoDataMark : lessontool::SchemeCode(v, scheme).value_or(lessontool::kRockCode);
        }
    }
    return out;
}

// Counts the lesson's cells and turns the no-data marks into road or rock.
void Finish(RasterMap& out) {
    for (uint8_t& code : out.map.codes) {
        if (code == kNoDataMark) {
            ++out.recoding.noDataCells;
            code = lessontool::kRockCode;
        }
        ++out.recoding.cells[code];
    }
}

// A raster the builder wrote itself: 256 x 256 lesson codes taken as they are.
RasterMap ReadOwnMap(GDALDatasetH ds, const RasterRequest& req) {
    if (req.cellSizeM) throw InputError("cellsize: the map gives its own cell size");
    if (req.centre) throw InputError("centre: the map is a whole lesson map already");
    if (GDALGetRasterXSize(ds) != kMapSide || GDALGetRasterYSize(ds) != kMapSide)
        throw InputError("a lesson map must be 256 x 256 cells");
    const char* cs = GDALGetMetadataItem(ds, kCellSizeKey, nullptr);
    RasterMap out;
    out.map.cellSizeM = cs ? std::strtof(cs, nullptr) : 0.0f;
    if (!lessontool::UsableCellSize(out.map.cellSizeM)) throw InputError("its cell size is not a positive length");
    GDALRasterBandH band = GDALGetRasterBand(ds, 1);
    std::vector<double> row(kMapSide);
    for (int y = 0; y < kMapSide; ++y) {
        if (GDALRasterIO(band, GF_Read, 0, y, kMapSide, 1, row.data(), kMapSide, 1, GDT_Float64, 0, 0) != CE_None)
            throw InputError("cannot read its cells (" + QuietErrors::Last("read error") + ")");
        for (int x = 0; x < kMapSide; ++x) {
            const double v = row[static_cast<size_t>(x)];
            if (!(v >= 0 && v <= lessontool::kHighestCode))
                throw InputError("code " + Num(v) + " at column " + std::to_string(x) + ", row " + std::to_string(y) +
                                 " is not a fuel code 0-15");
            out.map.At(x, y) = static_cast<uint8_t>(v);
        }
    }
    double gt[6];
    const OGRSpatialReferenceH srs = GDALGetSpatialRef(ds);
    if (srs && GDALGetGeoTransform(ds, gt) == CE_None) {
        Georeference g;
        g.wkt = Wkt(*OGRSpatialReference::FromHandle(srs));
        std::copy(gt, gt + 6, g.transform.begin());
        out.georeference = g;
        out.window = g;
        out.sourceWkt = g.wkt;
    } else {
        // Placed by nothing: its cells are its coordinates.
        out.window.transform = {0, 1, 0, 0, 0, 1};
    }
    out.elevationWindow.place = out.georeference;
    return out;
}

bool IsAsciiGrid(GDALDatasetH ds) {
    GDALDriverH d = GDALGetDatasetDriver(ds);
    return d && std::string(GDALGetDriverShortName(d)) == "AAIGrid";
}

// A raster without a coordinate system: its cells are taken as cellsize metres each (an ASCII
// grid's own cellsize is in metres), the window cut from them as they lie.
RasterMap ReadPlainRaster(GDALDatasetH ds, const RasterRequest& req) {
    const int w = GDALGetRasterXSize(ds), h = GDALGetRasterYSize(ds);
    double gt[6] = {0, 1, 0, 0, 0, 1};
    const bool placed = GDALGetGeoTransform(ds, gt) == CE_None;  // none: pixel and line are its coordinates
    std::optional<double> cellM = req.cellSizeM;
    if (IsAsciiGrid(ds)) {
        if (req.cellSizeM) throw InputError("cellsize: the grid gives its own cellsize");
        if (!placed || gt[2] != 0 || gt[4] != 0 || std::fabs(gt[1]) != std::fabs(gt[5]))
            throw InputError("its cells are not square; give it a coordinate system (a .prj file) or resample it");
        cellM = std::fabs(gt[1]);
    }
    if (!cellM)
        throw InputError("it has no coordinate system, so the size of its cells is unknown; give \"cellsize\" in metres");
    if (req.centre && req.centre->lonLat)
        throw InputError("it has no coordinate system, so a longitude and latitude cannot be found on it; "
                         "give \"centre\" as [x, y] in its own coordinates");
    PixelMapper pm;
    if (!pm.Init(gt)) throw InputError("its grid transform cannot be inverted");
    double px = w / 2.0, py = h / 2.0;
    if (req.centre) pm.Apply(req.centre->x, req.centre->y, px, py);
    const int c0 = static_cast<int>(std::lround(px - kMapSide / 2.0));
    const int r0 = static_cast<int>(std::lround(py - kMapSide / 2.0));
    if (c0 < 0 || r0 < 0 || c0 + kMapSide > w || r0 + kMapSide > h)
        throw InputError("the 256 x 256 window runs off the raster: the window covers columns " + std::to_string(c0) +
                         " to " + std::to_string(c0 + kMapSide) + ", rows " + std::to_string(r0) + " to " +
                         std::to_string(r0 + kMapSide) + "; the raster has columns 0 to " + std::to_string(w) +
                         ", rows 0 to " + std::to_string(h));
    RasterMap out;
    out.map.cellSizeM = static_cast<float>(*cellM);
    GDALRasterBandH band = GDALGetRasterBand(ds, 1);
    out.recoding = Survey(band, c0, r0, kMapSide, kMapSide, nullptr);
    out.map.codes = ReadRecoded(band, c0, r0, kMapSide, kMapSide, out.recoding.scheme);
    Finish(out);
    out.window.transform = {gt[0] + c0 * gt[1] + r0 * gt[2], gt[1], gt[2], gt[3] + c0 * gt[4] + r0 * gt[5], gt[4], gt[5]};
    // The raster's own grid, with no coordinate system: elevations are cut cell on cell only from the same grid.
    out.elevationWindow = {MapWindow::Kind::Plain, Georeference{"", {gt[0], gt[1], gt[2], gt[3], gt[4], gt[5]}}, c0, r0};
    return out;
}

}  // namespace

RasterMap ReadRasterMap(const RasterRequest& req) {
    RegisterOnce();
    QuietErrors quiet;
    // GDAL says only that no driver knows a file that is not there; virtual paths are its own.
    if (std::error_code ec; req.path.rfind("/vsi", 0) != 0 && !std::filesystem::exists(req.path, ec))
        throw InputError("does not exist");
    Dataset owner(GDALOpenEx(req.path.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
    GDALDatasetH ds = owner.get();
    if (!ds) throw InputError("cannot be read as a raster (" + QuietErrors::Last("no GDAL driver knows it") + ")");
    if (GDALGetRasterCount(ds) < 1) throw InputError("holds no raster band");
    if (const char* v = GDALGetMetadataItem(ds, kCodesKey, nullptr); v && std::string(v) == kCodesValue)
        return ReadOwnMap(ds, req);

    const OGRSpatialReferenceH srsH = GDALGetSpatialRef(ds);
    if (!srsH) {
        if (GDALGetGCPCount(ds) > 0)
            throw InputError("it is placed by ground control points only; warp it to a grid first (gdalwarp)");
        return ReadPlainRaster(ds, req);
    }
    OGRSpatialReference src(*OGRSpatialReference::FromHandle(srsH));
    src.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    double gt[6];
    if (GDALGetGeoTransform(ds, gt) != CE_None)
        throw InputError("it has a coordinate system but no grid transform; warp it to a grid first (gdalwarp)");
    PixelMapper toPixel;
    if (!toPixel.Init(gt)) throw InputError("its grid transform cannot be inverted");
    const int W = GDALGetRasterXSize(ds), H = GDALGetRasterYSize(ds);
    const bool geographic = src.IsGeographic() != 0;
    if (!geographic && !src.IsProjected() && !src.IsLocal())
        throw InputError("its coordinate system is neither projected nor geographic");

    OGRSpatialReference lonLat;
    lonLat.SetWellKnownGeogCS("WGS84");
    lonLat.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);

    // The centre in the raster's coordinates.
    double cx = gt[0] + (W / 2.0) * gt[1] + (H / 2.0) * gt[2];
    double cy = gt[3] + (W / 2.0) * gt[4] + (H / 2.0) * gt[5];
    if (req.centre) {
        cx = req.centre->x;
        cy = req.centre->y;
        if (req.centre->lonLat && !MakeTransform(lonLat, src).Apply(cx, cy))
            throw InputError("centre: longitude " + Num(req.centre->x) + ", latitude " + Num(req.centre->y) +
                             " cannot be placed in the raster's coordinate system");
    }

    // The target grid: the raster's own system when it is planar, else the UTM zone of the centre.
    OGRSpatialReference dst;
    double unit = 1.0;  // metres per unit of the target system
    double srcCellM = 0;
    double tx = cx, ty = cy;
    if (geographic) {
        if (!req.cellSizeM)
            throw InputError("it is in geographic coordinates (degrees), which give no cell size in metres; "
                             "give \"cellsize\" in metres");
        double lon = cx, lat = cy;
        if (!MakeTransform(src, lonLat).Apply(lon, lat) || lat < -80 || lat > 84)
            throw InputError("centre: " + Num(cx) + ", " + Num(cy) + " lies outside the UTM zones (80 S to 84 N)");
        const int zone = std::clamp(static_cast<int>(std::floor((lon + 180.0) / 6.0)) + 1, 1, 60);
        dst.CopyGeogCSFrom(&src);
        dst.SetUTM(zone, lat >= 0);
        dst.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
        if (!MakeTransform(src, dst).Apply(tx, ty)) throw InputError("centre: cannot be placed in UTM zone " + std::to_string(zone));
        constexpr double kMetresPerDegree = 111320.0;
        const double dx = std::hypot(gt[1], gt[4]) * kMetresPerDegree * std::cos(lat * M_PI / 180.0);
        const double dy = std::hypot(gt[2], gt[5]) * kMetresPerDegree;
        srcCellM = std::sqrt(dx * dy);
    } else {
        dst = src;
        unit = src.GetLinearUnits();
        if (!(unit > 0)) throw InputError("its coordinate system has no length unit");
        const double dx = std::hypot(gt[1], gt[4]) * unit, dy = std::hypot(gt[2], gt[5]) * unit;
        if (!req.cellSizeM && std::fabs(dx - dy) > 1e-6 * std::max(dx, dy))
            throw InputError("its cells are " + Num(dx) + " m by " + Num(dy) + " m; give \"cellsize\" in metres");
        srcCellM = std::sqrt(dx * dy);
    }
    const double cellM = req.cellSizeM ? *req.cellSizeM : srcCellM;
    if (!lessontool::UsableCellSize(static_cast<float>(cellM)))
        throw InputError("its cells of " + Num(cellM) + " m are not a usable cell size; give \"cellsize\" in metres");
    const double cell = cellM / unit;

    double left = tx - kMapSide / 2.0 * cell, top = ty + kMapSide / 2.0 * cell;
    // Same system, same north-up cells: the window keeps to the raster's own cell boundaries, so
    // every cell is one raster cell and none falls between two.
    if (!geographic && gt[2] == 0 && gt[4] == 0 && std::fabs(std::fabs(gt[1]) - cell) <= 1e-9 * cell &&
        std::fabs(std::fabs(gt[5]) - cell) <= 1e-9 * cell) {
        left = gt[0] + std::round((left - gt[0]) / gt[1]) * gt[1];
        top = gt[3] + std::round((top - gt[3]) / gt[5]) * gt[5];
    }
    const double right = left + kMapSide * cell, bottom = top - kMapSide * cell;

    // Where the window's outline falls on the raster, in its cells.
    const Transform back = MakeTransform(dst, src);
    double minPx = 1e300, minPy = 1e300, maxPx = -1e300, maxPy = -1e300;
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    constexpr int kSteps = 64;
    for (int side = 0; side < 4; ++side)
        for (int i = 0; i <= kSteps; ++i) {
            const double f = static_cast<double>(i) / kSteps;
            double x = side == 0 ? left + f * (right - left) : side == 1 ? right : side == 2 ? right - f * (right - left) : left;
            double y = side == 0 ? top : side == 1 ? top - f * (top - bottom) : side == 2 ? bottom : bottom + f * (top - bottom);
            if (!back.Apply(x, y)) throw InputError("the window cannot be placed on the raster's coordinate system");
            double px, py;
            toPixel.Apply(x, y, px, py);
            minPx = std::min(minPx, px), maxPx = std::max(maxPx, px);
            minPy = std::min(minPy, py), maxPy = std::max(maxPy, py);
            minX = std::min(minX, x), maxX = std::max(maxX, x);
            minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
    if (maxPx - minPx > kMostSourceCells || maxPy - minPy > kMostSourceCells)
        throw InputError("the window needs " + std::to_string(static_cast<long>(std::ceil(maxPx - minPx))) + " x " +
                         std::to_string(static_cast<long>(std::ceil(maxPy - minPy))) + " of its cells; at most " +
                         std::to_string(kMostSourceCells) + " x " + std::to_string(kMostSourceCells) +
                         " are read: give a smaller \"cellsize\"");
    constexpr double kEps = 1e-6;
    const std::array<std::pair<double, double>, 4> rasterCorners = {{{gt[0], gt[3]},
                                                                     {gt[0] + W * gt[1], gt[3] + W * gt[4]},
                                                                     {gt[0] + W * gt[1] + H * gt[2], gt[3] + W * gt[4] + H * gt[5]},
                                                                     {gt[0] + H * gt[2], gt[3] + H * gt[5]}}};
    if (minPx < -kEps || minPy < -kEps || maxPx > W + kEps || maxPy > H + kEps) {
        const Box raster = OutlineBox(rasterCorners, Transform{});
        std::string why = "the 256 x 256 window of " + Num(cellM) + " m cells runs off the raster: the window covers " +
                          Extent(minX, minY, maxX, maxY) + "; the raster covers " + Extent(raster.x0, raster.y0, raster.x1, raster.y1);
        if (req.centre && req.centre->lonLat) {
            const Box w = OutlineBox({{{left, top}, {right, top}, {right, bottom}, {left, bottom}}}, MakeTransform(dst, lonLat));
            const Box r = OutlineBox(rasterCorners, MakeTransform(src, lonLat));
            if (w.ok && r.ok) why += "; in degrees, the window covers " + Degrees(w) + ", the raster " + Degrees(r);
        }
        throw InputError(why);
    }

    // The raster cells under the window, with one cell to spare around for the resampling.
    const int c0 = std::max(0, static_cast<int>(std::floor(minPx)) - 1);
    const int r0 = std::max(0, static_cast<int>(std::floor(minPy)) - 1);
    const int c1 = std::min(W, static_cast<int>(std::ceil(maxPx)) + 1);
    const int r1 = std::min(H, static_cast<int>(std::ceil(maxPy)) + 1);

    GDALDriverH mem = GDALGetDriverByName("MEM");
    if (!mem) throw InputError("GDAL has no in-memory driver");
    Dataset srcMem(GDALCreate(mem, "", c1 - c0, r1 - r0, 1, GDT_Byte, nullptr));
    Dataset dstMem(GDALCreate(mem, "", kMapSide, kMapSide, 1, GDT_Byte, nullptr));
    if (!srcMem || !dstMem) throw InputError("GDAL cannot make its working rasters");
    double blockGt[6] = {gt[0] + c0 * gt[1] + r0 * gt[2], gt[1], gt[2], gt[3] + c0 * gt[4] + r0 * gt[5], gt[4], gt[5]};
    double dstGt[6] = {left, cell, 0, top, 0, -cell};
    const std::string srcWkt = Wkt(src), dstWkt = Wkt(dst);
    GDALSetGeoTransform(srcMem.get(), blockGt);
    GDALSetProjection(srcMem.get(), srcWkt.c_str());
    GDALSetGeoTransform(dstMem.get(), dstGt);
    GDALSetProjection(dstMem.get(), dstWkt.c_str());

    // The scheme is told by the cells under the window, before anything is recoded.
    RasterMap out;
    GDALRasterBandH band = GDALGetRasterBand(ds, 1);
    {
        void* toWindow = GDALCreateGenImgProjTransformer2(srcMem.get(), dstMem.get(), nullptr);
        if (!toWindow) throw InputError("the window cannot be placed on the raster (" + QuietErrors::Last("transform error") + ")");
        struct Destroy {
            void* t;
            ~Destroy() { GDALDestroyGenImgProjTransformer(t); }
        } destroy{toWindow};
        out.recoding = Survey(band, c0, r0, c1 - c0, r1 - r0, toWindow);
    }
    out.recoding.sourceCellM = srcCellM;

    // Recoded before resampling, so that the majority is taken among the lesson's codes.
    std::vector<uint8_t> block = ReadRecoded(band, c0, r0, c1 - c0, r1 - r0, out.recoding.scheme);
    GDALRasterBandH srcBand = GDALGetRasterBand(srcMem.get(), 1), dstBand = GDALGetRasterBand(dstMem.get(), 1);
    if (GDALRasterIO(srcBand, GF_Write, 0, 0, c1 - c0, r1 - r0, block.data(), c1 - c0, r1 - r0, GDT_Byte, 0, 0) != CE_None ||
        GDALFillRaster(dstBand, lessontool::kRockCode, 0) != CE_None)
        throw InputError("GDAL cannot fill its working rasters");

    out.majority = cellM > srcCellM * (1 + 1e-6);
    if (GDALReprojectImage(srcMem.get(), srcWkt.c_str(), dstMem.get(), dstWkt.c_str(),
                           out.majority ? GRA_Mode : GRA_NearestNeighbour, 0.0, 0.0, nullptr, nullptr, nullptr) != CE_None)
        throw InputError("the window cannot be resampled (" + QuietErrors::Last("warp error") + ")");
    out.map.cellSizeM = static_cast<float>(cellM);
    if (GDALRasterIO(dstBand, GF_Read, 0, 0, kMapSide, kMapSide, out.map.codes.data(), kMapSide, kMapSide, GDT_Byte,
                     0, 0) != CE_None)
        throw InputError("the resampled window cannot be read");
    Finish(out);
    Georeference g;
    g.wkt = dstWkt;
    std::copy(dstGt, dstGt + 6, g.transform.begin());
    out.georeference = g;
    out.window = g;
    out.sourceWkt = srcWkt;
    out.elevationWindow = {MapWindow::Kind::Placed, g, 0, 0};
    return out;
}

std::pair<int, int> CellAt(const RasterMap& m, const Centre& point) {
    RegisterOnce();
    QuietErrors quiet;
    OGRSpatialReference lonLat, window, source;
    lonLat.SetWellKnownGeogCS("WGS84");
    const bool placed = !m.window.wkt.empty();
    if (placed) {
        window.SetFromUserInput(m.window.wkt.c_str());
        source.SetFromUserInput(m.sourceWkt.c_str());
    }
    for (OGRSpatialReference* s : {&lonLat, &window, &source}) s->SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    if (point.lonLat && !placed)
        throw InputError("the map has no coordinate system, so a longitude and latitude cannot be found on it; "
                         "give the point as {\"x\": ..., \"y\": ...} in its own coordinates");
    const std::string given = point.lonLat ? "longitude " + Num(point.x) + ", latitude " + Num(point.y)
                                           : "x " + Num(point.x) + ", y " + Num(point.y);
    double x = point.x, y = point.y;
    if (placed && !MakeTransform(point.lonLat ? lonLat : source, window).Apply(x, y))
        throw InputError(given + " cannot be placed in the map's coordinate system");
    PixelMapper pm;
    double gt[6];
    std::copy(m.window.transform.begin(), m.window.transform.end(), gt);
    if (!pm.Init(gt)) throw InputError("the map's grid transform cannot be inverted");
    double px, py;
    pm.Apply(x, y, px, py);
    const double col = std::floor(px), row = std::floor(py);
    if (col >= 0 && col < kMapSide && row >= 0 && row < kMapSide) return {static_cast<int>(col), static_cast<int>(row)};

    // Off the map: its extent in the terms the point was given in.
    const double s = kMapSide;
    const std::array<std::pair<double, double>, 4> corners = {{{gt[0], gt[3]},
                                                               {gt[0] + s * gt[1], gt[3] + s * gt[4]},
                                                               {gt[0] + s * gt[1] + s * gt[2], gt[3] + s * gt[4] + s * gt[5]},
                                                               {gt[0] + s * gt[2], gt[3] + s * gt[5]}}};
    const Box b = OutlineBox(corners, placed ? MakeTransform(window, point.lonLat ? lonLat : source) : Transform{});
    throw InputError(given + " lies off the map, which covers " +
                     (point.lonLat ? Degrees(b) : Extent(b.x0, b.y0, b.x1, b.y1)));
}

namespace {

// The staged file becomes the target only when GDAL closed it without an error; otherwise it goes.
template <typename Fail>
bool FinishStagedFile(const std::string& tmp, const std::string& path, Fail& fail, std::string* error) {
    if (CPLGetLastErrorType() >= CE_Failure) {
        VSIUnlink(tmp.c_str());
        return fail("write error");
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        if (error) *error = path + ": cannot be written";
        return false;
    }
    return true;
}

}  // namespace

bool WriteMapGeoTiff(const std::string& path, const std::vector<uint8_t>& bitmap,
                     const std::optional<Georeference>& georeference, std::string* error) {
    RegisterOnce();
    QuietErrors quiet;
    auto fail = [&](const std::string& why) {
        if (error) *error = path + ": cannot be written (" + QuietErrors::Last(why) + ")";
        return false;
    };
    FuelMap map;
    try {
        map = lessontool::MapFromBitmap(bitmap);
    } catch (const InputError& e) {
        if (error) *error = e.what();
        return false;
    }
    GDALDriverH tiff = GDALGetDriverByName("GTiff");
    if (!tiff) return fail("GDAL has no GeoTIFF driver");
    // Written beside the target and renamed, so that a failure never leaves half a file.
    const std::string tmp = path + ".part";
    const char* options[] = {"COMPRESS=DEFLATE", nullptr};
    {
        Dataset ds(GDALCreate(tiff, tmp.c_str(), kMapSide, kMapSide, 1, GDT_Byte, const_cast<char**>(options)));
        if (!ds) return fail("cannot create it");
        GDALSetMetadataItem(ds.get(), kCodesKey, kCodesValue, nullptr);
        GDALSetMetadataItem(ds.get(), kCellSizeKey, lessontool::FloatText(map.cellSizeM).c_str(), nullptr);
        if (georeference) {
            double gt[6];
            std::copy(georeference->transform.begin(), georeference->transform.end(), gt);
            GDALSetGeoTransform(ds.get(), gt);
            GDALSetProjection(ds.get(), georeference->wkt.c_str());
        }
        GDALRasterBandH band = GDALGetRasterBand(ds.get(), 1);
        GDALColorTableH colours = GDALCreateColorTable(GPI_RGB);
        const Bmp8View view = *ReadBmp8(bitmap);  // MapFromBitmap has taken it
        for (int i = 0; i < 256; ++i) {
            const uint32_t c = view.Colour(i);
            const GDALColorEntry e{short(c & 0xFF), short((c >> 8) & 0xFF), short(c >> 16), 255};
            GDALSetColorEntry(colours, i, &e);
        }
        GDALSetRasterColorTable(band, colours);
        GDALDestroyColorTable(colours);
        if (GDALRasterIO(band, GF_Write, 0, 0, kMapSide, kMapSide, map.codes.data(), kMapSide, kMapSide, GDT_Byte, 0,
                         0) != CE_None) {
            ds.reset();
            VSIUnlink(tmp.c_str());
            return fail("write error");
        }
        GDALFlushCache(ds.get());
    }
    return FinishStagedFile(tmp, path, fail, error);
}

std::vector<uint8_t> GeoreferenceTrailer(const Georeference& g) {
    nlohmann::ordered_json j;
    j["crs"] = g.wkt;
    j["transform"] = g.transform;
    const std::string text = std::string(kTrailerMagic) + j.dump() + "\n";
    return std::vector<uint8_t>(text.begin(), text.end());
}

std::optional<Georeference> ParseGeoreferenceTrailer(const std::vector<uint8_t>& after) {
    // The elevations, when the lesson has them, come first.
    auto tail = after.begin();
    const std::string elevation(kElevationMagic);
    if (after.size() >= kElevationBlockBytes && std::equal(elevation.begin(), elevation.end(), tail))
        tail += static_cast<ptrdiff_t>(kElevationBlockBytes);
    const std::string magic(kTrailerMagic);
    if (static_cast<size_t>(after.end() - tail) < magic.size() || !std::equal(magic.begin(), magic.end(), tail))
        return std::nullopt;
    try {
        const nlohmann::json j = nlohmann::json::parse(tail + static_cast<ptrdiff_t>(magic.size()), after.end());
        Georeference g;
        g.wkt = j.at("crs").get<std::string>();
        g.transform = j.at("transform").get<std::array<double, 6>>();
        return g;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

namespace {

// Metres per unit of a band's values: the band names its unit, and an unnamed one is metres.
double VerticalMetres(GDALRasterBandH band) {
    const char* u = GDALGetRasterUnitType(band);
    std::string unit = lessontool::Lower(u ? u : "");
    if (unit.empty() || unit == "m" || unit == "metre" || unit == "metres" || unit == "meter" || unit == "meters") return 1.0;
    if (unit == "ft" || unit == "foot" || unit == "feet" || unit == "international foot") return 0.3048;
    if (unit == "us survey foot" || unit == "ftus" || unit == "us-ft") return 1200.0 / 3937.0;
    throw InputError("its values are in \"" + std::string(u) + "\", neither metres nor feet");
}

// The length of a cell of a grid transform in metres; degrees are taken at latitude lat.
double CellMetres(const OGRSpatialReference& srs, const double gt[6], double lat) {
    const double dx = std::hypot(gt[1], gt[4]), dy = std::hypot(gt[2], gt[5]);
    if (srs.IsGeographic()) {
        constexpr double kMetresPerDegree = 111320.0;
        return std::sqrt(dx * kMetresPerDegree * std::cos(lat * M_PI / 180.0) * dy * kMetresPerDegree);
    }
    return std::sqrt(dx * dy) * srs.GetLinearUnits();
}

}  // namespace

RasterElevation ReadRasterElevation(const std::string& path, const MapWindow& window) {
    RegisterOnce();
    QuietErrors quiet;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) throw InputError("does not exist");
    Dataset owner(GDALOpenEx(path.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
    GDALDatasetH ds = owner.get();
    if (!ds) throw InputError("cannot be read as a raster (" + QuietErrors::Last("no GDAL driver knows it") + ")");
    if (GDALGetRasterCount(ds) < 1) throw InputError("holds no raster band");
    GDALRasterBandH band = GDALGetRasterBand(ds, 1);
    const int W = GDALGetRasterXSize(ds), H = GDALGetRasterYSize(ds);
    int known = 0;
    double scale = GDALGetRasterScale(band, &known);
    if (!known) scale = 1;
    double offset = GDALGetRasterOffset(band, &known);
    if (!known) offset = 0;
    const double vertical = VerticalMetres(band);
    int hasNoData = 0;
    const double noData = GDALGetRasterNoDataValue(band, &hasNoData);
    const OGRSpatialReferenceH srsH = GDALGetSpatialRef(ds);
    double gt[6];
    const bool placed = srsH && GDALGetGeoTransform(ds, gt) == CE_None;

    // NaN marks a cell without an elevation.
    constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> cells(static_cast<size_t>(kMapSide) * kMapSide, kNone);
    auto readAsItLies = [&](int c0, int r0) {
        if (GDALRasterIO(band, GF_Read, c0, r0, kMapSide, kMapSide, cells.data(), kMapSide, kMapSide, GDT_Float64, 0, 0) !=
            CE_None)
            throw InputError("cannot read its cells (" + QuietErrors::Last("read error") + ")");
        if (hasNoData)
            for (double& v : cells)
                if (v == noData || (std::isnan(v) && std::isnan(noData))) v = kNone;
    };

    RasterElevation out;
    if (window.kind == MapWindow::Kind::Placed && !placed)
        throw InputError("it has no place on the ground (no coordinate system or grid transform), so it cannot be laid "
                         "under the map's window; give an elevation raster placed on the ground");
    if (window.place && placed) {
        OGRSpatialReference src(*OGRSpatialReference::FromHandle(srsH));
        src.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
        OGRSpatialReference dst;
        if (dst.importFromWkt(window.place->wkt.c_str()) != OGRERR_NONE)
            throw InputError("the map's coordinate system cannot be read");
        dst.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
        double t[6];
        std::copy(window.place->transform.begin(), window.place->transform.end(), t);

        // The map's own grid: the cells are read as they lie, without resampling.
        bool aligned = false;
        if (src.IsSame(&dst) && gt[2] == 0 && gt[4] == 0 && t[2] == 0 && t[4] == 0 && gt[1] == t[1] && gt[5] == t[5]) {
            const double fc = (t[0] - gt[0]) / gt[1], fr = (t[3] - gt[3]) / gt[5];
            const long c0 = std::lround(fc), r0 = std::lround(fr);
            if (std::fabs(fc - c0) < 1e-6 && std::fabs(fr - r0) < 1e-6 && c0 >= 0 && r0 >= 0 && c0 + kMapSide <= W &&
                r0 + kMapSide <= H) {
                readAsItLies(static_cast<int>(c0), static_cast<int>(r0));
                aligned = true;
            }
        }
        if (!aligned) {
            OGRSpatialReference lonLat;
            lonLat.SetWellKnownGeogCS("WGS84");
            lonLat.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
            double lon = t[0] + kMapSide / 2.0 * (t[1] + t[2]), lat = t[3] + kMapSide / 2.0 * (t[4] + t[5]);
            if (!MakeTransform(dst, lonLat).Apply(lon, lat)) lat = 0;
            const double srcCellM = CellMetres(src, gt, lat), cellM = CellMetres(dst, t, lat);
            const bool grown = cellM > srcCellM * (1 + 1e-6);
            out.cut = grown ? RasterElevation::Cut::Average : RasterElevation::Cut::Bilinear;

            GDALDriverH mem = GDALGetDriverByName("MEM");
            if (!mem) throw InputError("GDAL has no in-memory driver");
            Dataset target(GDALCreate(mem, "", kMapSide, kMapSide, 1, GDT_Float64, nullptr));
            if (!target) throw InputError("GDAL cannot make its working raster");
            GDALSetGeoTransform(target.get(), t);
            GDALSetProjection(target.get(), window.place->wkt.c_str());
            // Cells the raster does not reach keep the no-data marker; the warper leaves them be.
            constexpr double kUnset = -1.0e300;
            GDALRasterBandH tb = GDALGetRasterBand(target.get(), 1);
            GDALSetRasterNoDataValue(tb, kUnset);
            if (GDALFillRaster(tb, kUnset, 0) != CE_None) throw InputError("GDAL cannot fill its working raster");
            const std::string srcWkt = Wkt(src);
            if (GDALReprojectImage(ds, srcWkt.c_str(), target.get(), window.place->wkt.c_str(),
                                   grown ? GRA_Average : GRA_Bilinear, 0.0, 0.0, nullptr, nullptr,
                                   nullptr) != CE_None)
                throw InputError("the window cannot be resampled (" + QuietErrors::Last("warp error") + ")");
            if (GDALRasterIO(tb, GF_Read, 0, 0, kMapSide, kMapSide, cells.data(), kMapSide, kMapSide, GDT_Float64, 0, 0) !=
                CE_None)
                throw InputError("the resampled window cannot be read");
            for (double& v : cells)
                if (v == kUnset || (hasNoData && v == noData)) v = kNone;
        }
    } else if (window.kind == MapWindow::Kind::Plain) {
        if (srsH)
            throw InputError("the map's raster has no coordinate system, so the elevations are cut by its cells; give an "
                             "elevation raster of the same cells without one");
        double own[6];
        if (window.place && GDALGetGeoTransform(ds, own) == CE_None &&
            !std::equal(own, own + 6, window.place->transform.begin())) {
            const auto& m = window.place->transform;
            throw InputError("its grid (cells of " + Num(std::fabs(own[1])) + ", corner at " + Num(own[0]) + ", " +
                             Num(own[3]) + ") is not the map raster's (cells of " + Num(std::fabs(m[1])) +
                             ", corner at " + Num(m[0]) + ", " + Num(m[3]) +
                             "); without a coordinate system the two are laid cell on cell, so give the elevations on "
                             "the map's own grid, or give both rasters a coordinate system (a .prj file)");
        }
        if (window.column + kMapSide > W || window.row + kMapSide > H)
            throw InputError("the map's window (columns " + std::to_string(window.column) + " to " +
                             std::to_string(window.column + kMapSide) + ", rows " + std::to_string(window.row) + " to " +
                             std::to_string(window.row + kMapSide) + ") runs off it: it has columns 0 to " +
                             std::to_string(W) + ", rows 0 to " + std::to_string(H));
        readAsItLies(window.column, window.row);
    } else {
        if (W != kMapSide || H != kMapSide)
            throw InputError("it is " + std::to_string(W) + " x " + std::to_string(H) +
                             " cells; under a lesson map without a place on the ground the elevations are a 256 x 256 "
                             "grid, taken as it lies");
        readAsItLies(0, 0);
    }

    long missing = 0;
    size_t first = 0;
    for (size_t i = 0; i < cells.size(); ++i)
        if (std::isnan(cells[i]) && missing++ == 0) first = i;
    if (missing)
        throw InputError(std::to_string(missing) + " cells of the window have no elevation (the raster's no-data, or "
                         "beyond its edge), the first at column " + std::to_string(first % kMapSide) + ", row " +
                         std::to_string(first / kMapSide) + "; every cell of the map needs its ground");
    out.metres.resize(cells.size());
    for (size_t i = 0; i < cells.size(); ++i)
        out.metres[i] = static_cast<float>((cells[i] * scale + offset) * vertical);
    if (std::string why = ElevationFault(out.metres); !why.empty()) throw InputError(why);
    return out;
}

bool WriteElevationGeoTiff(const std::string& path, const std::vector<float>& metres, float cellSizeM,
                           const std::optional<Georeference>& georeference, std::string* error) {
    RegisterOnce();
    QuietErrors quiet;
    auto fail = [&](const std::string& why) {
        if (error) *error = path + ": cannot be written (" + QuietErrors::Last(why) + ")";
        return false;
    };
    GDALDriverH tiff = GDALGetDriverByName("GTiff");
    if (!tiff) return fail("GDAL has no GeoTIFF driver");
    const std::string tmp = path + ".part";
    const char* options[] = {"COMPRESS=DEFLATE", "PREDICTOR=3", nullptr};
    {
        Dataset ds(GDALCreate(tiff, tmp.c_str(), kMapSide, kMapSide, 1, GDT_Float32, const_cast<char**>(options)));
        if (!ds) return fail("cannot create it");
        // Unplaced, the cells are still cellsize metres apart, so that a GIS shows the ground to scale.
        double gt[6] = {0, cellSizeM, 0, kMapSide * static_cast<double>(cellSizeM), 0, -cellSizeM};
        if (georeference) {
            std::copy(georeference->transform.begin(), georeference->transform.end(), gt);
            GDALSetProjection(ds.get(), georeference->wkt.c_str());
        }
        GDALSetGeoTransform(ds.get(), gt);
        GDALRasterBandH band = GDALGetRasterBand(ds.get(), 1);
        GDALSetRasterUnitType(band, "m");
        std::vector<float> cells = metres;
        if (GDALRasterIO(band, GF_Write, 0, 0, kMapSide, kMapSide, cells.data(), kMapSide, kMapSide, GDT_Float32, 0, 0) !=
            CE_None) {
            ds.reset();
            VSIUnlink(tmp.c_str());
            return fail("write error");
        }
        GDALFlushCache(ds.get());
    }
    return FinishStagedFile(tmp, path, fail, error);
}

}  // namespace torvex::gis
