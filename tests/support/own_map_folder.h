// A map folder of the test process's own: every lesson load writes Current.Fue, and a test must
// neither touch the user's copy nor share one with the tests running beside it.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace torvex::test {

class OwnMapFolder : public ::testing::Environment {
public:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "torvex-maps-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make the tests' map folder");
        path_ = pattern;
        setenv("TORVEX_MAP_DIR", path_.c_str(), 1);
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }

private:
    std::string path_;
};

}  // namespace torvex::test
