// The class debrief: every seat's record retold on the lesson, ranked beside the unfought fire, and
// the page that shows it. Free of Qt: the console and torvex-run share it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "driver/inject.h"

namespace torvex {

// One seat's after-action record: the actions file its recorder wrote.
struct SeatRecord {
    std::string name;    // the trainee; ReadSeatRecord takes the record's "trainee", else the file's base name
    std::string source;  // where it came from, for messages: a file's path, "seat 3"
    std::string json;    // the record's bytes
    // Set when the file is a record whose actions cannot be carried out (a point off the map, a
    // version of another engine): the seat is listed with it, the others ranked all the same.
    std::string fault;
};

// Reads a record file. False with a one-line reason that names the file when it cannot be read or
// is not a record (not JSON, or JSON of another shape); a record whose actions do not hold is read
// with its fault set.
bool ReadSeatRecord(const std::string& path, SeatRecord& out, std::string* error);

// The record's top-level "trainee", or empty.
std::string RecordTrainee(const std::string& json);

// Part of the 512 x 512 map picture, in picture pixels.
struct MapCrop {
    int x = 0, y = 0, width = 512, height = 512;
};

// A picture as 8-bit RGB, 3 bytes a pixel, rows top to bottom.
struct RgbPicture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

struct SeatResult {
    std::string name, source;
    // Set when the record does not fit the lesson (or cannot be read): the seat has no figures and
    // no rank; the others are ranked without it.
    std::string fault;
    int rank = 0;                 // 1 = best; seats with equal hectares shown and equal cost share it; 0 with a fault

    // The run's end as its panel showed it last, and as the trainee's own debrief gives it (the run's
    // last step may burn on after that).
    double hectares = 0;          // to the tenth
    std::string hectaresText;
    int32_t hectaresTenths = 0;
    int32_t cost = 0;             // dollars
    // Against the unfought fire of this seat's scenario (the lesson and the injects this seat
    // received): its figure shown less this seat's, in tenths (negative when the seat burned more).
    int unfought = 0;             // its index in ClassResults::unfoughtFires
    int32_t savedTenths = 0;
    std::string savedText;
    std::vector<std::string> overrun;  // resources overrun, by name
    int32_t stopMinute = 0;            // elapsed minute the panel showed last
    std::string stop;                  // why: "Fire Stopped", "Simulation Terminated", "Simulation Stopped", ...
    std::vector<float> hectaresByMinute;  // entry m: hectares the panel showed at elapsed minute m
    RgbPicture map;                       // the final map, cut to the class's crop
    std::vector<AppliedInject> injects;   // the injects it received, as the retold run carried them out
    std::string warnings;                 // what the retelling warned about (one line each)
    // What the trainee meant by each action given an intent: "1 hr 5: Tanker 12: drop line 390 m — cut the head".
    std::vector<std::string> intents;
};

// The lesson run without any action, with the injects some seats received at their minutes (an
// instructor's injects belong to the scenario, as in a seat's own debrief), to the last minute any
// seat reached. Seats that received the same injects share one.
struct UnfoughtFire {
    std::vector<AppliedInject> injects;
    std::vector<std::string> seats;  // the names of the seats measured against it, in rank order
    double hectares = 0;             // as its panel showed them last, to the tenth
    int32_t tenths = 0;
    std::string text;
    std::vector<float> byMinute;     // entry m: hectares shown at elapsed minute m
    RgbPicture map;                  // its final map, cut to the class's crop
    int32_t minute = 0;              // elapsed minute its panel showed last (an instructor's end may stop it early)
};

struct ClassResults {
    std::string lesson;          // the lesson's path
    int32_t startTime = 0;       // clock minute of the start (minute of the day)
    bool unfought = false;       // false when no seat could be retold
    int32_t unfoughtMinute = 0;  // the last minute a seat's panel showed: how far the unfought fires run
    // The first is the one most seats are measured against (all of them when every seat received the
    // same injects, as when the instructor sends them to all).
    std::vector<UnfoughtFire> unfoughtFires;
    // The first unfought fire's figures, repeated.
    double unfoughtHectares = 0;
    std::string unfoughtText;
    int32_t unfoughtTenths = 0;
    std::vector<float> unfoughtByMinute;
    MapCrop crop;                // where the fires burned, the same for every seat
    std::vector<SeatResult> seats;  // ranked (hectares shown, then cost); seats with a fault last, in given order
};

struct ClassOptions {
    std::string programDir;      // the program folder (fuel map configuration, palette)
    int threads = 0;             // seats retold at once; 0: as many as the machine has cores, at most 8
    int32_t minuteLimit = 0;     // 0: each record until its run stops
};

// Retells every record on the lesson exactly as `torvex-run --actions` does, each seat on its own
// run, and runs the unfought fire. False (with *error) only when the lesson cannot be read: a record
// that cannot be retold is a seat with a fault.
bool BuildClassResults(const std::string& lessonPath, const std::vector<SeatRecord>& records,
                       const ClassOptions& options, ClassResults& out, std::string* error);

// One line per seat in rank order: "1  Ana Ruiz  hectares 12.4  cost $5327  saved 30.1  overruns 0
// stop Fire Stopped at 2 hr 5"; a seat with a fault: "-  Name  fault: ..."; then one per unfought
// fire: "unfought fire  hectares 42.5 at 3 hr 31".
std::vector<std::string> ClassRankingLines(const ClassResults& results);

// "unfought fire", or with more than one "unfought fire for Ana Ruiz, Ben Ode".
std::string UnfoughtLabel(const ClassResults& results, const UnfoughtFire& fire);

// The colour of the seat ranked k-th (from 0), "#rrggbb": the class page and the console's Class tab
// draw each seat in the same one, distinct for a class of 30.
std::string SeatColour(size_t k);

// The class report as one self-contained HTML page.
std::string ClassReportHtml(const ClassResults& results);
bool WriteClassReport(const ClassResults& results, const std::string& path, std::string* error);

// A seat's map as PNG bytes (for a window that would rather not handle pixels).
std::vector<uint8_t> RgbPicturePng(const RgbPicture& picture);

}  // namespace torvex
