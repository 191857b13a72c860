// torvex-run's output files: checked before the run, written beside their places and put there
// only once every one of them has been written.
#pragma once

#include <string>
#include <vector>

namespace torvex {

// The file can be made: its folder exists and may be written, and the path is no folder. False
// with "cannot write PATH: why".
bool CheckOutputPath(const std::string& path, std::string* error);

// Outputs staged under hidden names in their own folders (so the rename cannot cross file systems);
// nothing reaches its real name unless all do. What is not committed is removed.
class StagedOutputs {
public:
    StagedOutputs() = default;
    StagedOutputs(const StagedOutputs&) = delete;
    StagedOutputs& operator=(const StagedOutputs&) = delete;
    ~StagedOutputs();

    // The name to write path's contents to; it keeps path's extension, which picks some formats.
    std::string Stage(const std::string& path);
    // Renames every staged file to its real name. False with "cannot write PATH" on the first that fails;
    // the files already renamed stay.
    bool Commit(std::string* error);
    // Removes every staged file.
    void Discard();

private:
    struct Entry {
        std::string staged, path;
    };
    std::vector<Entry> entries_;
};

}  // namespace torvex
