// Main window geometry: the layout rule of the viewport, scroll bars and message line, size limits, small displays.
#pragma once

#include <optional>

namespace torvex {

struct Box {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const Box&) const = default;
};

// Design figures of frmAttack, pixels.
constexpr int kMapPixels = 512;
constexpr int kViewportLeft = 136;  // Picture1 keeps its design left and top
constexpr int kViewportTop = 0;
constexpr int kFrame1Height = 155;
constexpr int kWindPanelBottom = 169 + 70;
constexpr int kDesignClientWidth = 650, kDesignClientHeight = 531;
// The outer limits as designed, for the design's frame: 8 pixels of borders across, and the
// borders, caption and menu bar, 46 pixels, down. They fix the client sizes the limits stand for.
constexpr int kMinOuterWidth = 550, kMinOuterHeight = 450;
constexpr int kMaxOuterWidth = 658, kMaxOuterHeight = 577;
constexpr int kDesignFrameWidth = kMaxOuterWidth - kDesignClientWidth;     // 8
constexpr int kDesignFrameHeight = kMaxOuterHeight - kDesignClientHeight;  // 46

// The scroll bars as they stand before a layout.
struct ScrollState {
    bool visible = false;
    int hValue = 0, vValue = 0;
};

struct MainLayout {
    Box viewport;  // Picture1
    bool barsVisible = false;
    Box hBar, vBar;
    int hMax = 0, vMax = 0;
    int hValue = 0, vValue = 0;  // both 0 while hidden
    Box message;                 // lblMsg (its height stays at design)
    int frame1Top = 0;
    Box debrief;                 // cmdDebrief, offered once a run has stopped
};

// The layout rule for a client area of w x h pixels.
MainLayout LayoutMainWindow(int w, int h, const ScrollState& before);

// Where picAir lies inside the viewport for the bars' values (x and y, never positive).
inline int MapOffset(int barValue) { return -barValue; }

// Outer size limits of the main window, frame included.
struct SizeLimits {
    int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
    bool operator==(const SizeLimits&) const = default;
};

// The limits for the frame the window system gives (outer size minus client size, menu bar
// included): the client sizes of the design plus that frame, so the largest window shows the
// whole map however tall the title bar.
SizeLimits WindowSizeLimits(int frameWidth, int frameHeight);

// True when the display is too small for the window, or its size is unknown.
bool CheckDisplaySize(std::optional<int> screenWidth, std::optional<int> screenHeight);

}  // namespace torvex
