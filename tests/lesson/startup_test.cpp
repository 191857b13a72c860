// The first load of the main window: controls, the start-up file and the small-display placement.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "lesson/startup.h"
#include "support/sim_fixture.h"

namespace torvex::test {
namespace {

namespace fs = std::filesystem;

// Stands in for the real window, recording each hook call as a string, in call order, so the tests
// can check the sequence LoadMainWindow uses. DisplayTooSmall answers with tooSmall, which stays
// false unless a test sets it.
struct RecordingWindow : StartupWindow {
    bool tooSmall = false;
    std::vector<std::string> calls;
    void InstallSizeLimits() override { calls.push_back("limits"); }
    bool DisplayTooSmall() override {
        calls.push_back("check");
        return tooSmall;
    }
    void MoveToCornerAtMinimumSize() override { calls.push_back("corner"); }
    void SetScrollSteps(int small, int large) override {
        calls.push_back("steps " + std::to_string(small) + " " + std::to_string(large));
    }
};

class StartupTest : public ::testing::Test, public SimFixture {
protected:
    void SetUp() override {
        // The folder name joins the run's random seed and the test's name, so different tests
        // never share a folder. remove_all first clears anything left from an earlier run that had
        // the same seed.
        dir = fs::temp_directory_path() / ("torvex-startup-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                           "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        // LoadMainWindow finds the start-up file that WriteConfig puts here through this folder.
        sim->programDir = dir.string();
    }
    void TearDown() override { fs::remove_all(dir); }
    // The temporary ofstream is closed at the end of the statement, so the file is complete before
    // the load reads it. Each call replaces the whole file.
    void WriteConfig(const std::string& text) { std::ofstream(dir / "FuelMap.cfg") << text; }
    fs::path dir;
    RecordingWindow window;
};

TEST_F(StartupTest, MissingStartupFileSaysSoAndKeepsTheDesignedControls) {
    // No FuelMap.cfg was written, so the load fails and shows one message box.
    EXPECT_FALSE(LoadMainWindow(*sim, window));
    EXPECT_EQ(ui.messageBoxes, std::vector<std::string>{"Default Fuel Map must be set"});
    EXPECT_TRUE(ui.messages.empty());  // no start message
    EXPECT_TRUE(ui[Control::btnPlay].enabled);
    EXPECT_TRUE(ui[Control::mnuShow].enabled);
    EXPECT_FALSE(ui[Control::cmdReplay].visible);
    EXPECT_FALSE(ui[Control::spnReplay].visible);
    EXPECT_EQ(sim->display.FuelTablePath, "");
    // With the display large enough, no "corner" call comes between the display check and the
    // scroll steps of 5 and 10.
    EXPECT_EQ(window.calls, (std::vector<std::string>{"limits", "check", "steps 5 10"}));
}

TEST_F(StartupTest, FirstItemOfTheStartupFileNamesTheFuelTable) {
    // Each case is file text and the path expected from it. Only the first item counts. A quoted
    // item keeps its comma. Leading spaces are dropped.
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\fuel\\fuels.txt\nsecond line\n", "C:\\fuel\\fuels.txt"},
        {"\"/data/my, fuels.cfg\", and more\n", "/data/my, fuels.cfg"},
        {"  Fuels.cfg\n", "Fuels.cfg"},
    };
    for (auto [text, path] : cases) {
        WriteConfig(text);
        // Clearing the path between cases keeps a case from passing on the path the previous case
        // left.
        sim->display.FuelTablePath.clear();
        EXPECT_TRUE(LoadMainWindow(*sim, window));
        EXPECT_EQ(sim->display.FuelTablePath, path) << text;
    }
}

TEST_F(StartupTest, LoadedWindowWaitsForALesson) {
    WriteConfig("Fuels.cfg\n");
    // The fuel table named by the start-up file is written too, so the load gets past reading it.
    std::ofstream(dir / "Fuels.cfg") << "0\n";
    ASSERT_TRUE(LoadMainWindow(*sim, window));
    EXPECT_TRUE(ui.messageBoxes.empty());
    EXPECT_EQ(ui[Control::lblMsg].text, "Click File - Open a lesson");
    EXPECT_FALSE(ui[Control::mnuShow].enabled);
    EXPECT_FALSE(ui[Control::optBurnLeft].enabled);
    EXPECT_FALSE(ui[Control::optBurnRight].enabled);
    EXPECT_FALSE(ui[Control::fraRes].visible);
    for (Control c : {Control::btnPlay, Control::btnPause, Control::btnStop, Control::cmdReplay, Control::spnReplay})
        EXPECT_FALSE(ui[c].enabled) << static_cast<int>(c);
    for (Control c : {Control::btnPlay, Control::btnPause, Control::btnStop}) EXPECT_FALSE(ui[c].pressed);
}

TEST_F(StartupTest, EmptyStartupFileLeavesThePathEmpty) {
    // An empty file still counts as present: unlike a missing one, it gives no message box and the
    // load succeeds, with no path.
    WriteConfig("");
    EXPECT_TRUE(LoadMainWindow(*sim, window));
    EXPECT_EQ(sim->display.FuelTablePath, "");
    EXPECT_TRUE(ui.messageBoxes.empty());
}

TEST_F(StartupTest, SmallDisplayMovesTheWindowToTheCorner) {
    window.tooSmall = true;
    LoadMainWindow(*sim, window);
    // A small display adds "corner" right after the check, before the scroll steps.
    EXPECT_EQ(window.calls, (std::vector<std::string>{"limits", "check", "corner", "steps 5 10"}));
}

// The executable's own folder wins (a build tree, a copied folder); an installed program's bin/
// finds share/torvex beside it; with neither, the executable's folder stays.
TEST(ProgramDataFolder, OwnFolderThenInstalledDataFolder) {
    // The process id keeps separate test processes from sharing the tree.
    const fs::path root = fs::temp_directory_path() / ("torvex-datafolder-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "usr/bin");
    fs::create_directories(root / "usr/share/torvex");
    fs::create_directories(root / "build/torvex");
    std::ofstream(root / "build/torvex" / kFuelMapConfig) << "\"Fuels.cfg\"\n";
    const std::string bin = (root / "usr/bin").string();

    // A folder that holds the start-up file itself is returned as it is.
    EXPECT_EQ(ProgramDataFolder((root / "build/torvex").string()), (root / "build/torvex").string());
    // Until share/torvex holds the start-up file, bin/ falls back to itself.
    EXPECT_EQ(ProgramDataFolder(bin), bin);
    std::ofstream(root / "usr/share/torvex" / kFuelMapConfig) << "\"Fuels.cfg\"\n";
    EXPECT_EQ(ProgramDataFolder(bin), (root / "usr/share/torvex").string());
    std::ofstream(root / "usr/bin" / kFuelMapConfig) << "\"Fuels.cfg\"\n";
    // Once bin/ has its own start-up file, it wins over share/torvex.
    EXPECT_EQ(ProgramDataFolder(bin), bin);
    fs::remove_all(root);
}

}  // namespace
}  // namespace torvex::test
