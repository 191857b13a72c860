// torvex-run's output files: checked before the run, written beside their places and put there
// only once every one of them has been written.
#include "tools/run/outputs.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace torvex {

namespace fs = std::filesystem;

bool CheckOutputPath(const std::string& path, std::string* error) {
    std::error_code ec;
    const fs::path p(path);
    const fs::path folder = p.has_parent_path() ? p.parent_path() : fs::path(".");
    auto fail = [&](const std::string& why) {
        if (error) *error = "cannot write " + path + ": " + why;
        return false;
    };
    if (p.filename().empty() || fs::is_directory(p, ec)) return fail("it is a folder, not a file");
    if (!fs::is_directory(folder, ec)) return fail("the folder " + folder.string() + " does not exist");
    if (::access(folder.c_str(), W_OK) != 0) return fail("the folder " + folder.string() + " is not writable");
    if (fs::exists(p, ec) && ::access(p.c_str(), W_OK) != 0) return fail("the file is not writable");
    return true;
}

StagedOutputs::~StagedOutputs() { Discard(); }

std::string StagedOutputs::Stage(const std::string& path) {
    const fs::path p(path);
    const std::string staged = (p.parent_path() / ("." + p.stem().string() + ".partial-" + std::to_string(::getpid()) +
                                                   "-" + std::to_string(entries_.size()) + p.extension().string()))
                                   .string();
    entries_.push_back({staged, path});
    return staged;
}

bool StagedOutputs::Commit(std::string* error) {
    for (size_t i = 0; i < entries_.size(); ++i) {
        std::error_code ec;
        fs::rename(entries_[i].staged, entries_[i].path, ec);
        if (ec) {
            if (error) *error = "cannot write " + entries_[i].path + " (" + ec.message() + ")";
            entries_.erase(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(i));
            Discard();
            return false;
        }
    }
    entries_.clear();
    return true;
}

void StagedOutputs::Discard() {
    for (const Entry& e : entries_) {
        std::error_code ec;
        fs::remove(e.staged, ec);
    }
    entries_.clear();
}

}  // namespace torvex
