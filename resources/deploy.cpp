// The deployment dialog: the four deployment buttons, the "Resource" frame, Accept and Cancel,
// and the map mouse dispatch by deployment mode.
#include "resources/deploy.h"

#include "base/common.h"
#include "base/paint.h"
#include "resources/drops.h"
#include "resources/lines.h"
#include "resources/resource_list.h"
#include "resources/state.h"

namespace torvex {

namespace {

// Each DeployKind has one row. Info indexes the table by the enum's integer value, so the rows
// must stay in enum order: Helicopter, Tanker, Equipment, Crew.
struct KindInfo {
    Control button;
    const char* word;     // RequestedKind
    // These mode strings are the values that AcceptClicked, CancelClicked and the map mouse
    // handlers compare DeployMode against.
    const char* mode;     // DeployMode
    const char* caption;  // prefix of the frame caption
};

const KindInfo& Info(DeployKind kind) {
    static const KindInfo table[] = {
        {Control::btnHel, "Helicopter", "Hel", "Helicopter "},
        {Control::btnAT, "Tanker", "AT", "Air Tanker "},
        {Control::btnBull, "Equipment", "Bull", "Equipment "},
        {Control::btnCrew, "Crew", "Crew", "Crew "},
    };
    return table[static_cast<int>(kind)];
}

constexpr const char* kNoFreeSlot = "No free line slot: ten crews and dozers already hold lines in this run";
// Used to turn chains per hour into metres per minute in GroundPixelsPerMinute.
constexpr double kMetresPerChain = 20.1168;

// Equipment ("Bull") and crews share the ground-line drawing, commit and cancel paths.
bool GroundMode(const std::string& mode) { return mode == "Bull" || mode == "Crew"; }

// Roster index 0 is not a resource, so 0 means nothing is selected. An index out of range also
// gives null.
Resource* Selected(ResourcesState& sim) {
    int i = sim.roster.SelectedResource;
    if (i < 1 || i >= static_cast<int>(sim.roster.Roster.size())) return nullptr;
    return &sim.roster.Roster[i];
}

// Only the ground modes pass true for checkEnabled. The check box always ends unchecked, and both
// side options end disabled and unchecked until BurnOutClicked enables them.
void DisableBurnOut(Ui& ui, bool checkEnabled) {
    ui.SetEnabled(Control::chkBurn, checkEnabled);
    ui.SetChecked(Control::chkBurn, false);
    for (Control c : {Control::optBurnLeft, Control::optBurnRight}) {
        ui.SetEnabled(c, false);
        ui.SetChecked(c, false);
    }
}

void RepaintDrawn(ResourcesState& sim) {
    DeployState& d = sim.deploy;
    // Points are repainted last to first. Where a line crosses itself, the colour recorded first,
    // taken before the line was painted white, is therefore the one left on the map.
    for (int32_t k = d.DrawCount - 1; k >= 0; --k) PaintPixel(sim, d.DrawPoints[k].x, d.DrawPoints[k].y, d.DrawPoints[k].colour);
}

// Pixels per minute for a ground resource's production rate ("chains/hr" or map units per minute).
float GroundPixelsPerMinute(const Resource& r, float cellSize) {
    // With "chains/hr", the rate becomes metres per minute: 60 chains/hr × 20.1168 / 60 = 20.1168.
    // Any other unit string is used as it stands.
    double rate = r.ProductionRate;
    if (Trim(r.RateUnits) == "chains/hr") rate = r.ProductionRate * kMetresPerChain / 60.0;
    // The negated test also catches a NaN cell size, so the result is 0 rather than a division by
    // a non-positive or undefined size.
    if (!(cellSize > 0)) return 0.0f;
    // Each cell spans two pixels, so with a cell size of 10, 20.1168 metres per minute gives 2 ×
    // 20.1168 / 10 ≈ 4.02 pixels per minute.
    return static_cast<float>(2.0 * rate / cellSize);
}

// Hands the drawn line to the resource. False when it has no slot and none is free.
bool CommitGroundLine(ResourcesState& sim, Resource& r) {
    RosterState& roster = sim.roster;
    DeployState& d = sim.deploy;
    // A slot is taken only when the resource holds none. A resource that already holds one reuses
    // it, and its old line is overwritten.
    if (r.LineSlot < 1 || r.LineSlot > kLineSlots) {
        int free = 0;
        // The loop stops at the lowest unused slot in 1..kLineSlots.
        for (int s = 1; s <= kLineSlots && !free; ++s)
            if (!roster.LineSlotUsed[s]) free = s;
        if (!free) return false;
        roster.LineSlotUsed[free] = kTrue;
        r.LineSlot = static_cast<int16_t>(free);
    }
    const int s = r.LineSlot;
    std::vector<LinePoint>& store = roster.LinePoints[s];
    // The store is grown to kMaxLinePoints before the copy, so it can hold the DrawCount points
    // copied into it.
    if (store.size() < static_cast<size_t>(kMaxLinePoints)) store.resize(kMaxLinePoints);
    std::copy(d.DrawPoints.begin(), d.DrawPoints.begin() + d.DrawCount, store.begin());
    roster.LinePointCount[s] = d.DrawCount;

    r.Activity = "Deployed";
    r.MinuteCount = 0;
    // Progress starts afresh: the minute count returns to zero, and the walk's next point is index
    // 1, after the start point store[0].
    r.NextPoint = 1;
    r.LineLength = static_cast<float>(d.DrawnLength);
    r.PixelsPerMinute = GroundPixelsPerMinute(r, sim.fire.CellSize);
    // The burn-out sides are read from the option buttons at the moment of Accept.
    r.BurnLeft = ToFlag(sim.ui.IsChecked(Control::optBurnLeft));
    r.BurnRight = ToFlag(sim.ui.IsChecked(Control::optBurnRight));

    // GrndRes is indexed from 0 while slots run from 1. The marker is placed 8 pixels left of and
    // 5 pixels above the line's first point.
    GroundMarker& m = roster.GrndRes[s - 1];
    m.left = store[0].x - 8;
    m.top = store[0].y - 5;
    m.visible = true;
    ShowMarker(sim, s - 1);
    return true;
}

void PayForDrop(ResourcesState& sim, Resource& r) {
    r.Activity = "Reload";
    // The resource is busy until the current SimTime plus the lesson's ReloadTime, and each drop
    // adds its DropCost to the resource's Cost.
    r.BusyUntil = Round16(static_cast<double>(sim.lesson.Conditions.ReloadTime) + sim.run.SimTime);
    r.Cost += r.DropCost;
}

// Closing shared by Accept and Cancel, run after the mode-specific work and after the deployment
// button has been released.
void EndDeployment(ResourcesState& sim) {
    DeployState& d = sim.deploy;
    // A button pressed with the mouse still held down on the map: drop the rubber band first.
    if (d.Drawing) {
        ErasePreview(sim);
        d.PreviewCount = 0;
        d.Drawing = false;
    }
    // Clearing the mode sends later map presses to MapClick again.
    d.DeployMode.clear();
    sim.ui.SetPointer(Pointer::Arrow);
    sim.ui.SetText(Control::lblMsg, "");
    sim.ui.SetVisible(Control::fraRes, false);
}

}  // namespace

void AbandonDeployment(ResourcesState& sim) {
    DeployState& d = sim.deploy;
    // Nothing is open, so the buttons, pointer and frame are left untouched. Unlike Cancel, no
    // drawn pixels are repainted and the preview is not erased.
    if (d.DeployMode.empty() && !d.Drawing && !d.DraggingMarker) return;
    d.Drawing = false;
    d.DraggingMarker = false;
    d.PreviewCount = 0;
    d.DrawCount = 0;
    d.DrawnLength = 0;
    d.DropCentreX = d.DropCentreY = 0;
    d.DeployMode.clear();
    for (Control c : {Control::btnHel, Control::btnAT, Control::btnBull, Control::btnCrew}) sim.ui.SetPressed(c, false);
    sim.ui.SetPointer(Pointer::Arrow);
    sim.ui.SetVisible(Control::fraRes, false);
}

void DeployButtonClicked(ResourcesState& sim, DeployKind kind, bool pressed) {
    const KindInfo& info = Info(kind);
    Ui& ui = sim.ui;
    // A deployment opens only when the run is on site and started and the button is going down. In
    // every other case the button is forced back up.
    if (!(sim.run.OnSite && sim.run.RunStarted && pressed)) {
        ui.SetPressed(info.button, false);
        return;
    }
    DeployState& d = sim.deploy;
    if (!d.DeployMode.empty()) return;

    RosterState& roster = sim.roster;
    // The requested kind is set and the selection cleared before the list opens. A list closed
    // without a choice therefore leaves 0, and Selected returns null.
    roster.RequestedKind = info.word;
    roster.SelectedResource = 0;
    {
        // Load runs before the list is shown and Closing after it, whether the list is shown in a
        // window or answered by the ScriptedList hook.
        ResourceListWindow list(sim);
        list.Load();
        if (d.ScriptedList)
            d.ScriptedList(list);
        else
            ui.ShowResourceList(list);
        list.Closing();
    }
    Resource* r = Selected(sim);
    // With nothing chosen, the button is released and no mode is set, so the map stays in its
    // click mode.
    if (!r) {
        roster.SelectedResource = 0;
        ui.SetPressed(info.button, false);
        return;
    }

    ui.SetText(Control::lblMsg, "Deploy Resource " + r->Name);
    d.DeployMode = info.mode;
    ui.SetText(Control::fraRes, info.caption + r->Name);
    ui.SetVisible(Control::fraRes, true);
    ui.SetText(Control::lblDist, "");

    switch (kind) {
        case DeployKind::Tanker: {
            // The maximum tanker line is derived from the resource's drop length: for 500 m with a
            // cell size of 10, it is 2 × 500 / 10 = 100 pixels.
            d.MaxDropPixels = MaxDropPixels(r->DropLength, sim.fire.CellSize);
            d.DrawCount = 0;
            DisableBurnOut(ui, false);
            break;
        }
        case DeployKind::Helicopter:
            ui.SetPointer(Pointer::Crosshair);
            // A centre at (0, 0) marks the disc as not yet placed. Radius 4 fits the 9×9 DropSaved
            // buffer.
            d.DropCentreX = 0;
            d.DropCentreY = 0;
            d.DropRadius = 4;
            d.DropSaved = {};
            DisableBurnOut(ui, false);
            break;
        case DeployKind::Equipment:
        case DeployKind::Crew:
            d.DrawCount = 0;
            d.DrawnLength = 0;
            // Only the ground modes allow the burn-out check box.
            DisableBurnOut(ui, true);
            break;
    }
}

void BurnOutClicked(ResourcesState& sim) {
    bool on = sim.ui.IsChecked(Control::chkBurn);
    sim.ui.SetEnabled(Control::optBurnLeft, on);
    sim.ui.SetEnabled(Control::optBurnRight, on);
}

void AcceptClicked(ResourcesState& sim) {
    DeployState& d = sim.deploy;
    Resource* r = Selected(sim);
    // In every mode the work is applied only when a resource is selected and something was placed
    // or drawn. Otherwise Accept simply closes the deployment.
    if (d.DeployMode == "Hel") {
        if (r && (d.DropCentreX > 0 || d.DropCentreY > 0)) {
            ApplyHelicopterDrop(sim);
            PayForDrop(sim, *r);
        }
        sim.ui.SetPressed(Control::btnHel, false);
    } else if (d.DeployMode == "AT") {
        if (r && d.DrawCount > 0) {
            ApplyTankerLine(sim);
            PayForDrop(sim, *r);
        }
        sim.ui.SetPressed(Control::btnAT, false);
    } else if (GroundMode(d.DeployMode)) {
        // When no line slot is free, this returns before the button is released and before
        // EndDeployment runs.
        if (r && d.DrawCount > 0 && !CommitGroundLine(sim, *r)) {
            // Nothing is lost: the drawn line stays on the map and the deployment stays open.
            sim.ui.SetText(Control::lblMsg, kNoFreeSlot);
            return;
        }
        sim.ui.SetPressed(d.DeployMode == "Crew" ? Control::btnCrew : Control::btnBull, false);
    } else {
        // With no deployment open, Accept does nothing.
        return;
    }
    EndDeployment(sim);
}

void CancelClicked(ResourcesState& sim) {
    DeployState& d = sim.deploy;
    // The live rubber band is erased before any repaint, so its white pixels are not left behind.
    if (d.Drawing) {
        ErasePreview(sim);
        d.PreviewCount = 0;
        d.Drawing = false;
    }
    // Ground and tanker lines are undone from the colours recorded in their points. The helicopter
    // disc is undone from DropSaved.
    if (GroundMode(d.DeployMode)) {
        RepaintDrawn(sim);
        sim.ui.SetPressed(d.DeployMode == "Crew" ? Control::btnCrew : Control::btnBull, false);
    } else if (d.DeployMode == "AT") {
        RepaintDrawn(sim);
        sim.ui.SetPressed(Control::btnAT, false);
    } else if (d.DeployMode == "Hel") {
        RestoreDrop(sim);
        sim.ui.SetPressed(Control::btnHel, false);
    } else {
        return;
    }
    EndDeployment(sim);
}

void MapMouseDown(ResourcesState& sim, float x, float y) {
    const std::string& mode = sim.deploy.DeployMode;
    // With no deployment open, a press goes to MapClick, which handles marker picks and the fuel
    // readout. The helicopter mode has no move or release handling; each press moves the disc.
    if (mode == "AT")
        TankerLineDown(sim, x, y);
    else if (mode == "Hel")
        SetDrop(sim, x, y);
    else if (GroundMode(mode))
        GroundLineDown(sim, x, y);
    else if (mode.empty())
        MapClick(sim, x, y);
}

void MapMouseMove(ResourcesState& sim, float x, float y) {
    const DeployState& d = sim.deploy;
    // Move and release act only while a line is being drawn or a marker is being dragged.
    if (d.Drawing) {
        if (d.DeployMode == "AT")
            TankerLineMove(sim, x, y);
        else if (GroundMode(d.DeployMode))
            GroundLineMove(sim, x, y);
    } else if (d.DraggingMarker) {
        MarkerDragMove(sim, x, y);
    }
}

void MapMouseUp(ResourcesState& sim, float x, float y) {
    const DeployState& d = sim.deploy;
    if (d.Drawing) {
        if (d.DeployMode == "AT")
            TankerLineUp(sim, x, y);
        else if (GroundMode(d.DeployMode))
            GroundLineUp(sim, x, y);
    } else if (d.DraggingMarker) {
        MarkerDragUp(sim, x, y);
    }
}

}  // namespace torvex
