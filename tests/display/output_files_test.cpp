// Output files written all-or-nothing: refused places, a full disk mid-set, and the standard output.
#include "display/output_files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace torvex::test {
namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> Names(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A file system that fills after `bytes`: every file this process writes is cut at that size, as on
// a full disk, with the error returned rather than the signal that would end the process.
class DiskFullAfter {
public:
    explicit DiskFullAfter(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        old_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit cut = saved_;
        cut.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &cut);
    }
    ~DiskFullAfter() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, old_);
    }

private:
    rlimit saved_{};
    void (*old_)(int) = nullptr;
};

class OutputFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("torvex-output-files-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "folder");
        std::ofstream(dir / "input.json") << "the input";
        std::ofstream(dir / "old.txt") << "before";
        fs::create_hard_link(dir / "input.json", dir / "other-name.json");
        fs::create_symlink(dir / "input.json", dir / "link.json");
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string P(const std::string& name) const { return (dir / name).string(); }
    fs::path dir;
};

TEST_F(OutputFilesTest, RefusesPlacesThatAreNoOutputs) {
    struct Case {
        std::string path, why;
    } cases[] = {
        {P("folder"), "it is a folder, not a file"},
        {P("folder") + "/", "it is a folder, not a file"},
        {P("none/x.txt"), "the folder " + P("none") + " does not exist"},
        {"/dev/null", "it is a device or a pipe, not a file"},
        {P("input.json"), "it is the lesson, which this command reads"},
        {P("other-name.json"), "it is the lesson, which this command reads"},
        {P("link.json"), "it is the lesson, which this command reads"},
        {P("folder/../input.json"), "it is the lesson, which this command reads"},
        {P("taken.txt"), "it is also the output " + P("taken.txt")},
        {P("folder/../taken.txt"), "it is also the output " + P("taken.txt")},
    };
    OutputFiles outputs;
    outputs.Input(P("input.json"), "the lesson");
    outputs.Input(P("not-there.json"), "nothing");
    ASSERT_NE(outputs.Stage(P("taken.txt"), nullptr), "");
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(outputs.Check(c.path, &error)) << c.path;
        EXPECT_EQ(error, "cannot write " + c.path + ": " + c.why);
        EXPECT_EQ(outputs.Stage(c.path, &error), "") << c.path;
    }
    // Two outputs of one command that are one file are refused before either is made.
    std::string error;
    EXPECT_FALSE(outputs.Check({P("a.txt"), "", P("folder/../a.txt")}, &error));
    EXPECT_EQ(error, "cannot write " + P("folder/../a.txt") + ": it is also the output " + P("a.txt"));
    outputs.Discard();
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"folder", "input.json", "link.json", "old.txt", "other-name.json"}));
    EXPECT_EQ(Slurp(dir / "input.json"), "the input");
}

TEST_F(OutputFilesTest, ASetReachesItsPlacesOnlyWhole) {
    {
        OutputFiles outputs;
        ASSERT_TRUE(outputs.Write(P("old.txt"), "after", nullptr));
        ASSERT_TRUE(outputs.Write(P("new.txt"), "new", nullptr));
        // Staged, not yet in place: the old file is whole and the new one absent.
        EXPECT_EQ(Slurp(dir / "old.txt"), "before");
        EXPECT_FALSE(fs::exists(dir / "new.txt"));
        // The set is dropped unfinished (an error later in the command).
    }
    EXPECT_EQ(Slurp(dir / "old.txt"), "before");
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"folder", "input.json", "link.json", "old.txt", "other-name.json"}));

    OutputFiles outputs;
    std::string error;
    ASSERT_TRUE(outputs.Write(P("old.txt"), "after", &error)) << error;
    ASSERT_TRUE(outputs.WriteWith(
        P("made.gif"),
        [&](const std::string& stage) {
            EXPECT_EQ(fs::path(stage).extension(), ".gif");  // writers that pick the format by it
            std::ofstream(stage) << "by another writer";
            return true;
        },
        &error));
    ASSERT_TRUE(outputs.Commit(&error)) << error;
    EXPECT_EQ(Slurp(dir / "old.txt"), "after");
    EXPECT_EQ(Slurp(dir / "made.gif"), "by another writer");
    EXPECT_EQ(fs::status(dir / "made.gif").permissions() & fs::perms::others_read, fs::perms::others_read);
}

TEST_F(OutputFilesTest, AFullDiskLeavesNothingBehindAndTheOldFileWhole) {
    const std::string big(64 * 1024, 'x');
    std::string error;
    {
        OutputFiles outputs;
        ASSERT_TRUE(outputs.Write(P("small.txt"), "fits", &error)) << error;
        DiskFullAfter full(4096);
        EXPECT_FALSE(outputs.Write(P("old.txt"), big, &error));
        EXPECT_EQ(error, "cannot write " + P("old.txt") + ": File too large");
        // A writer of its own that failed on its stage: the error names the real file.
        EXPECT_FALSE(outputs.WriteWith(
            P("page.html"), [&](const std::string& stage) { return error = "cannot write " + stage, false; }, &error));
        EXPECT_EQ(error, "cannot write " + P("page.html"));
    }
    EXPECT_FALSE(WriteWholeFile(P("folder"), "x", &error));
    EXPECT_EQ(Slurp(dir / "old.txt"), "before");
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"folder", "input.json", "link.json", "old.txt", "other-name.json"}));
    EXPECT_TRUE(fs::is_empty(dir / "folder"));
}

TEST(FlushOutput, AFailedStandardOutputIsAnError) {
    std::ofstream full("/dev/full");
    full << std::string(100000, 'x');
    std::string error;
    EXPECT_FALSE(FlushOutput(full, &error));
    EXPECT_EQ(error.rfind("cannot write the standard output (", 0), 0u) << error;
    std::ostringstream err;
    EXPECT_EQ(FinishOutput("torvex-x", 0, full, err), 1);
    EXPECT_EQ(err.str().rfind("torvex-x: cannot write the standard output", 0), 0u) << err.str();
    // A failure already reported keeps its own status.
    EXPECT_EQ(FinishOutput("torvex-x", 2, full, err), 2);

    std::ostringstream fine;
    fine << "all of it";
    EXPECT_TRUE(FlushOutput(fine, &error));
    EXPECT_EQ(FinishOutput("torvex-x", 0, fine, err), 0);
}

}  // namespace
}  // namespace torvex::test
