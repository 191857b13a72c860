// What an after-action review tells about one run: the headline, the minutes, the timeline and
// map pictures from the paint log; and the unfought fire it is scored against.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/headless.h"
#include "app/recorder.h"
#include "base/picture.h"
#include "driver/clock.h"

namespace torvex {

struct Sim;
struct EnsembleStory;

struct Headline {
    float hectares = 0;
    int32_t cost = 0;            // dollars
    int32_t minutes = 0;         // from ignition to the stop
    // The run's end as the panel showed it last (the last step after it is not on the panel): the
    // review's figures of the end are these, so that they agree with the panel and the timeline.
    int32_t shownMinute = 0;     // elapsed minute
    double shownHectares = 0;    // tenths, as ShownHectares gives them
    // The last minute the fire changed (the last cell painted): replay ends there, at elapsed minute
    // replayEnd, which may be well before the run's end.
    int32_t replayEnd = 0;
    // When the fire was contained: no cell burning, and after it no cell lit or burned out until the
    // fire had no front left. -1 when never (cells burning, or fronts left, at the run's end).
    int32_t containedMinute = -1;
    int32_t costAtContainment = 0;     // dollars, as the panel showed them in that minute
    double hectaresAtContainment = 0;  // tenths
    std::string stop;            // "Fire Stopped", "Simulation Terminated", "Simulation Stopped"
    std::vector<std::string> overrun;
    std::vector<std::pair<std::string, int32_t>> fireline;  // crews and dozers that built line: metres built
    std::vector<std::pair<std::string, int>> drops;         // aircraft that dropped: drops made
};

struct StoryPicture {
    std::string caption;  // "13:20 Arrive On Site"
    int32_t minute = 0;
    MapPicture picture;
};

// What one recorded action did: the same run without it, to the same stop minute, less this run.
struct ActionEffect {
    size_t entry = 0;          // the action's place in RunStory::timeline
    double hectaresSaved = 0;  // shown hectares of the run without it less this run's (tenths)
    int32_t costSaved = 0;     // dollars of the run without it less this run's (negative: it cost more than it saved),
                               // less what overrun resources were not billed (overrunCost)
    int refused = 0;           // later actions the run without it could not carry out (a line of a crew never called up)
    // The same with it alone (and its resource's call-ups before it) against none of the actions:
    // where the two ways differ, the actions worked together.
    double hectaresSavedAlone = 0;
    int32_t costSavedAlone = 0;
    // A resource overrun by fire is billed no more: the part of the cost difference that is such
    // unbilled time (the run without it less this run's; alone: this action alone less none) is no
    // saving of the action's, and is kept apart from costSaved and costSavedAlone.
    int32_t overrunCost = 0;
    int32_t overrunCostAlone = 0;
    bool WorkedTogether() const {
        return hectaresSavedAlone != hectaresSaved || costSavedAlone != costSaved || overrunCostAlone != overrunCost;
    }
    // A line or drop line: where the fire got through it in this run, as map cells: its own cells
    // that burned after it was drawn (crossed), and cells beyond its two ends that did (went round).
    std::vector<std::array<int16_t, 2>> crossed, round;
    std::vector<std::array<int16_t, 2>> line;  // the line's points as drawn, map pixels; empty for other actions
};

// One attempt at a lesson, for Try Again From Here's comparison: the first, or a branch of an
// earlier one retold to a minute and fought on from there.
struct AttemptSummary {
    std::string label;          // "First attempt", "Attempt 2"
    int32_t fromMinute = -1;    // a branch: the elapsed minute the earlier attempt was retold to; -1 first
    std::string of;             // a branch: the digest of the attempt it branched from
    std::string digest;         // of its record file's text
    Headline headline;
    std::vector<MinuteRecord> minutes;  // as RunStory::minutes
    bool scored = false;
    double savedHectares = 0;   // shown hectares of the unfought fire to its stop less its own
};

struct RunStory {
    std::string lesson;    // the lesson's path
    std::string plan;      // where the actions came from: "the window", a file
    int32_t startTime = 0; // clock minute of the start
    float cellSizeM = 0;   // the map's cell size, metres (a picture pixel is half a cell)
    Headline headline;
    std::vector<MinuteRecord> minutes;  // entry m: the panel of minute m (the clock's MinuteHistory)
    std::vector<RecordEntry> timeline;
    std::vector<StoryPicture> pictures;
    std::string trainee;  // for the course records: asked when the review is saved, "" when not given
    std::string date;     // the same, as typed (the day of the run by default)
    std::vector<ActionEffect> effects;  // what each action did, once analysed; empty before
    std::shared_ptr<const EnsembleStory> ensemble;  // the plan under varied weather, once run; null before
    // Try Again From Here: the earlier attempts, first first, and this one last; empty for a single attempt.
    std::vector<AttemptSummary> attempts;
    std::string firstDifference;  // the first action in which this attempt differs from the one it branched from
};

// The fire without any action of the trainee, run in-process to the same minute.
struct Baseline {
    float hectares = 0;
    double shownHectares = 0;  // the unfought fire's panel at its end, tenths
    int32_t shownMinute = 0;   // the elapsed minute its panel showed last
    int32_t burnedCells = 0;
    std::vector<MinuteRecord> minutes;
    MapPicture picture;  // the map as the unfought fire left it
    float simTime = 0;   // where it stopped: the minute limit, or where an instructor's end stopped the trainee
};

// Gathers the story of the run that just stopped. pictures: map pictures at ignition, arrival,
// each action and each spot fire an instructor lit (at most maxPictures in all) and the end.
RunStory TellRun(const Sim& sim, const Recorder& record, const std::string& plan, bool pictures,
                 size_t maxPictures = 14);

// The lesson the run used, loaded afresh and run to minuteLimit without actions (with the run's
// injects, at their minutes).
// limitKind: as the trainee's run was limited (a user's --minutes ends on the minute shown).
bool RunUnfought(const Sim& sim, int32_t minuteLimit, Baseline& out, std::string* error,
                 MinuteLimit limitKind = MinuteLimit::SimTime);

// The map picture as it stood once everything painted up to and including `minute` was on it, made
// from the paint log alone (whatever replay has put on the live picture). drafts: lines being drawn
// in the window, left out before the minute they were accepted (a retold run draws and accepts at once).
void PictureAtMinute(const Sim& sim, int32_t minute, MapPicture& out, const std::vector<DraftSpan>* drafts = nullptr);

// "13:20" of an elapsed minute of the run (the day is left out).
std::string ClockText(int32_t startTime, int32_t minute);

// Hectares saved against the unfought fire: the difference of the two shown figures, to the tenth.
double HectaresSaved(const Headline& h, const Baseline& b);

// The score: the cost at containment (at the end when the fire was never contained) per hectare saved
// against the unfought fire, which costs nothing. 0 when nothing was saved.
double CostPerHectareSaved(const Headline& h, const Baseline& b);
// The cost the score divides: at containment, else at the end.
int32_t ScoredCost(const Headline& h);

}  // namespace torvex
