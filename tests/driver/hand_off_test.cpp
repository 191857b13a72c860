// The follow-on program started at exit.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>

#include "driver/hand_off.h"

namespace torvex {
namespace {

TEST(HandOffTest, FollowOnProgramLiesOnTheProgramsDrive) {
    struct Case {
        const char* folder;
        std::optional<std::string> program;
    };
    const Case cases[] = {
        {"D:\\Training\\Sim", "D:\\kestrin.exe"},
        {"c:\\", "c:\\kestrin.exe"},
        {"\\\\server\\share\\torvex", std::nullopt},  // network path: nothing starts
        {"/opt/torvex", std::nullopt},                 // Linux paths have no drive letter
        {"", std::nullopt},
        {"1:\\x", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(FollowOnProgram(c.folder), c.program) << c.folder;
}

// A folder without a drive letter, and a drive with no program on it: no process is started and
// nothing is said (the window has closed by then: there is nobody to tell).
TEST(HandOffTest, NothingToStartReturnsQuietly) {
    ASSERT_EQ(::waitpid(-1, nullptr, WNOHANG), -1) << "the test began with a child of its own";
    for (const char* folder : {"/opt/torvex", "Q:\\no\\such\\drive"}) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        HandOff(folder);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << folder;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << folder;
        errno = 0;
        EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1) << folder << ": a process was started";
        EXPECT_EQ(errno, ECHILD) << folder;
    }
}

}  // namespace
}  // namespace torvex
