// Deployment state of the main window: which deployment is open and what has been drawn.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "resources/roster.h"

namespace torvex {

struct ResourcesState;
class ResourceListWindow;

struct DeployState {
    std::string DeployMode;  // "", "AT", "Hel", "Bull", "Crew"
    std::vector<LinePoint> DrawPoints = std::vector<LinePoint>(kMaxLinePoints);
    int32_t DrawCount = 0;
    double DrawnLength = 0;  // pixels
    float MaxDropPixels = 0;
    float DropCentreX = 0, DropCentreY = 0;
    int DropRadius = 4;
    std::array<std::array<uint32_t, 9>, 9> DropSaved{};  // [j + 4][i + 4]
    std::vector<LinePoint> SegmentPoints = std::vector<LinePoint>(1001);
    int32_t SegmentCount = 0;
    std::vector<LinePoint> PreviewPoints = std::vector<LinePoint>(1001);
    int32_t PreviewCount = 0;
    bool Drawing = false;
    bool DraggingMarker = false;
    // When set, answers the resource list in place of the window system (scripted trainee actions).
    std::function<void(ResourceListWindow&)> ScriptedList;
};

}  // namespace torvex

namespace torvex {

// Handlers of the main window that the Qt layer forwards to (the names are the controls').
enum class DeployKind { Helicopter, Tanker, Equipment, Crew };
void DeployButtonClicked(ResourcesState& sim, DeployKind kind, bool pressed);  // btnHel, btnAT, btnBull, btnCrew
void BurnOutClicked(ResourcesState& sim);                                      // chkBurn
void AcceptClicked(ResourcesState& sim);                                       // cmdOK
void CancelClicked(ResourcesState& sim);                                       // cmdCancel
// A new lesson replaces the roster and the map under an open deployment: close it without repainting.
void AbandonDeployment(ResourcesState& sim);
// Mouse on the map picture picAir, in picture pixels.
void MapMouseDown(ResourcesState& sim, float x, float y);
void MapMouseMove(ResourcesState& sim, float x, float y);
void MapMouseUp(ResourcesState& sim, float x, float y);

}  // namespace torvex
