// Every file of each fuzz target's corpus through the same checks the fuzzer makes, without clang.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "display/bmp.h"
#include "fuzz/checks.h"

namespace torvex::fuzz {
// Names the target in test listings instead of dumping its bytes.
void PrintTo(const Target& t, std::ostream* os) { *os << t.name; }
}  // namespace torvex::fuzz

namespace torvex::test {
namespace {

namespace fs = std::filesystem;

class CorpusTest : public ::testing::TestWithParam<fuzz::Target> {};

TEST_P(CorpusTest, EveryFileKeepsTheReadersPromises) {
    const fs::path dir = fs::path(TORVEX_SOURCE_DIR) / "fuzz" / "corpus" / GetParam().name;
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file()) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty()) << dir << " holds no corpus";
    for (const fs::path& f : files) {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(ReadFileBytes(f.string(), bytes)) << f;
        try {
            GetParam().check(bytes.data(), bytes.size());
        } catch (const fuzz::Fault& fault) {
            ADD_FAILURE() << f << ": " << fault.what();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, CorpusTest, ::testing::ValuesIn(fuzz::Targets()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace torvex::test
