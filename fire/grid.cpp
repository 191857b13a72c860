// Grid build from the map bitmap and the list growth rules.
#include "fire/grid.h"

#include <algorithm>
#include <optional>

#include "display/bmp.h"
#include "fire/spread.h"

namespace torvex {

void FireEngine::GrowFronts() { FrontCapacity += 10000; }

void GrowFrontRoom(std::vector<FrontElement>& list, int32_t index) {
    list.resize(std::max<size_t>({static_cast<size_t>(index) + 1, 2 * list.size(), 1024}));
}

FrontElement& FireEngine::AppendNext() {
    ++NextCount;
    if (NextCount >= FrontCapacity) GrowFronts();
    MakeFrontRoom(NextFronts, NextCount);
    return NextFronts[NextCount];
}

FrontElement& FireEngine::AppendActive() {
    ++ActiveCount;
    if (ActiveCount >= FrontCapacity) GrowFronts();
    MakeFrontRoom(ActiveFronts, ActiveCount);
    return ActiveFronts[ActiveCount];
}

BurningCell& FireEngine::AppendBurning() {
    ++BurningCount;
    if (BurningCount > BurningCapacity) {
        BurningCapacity += 1000;
        BurningCells.resize(static_cast<size_t>(BurningCapacity) + 1);
    }
    return BurningCells[BurningCount];
}

namespace {

// The map bitmap's view once it has passed every check; error set otherwise.
std::optional<Bmp8View> ReadMapBitmap(const std::vector<uint8_t>& b, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<Bmp8View> {
        if (error) *error = why;
        return std::nullopt;
    };
    if (b.size() < kMapBitmapBytes)
        return fail("the map bitmap is " + std::to_string(b.size()) + " bytes, not " + std::to_string(kMapBitmapBytes));
    std::string why;
    std::optional<Bmp8View> v = ReadBmp8(b, &why, Bmp8Size{256, 256});
    if (!v) return fail("the map bitmap " + why);
    const float cell = v->CellSize();
    if (!(cell > 0.0f) || !(cell < 1.0e6f)) return fail("the map bitmap's cell size is not a positive number of metres");
    return v;
}

}  // namespace

bool ValidateMapBitmap(const std::vector<uint8_t>& b, std::string* error) { return ReadMapBitmap(b, error).has_value(); }

bool BuildGrid(FireEngine& fire, const std::vector<uint8_t>& b, std::string* error) {
    const std::optional<Bmp8View> map = ReadMapBitmap(b, error);
    if (!map) return false;
    const int w = map->width;
    const int h = map->height;
    fire.GridWidth = static_cast<int16_t>(w);
    fire.GridHeight = static_cast<int16_t>(h);
    fire.CellSize = map->CellSize();
    fire.FuelGrid.assign(static_cast<size_t>(w) * h, MapCell{});
    fire.FuelOnMap.fill(false);
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = map->RowFromTop(y);
        for (int x = 0; x < w; ++x) {
            uint8_t v = row[x];
            // Water, road, rock and any code no fuel model has do not burn.
            const int slot = FuelSlot(v);
            if (slot == 0) v = 0;
            fire.FuelOnMap[static_cast<size_t>(slot)] = true;
            MapCell& c = fire.Cell(x, y);
            c.FuelModel = v;
            c.FuelLeft = v != 0 ? 100 : 0;
        }
    }
    return true;
}

}  // namespace torvex
