// torvex-run's outputs: the run's JSON and arrival grid, and the set of files a run writes.
#include "tools/run/outputs.h"

#include <charconv>
#include <filesystem>
#include <sstream>
#include <system_error>

#include "app/arrival_grid.h"

namespace torvex {

namespace fs = std::filesystem;

std::string ShortestText(float v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

double JsonNumber(float v) { return std::stod(ShortestText(v)); }

nlohmann::ordered_json RunJson(const HeadlessResult& r) {
    nlohmann::ordered_json minutes = nlohmann::ordered_json::array();
    for (const MinuteLine& l : r.minutes)
        minutes.push_back({{"minute", l.minute},
                           {"day", l.day},
                           {"time", l.time},
                           {"elapsed", l.elapsed},
                           {"hectares", l.hectares},
                           {"cost", l.cost},
                           {"wind_kph", l.windKph},
                           {"wind_direction", l.windDirection}});
    nlohmann::ordered_json j;
    j["minutes"] = std::move(minutes);
    // The panel's last figures are the run's end; the engine's after the last step keep their own names.
    j["final"] = {{"minute", r.shownMinute},
                  {"hectares", r.shownHectares},
                  {"sim_time", JsonNumber(r.simTime)},
                  {"burned_cells", r.burnedCells},
                  {"burning_cells", r.burningCells},
                  {"engine_hectares", JsonNumber(r.hectares)},
                  {"stop", r.stop}};
    return j;
}

void WriteArrivalGrid(const FireEngine& fire, std::ostream& out, const GridPlace& place) {
    WriteArrivalGrid(ArrivalGridOf(fire), out, place);
}

bool WriteArrivalGrid(const FireEngine& fire, const std::string& path, std::string* error) {
    std::ostringstream grid;
    WriteArrivalGrid(fire, grid);
    return WriteWholeFile(path, grid.str(), error);
}

void AddRunInputs(const HeadlessOptions& o, OutputFiles& outputs) {
    outputs.Input(o.lessonPath, "the lesson");
    if (!o.actionsPath.empty()) outputs.Input(o.actionsPath, "the plan");
    if (!o.comparePath.empty()) outputs.Input(o.comparePath, "the plan compared");
    for (const std::string& record : o.classPaths) outputs.Input(record, "a record of the class");
    for (const std::string& part : o.ensemble.mergePaths) outputs.Input(part, "a part merged");
}

}  // namespace torvex
