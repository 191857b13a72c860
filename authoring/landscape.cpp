// FlamMap/FARSITE landscape files through GDAL: a layer's band as a one-band virtual raster.
#include "authoring/landscape.h"

#include <cpl_string.h>
#include <cpl_vsi.h>
#include <gdal.h>
#include <gdal_utils.h>

#include <cstdint>
#include <filesystem>

#include "authoring/gdal_support.h"
#include "authoring/input_error.h"
#include "authoring/texts.h"

namespace torvex::gis {

using lessontool::InputError;

namespace {

// The band whose description names the layer, as GDAL's landscape reader names them; 0 for none.
int FindBand(GDALDatasetH ds, const char* description) {
    for (int b = 1; b <= GDALGetRasterCount(ds); ++b) {
        const char* d = GDALGetDescription(GDALGetRasterBand(ds, b));
        if (d && lessontool::Lower(d) == lessontool::Lower(description)) return b;
    }
    return 0;
}

}  // namespace

LandscapeBand::LandscapeBand(const std::string& path, LandscapeLayer layer) {
    UseGdal();
    QuietErrors quiet;
    // The view names its source as it was opened: a relative name would be taken from GDAL's memory.
    std::error_code ec;
    const std::filesystem::path whole = std::filesystem::absolute(path, ec);
    Dataset owner = OpenRaster(ec ? path : whole.string());
    GDALDatasetH ds = owner.get();
    const int elevation = FindBand(ds, "Elevation"), fuel = FindBand(ds, "Fuel models");
    if (!elevation || !fuel) {
        const char* driver = GDALGetDriverShortName(GDALGetDatasetDriver(ds));
        const bool lcp = driver && std::string(driver) == "LCP";
        throw InputError(std::string(lcp ? "the landscape has no " : "it is no landscape file: it has no ") +
                         (!elevation && !fuel ? "\"Elevation\" and no \"Fuel models\" band"
                          : !elevation        ? "\"Elevation\" band"
                                              : "\"Fuel models\" band") +
                         " (a FlamMap/FARSITE .lcp holds them as bands 1 and 4)");
    }
    const int band = layer == LandscapeLayer::Elevation ? elevation : fuel;

    // A name of its own while it lives: previews and builds on other threads make theirs.
    view_ = "/vsimem/torvex-landscape-" + std::to_string(reinterpret_cast<uintptr_t>(this)) + ".vrt";
    char** argv = nullptr;
    argv = CSLAddString(argv, "-of");
    argv = CSLAddString(argv, "VRT");
    argv = CSLAddString(argv, "-b");
    argv = CSLAddString(argv, std::to_string(band).c_str());
    GDALTranslateOptions* options = GDALTranslateOptionsNew(argv, nullptr);
    CSLDestroy(argv);
    if (!options) throw InputError("GDAL cannot take the landscape's band apart");
    Dataset view(GDALTranslate(view_.c_str(), ds, options, nullptr));
    GDALTranslateOptionsFree(options);
    if (!view) throw InputError("its band " + std::to_string(band) + " cannot be read (" + QuietErrors::Last("GDAL error") + ")");
    if (layer == LandscapeLayer::Elevation) {
        // The landscape says its elevations' unit in its own words, which the elevation reader does not know.
        GDALRasterBandH b = GDALGetRasterBand(ds, band);
        const char* unit = GDALGetMetadataItem(b, "ELEVATION_UNIT_NAME", nullptr);
        GDALSetRasterUnitType(GDALGetRasterBand(view.get(), 1),
                              unit && lessontool::Lower(unit) == "feet" ? "ft" : "m");
    }
}

LandscapeBand::~LandscapeBand() {
    if (!view_.empty()) VSIUnlink(view_.c_str());
}

}  // namespace torvex::gis
