// torvex-run --ensemble: a plan under many weather draws, a slice of them for one machine, and the
// merge of the slices' parts.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "review/ensemble_part.h"

namespace CLI {
class App;
}

namespace torvex {

struct HeadlessOptions;

struct EnsembleArgs {
    int32_t count = 0;     // --ensemble N; 0: no ensemble
    uint64_t seed = 1;
    int32_t jobs = 0;      // 0: one per core
    std::string variants;  // "FIRST-LAST", empty: all
    std::string partPath;  // the result as a part for --merge
    std::string gridPath;  // the plan's burn probability as an ESRI ASCII grid
    std::vector<std::string> mergePaths;
    bool seedGiven = false;
    // Whether any of these options was given: the run is the ensemble's to refuse or carry out.
    bool Any() const {
        return count > 0 || seedGiven || jobs > 0 || !variants.empty() || !partPath.empty() || !gridPath.empty() ||
               !mergePaths.empty();
    }
};

// The ensemble's options of the runner's command line.
void DescribeEnsembleOptions(CLI::App& app, EnsembleArgs& e);

// torvex-run LESSON --ensemble N ... and torvex-run LESSON --merge PART...: the exit status (0, 1
// when an output cannot be written, 2 for bad arguments or inputs).
int EnsembleMain(const std::string& name, const HeadlessOptions& o, const std::string& programDir, std::ostream& out,
                 std::ostream& err);

// The summary's lines: size, weather, the three spreads, refused actions.
std::vector<std::string> EnsembleLines(const EnsembleSource& source, const EnsembleResult& r);

}  // namespace torvex
