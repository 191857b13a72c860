// The ground under a lesson's map from elevation rasters through GDAL: cut under the map's
// window, resampled or averaged, in metres, every cell known.
#include "authoring/gis_elevation.h"

#include <cpl_error.h>
#include <gdal.h>
#include <gdalwarper.h>
#include <ogr_spatialref.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "lesson/lesson.h"
#include "authoring/fuel_codes.h"
#include "authoring/fuel_map_bitmap.h"
#include "authoring/gdal_support.h"
#include "authoring/geotiff_out.h"
#include "authoring/landscape.h"
#include "authoring/input_error.h"
#include "authoring/texts.h"

namespace torvex::gis {

using lessontool::InputError;
using lessontool::kMapSide;

namespace {

// Up to ten significant digits, as the messages give coordinates.
std::string Num(double v) { return lessontool::NumberText(v); }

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

// Whether the raster holds fuel codes rather than heights: written from a lesson's map, or whole
// numbers each of which is a code of one fuel scheme (or a lesson's own 0-15), looked at across
// the whole raster. Ground that low and that coarse is no terrain a lesson needs.
bool HoldsFuelCodes(GDALDatasetH ds, GDALRasterBandH band, int hasNoData, double noData) {
    if (const char* codes = GDALGetMetadataItem(ds, kCodesKey, nullptr); codes && std::string(codes) == kCodesValue)
        return true;
    // ASCII grids are read as doubles whatever they hold; their values are looked at instead.
    if (!GDALDataTypeIsInteger(GDALGetRasterDataType(band)) && !IsAsciiGrid(ds)) return false;
    const int W = GDALGetRasterXSize(ds), H = GDALGetRasterYSize(ds);
    const int w = std::min(W, kMapSide), h = std::min(H, kMapSide);
    std::vector<double> sample(static_cast<size_t>(w) * h);
    if (GDALRasterIO(band, GF_Read, 0, 0, W, H, sample.data(), w, h, GDT_Float64, 0, 0) != CE_None) return false;
    for (const lessontool::FuelScheme scheme : {lessontool::FuelScheme::ThirteenModels, lessontool::FuelScheme::ScottBurgan40}) {
        bool all = true, some = false;
        for (double v : sample) {
            if (hasNoData && v == noData) continue;
            const bool lessonCode = scheme == lessontool::FuelScheme::ThirteenModels && v >= 0 && v <= 15 && v == std::floor(v);
            if (!lessonCode && !lessontool::SchemeCode(v, scheme)) {
                all = false;
                break;
            }
            some = some || v > 0;
        }
        if (all && some) return true;
    }
    return false;
}

RasterElevation ReadRasterElevation(const std::string& path, const MapWindow& window) {
    UseGdal();
    QuietErrors quiet;
    std::error_code ec;
    if (path.rfind("/vsi", 0) != 0 && !std::filesystem::exists(path, ec)) throw InputError("does not exist");
    Dataset owner = OpenRaster(path);
    GDALDatasetH ds = owner.get();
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
    if (HoldsFuelCodes(ds, band, hasNoData, noData))
        throw InputError("it holds fuel codes, not elevations: give the map as \"map\" and the ground's heights in "
                         "metres as \"elevation\"");

    // NaN marks a cell without an elevation.
    constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> cells(static_cast<size_t>(kMapSide) * kMapSide, kNone);
    const bool asciiGrid = IsAsciiGrid(ds);
    bool warped = false;
    auto readAsItLies = [&](int c0, int r0) {
        ReadCells(ds, band, c0, r0, kMapSide, kMapSide, cells.data());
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
            warped = true;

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
                // The warper reads the grid itself; what it says of a grid's text is GDAL's own.
                throw InputError(asciiGrid
                                     ? "the window cannot be resampled: the grid's values run out or cannot be read"
                                     : "the window cannot be resampled (" + QuietErrors::Last("warp error") + ")");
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
        if (asciiGrid && GDALGetGeoTransform(ds, gt) == CE_None) out.gridCellM = static_cast<float>(std::fabs(gt[1]));
    }

    long missing = 0;
    size_t first = 0;
    for (size_t i = 0; i < cells.size(); ++i)
        if (std::isnan(cells[i]) && missing++ == 0) first = i;
    const std::string where = ", the first at column " + std::to_string(first % kMapSide) + ", row " +
                              std::to_string(first / kMapSide) + "; every cell of the map needs its ground";
    if (missing && asciiGrid && !warped)
        throw InputError(std::to_string(missing) + " cells hold no elevation (NODATA_value)" + where);
    if (missing)
        throw InputError(std::to_string(missing) + " cells of the window have no elevation (the raster's no-data, or "
                         "beyond its edge)" + where);
    out.metres.resize(cells.size());
    for (size_t i = 0; i < cells.size(); ++i)
        out.metres[i] = static_cast<float>((cells[i] * scale + offset) * vertical);
    if (std::string why = ElevationFault(out.metres); !why.empty()) throw InputError(why);
    return out;
}

LessonElevation ReadLessonElevation(const std::filesystem::path& path, const MapWindow& window, float mapCellM,
                                    bool landscape) {
    const std::string name = path.string();
    try {
        std::error_code ec;
        if (!std::filesystem::exists(path, ec)) throw lessontool::UnreadableFile(name + ": does not exist");
        std::optional<LandscapeBand> band;
        if (landscape) band.emplace(name, LandscapeLayer::Elevation);
        RasterElevation read = ReadRasterElevation(band ? band->Path() : name, window);
        using Cut = RasterElevation::Cut;
        LessonElevation out;
        out.said = "elevation: " + ElevationRange(read.metres) + " from " + name + ", " +
                   (read.cut == Cut::Average    ? "averaged over its cells"
                    : read.cut == Cut::Bilinear ? "resampled bilinearly"
                                                : "taken as it lies") +
                   "\n";
        if (read.gridCellM > 0 && read.gridCellM != mapCellM)
            out.warning = name + ": its cellsize " + lessontool::FloatText(read.gridCellM) + " m is not the map's " +
                          lessontool::FloatText(mapCellM) + " m; its values are taken one to a map cell";
        out.metres = std::move(read.metres);
        return out;
    } catch (const lessontool::UnreadableFile&) {
        throw;
    } catch (const InputError& e) {
        const std::string what = e.what();
        if (what.rfind(name, 0) == 0) throw;
        throw InputError(name + ": " + what);
    }
}

std::string ElevationRange(const std::vector<float>& metres) {
    const auto [lo, hi] = std::minmax_element(metres.begin(), metres.end());
    const long low = std::lround(*lo), high = std::lround(*hi);
    return std::to_string(low) + (low < 0 ? " to " : "-") + std::to_string(high) + " m";
}

}  // namespace torvex::gis
