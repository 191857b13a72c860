// FlamMap/FARSITE landscape files (.lcp) through GDAL: their elevation and fuel-model bands, each
// seen as a raster of its own so that the map and elevation readers take them as any other raster.
#pragma once

#include <string>

namespace torvex::gis {

enum class LandscapeLayer { Elevation, FuelModels };

// One layer of a landscape file as a one-band raster in GDAL's memory (a virtual raster over the
// file), there while this lives; its elevations say their unit (feet or metres) as the file does.
// Throws lessontool::InputError when the file is no landscape or lacks the layer's band (the caller
// names the file). The canopy bands are not read.
class LandscapeBand {
public:
    LandscapeBand(const std::string& path, LandscapeLayer layer);
    ~LandscapeBand();
    LandscapeBand(const LandscapeBand&) = delete;
    LandscapeBand& operator=(const LandscapeBand&) = delete;

    // What a raster reader opens.
    const std::string& Path() const { return view_; }

private:
    std::string view_;
};

}  // namespace torvex::gis
