// torvex-assets: writes the program folder's data files (palette, fuel configuration, textures,
// photographs, splash picture, intro sound), drawn and synthesised here, the same bytes every run.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "authoring/fuel_codes.h"
#include "authoring/fuel_map_bitmap.h"
#include "base/fuel_names.h"
#include "display/bmp.h"
#include "tools/assets/photos.h"
#include "tools/assets/raster.h"
#include "tools/assets/sound.h"
#include "tools/assets/textures.h"
#include "tools/cli.h"

namespace {

namespace fs = std::filesystem;
using namespace assets;

struct Fuel {
    const char* name;
    const char* file;  // base name of its texture and photograph
};

// Indexes 1-13 are the fuel models; 14 and 15 are drawn but never burn.
constexpr Fuel kFuels[] = {
    {"Short Grass", "ShortGrass"},
    {"Open Timber/Grass", "OpenTimberGrass"},
    {"Tall Grass", "TallGrass"},
    {"Chaparral", "Chaparral"},
    {"Brush (2 ft)", "Brush"},
    {"Dormant Brush/Slash", "DormantBrush"},
    {"Southern Rough", "SouthernRough"},
    {"Closed Timber Litter", "ClosedTimber"},
    {"Hardwood Litter", "HardwoodLitter"},
    {"Timber (litter/under.)", "TimberUnderstory"},
    {"Logging Slash - Light", "SlashLight"},
    {"Logging Slash - Medium", "SlashMedium"},
    {"Logging Slash - Heavy", "SlashHeavy"},
    {"Water", "Water"},
    {"Road/Bare Rock", "RoadRock"},
};
constexpr int kFuelCount = int(sizeof(kFuels) / sizeof(kFuels[0]));

// The 40 Scott and Burgan models, by their codes: each drawn as the one of the 13 nearest its fuel bed,
// from other random numbers, in its own colour (the legend's), so that neighbouring models differ.
// Files by the model's short name ("GR1").
std::string ModelFile(const torvex::StandardFuelModel& m) { return std::string(m.name, 3); }

uint32_t ModelColour(int code) {
    const torvex::lessontool::Colour c = torvex::lessontool::FuelColours()[size_t(code)];
    return uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
}

Canvas ModelTexture(int code) {
    Canvas c = MakeFuelTexture(torvex::lessontool::CrosswalkCode(uint8_t(code)), code);
    ShiftMeanColour(c, ModelColour(code));
    return c;
}

Canvas ModelPhoto(int code) {
    Canvas c = MakeFuelPhoto(torvex::lessontool::CrosswalkCode(uint8_t(code)), code);
    ShiftMeanColour(c, ModelColour(code), 0.5f);  // halfway: trunks and soil keep something of their own
    return c;
}

bool Save(const fs::path& path, const std::vector<uint8_t>& bytes) {
    if (torvex::WriteFileBytes(path.string(), bytes)) return true;
    std::cerr << "torvex-assets: cannot write " << path.string() << "\n";
    return false;
}

bool SaveText(const fs::path& path, const std::string& text) {
    return Save(path, std::vector<uint8_t>(text.begin(), text.end()));
}

std::vector<uint8_t> EncodeTexture(const Canvas& c) {
    const Quantised q = MedianCut(c);
    torvex::Bitmap8 bmp;
    bmp.width = c.w;
    bmp.height = c.h;
    for (size_t i = 0; i < q.colours.size(); ++i)
        bmp.SetColour(int(i), uint8_t(q.colours[i]), uint8_t(q.colours[i] >> 8), uint8_t(q.colours[i] >> 16));
    bmp.pixels.resize(size_t(c.w) * c.h);
    for (int y = 0; y < c.h; ++y)  // the file keeps its rows from the bottom up
        std::memcpy(&bmp.pixels[size_t(c.h - 1 - y) * c.w], &q.index[size_t(y) * c.w], size_t(c.w));
    return torvex::EncodeBitmap8(bmp);
}

std::vector<uint8_t> EncodePicture(const Canvas& c) {
    std::vector<uint32_t> px(c.px.size());
    for (size_t i = 0; i < px.size(); ++i) px[i] = ToRgb(c.px[i]);
    return torvex::EncodeBitmap24(c.w, c.h, px);
}

// A 256-colour palette: the 16 basic colours, a 6 x 6 x 6 colour cube and a 24-step grey ramp.
std::vector<uint8_t> MakePalette() {
    std::vector<uint8_t> pal(1024, 0);
    auto put = [&](int i, int r, int g, int b) {
        pal[size_t(4 * i)] = uint8_t(r);
        pal[size_t(4 * i + 1)] = uint8_t(g);
        pal[size_t(4 * i + 2)] = uint8_t(b);
    };
    const int basic[16][3] = {{0, 0, 0},     {128, 0, 0},   {0, 128, 0},   {128, 128, 0},   {0, 0, 128},   {128, 0, 128},
                              {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0}, {0, 255, 0}, {255, 255, 0},
                              {0, 0, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
    for (int i = 0; i < 16; ++i) put(i, basic[i][0], basic[i][1], basic[i][2]);
    const int level[6] = {0, 95, 135, 175, 215, 255};
    for (int i = 0; i < 216; ++i) put(16 + i, level[i / 36], level[(i / 6) % 6], level[i % 6]);
    for (int i = 0; i < 24; ++i) put(232 + i, 8 + 10 * i, 8 + 10 * i, 8 + 10 * i);
    return pal;
}

std::string FuelConfiguration() {
    const int count = torvex::ScottBurganModels().back().code;
    std::string cfg = std::to_string(count) + "\n";
    auto entry = [&cfg](int index, const std::string& name, const std::string& file) {
        cfg += std::to_string(index) + ",\"" + name + "\",\"" + (file.empty() ? "" : "photos/" + file + ".bmp") +
               "\",\"" + (file.empty() ? "" : "textures/" + file + ".bmp") + "\"\n";
    };
    for (int i = 0; i < kFuelCount; ++i) entry(i + 1, kFuels[i].name, kFuels[i].file);
    // The entries are read in index order: the codes between the models' are left empty.
    for (int index = kFuelCount + 1; index <= count; ++index) {
        const char* name = torvex::ScottBurganName(index);
        entry(index, name ? name : "", name ? std::string(name, 3) : "");
    }
    cfg += "\n"
           "Fuel indexes 1 to 13 are the fuel models; 14 (water) and 15 (road or bare rock) are shown on the map\n"
           "and never burn; 101 to 204 are the 40 Scott and Burgan models by their standard codes. Only the\n"
           "count and the entries it covers are read.\n";
    return cfg;
}

const char* const kAbout = "Writes the program's data files into OUTPUT_FOLDER.";
const char* const kFooter =
    "  Ostrel.Pal               the 256-colour palette (1024 bytes)\n"
    "  FuelMap.cfg, Fuels.cfg   the start-up file and the fuel map configuration it names\n"
    "  textures/*.bmp           8-bit 512 x 512 aerial textures, one per fuel index 1-15 and per\n"
    "                           Scott and Burgan model (GR1.bmp ... SB4.bmp)\n"
    "  photos/*.bmp             a picture of each fuel (257 x 257)\n"
    "  Splash.bmp               the title picture (601 x 458)\n"
    "  TorvexIntroSound.wav     the introduction sound (16-bit PCM)\n"
    "The files are the same, byte for byte, on every run.";

}  // namespace

int main(int argc, char** argv) {
    CLI::App app(kAbout, "torvex-assets");
    app.footer(kFooter);
    std::string folder;
    app.add_option("OUTPUT_FOLDER", folder, "where the files go")->required();
    if (int status = torvex::cli::Parse(app, argc, argv, std::cout, std::cerr); status >= 0) return status;
    const fs::path out = folder;
    std::error_code ec;
    fs::create_directories(out / "textures", ec);
    fs::create_directories(out / "photos", ec);
    if (!fs::is_directory(out / "textures") || !fs::is_directory(out / "photos")) {
        std::cerr << "torvex-assets: cannot create folders in " << out.string() << "\n";
        return 1;
    }
    bool ok = Save(out / "Ostrel.Pal", MakePalette());
    ok = SaveText(out / "FuelMap.cfg", "\"Fuels.cfg\"\n") && ok;
    ok = SaveText(out / "Fuels.cfg", FuelConfiguration()) && ok;
    for (int i = 0; i < kFuelCount && ok; ++i) {
        ok = Save(out / "textures" / (std::string(kFuels[i].file) + ".bmp"), EncodeTexture(MakeFuelTexture(i + 1)));
        ok = ok && Save(out / "photos" / (std::string(kFuels[i].file) + ".bmp"), EncodePicture(MakeFuelPhoto(i + 1)));
    }
    for (const torvex::StandardFuelModel& m : torvex::ScottBurganModels()) {
        if (!ok) break;
        ok = Save(out / "textures" / (ModelFile(m) + ".bmp"), EncodeTexture(ModelTexture(m.code)));
        ok = ok && Save(out / "photos" / (ModelFile(m) + ".bmp"), EncodePicture(ModelPhoto(m.code)));
    }
    ok = ok && Save(out / "Splash.bmp", EncodePicture(MakeSplash()));
    ok = ok && Save(out / "TorvexIntroSound.wav", MakeIntroSound());
    return ok ? 0 : 1;
}
