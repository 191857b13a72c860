// torvex-run's outputs: the run's JSON and arrival grid; the output files checked before the run,
// written beside their places and put there only once every one of them has been written.
#include "tools/run/outputs.h"

#include <unistd.h>

#include <charconv>
#include <filesystem>
#include <fstream>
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

void WriteArrivalGrid(const FireEngine& fire, std::ostream& out) { WriteArrivalGrid(ArrivalGridOf(fire), out); }

bool WriteArrivalGrid(const FireEngine& fire, const std::string& path, std::string* error) {
    std::ofstream f(path, std::ios::trunc);
    if (f) WriteArrivalGrid(fire, f);
    if (f) f.close();
    if (!f) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    return true;
}

bool CheckOutputPath(const std::string& path, std::string* error) {
    std::error_code ec;
    const fs::path p(path);
    const fs::path folder = p.has_parent_path() ? p.parent_path() : fs::path(".");
    auto fail = [&](const std::string& why) {
        if (error) *error = "cannot write " + path + ": " + why;
        return false;
    };
    if (p.filename().empty() || fs::is_directory(p, ec)) return fail("it is a folder, not a file");
    if (!fs::is_directory(folder, ec)) return fail("the folder " + folder.string() + " does not exist");
    if (::access(folder.c_str(), W_OK) != 0) return fail("the folder " + folder.string() + " is not writable");
    if (fs::exists(p, ec) && ::access(p.c_str(), W_OK) != 0) return fail("the file is not writable");
    return true;
}

StagedOutputs::~StagedOutputs() { Discard(); }

std::string StagedOutputs::Stage(const std::string& path) {
    const fs::path p(path);
    const std::string staged = (p.parent_path() / ("." + p.stem().string() + ".partial-" + std::to_string(::getpid()) +
                                                   "-" + std::to_string(entries_.size()) + p.extension().string()))
                                   .string();
    entries_.push_back({staged, path});
    return staged;
}

bool StagedOutputs::Commit(std::string* error) {
    for (size_t i = 0; i < entries_.size(); ++i) {
        std::error_code ec;
        fs::rename(entries_[i].staged, entries_[i].path, ec);
        if (ec) {
            if (error) *error = "cannot write " + entries_[i].path + " (" + ec.message() + ")";
            entries_.erase(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(i));
            Discard();
            return false;
        }
    }
    entries_.clear();
    return true;
}

void StagedOutputs::Discard() {
    for (const Entry& e : entries_) {
        std::error_code ec;
        fs::remove(e.staged, ec);
    }
    entries_.clear();
}

}  // namespace torvex
