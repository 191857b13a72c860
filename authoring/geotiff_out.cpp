// Lesson maps and elevations written as GeoTIFF through GDAL, placed on the ground when the
// lesson kept its georeference.
#include "authoring/geotiff_out.h"

#include <cpl_error.h>
#include <cpl_vsi.h>
#include <gdal.h>

#include <algorithm>
#include <filesystem>

#include "display/bmp.h"
#include "display/output_files.h"
#include "authoring/fuel_map_bitmap.h"
#include "authoring/gdal_support.h"
#include "authoring/input_error.h"
#include "authoring/texts.h"

namespace torvex::gis {

using lessontool::FuelMap;
using lessontool::InputError;
using lessontool::kMapSide;

namespace {

// The staged file becomes the target only when GDAL closed it without an error; otherwise it goes.
template <typename Fail>
bool FinishStagedFile(OutputFiles& file, Fail& fail, std::string* error) {
    if (CPLGetLastErrorType() >= CE_Failure) return fail("write error");
    return file.Commit(error);
}

}  // namespace

bool WriteMapGeoTiff(const std::string& path, const std::vector<uint8_t>& bitmap,
                     const std::optional<Georeference>& georeference, std::string* error) {
    UseGdal();
    QuietErrors quiet;
    OutputFiles file;
    auto fail = [&](const std::string& why) {
        if (error) *error = file.RealNames("cannot write " + path + ": " + QuietErrors::Last(why));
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
    const std::string tmp = file.Stage(path, error);
    if (tmp.empty()) return false;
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
            return fail("write error");
        }
        GDALFlushCache(ds.get());
    }
    return FinishStagedFile(file, fail, error);
}

bool WriteElevationGeoTiff(const std::string& path, const std::vector<float>& metres, float cellSizeM,
                           const std::optional<Georeference>& georeference, std::string* error) {
    UseGdal();
    QuietErrors quiet;
    OutputFiles file;
    auto fail = [&](const std::string& why) {
        if (error) *error = file.RealNames("cannot write " + path + ": " + QuietErrors::Last(why));
        return false;
    };
    GDALDriverH tiff = GDALGetDriverByName("GTiff");
    if (!tiff) return fail("GDAL has no GeoTIFF driver");
    const std::string tmp = file.Stage(path, error);
    if (tmp.empty()) return false;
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
            return fail("write error");
        }
        GDALFlushCache(ds.get());
    }
    return FinishStagedFile(file, fail, error);
}


}  // namespace torvex::gis
