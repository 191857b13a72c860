// Fireline drawing: SegMent, the ground-line rubber band, marker clicks and drags, fuel under a click.
#include "resources/lines.h"

#include <algorithm>
#include <cmath>

#include "base/common.h"
#include "base/paint.h"
#include "behaviour/adapter.h"
#include "display/ground_view.h"
#include "resources/state.h"

namespace torvex {

namespace {

// kLast is the last valid pixel index of the map picture on either axis.
constexpr double kLast = MapPicture::kSize - 1;

double Clamp(double v) { return std::clamp(v, 0.0, kLast); }

void Append(ResourcesState& sim, double X, double Y, int32_t& count) {
    DeployState& d = sim.deploy;
    // Once SegmentPoints is full, further points are dropped without notice and count stays at
    // capacity, so a very long segment is cut short.
    if (count >= static_cast<int32_t>(d.SegmentPoints.size())) return;
    LinePoint& p = d.SegmentPoints[count++];
    p.x = Round16(X);
    p.y = Round16(Y);
    // The colour under each point is recorded as it is taken, so the point can later be painted
    // back.
    p.colour = sim.picture.Get(p.x, p.y);
}

// The rubber band from the last accepted point to (x, y), shown white without logging.
void ShowPreview(ResourcesState& sim, int32_t count) {
    DeployState& d = sim.deploy;
    d.PreviewCount = count;
    for (int32_t i = 0; i < count; ++i) {
        d.PreviewPoints[i] = d.SegmentPoints[i];
        sim.picture.Set(d.PreviewPoints[i].x, d.PreviewPoints[i].y, kWhite);
    }
}

// Callers must ensure DrawCount is at least 1.
const LinePoint& LastAccepted(const DeployState& d) { return d.DrawPoints[d.DrawCount - 1]; }

// The pointer moved back onto the picture along the segment from the last accepted point.
void ClippedPointer(const DeployState& d, float& x, float& y) {
    const LinePoint& last = LastAccepted(d);
    double cx = x, cy = y;
    // Moving the pointer off the picture keeps the segment's direction and stops it at the edge.
    ClipToPicture(last.x, last.y, cx, cy);
    x = static_cast<float>(cx);
    y = static_cast<float>(cy);
}

double DistanceFromLast(const DeployState& d, double x, double y) {
    const LinePoint& last = LastAccepted(d);
    // The pointer position is used unrounded, so the shown distance can differ slightly from the
    // rounded points.
    return std::hypot(x - last.x, y - last.y);
}

int32_t ShownDistance(const ResourcesState& sim, double pixels) {
    // Each pixel is half a cell: 100 pixels with a cell size of 10 show as 500.
    return Round32((sim.fire.CellSize / 2.0) * pixels);
}

}  // namespace

void ClipToPicture(double lx, double ly, double& x, double& y) {
    // A point on the picture is returned unchanged.
    if (x >= 0 && x <= kLast && y >= 0 && y <= kLast) return;
    lx = Clamp(lx);
    ly = Clamp(ly);
    // t is the smallest fraction of (dx, dy) that reaches an edge. For example, last x at kLast −
    // 10 and pointer x at kLast + 90 on the same row give t = 10 / 100 = 0.1, landing on the edge.
    double dx = x - lx, dy = y - ly, t = 1.0;
    if (dx > 0) t = std::min(t, (kLast - lx) / dx);
    if (dx < 0) t = std::min(t, (0.0 - lx) / dx);
    if (dy > 0) t = std::min(t, (kLast - ly) / dy);
    if (dy < 0) t = std::min(t, (0.0 - ly) / dy);
    x = Clamp(lx + t * dx);
    y = Clamp(ly + t * dy);
}

void SegMent(ResourcesState& sim, int16_t lx, int16_t ly, float xf, float yf, int32_t& count) {
    // The count is reset here and then grows with each point ForEachSegmentPoint reports, up to
    // the buffer's capacity.
    count = 0;
    ForEachSegmentPoint(lx, ly, xf, yf, [&](double X, double Y) { Append(sim, X, Y, count); });
}

std::string DistanceText(int32_t value) {
    // A non-negative value gets a leading space where a minus sign would stand.
    return (value < 0 ? "" : " ") + std::to_string(value);
}

void ErasePreview(ResourcesState& sim) {
    DeployState& d = sim.deploy;
    // The preview is erased before a new segment is taken. Append then reads the map's own colours
    // rather than the white preview.
    for (int32_t i = 0; i < d.PreviewCount; ++i)
        sim.picture.Set(d.PreviewPoints[i].x, d.PreviewPoints[i].y, d.PreviewPoints[i].colour);
}

void GroundLineDown(ResourcesState& sim, float x, float y) {
    DeployState& d = sim.deploy;
    x = static_cast<float>(Clamp(x));
    y = static_cast<float>(Clamp(y));
    // Only the first press of a line sets its start point. Later presses continue from the last
    // accepted point, so a ground line is a polyline built over several strokes.
    if (d.DrawCount == 0) {
        LinePoint& p = d.DrawPoints[0];
        p.x = Round16(x);
        p.y = Round16(y);
        p.colour = sim.picture.Get(p.x, p.y);
        d.DrawCount = 1;
        PaintPixel(sim, p.x, p.y, kWhite);
    }
    const LinePoint& last = LastAccepted(d);
    int32_t count = 0;
    SegMent(sim, last.x, last.y, x, y, count);
    d.SegmentCount = count;
    ShowPreview(sim, count);
    sim.ui.SetPointer(Pointer::Crosshair);
    d.Drawing = true;
}

void GroundLineMove(ResourcesState& sim, float x, float y) {
    DeployState& d = sim.deploy;
    if (!d.Drawing) return;
    ErasePreview(sim);
    ClippedPointer(d, x, y);
    const LinePoint& last = LastAccepted(d);
    int32_t count = 0;
    SegMent(sim, last.x, last.y, x, y, count);
    d.SegmentCount = count;
    ShowPreview(sim, count);
    double dist = DistanceFromLast(d, x, y);
    // The label shows the length already accepted plus the segment now under the pointer, in the
    // same units as ShownDistance.
    sim.ui.SetText(Control::lblDist, DistanceText(ShownDistance(sim, d.DrawnLength + dist)));
}

void GroundLineUp(ResourcesState& sim, float x, float y) {
    DeployState& d = sim.deploy;
    if (!d.Drawing) return;
    ErasePreview(sim);
    d.PreviewCount = 0;
    ClippedPointer(d, x, y);
    const LinePoint last = LastAccepted(d);
    int32_t count = 0;
    SegMent(sim, last.x, last.y, x, y, count);
    d.SegmentCount = count;

    // A full line takes no more points; the length then runs only to the last point it took.
    const int32_t room = static_cast<int32_t>(d.DrawPoints.size()) - d.DrawCount;
    double dist = DistanceFromLast(d, x, y);
    // Example: with 995 points already drawn out of 1000, a 12-point segment keeps only 5, and the
    // length is measured to the fifth of them.
    if (count > room) {
        count = std::max(room, 0);
        dist = count > 0 ? std::hypot(d.SegmentPoints[count - 1].x - last.x, d.SegmentPoints[count - 1].y - last.y)
                         : 0.0;
        sim.ui.SetText(Control::lblMsg, kLineFull);
    }
    // DrawnLength adds up the pixel length of every stroke, and CommitGroundLine hands it to the
    // resource.
    d.DrawnLength += dist;
    sim.ui.SetText(Control::lblDist, DistanceText(ShownDistance(sim, d.DrawnLength)));
    for (int32_t i = 0; i < count; ++i) d.DrawPoints[d.DrawCount++] = d.SegmentPoints[i];
    // The whole line is repainted white after the new points are appended.
    for (int32_t i = 0; i < d.DrawCount; ++i) PaintPixel(sim, d.DrawPoints[i].x, d.DrawPoints[i].y, kWhite);
    d.Drawing = false;
    sim.ui.SetPointer(Pointer::Arrow);
}

void MapClick(ResourcesState& sim, float x, float y) {
    RosterState& roster = sim.roster;
    // The loop is bounded by both ResourceCount and the roster size and starts at 1, skipping the
    // unused index 0.
    int resources = std::min<int>(roster.ResourceCount, static_cast<int>(roster.Roster.size()) - 1);
    for (int i = 1; i <= resources; ++i) {
        Resource& r = roster.Roster[i];
        if (r.LineSlot < 1 || r.LineSlot > kLineSlots) continue;
        const GroundMarker& m = roster.GrndRes[r.LineSlot - 1];
        // A hit needs a visible marker and a press within 5 pixels of the resource's PosX and PosY
        // on each axis.
        if (!m.visible || std::fabs(x - r.PosX) >= 5 || std::fabs(y - r.PosY) >= 5) continue;
        std::string text = " Resource " + r.Name;
        if (m.fill == kMarkerRed) text += " Overrun by Fire";
        sim.ui.SetText(Control::lblMsg, text);
        // Only a resource that is not "Deployed" can be picked up and dragged. A deployed one just
        // shows its name.
        if (r.Activity != "Deployed") {
            roster.SelectedResource = i;
            sim.deploy.DraggingMarker = true;
        }
        return;
    }
    if (x > 511 || y > 511 || x < 0 || y < 0 || !sim.run.LessonLoaded) return;
    // A press off the picture or before a lesson is loaded shows nothing. Otherwise the pixel is
    // halved to find its cell.
    int cx = Round16(x) / 2, cy = Round16(y) / 2;
    if (!sim.fire.InGrid(cx, cy)) return;
    // On a lesson with terrain the ground under the cell follows its fuel.
    sim.ui.SetText(Control::lblMsg, FuelModelName(sim.fire.Cell(cx, cy).FuelModel) + GroundText(sim.terrain, cx, cy));
}

namespace {
Resource* DraggedResource(ResourcesState& sim) {
    RosterState& roster = sim.roster;
    int i = roster.SelectedResource;
    if (i < 1 || i >= static_cast<int>(roster.Roster.size())) return nullptr;
    Resource& r = roster.Roster[i];
    // Only a resource that holds a line slot has a marker to drag.
    return (r.LineSlot >= 1 && r.LineSlot <= kLineSlots) ? &r : nullptr;
}
}  // namespace

void MarkerDragMove(ResourcesState& sim, float x, float y) {
    if (!sim.deploy.DraggingMarker) return;
    Resource* r = DraggedResource(sim);
    if (!r) return;
    GroundMarker& m = sim.roster.GrndRes[r->LineSlot - 1];
    // The marker follows the pointer, but PosX and PosY change only on release. Until then,
    // MapClick still hits against the old position.
    m.left = Round16(Clamp(x)) - 8;
    m.top = Round16(Clamp(y)) - 5;
    ShowMarker(sim, r->LineSlot - 1);
}

void MarkerDragUp(ResourcesState& sim, float x, float y) {
    if (!sim.deploy.DraggingMarker) return;
    // The drag ends before the resource is looked up, so even an invalid selection stops the drag.
    sim.deploy.DraggingMarker = false;
    Resource* r = DraggedResource(sim);
    if (!r) return;
    // A marker dropped off the picture stays on its edge, where it can still be seen and picked up.
    r->PosX = Round16(Clamp(x));
    r->PosY = Round16(Clamp(y));
    GroundMarker& m = sim.roster.GrndRes[r->LineSlot - 1];
    m.left = r->PosX - 8;
    m.top = r->PosY - 5;
    ShowMarker(sim, r->LineSlot - 1);
}

}  // namespace torvex
