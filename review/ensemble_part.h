// An ensemble's part (what torvex-run --ensemble --part writes and --merge reads), both ways, every
// figure in it checked against the lesson it claims before it is believed.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "review/ensemble.h"

namespace torvex {

// What identifies the ensemble a part belongs to, beside the results.
struct EnsembleSource {
    std::string lesson, plan;                   // file names, for people
    std::string lessonPrint, planPrint;         // fingerprints of the bytes, for the merge's checks
    int32_t minutes = 0;                        // the plan's minute limit
};

// The lesson a part must fit: its map's cells and what a cell covers.
struct PartLesson {
    int16_t width = 0, height = 0;
    float cellSizeM = 0;
    std::string fingerprint;  // of the lesson's bytes; empty: not compared
};
// The lesson's map, loaded from in.lesson. False with the reason the lesson does not load.
bool PartLessonOf(const EnsembleInput& in, PartLesson& out, std::string* error);

// A part: the whole result (or a slice's) with its source, as --json prints and --part writes it.
nlohmann::ordered_json EnsembleJson(const EnsembleSource& source, const EnsembleResult& r);

// Reads one back from its text. False with the fault in one line naming the field
// ("variants[2].hectares: expected a number of hectares from 0 to 6553.6, the lesson's map"); the
// outputs may then hold part of the part.
bool ParseEnsemblePart(std::string_view text, const PartLesson& lesson, EnsembleSource& source, EnsembleResult& r,
                       std::string* error);

}  // namespace torvex
