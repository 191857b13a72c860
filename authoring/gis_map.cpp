// Fuel maps from GIS rasters through GDAL: the window cut, reprojected, resampled and recoded,
// the cell under a point on the ground, and the georeference a lesson file may carry.
#include "authoring/gis_map.h"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <gdal.h>
#include <gdal_alg.h>
#include <gdalwarper.h>
#include <ogr_spatialref.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <nlohmann/json.hpp>

#include "base/json_fields.h"
#include "lesson/lesson.h"
#include "authoring/gdal_support.h"
#include "authoring/landscape.h"
#include "authoring/geotiff_out.h"
#include "authoring/input_error.h"
#include "authoring/texts.h"

namespace torvex::gis {

using lessontool::FuelMap;
using lessontool::InputError;
using lessontool::kMapSide;

uint8_t LessonCode(double value) {
    if (value >= 1 && value <= 13 && value == static_cast<double>(static_cast<int>(value)))
        return static_cast<uint8_t>(value);
    if (value == 98) return 14;
    return 15;
}

namespace {

// Up to ten significant digits, as the messages give coordinates.
std::string Num(double v) { return lessontool::NumberText(v); }

constexpr const char* kTrailerMagic = kGeoreferenceMagic;

// The most raster cells read for one window along each side: a cell 32 times the raster's.
constexpr int kMostSourceCells = 8192;

std::string Extent(double x0, double y0, double x1, double y1) {
    return "x " + Num(x0) + " to " + Num(x1) + ", y " + Num(y0) + " to " + Num(y1);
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
    ReadCells(GDALGetBandDataset(band), band, c0, row, w, 1, out.data());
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
std::vector<uint8_t> ReadRecoded(GDALRasterBandH band, int c0, int r0, int w, int h, lessontool::FuelScheme scheme,
                                 bool crosswalk) {
    const NoData noData(band);
    std::vector<uint8_t> out(static_cast<size_t>(w) * h);
    std::vector<double> row(static_cast<size_t>(w));
    for (int r = 0; r < h; ++r) {
        ReadRow(band, c0, r0 + r, w, row);
        for (int c = 0; c < w; ++c) {
            const double v = row[static_cast<size_t>(c)];
            out[static_cast<size_t>(r) * w + c] =
                noData.Is(v) ? kNoDataMark : lessontool::SchemeCode(v, scheme, crosswalk).value_or(lessontool::kRockCode);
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
        ReadCells(ds, band, 0, y, kMapSide, 1, row.data());
        for (int x = 0; x < kMapSide; ++x) {
            const double v = row[static_cast<size_t>(x)];
            if (!(v >= 0 && v <= 255 && v == std::floor(v) && lessontool::IsLessonCode(static_cast<int>(v))))
                throw InputError("code " + Num(v) + " at column " + std::to_string(x) + ", row " + std::to_string(y) +
                                 " is not a fuel code " + lessontool::kLessonCodes);
            const auto code = static_cast<uint8_t>(v);
            out.map.At(x, y) = req.crosswalk ? lessontool::CrosswalkCode(code) : code;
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
    // Too small a grid is said as sizes, found and needed; a window off a large enough one by place.
    if (w < kMapSide || h < kMapSide)
        throw InputError("it is " + std::to_string(w) + " x " + std::to_string(h) +
                         " cells; a lesson map needs 256 x 256 of them (a larger grid is cut to a 256 x 256 window)");
    if (c0 < 0 || r0 < 0 || c0 + kMapSide > w || r0 + kMapSide > h)
        throw InputError("the 256 x 256 window runs off the raster: the window covers columns " + std::to_string(c0) +
                         " to " + std::to_string(c0 + kMapSide) + ", rows " + std::to_string(r0) + " to " +
                         std::to_string(r0 + kMapSide) + "; the raster has columns 0 to " + std::to_string(w) +
                         ", rows 0 to " + std::to_string(h));
    RasterMap out;
    out.map.cellSizeM = static_cast<float>(*cellM);
    GDALRasterBandH band = GDALGetRasterBand(ds, 1);
    out.recoding = Survey(band, c0, r0, kMapSide, kMapSide, nullptr);
    out.recoding.crosswalked = req.crosswalk && out.recoding.scheme == lessontool::FuelScheme::ScottBurgan40;
    out.map.codes = ReadRecoded(band, c0, r0, kMapSide, kMapSide, out.recoding.scheme, req.crosswalk);
    Finish(out);
    out.window.transform = {gt[0] + c0 * gt[1] + r0 * gt[2], gt[1], gt[2], gt[3] + c0 * gt[4] + r0 * gt[5], gt[4], gt[5]};
    // The raster's own grid, with no coordinate system: elevations are cut cell on cell only from the same grid.
    out.elevationWindow = {MapWindow::Kind::Plain, Georeference{"", {gt[0], gt[1], gt[2], gt[3], gt[4], gt[5]}}, c0, r0};
    return out;
}

}  // namespace

RasterMap ReadRasterMap(const RasterRequest& req) {
    UseGdal();
    QuietErrors quiet;
    // GDAL says only that no driver knows a file that is not there; virtual paths are its own.
    if (std::error_code ec; req.path.rfind("/vsi", 0) != 0 && !std::filesystem::exists(req.path, ec))
        throw InputError("does not exist");
    Dataset owner = OpenRaster(req.path);
    GDALDatasetH ds = owner.get();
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
        // Wherever it is put, a window wider or taller than the raster runs off it: where it stands
        // says nothing then, the cell size that fits does.
        const double fits = std::min(W / (maxPx - minPx), H / (maxPy - minPy));
        if (fits < 1 - kEps) {
            const double largest = std::floor(cellM * fits + 1e-9);
            throw InputError("the 256 x 256 window of " + Num(cellM) + " m cells is larger than the raster" +
                             (largest >= 1 ? "; largest cell size that fits: " + Num(largest) + " m"
                                           : ": it has too few cells for a window of whole metres"));
        }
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
    out.recoding.crosswalked = req.crosswalk && out.recoding.scheme == lessontool::FuelScheme::ScottBurgan40;
    std::vector<uint8_t> block = ReadRecoded(band, c0, r0, c1 - c0, r1 - r0, out.recoding.scheme, req.crosswalk);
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
    UseGdal();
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

std::vector<uint8_t> GeoreferenceTrailer(const Georeference& g) {
    nlohmann::ordered_json j;
    j["crs"] = g.wkt;
    j["transform"] = g.transform;
    const std::string text = std::string(kTrailerMagic) + j.dump() + "\n";
    return std::vector<uint8_t>(text.begin(), text.end());
}

std::string CrsFault(const Georeference& g) {
    UseGdal();
    QuietErrors quiet;
    OGRSpatialReference srs;
    if (srs.importFromWkt(g.wkt.c_str()) != OGRERR_NONE || srs.Validate() == OGRERR_CORRUPT_DATA)
        return "the georeference block is damaged: its crs is no coordinate system GDAL knows";
    return {};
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
    nlohmann::json j;
    const size_t from = static_cast<size_t>(tail - after.begin()) + magic.size();
    const std::string_view text(reinterpret_cast<const char*>(after.data()) + from, after.size() - from);
    if (JsonTextFault fault; !ParseJsonText(text, j, fault))
        return std::nullopt;
    try {
        Georeference g;
        g.wkt = j.at("crs").get<std::string>();
        g.transform = j.at("transform").get<std::array<double, 6>>();
        return g;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}


lessontool::RasterLoader RasterMapLoader(MapWindow* window) {
    return [window](const std::filesystem::path& path, const lessontool::MapRequest& req) {
        std::optional<LandscapeBand> fuels;
        if (req.landscape) fuels.emplace(path.string(), LandscapeLayer::FuelModels);
        RasterRequest r;
        r.path = fuels ? fuels->Path() : path.string();
        r.centre = req.centre;
        r.crosswalk = req.crosswalk;
        if (req.cellSizeM) r.cellSizeM = *req.cellSizeM;
        auto read = std::make_shared<const RasterMap>(ReadRasterMap(r));
        lessontool::LoadedMap out;
        out.bitmap = lessontool::MakeMapBitmap(read->map);
        if (req.keepGeoreference) {
            if (!read->georeference) throw InputError("georeference: the map has none to keep");
            out.trailer = GeoreferenceTrailer(*read->georeference);
        }
        if (!read->recoding.sourceCells.empty() || read->recoding.sourceNoData > 0) out.recoding = read->recoding;
        out.locate = [read](const Centre& at) { return CellAt(*read, at); };
        *window = read->elevationWindow;
        return out;
    };
}

}  // namespace torvex::gis
