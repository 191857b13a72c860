// The overview of a whole fuel raster for the editor: the picture, its relief, and the window mapping.
#include "authoring/raster_overview.h"

#include <gdal.h>
#include <gdalwarper.h>
#include <ogr_spatialref.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>

#include "authoring/gdal_support.h"
#include "authoring/input_error.h"
#include "authoring/landscape.h"
#include "authoring/lesson_build.h"
#include "authoring/map_sources.h"
#include "authoring/gis_map.h"

namespace torvex::gis {

using lessontool::InputError;
using lessontool::kMapSide;

namespace {

constexpr double kMetresPerDegree = 111320.0;

// Raster cells per overview pixel, each way.
std::pair<double, double> CellsPerPixel(const RasterOverview& o) {
    return {double(o.rasterWidth) / o.width, double(o.rasterHeight) / o.height};
}

// Reads band 1 of a raster onto the overview's pixels, by nearest cell; NaN where it has no data.
std::vector<double> ReadOnto(GDALDatasetH ds, int width, int height) {
    GDALRasterBandH band = GDALGetRasterBand(ds, 1);
    std::vector<double> v(static_cast<size_t>(width) * height);
    if (GDALRasterIO(band, GF_Read, 0, 0, GDALGetRasterXSize(ds), GDALGetRasterYSize(ds), v.data(), width, height,
                     GDT_Float64, 0, 0) != CE_None)
        throw InputError("it cannot be read (" + QuietErrors::Last("GDAL error") + ")");
    int hasNoData = 0;
    const double noData = GDALGetRasterNoDataValue(band, &hasNoData);
    if (hasNoData)
        for (double& x : v)
            if (x == noData) x = std::numeric_limits<double>::quiet_NaN();
    return v;
}

// Metres per unit of an elevation band, as the builder reads it; metres when it does not say.
double BandMetres(GDALDatasetH ds) {
    const char* u = GDALGetRasterUnitType(GDALGetRasterBand(ds, 1));
    const std::string unit = u ? u : "";
    return unit == "ft" || unit == "foot" || unit == "feet" ? 0.3048 : 1.0;
}

// The elevations under the overview's pixels: laid on its grid through the coordinate systems, or
// cell on cell for a raster of the fuels' own size without one; empty when neither can be done.
std::vector<double> OverviewElevation(const std::string& path, const RasterOverview& o, const std::string& fuelWkt) {
    Dataset owner = OpenRaster(path);
    GDALDatasetH ds = owner.get();
    const double metres = BandMetres(ds);
    std::vector<double> v;
    const OGRSpatialReferenceH srs = GDALGetSpatialRef(ds);
    if (srs && !fuelWkt.empty()) {
        GDALDriverH mem = GDALGetDriverByName("MEM");
        Dataset target(GDALCreate(mem, "", o.width, o.height, 1, GDT_Float64, nullptr));
        if (!target) return v;
        const auto [sx, sy] = CellsPerPixel(o);
        double gt[6] = {o.transform[0], o.transform[1] * sx, 0, o.transform[3], 0, o.transform[5] * sy};
        GDALSetGeoTransform(target.get(), gt);
        GDALSetProjection(target.get(), fuelWkt.c_str());
        GDALRasterBandH tb = GDALGetRasterBand(target.get(), 1);
        GDALSetRasterNoDataValue(tb, -1e300);
        GDALFillRaster(tb, -1e300, 0);
        const std::string srcWkt = Wkt(*OGRSpatialReference::FromHandle(srs));
        if (GDALReprojectImage(ds, srcWkt.c_str(), target.get(), fuelWkt.c_str(), GRA_Bilinear, 0, 0, nullptr, nullptr,
                               nullptr) != CE_None)
            return v;
        v = ReadOnto(target.get(), o.width, o.height);
    } else if (!srs && fuelWkt.empty() && GDALGetRasterXSize(ds) == o.rasterWidth && GDALGetRasterYSize(ds) == o.rasterHeight) {
        v = ReadOnto(ds, o.width, o.height);
    } else {
        return v;
    }
    for (double& x : v) x *= metres;
    return v;
}

// Light from the north-west, 45 degrees up: each pixel's brightness against flat ground.
void ShadeRelief(RasterOverview& o, const std::vector<double>& z, double pixelXM, double pixelYM) {
    const double alt = M_PI / 4, az = 315 * M_PI / 180;
    const double lx = std::sin(az) * std::cos(alt), ly = std::cos(az) * std::cos(alt), lz = std::sin(alt);
    auto at = [&](int x, int y) {
        return z[static_cast<size_t>(std::clamp(y, 0, o.height - 1)) * o.width + std::clamp(x, 0, o.width - 1)];
    };
    for (int y = 0; y < o.height; ++y)
        for (int x = 0; x < o.width; ++x) {
            const double east = (at(x + 1, y) - at(x - 1, y)) / (2 * pixelXM);
            const double north = (at(x, y - 1) - at(x, y + 1)) / (2 * pixelYM);
            if (!std::isfinite(east) || !std::isfinite(north)) continue;
            const double n = std::sqrt(east * east + north * north + 1);
            const double lit = (-east * lx - north * ly + lz) / n;
            const double f = std::clamp(lit / lz, 0.45, 1.3);
            lessontool::Colour& c = o.pixels[static_cast<size_t>(y) * o.width + x];
            for (uint8_t* ch : {&c.r, &c.g, &c.b}) *ch = static_cast<uint8_t>(std::min(255.0, std::round(*ch * f)));
        }
}

}  // namespace

std::pair<double, double> RasterOverview::Ground(double px, double py) const {
    const auto [sx, sy] = CellsPerPixel(*this);
    return {transform[0] + px * sx * transform[1], transform[3] + py * sy * transform[5]};
}

std::pair<double, double> RasterOverview::Pixel(double x, double y) const {
    const auto [sx, sy] = CellsPerPixel(*this);
    return {(x - transform[0]) / transform[1] / sx, (y - transform[3]) / transform[5] / sy};
}

std::array<double, 4> RasterOverview::WindowRect(double x, double y, double cellM) const {
    double hx = kMapSide / 2.0 * cellM / metresPerUnit, hy = hx;
    if (geographic) {
        hy = kMapSide / 2.0 * cellM / kMetresPerDegree;
        hx = hy / std::max(0.01, std::cos(y * M_PI / 180));
    }
    const auto [l, t] = Pixel(x - hx, y + hy);
    const auto [r, b] = Pixel(x + hx, y - hy);
    return {std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
}

std::pair<double, double> RasterOverview::WindowCentre(double px, double py, double cellM) const {
    const auto [sx, sy] = CellsPerPixel(*this);
    // The window's half in raster cells, and the centre's cell corner kept that far from every edge.
    const auto [x0, y0] = Ground(px, py);
    const std::array<double, 4> r = WindowRect(x0, y0, cellM);
    const double halfCol = (r[2] - r[0]) / 2 * sx, halfRow = (r[3] - r[1]) / 2 * sy;
    auto keep = [](double v, double half, int size) {
        const double lo = std::ceil(half - 1e-9), hi = std::floor(size - half + 1e-9);
        return lo > hi ? std::round(size / 2.0) : std::clamp(std::round(v), lo, hi);
    };
    const double col = keep(px * sx, halfCol, rasterWidth), row = keep(py * sy, halfRow, rasterHeight);
    return {transform[0] + col * transform[1], transform[3] + row * transform[5]};
}

RasterOverview MakeOverview(const OverviewSource& source, int maxWidth, int maxHeight) {
    if (maxWidth < 1 || maxHeight < 1) throw InputError("the overview needs a size of at least one pixel");
    UseGdal();
    QuietErrors quiet;
    std::error_code ec;
    if (!std::filesystem::exists(source.fuels, ec)) throw InputError(source.fuels + ": does not exist");
    std::optional<LandscapeBand> fuelBand, elevationBand;
    if (source.landscape) {
        try {
            fuelBand.emplace(source.fuels, LandscapeLayer::FuelModels);
            elevationBand.emplace(source.fuels, LandscapeLayer::Elevation);
        } catch (const InputError& e) {
            throw InputError(source.fuels + ": " + e.what());
        }
    }
    Dataset owner = OpenRaster(fuelBand ? fuelBand->Path() : source.fuels);
    GDALDatasetH ds = owner.get();
    RasterOverview o;
    o.rasterWidth = GDALGetRasterXSize(ds);
    o.rasterHeight = GDALGetRasterYSize(ds);
    double gt[6] = {0, 1, 0, 0, 0, 1};
    GDALGetGeoTransform(ds, gt);
    if (gt[2] != 0 || gt[4] != 0) throw InputError(source.fuels + ": its grid is rotated; warp it north up first (gdalwarp)");
    std::copy(gt, gt + 6, o.transform.begin());
    std::string wkt;
    if (const OGRSpatialReferenceH srs = GDALGetSpatialRef(ds)) {
        const OGRSpatialReference* s = OGRSpatialReference::FromHandle(srs);
        wkt = Wkt(*s);
        o.geographic = s->IsGeographic() != 0;
        if (!o.geographic) o.metresPerUnit = s->GetLinearUnits();
        if (!o.geographic && std::fabs(gt[1]) == std::fabs(gt[5])) o.rasterCellM = std::fabs(gt[1]) * o.metresPerUnit;
    } else if (IsAsciiGrid(ds)) {
        o.rasterCellM = std::fabs(gt[1]);
    }
    const double scale = std::max({1.0, double(o.rasterWidth) / maxWidth, double(o.rasterHeight) / maxHeight});
    o.width = std::max(1, std::min(maxWidth, static_cast<int>(std::ceil(o.rasterWidth / scale - 1e-9))));
    o.height = std::max(1, std::min(maxHeight, static_cast<int>(std::ceil(o.rasterHeight / scale - 1e-9))));

    std::vector<double> values;
    try {
        values = ReadOnto(ds, o.width, o.height);
    } catch (const InputError& e) {
        throw InputError(source.fuels + ": " + e.what());
    }
    lessontool::ValueCounts counts;
    for (double v : values)
        if (std::isnan(v)) ++counts.noData;
        else counts.Add(v);
    std::string why;
    const std::optional<lessontool::FuelScheme> scheme = lessontool::ChooseScheme(counts, &why);
    if (!scheme) throw InputError(source.fuels + ": " + why);
    o.scheme = *scheme;
    const auto& colours = lessontool::FuelColours();
    o.pixels.reserve(values.size());
    for (double v : values) {
        const std::optional<uint8_t> code = std::isnan(v) ? std::optional<uint8_t>(lessontool::kRockCode)
                                                          : lessontool::SchemeCode(v, o.scheme);
        o.pixels.push_back(colours[code ? *code : lessontool::kRockCode]);
    }

    const std::string elevation = elevationBand ? elevationBand->Path() : source.elevation;
    if (!elevation.empty()) {
        std::vector<double> z;
        try {
            z = OverviewElevation(elevation, o, wkt);
        } catch (const InputError& e) {
            throw InputError((source.landscape ? source.fuels : source.elevation) + ": " + e.what());
        }
        if (!z.empty()) {
            const auto [sx, sy] = CellsPerPixel(o);
            double ux = std::fabs(gt[1]) * sx * o.metresPerUnit, uy = std::fabs(gt[5]) * sy * o.metresPerUnit;
            if (o.geographic) {
                const double lat = gt[3] + o.rasterHeight / 2.0 * gt[5];
                ux = std::fabs(gt[1]) * sx * kMetresPerDegree * std::cos(lat * M_PI / 180);
                uy = std::fabs(gt[5]) * sy * kMetresPerDegree;
            }
            ShadeRelief(o, z, ux, uy);
            o.shaded = true;
        }
    }
    return o;
}

nlohmann::json WindowDescription(const OverviewSource& source, std::pair<double, double> centre,
                                 std::optional<double> cellM, const std::filesystem::path& savedIn) {
    auto named = [&](const std::string& path) -> std::string {
        if (savedIn.empty() || path.empty()) return path;
        std::error_code ec;
        const std::filesystem::path from = std::filesystem::weakly_canonical(std::filesystem::absolute(savedIn), ec);
        const std::filesystem::path to = std::filesystem::weakly_canonical(std::filesystem::absolute(path), ec);
        if (ec) return path;
        const std::filesystem::path relative = to.lexically_relative(from);
        return relative.empty() ? path : relative.generic_string();
    };
    nlohmann::json d = nlohmann::json::object();
    if (source.landscape) {
        d["landscape"] = named(source.fuels);
    } else {
        d["map"] = named(source.fuels);
        if (!source.elevation.empty()) d["elevation"] = named(source.elevation);
    }
    d["centre"] = {centre.first, centre.second};
    if (cellM) d["cellsize"] = *cellM;
    return d;
}

std::string WindowRecodingSummary(const OverviewSource& source, std::pair<double, double> centre,
                                  std::optional<double> cellM, const std::string& baseDir) {
    // Through the loader build uses, so that the summary is the one build prints.
    lessontool::MapRequest request;
    request.ref = source.fuels;
    request.landscape = source.landscape;
    request.centre = lessontool::MapCentre{centre.first, centre.second, false};
    if (cellM) request.cellSizeM = static_cast<float>(*cellM);
    MapWindow window;
    const lessontool::LoadedMap map = lessontool::FileMapLoader(baseDir, RasterMapLoader(&window))(request);
    return map.recoding ? lessontool::RecodingSummary("map", *map.recoding, lessontool::BitmapCellSize(map.bitmap)) : "";
}

}  // namespace torvex::gis
