// torvex-run LESSON --class A.json B.json ...: the seats' records retold side by side and ranked.
#include "tools/run/class_mode.h"

#include <utility>

#include "review/class_report.h"
#include "tools/run/outputs.h"

namespace torvex {

namespace {

// Builds the --json object: the lesson, the unfought fire when there is one, then one entry per
// seat in the order of r.seats.
nlohmann::ordered_json ClassJson(const ClassResults& r) {
    nlohmann::ordered_json seats = nlohmann::ordered_json::array();
    for (const SeatResult& s : r.seats) {
        nlohmann::ordered_json j;
        j["rank"] = s.rank;
        j["name"] = s.name;
        j["record"] = s.source;
        // A seat whose record did not fit carries only its rank, name, record path and fault; none
        // of the figures below are given for it.
        if (!s.fault.empty()) {
            j["fault"] = s.fault;
        } else {
            // Hectares are held in tenths, so dividing by 10.0 gives one decimal place, e.g. 1234
            // tenths gives 123.4 hectares.
            j["hectares"] = s.hectaresTenths / 10.0;
            j["cost"] = s.cost;
            // s.unfought indexes r.unfoughtFires, so it must lie within that vector for every seat
            // without a fault.
            j["unfought_hectares"] = r.unfoughtFires[static_cast<size_t>(s.unfought)].tenths / 10.0;
            j["hectares_saved"] = s.savedTenths / 10.0;
            j["overrun"] = s.overrun;
            j["stop"] = s.stop;
            j["stop_minute"] = s.stopMinute;
            nlohmann::ordered_json injects = nlohmann::ordered_json::array();
            for (const AppliedInject& a : s.injects)
                injects.push_back({{"minute", a.minute}, {"inject", InjectJson(a.inject)}, {"effect", a.effect}});
            j["injects"] = std::move(injects);
        }
        seats.push_back(std::move(j));
    }
    nlohmann::ordered_json j;
    j["lesson"] = r.lesson;
    // The top-level unfought entry appears only when r.unfought holds.
    if (r.unfought) j["unfought"] = {{"minute", r.unfoughtMinute}, {"hectares", r.unfoughtTenths / 10.0}};
    j["seats"] = std::move(seats);
    return j;
}

}  // namespace

int ClassMain(const std::string& name, const HeadlessOptions& o, const std::string& programDir, std::ostream& out,
              std::ostream& err) {
    // Options that make no sense for a class debrief; each pairs "was it given" with the flag's
    // name for the message.
    const std::pair<bool, const char*> others[] = {
        {!o.actionsPath.empty(), "--actions"}, {!o.comparePath.empty(), "--compare"}, {o.baseline, "--baseline"},
        {o.why, "--why"},
        {!o.pngPath.empty(), "--png"},         {!o.arrivalGridPath.empty(), "--arrival-grid"},
        {!o.animationPath.empty(), "--animation"}, {o.paced, "--paced"}};
    // The first incompatible option found ends the run with status 2, before any file is read.
    for (const auto& [given, option] : others)
        if (given) {
            err << name << ": --class does not go with " << option << " (try --help)\n";
            return 2;
        }
    std::string error;
    // Before anything runs: a page that could not be written is known now, not after the class.
    OutputFiles outputs;
    // The run's input paths are registered with the output set before the report path is checked
    // against it.
    AddRunInputs(o, outputs);
    if (!o.reportPath.empty() && !outputs.Check(o.reportPath, &error)) {
        err << name << ": " << error << "\n";
        return 2;
    }
    // Records are read in the order given; the first one that cannot be read stops everything with
    // status 2, so no ranking is printed.
    std::vector<SeatRecord> records(o.classPaths.size());
    for (size_t i = 0; i < records.size(); ++i)
        if (!ReadSeatRecord(o.classPaths[i], records[i], &error)) {
            err << name << ": " << error << "\n";
            return 2;
        }
    ClassOptions options;
    options.programDir = programDir;
    options.minuteLimit = o.minutes;
    ClassResults results;
    // A lesson that cannot be loaded also fails here with status 2. A record that does not fit the
    // lesson surfaces later as that seat's fault.
    if (!BuildClassResults(o.lessonPath, records, options, results, &error)) {
        err << name << ": " << error << "\n";
        return 2;
    }
    if (o.json) {
        out << ClassJson(results).dump(2) << "\n";
    } else {
        for (const std::string& line : ClassRankingLines(results)) out << line << "\n";
    }
    // Faulty seats are reported on err only after the ranking is printed, and they make the status
    // 2 even though the other seats were still ranked.
    int status = 0;
    for (const SeatResult& s : results.seats)
        if (!s.fault.empty()) {
            err << name << ": " << s.source << ": " << s.fault << "\n";
            status = 2;
        }
    // The report is staged by WriteWith and put in place by Commit; && skips Commit when staging
    // failed, and either failure reports the same error string.
    if (!o.reportPath.empty() &&
        !(outputs.WriteWith(
              o.reportPath, [&](const std::string& s) { return WriteClassReport(results, s, &error); }, &error) &&
          outputs.Commit(&error))) {
        err << name << ": " << error << "\n";
        // A write failure gives 1 only when no seat fault already set 2.
        status = status ? status : 1;
    }
    return status;
}

}  // namespace torvex
