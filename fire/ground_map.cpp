// Sloping ground sorted into classes of slope and aspect as the fire first reaches each cell.
#include "fire/ground_map.h"

#include "base/terrain.h"
#include "fire/state.h"

namespace torvex {

namespace {

constexpr size_t kClassesPerFuel = static_cast<size_t>(kSlopeClasses) * kAspectClasses;

}  // namespace

void PrepareGround(FireState& sim) {
    SpreadData& sp = sim.spread;
    sp.GroundMapped = true;
    sp.CellGround.clear();
    sp.GroundTemplates.clear();
    sp.GroundStamp.clear();
    sp.GroundClasses.clear();
    sp.GroundBlock = {};
    const Terrain& ground = sim.terrain;
    const FireEngine& fire = sim.fire;
    // Ground that does not cover the map cell for cell is not this map's.
    if (!ground.Present() || ground.Width != fire.GridWidth || ground.Height != fire.GridHeight ||
        ground.Slope.size() != fire.FuelGrid.size() || ground.Aspect.size() != fire.FuelGrid.size())
        return;
    sp.CellGround.assign(fire.FuelGrid.size(), kGroundUnmapped);
    sp.GroundTemplates.resize(1);  // entry 0: flat ground
    sp.GroundStamp.assign(1, 0);
}

uint32_t MapGroundCell(FireState& sim, size_t cell) {
    SpreadData& sp = sim.spread;
    sp.CellGround[cell] = 0;
    const int model = sim.fire.FuelGrid[cell].FuelModel;
    if (FuelSlot(model) == 0) return 0;
    const Terrain& ground = sim.terrain;
    const int ofCell = ground.Class.size() == ground.Slope.size() ? ground.Class[cell]
                                                                    : GroundClassOf(ground.Slope[cell], ground.Aspect[cell]);
    if (ofCell == 0) return 0;
    const int s = (ofCell - 1) / kAspectClasses, a = (ofCell - 1) % kAspectClasses;

    uint32_t& block = sp.GroundBlock[model];
    if (block == 0) {
        block = static_cast<uint32_t>(sp.GroundClasses.size() / kClassesPerFuel) + 1;
        sp.GroundClasses.resize(sp.GroundClasses.size() + kClassesPerFuel, 0);
    }
    uint32_t& known = sp.GroundClasses[(block - 1) * kClassesPerFuel + static_cast<size_t>(ofCell - 1)];
    if (known == 0) {
        known = static_cast<uint32_t>(sp.GroundTemplates.size());
        GroundTemplate& t = sp.GroundTemplates.emplace_back();
        t.FuelModel = static_cast<int16_t>(model);
        t.Slope = static_cast<float>(s);
        t.Aspect = static_cast<float>(a * kAspectStep);
        sp.GroundStamp.push_back(0);
    }
    return sp.CellGround[cell] = known;
}

}  // namespace torvex
