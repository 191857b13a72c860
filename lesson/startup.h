// The first load of the main window: its controls, the map drawing and the fuel map configuration.
#pragma once

#include <string>

namespace torvex {

struct LessonState;

// The window-side steps of the load that only the real window can do.
class StartupWindow {
public:
    virtual ~StartupWindow() = default;
    virtual void InstallSizeLimits() = 0;
    virtual bool DisplayTooSmall() = 0;              // CheckDisplaySize on the current screen
    virtual void MoveToCornerAtMinimumSize() = 0;
    virtual void SetScrollSteps(int small, int large) = 0;
};

// Name of the start-up file, looked up in the program folder.
inline constexpr const char* kFuelMapConfig = "FuelMap.cfg";

// The program folder, where the data named by bare names lies: the executable's own folder when
// "FuelMap.cfg" is there (a build tree, or the folder copied elsewhere), else the installed data
// folder share/torvex beside the executable's bin/; the executable's folder when neither has it.
std::string ProgramDataFolder(const std::string& executableDir);

// The start-up steps that drawing the map needs, for the window and for a run without one: the
// palette and off-screen map, then the fuel map configuration named by "FuelMap.cfg" in the
// program folder, read by LoadMapFile. False, after the palette, when "FuelMap.cfg" cannot be opened.
bool LoadFuelMapConfig(LessonState& sim);

// Load handler of frmAttack, in its order. Returns false when "FuelMap.cfg" could not be opened
// (the message box was shown and the controls keep their designed states).
bool LoadMainWindow(LessonState& sim, StartupWindow& window);

}  // namespace torvex
