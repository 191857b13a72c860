// torvex-behave: the fire behaviour of the 13 fuel models and the 40 Scott and Burgan models for a lesson's
// wind and moistures.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "behaviour/adapter.h"
#include "behaviour/korrin32/fuel_models.h"
#include "display/output_files.h"
#include "tools/cli.h"

namespace {

constexpr double kMetresPerChain = 20.1168;
constexpr double kFeetPerMetre = 1 / 0.3048;

const char* kAbout =
    "Prints, for fuel models 1 to 13 and then the 40 Scott and Burgan models by their codes (GR1-GR9 101-109,\n"
    "GS1-GS4 121-124, SH1-SH9 141-149, TU1-TU5 161-165, TL1-TL9 181-189, SB1-SB4 201-204), the fire behaviour\n"
    "the simulator uses for a lesson's conditions: head and backing rate of spread (m/min and chains/h), the\n"
    "direction the head runs, length-to-breadth of the fire ellipse and flame length (m and ft); on flat\n"
    "ground, or on a slope with --slope and --aspect. The herbaceous moisture cures the 40's grass: all of\n"
    "it at 30 % and below, none at 120 % and above.";

struct Options {
    int wind = 10;
    int direction = 0;
    int moisture[5] = {8, 8, 8, 100, 100};
    double slope = 0;
    double aspect = 0;
    bool json = false;
};

bool ParseWhole(std::string_view text, int lo, int hi, int& out) {
    int v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return false;
    if (v < lo || v > hi) return false;
    out = v;
    return true;
}

// Returns an error text, empty when the list is good.
std::string ParseMoistures(std::string_view text, int (&out)[5]) {
    static const char* kNames[5] = {"1-hour", "10-hour", "100-hour", "herbaceous", "woody"};
    int values[5];
    size_t start = 0;
    for (int i = 0; i < 5; ++i) {
        size_t comma = text.find(',', start);
        bool last = i == 4;
        if (!last && comma == std::string_view::npos)
            return "needs five comma-separated percents, got " + std::to_string(i + 1);
        if (last && comma != std::string_view::npos) return "takes five percents, got more";
        std::string_view item = text.substr(start, last ? std::string_view::npos : comma - start);
        if (!ParseWhole(item, 0, 500, values[i]))
            return std::string(kNames[i]) + " moisture '" + std::string(item) +
                   "' is not a whole percent from 0 to 500";
        start = comma + 1;
    }
    std::memcpy(out, values, sizeof values);
    return {};
}

// A number of degrees from lo to hi, whole or decimal.
bool ParseDegrees(std::string_view text, double lo, double hi, double& out) {
    double v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return false;
    if (!(v >= lo && v <= hi)) return false;
    out = v;
    return true;
}

double Rounded(double v, double scale) { return std::round(v * scale) / scale; }

// The name the simulator shows for a model, or the library's code for one of the 40 it has no name for.
std::string ModelName(int code) {
    std::string name = torvex::FuelModelName(code);
    if (name == torvex::FuelModelName(0) && code > korrin32::kModelCount)
        if (const korrin32::FuelModel* m = korrin32::StandardModel(code)) name = m->code;
    return name;
}

}  // namespace

