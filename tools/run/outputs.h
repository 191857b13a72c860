// torvex-run's outputs: the run's JSON and arrival grid, and the set of files a run writes.
#pragma once

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "app/arrival_grid.h"
#include "app/headless.h"
#include "display/output_files.h"
#include "tools/run/options.h"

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
void WriteArrivalGrid(const FireEngine& fire, std::ostream& out, const GridPlace& place = {});
bool WriteArrivalGrid(const FireEngine& fire, const std::string& path, std::string* error);

// The files a run reads (the lesson, the plans, the records, the parts), which no output of the
// run may overwrite.
void AddRunInputs(const HeadlessOptions& o, OutputFiles& outputs);

}  // namespace torvex
