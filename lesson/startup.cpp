// The first load of the main window: its controls, the map drawing and the fuel map configuration.
#include "lesson/startup.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "display/free_format.h"
#include "display/map_image.h"
#include "lesson/state.h"

namespace torvex {

namespace {
// Bare names are joined to the program folder; with no folder set, the name is returned as it is,
// so the stream opens it relative to the current working directory.
std::string InProgramDir(const LessonState& sim, const std::string& name) {
    if (sim.programDir.empty()) return name;
    return sim.programDir + "/" + name;
}
}  // namespace

std::string ProgramDataFolder(const std::string& executableDir) {
    namespace fs = std::filesystem;
    // The error_code overloads make a missing or unreadable path count as "not a file" instead of
    // throwing.
    std::error_code ec;
    // The executable's own folder is checked first, so a copy of "FuelMap.cfg" there wins over the
    // installed data folder.
    if (fs::is_regular_file(fs::path(executableDir) / kFuelMapConfig, ec)) return executableDir;
#ifdef TORVEX_INSTALLED_DATA_FROM_BIN
    // lexically_normal folds any ".." in the joined path without touching the disk; for example
    // "app/bin" joined with "../data" becomes "app/data".
    const fs::path installed = (fs::path(executableDir) / TORVEX_INSTALLED_DATA_FROM_BIN).lexically_normal();
    if (fs::is_regular_file(installed / kFuelMapConfig, ec)) return installed.string();
#endif
    return executableDir;
}

bool LoadFuelMapConfig(LessonState& sim) {
    // The palette and off-screen map are set up before the configuration is opened, so they are
    // ready even when this returns false.
    Init_Graphics(sim);
    std::ifstream cfg(InProgramDir(sim, kFuelMapConfig));
    if (!cfg) return false;
    std::istringstream text(ReadConfigText(cfg));
    // Only the first free-format item is read; when there is none, FuelTablePath keeps the value
    // it already had.
    if (auto item = ReadFreeItem(text)) sim.display.FuelTablePath = *item;
    cfg.close();
    // LoadMapFile runs after FuelTablePath has been set, so it reads the path just taken from the
    // file.
    LoadMapFile(sim);
    return true;
}

bool LoadMainWindow(LessonState& sim, StartupWindow& window) {
    Ui& ui = sim.ui;
    // Size limits are installed before the size check, so the move to the corner uses the minimum
    // size they define.
    window.InstallSizeLimits();
    if (window.DisplayTooSmall()) window.MoveToCornerAtMinimumSize();
    window.SetScrollSteps(5, 10);
    // The replay controls are hidden before the configuration load, so they stay hidden even when
    // the load fails and the remaining setup is skipped.
    ui.SetVisible(Control::cmdReplay, false);
    ui.SetVisible(Control::spnReplay, false);
    if (!LoadFuelMapConfig(sim)) {
        ui.MessageBox("Default Fuel Map must be set");
        return false;
    }

    ui.SetEnabled(Control::mnuShow, false);
    ui.SetEnabled(Control::optBurnLeft, false);
    ui.SetEnabled(Control::optBurnRight, false);
    ui.SetVisible(Control::fraRes, false);
    ui.SetText(Control::lblMsg, "Click File - Open a lesson");
    // The play, pause and stop buttons are each released and disabled until a lesson is opened.
    for (Control c : {Control::btnPlay, Control::btnPause, Control::btnStop}) {
        ui.SetPressed(c, false);
        ui.SetEnabled(c, false);
    }
    ui.SetEnabled(Control::cmdReplay, false);
    ui.SetEnabled(Control::spnReplay, false);
    return true;
}

}  // namespace torvex