int main(int argc, char** argv) {
    // The whole table or array (53 models) stays in the buffer until the end, so a standard output that
    // cannot take it fails in FinishOutput's flush, which says why.
    static char outputBuffer[1 << 16];  // stdio's own would be a few kilobytes, written as it fills
    std::setvbuf(stdout, outputBuffer, _IOFBF, sizeof outputBuffer);
    Options o;
    CLI::App app(kAbout, "torvex-behave");
    auto whole = [](const char* what, int lo, int hi, int& into) {
        return torvex::cli::Check([=, &into](const std::string& v) -> std::string {
            if (ParseWhole(v, lo, hi, into)) return {};
            return "'" + v + "' is not " + what;
        });
    };
    std::string wind, direction, moisture;
    app.add_option("--wind", wind, "20-ft wind speed in whole mi/h, as a lesson stores it (0 to 200; default 10)")
        ->type_name("MPH")
        ->check(whole("whole mi/h from 0 to 200", 0, 200, o.wind));
    app.add_option("--direction", direction, "direction the wind comes from, whole degrees (0 to 360; default 0)")
        ->type_name("DEG")
        ->check(whole("whole degrees from 0 to 360", 0, 360, o.direction));
    std::string slope, aspect;
    auto degrees = [](const char* what, double lo, double hi, double& into) {
        return torvex::cli::Check([=, &into](const std::string& v) -> std::string {
            if (ParseDegrees(v, lo, hi, into)) return {};
            return "'" + v + "' is not " + what;
        });
    };
    CLI::Option* slopeOption =
        app.add_option("--slope", slope, "slope of the ground in degrees (0 to 80; default 0, flat), given with --aspect")
            ->type_name("DEG")
            ->check(degrees("a slope in degrees from 0 to 80", 0, 80, o.slope));
    CLI::Option* aspectOption =
        app.add_option("--aspect", aspect,
                       "compass direction the slope faces, degrees (0 to 360); the fire runs up it, towards "
                       "aspect + 180; given with --slope")
            ->type_name("DEG")
            ->check(degrees("a compass direction in degrees from 0 to 360", 0, 360, o.aspect));
    slopeOption->needs(aspectOption);
    aspectOption->needs(slopeOption);
    app.add_option("--moisture", moisture,
                   "five whole percents: 1-hour, 10-hour, 100-hour, herbaceous, woody (0 to 500 each; default "
                   "8,8,8,100,100)")
        ->type_name("1H,10H,100H,HERB,WOODY")
        ->check(torvex::cli::Check([&](const std::string& v) { return ParseMoistures(v, o.moisture); }));
    app.add_flag("--json", o.json, "one JSON array of objects instead of the table");
    if (int status = torvex::cli::Parse(app, argc, argv, std::cout, std::cerr); status >= 0) return status;

    torvex::FireBehaviourLibrary library;
    torvex::StartFireBehaviourPercent(library, static_cast<int16_t>(o.moisture[0]), static_cast<int16_t>(o.moisture[1]),
                                      static_cast<int16_t>(o.moisture[2]), static_cast<int16_t>(o.moisture[3]),
                                      static_cast<int16_t>(o.moisture[4]));
    nlohmann::ordered_json rows = nlohmann::ordered_json::array();
    if (!o.json) {
        std::printf("Wind %d mi/h (20 ft) from %d deg; moisture 1-h %d %%, 10-h %d %%, 100-h %d %%, "
                    "herbaceous %d %%, woody %d %%\n",
                    o.wind, o.direction, o.moisture[0], o.moisture[1], o.moisture[2], o.moisture[3], o.moisture[4]);
        if (o.slope > 0)
            std::printf("Slope %g deg facing %g deg (upslope towards %g deg)\n\n", o.slope, o.aspect,
                        std::fmod(o.aspect + 180, 360));
        else
            std::printf("Flat ground\n\n");
    }
    int nameWidth = 24;
    for (const int f : korrin32::StandardModelNumbers())
        nameWidth = std::max(nameWidth, static_cast<int>(ModelName(f).size()));
    if (!o.json)
        std::printf("%5s  %-*s %10s %10s %9s %9s %8s %6s %7s %8s\n", "Model", nameWidth, "Name", "Head m/min",
                    "Back m/min", "Head ch/h", "Back ch/h", "Head dir", "L/B", "Flame m", "Flame ft");
    float maxSpreadDirection = 0;
    for (const int code : korrin32::StandardModelNumbers()) {
        const int16_t f = static_cast<int16_t>(code);
        torvex::FireBehaviour b = torvex::GetFireBehaviour(library, f, static_cast<int16_t>(o.wind),
                                                           static_cast<int16_t>(o.direction), static_cast<float>(o.slope),
                                                           static_cast<float>(o.aspect), maxSpreadDirection);
        double headCh = b.HeadRate * 60.0 / kMetresPerChain;
        double backCh = b.BackRate * 60.0 / kMetresPerChain;
        double flameFt = b.FlameLength * kFeetPerMetre;
        if (o.json) {
            rows.push_back({{"model", f},
                            {"name", ModelName(f)},
                            {"head_m_min", Rounded(b.HeadRate, 1e4)},
                            {"back_m_min", Rounded(b.BackRate, 1e4)},
                            {"head_ch_h", Rounded(headCh, 1e3)},
                            {"max_spread_direction", Rounded(maxSpreadDirection, 1e2)},
                            {"length_to_breadth", Rounded(b.LengthToBreadth, 1e4)},
                            {"flame_m", Rounded(b.FlameLength, 1e4)},
                            {"flame_ft", Rounded(flameFt, 1e3)}});
        } else {
            std::printf("%5d  %-*s %10.2f %10.3f %9.1f %9.2f %8.1f %6.2f %7.2f %8.1f\n", f, nameWidth,
                        ModelName(f).c_str(), b.HeadRate, b.BackRate, headCh, backCh, maxSpreadDirection,
                        b.LengthToBreadth, b.FlameLength, flameFt);
        }
    }
    if (o.json) std::cout << rows.dump(2) << "\n";
    return torvex::FinishOutput("torvex-behave", 0, std::cout, std::cerr);
}
