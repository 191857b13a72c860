// torvex-run's outputs: the run's JSON and arrival grid; the output files checked before the run,
// written beside their places and put there only once every one of them has been written.
#pragma once

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "app/headless.h"

namespace torvex {

struct FireEngine;

// A float in the fewest digits that read back as it.
std::string ShortestText(float v);
// A float as a JSON number with the digits the float holds, not its binary expansion.
double JsonNumber(float v);

// The run as --json gives it before the cost and the resources: the panel's texts per minute and the
// final figures.
nlohmann::ordered_json RunJson(const HeadlessResult& r);

// Each cell's ignition time (fire minutes) as an ESRI ASCII grid, north row first; -9999 where no
// fire was lit (the grid the editor's preview draws, written as app/arrival_grid writes it).
void WriteArrivalGrid(const FireEngine& fire, std::ostream& out);
bool WriteArrivalGrid(const FireEngine& fire, const std::string& path, std::string* error);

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
