// What each of the trainee's actions did: the run retold without it, to the same stop, on worker
// threads, each retelling in a Sim of its own; and where the fire got through each line.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "review/story.h"
#include "base/picture.h"

namespace torvex {

struct Sim;
class Recorder;

// Everything the analysis needs of a stopped run, copied, so that it can go on while the window
// starts another run.
struct WhatIfInput {
    std::string programDir;
    std::string lessonPath;
    std::vector<uint8_t> lessonBytes;  // a received lesson's; empty when it is read from lessonPath
    std::string record;                // the recorder's JSON: the run retold exactly
    float stopTime = 0;                // where this run stopped (SimTime)
    bool passAtStop = true;            // it ran a pass begun at stopTime (false: cut at a minute limit)
    double hectares = 0;               // this run's shown hectares
    int32_t cost = 0;                  // and the panel's cost
    // One per analysed action, in timeline order: the entry, and the line marks made from this run.
    std::vector<ActionEffect> effects;
};

// The timeline entries taken out one at a time: call-ups, releases, aborts, lines, drops and marker
// moves. Not the lesson's events, an instructor's injects or the Stop button.
bool IsAnalysedAction(const RecordEntry& e);

// The copy of a stopped run, with each line's marks already found on its map.
WhatIfInput WhatIfFrom(const Sim& sim, const Recorder& record);

// Retells the run once without each analysed action, on `jobs` threads (0: one per hardware
// thread); the results do not depend on their number. An action that needs the removed one (a line
// of a crew then never called up) is refused by the retelling, as it would be in a file, and
// counted in `refused`. cancel, when given and set, ends the work early (false, no results).
// False with a reason when the lesson or the record cannot be read.
bool RunWhatIf(const WhatIfInput& in, int jobs, std::vector<ActionEffect>& out, std::string* error,
               const std::atomic<bool>* cancel = nullptr);

// Both steps for a run at hand; the effects go into story.effects.
bool AnalyseActions(const Sim& sim, const Recorder& record, int jobs, RunStory& story, std::string* error);

// The map as the run left it, also while replay shows an earlier minute.
MapPicture EndPicture(const Sim& sim);

// The part of the map (pixels, x1 and y1 past the end) that shows the lines and their marks with a
// margin around them, at least `least` pixels each way; false when there are no lines.
struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
bool LinesBox(const std::vector<ActionEffect>& effects, PixelBox& box, int margin = 48, int least = 160);

// The words for what the retelling without an action and the line's marks found: "1 later action
// could not be done without it", "the fire crossed it at 3 cells and went round it at 17 cells
// beyond its ends"; "" when there is nothing to say.
std::string RefusedText(const ActionEffect& e);
std::string ThroughText(const ActionEffect& e);
// What the overrun resources were not billed, kept out of the cost saved: "$3560 not billed after the
// overrun (not counted as saved)", "$900 billed by a resource not overrun (not counted as cost)", and
// the same alone when it differs; "" when no overrun made a difference.
std::string OverrunCostText(int32_t dollars);
std::string OverrunText(const ActionEffect& e);

// The cells of a line's drawn points (map pixels) one by one, as the line laid them.
std::vector<std::array<int16_t, 2>> LinePixels(const std::vector<std::array<float, 2>>& points);

}  // namespace torvex
