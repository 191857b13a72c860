// The class report as one self-contained HTML page: ranking, curves, final maps, each seat's injects.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/formats.h"
#include "display/output_files.h"
#include "display/png.h"
#include "review/class_report.h"
#include "review/images.h"
#include "review/svg_chart.h"

namespace torvex {

namespace fs = std::filesystem;

namespace {

const char* kStyle = R"(
body { font-family: sans-serif; margin: 24px; color: #222; max-width: 1100px; }
/* A trainee's or an instructor's text may be one long word: it breaks rather than widen the page.
   In a table only its own cells may break inside a word, so that the other columns keep theirs whole. */
body { overflow-wrap: break-word; }
.wrap, .legend li { overflow-wrap: anywhere; }
svg.chart { max-width: 100%; height: auto; }
h1 { margin-bottom: 4px; } h2 { margin-top: 28px; border-bottom: 1px solid #ccc; } h3 { margin: 18px 0 6px; }
.sub { color: #666; margin-top: 0; }
.note { color: #555; font-size: 13px; max-width: 760px; }
table { border-collapse: collapse; }
td, th { padding: 4px 10px; border-bottom: 1px solid #e4e4e4; text-align: left; vertical-align: top; }
th { background: #f3f3f3; }
td.num { text-align: right; font-variant-numeric: tabular-nums; }
.ranking { font-size: 15px; } .ranking td.num { white-space: nowrap; }
.fault { color: #a51d2d; }
.swatch { display: inline-block; width: 14px; height: 4px; margin-right: 6px; vertical-align: middle; }
.legend { list-style: none; padding: 0; display: flex; flex-wrap: wrap; gap: 4px 18px; font-size: 13px; }
.maps { display: flex; flex-wrap: wrap; gap: 14px; }
figure { margin: 0; width: 240px; } figure img { width: 240px; image-rendering: pixelated; border: 1px solid #999; }
figcaption { font-size: 13px; color: #333; }
)";

// Greys, darkest first, for the unfought fires.
std::string UnfoughtColour(size_t k) {
    static const char* kGreys[] = {"#777777", "#444444", "#aaaaaa", "#222222", "#999999"};
    return kGreys[k % std::size(kGreys)];
}

std::string Capitalised(std::string text) {
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

std::string Clock(int32_t startTime, int32_t minute) { return TimeText(startTime + minute); }

std::string StopText(const ClassResults& r, const SeatResult& s) {
    return s.stop + " at " + ElapsedText(s.stopMinute) + " (" + Clock(r.startTime, s.stopMinute) + ")";
}
std::string ShortStopText(const SeatResult& s) { return s.stop + " at " + ElapsedText(s.stopMinute); }

std::string Overruns(const SeatResult& s) {
    if (s.overrun.empty()) return "none";
    std::string text = std::to_string(s.overrun.size()) + ":";
    for (size_t i = 0; i < s.overrun.size(); ++i) text += (i ? ", " : " ") + s.overrun[i];
    return text;
}

ChartSeries Curve(const std::vector<float>& byMinute, const std::string& name, const std::string& colour, bool dashed) {
    ChartSeries c{name, colour, dashed, {}};
    for (size_t m = 1; m < byMinute.size(); ++m) c.points.emplace_back(static_cast<double>(m), byMinute[m]);
    return c;
}

void Ranking(std::ostringstream& o, const ClassResults& r) {
    const bool several = r.unfoughtFires.size() > 1;
    o << "<table class=\"ranking\"><tr><th>Rank</th><th>Trainee</th><th>Hectares</th><th>Cost</th>"
      << (several ? "<th>Unfought fire</th>" : "")
      << "<th>Hectares saved</th><th>Overruns</th><th>Stop</th><th>Injects</th></tr>\n";
    const int columns = several ? 9 : 8;
    for (size_t k = 0; k < r.seats.size(); ++k) {
        const SeatResult& s = r.seats[k];
        const std::string name = "<span class=\"swatch\" style=\"background:" + SeatColour(k) + "\"></span>" +
                                 HtmlEscape(s.name);
        if (!s.fault.empty()) {
            o << "<tr class=\"fault\"><td>-</td><td class=\"wrap\">" << HtmlEscape(s.name) << "</td><td class=\"wrap\" colspan=\""
              << columns - 2 << "\">"
              << "Not ranked: " << HtmlEscape(s.fault) << "</td></tr>\n";
            continue;
        }
        o << "<tr><td class=\"num\">" << s.rank << "</td><td class=\"wrap\">" << name << "</td><td class=\"num\">"
          << HtmlEscape(s.hectaresText) << "</td><td class=\"num\">" << HtmlEscape(CostText(s.cost)) << "</td>";
        if (several) o << "<td class=\"num\">" << HtmlEscape(r.unfoughtFires[static_cast<size_t>(s.unfought)].text) << "</td>";
        o << "<td class=\"num\">" << HtmlEscape(s.savedText) << "</td><td class=\"wrap\">" << HtmlEscape(Overruns(s))
          << "</td><td>" << HtmlEscape(ShortStopText(s)) << "</td><td class=\"num\">" << s.injects.size()
          << "</td></tr>\n";
    }
    for (size_t f = 0; f < r.unfoughtFires.size(); ++f) {
        const UnfoughtFire& fire = r.unfoughtFires[f];
        o << "<tr><td></td><td class=\"wrap\"><span class=\"swatch\" style=\"background:" << UnfoughtColour(f)
          << "\"></span>" << HtmlEscape(Capitalised(UnfoughtLabel(r, fire))) << "</td><td class=\"num\">"
          << HtmlEscape(fire.text) << "</td><td></td>" << (several ? "<td></td>" : "") << "<td></td><td></td><td>at "
          << ElapsedText(fire.minute) << "</td><td class=\"num\">"
          << fire.injects.size() << "</td></tr>\n";
    }
    o << "</table>\n";
    if (r.unfought)
        o << "<p class=\"note\">Hectares saved is the unfought fire's hectares less the seat's, both as the panel "
             "shows them (to the tenth of a hectare). The unfought fire is the lesson run without any action, with "
             "the injects the seat received at their minutes, to "
          << ElapsedText(r.unfoughtMinute)
          << ", the last minute a seat reached; seats that received the same injects share one, and a seat that "
             "stopped its run earlier is weighed against it at its own last minute. Each seat's "
             "hectares and stop are the last its panel showed, as in its own debrief.</p>\n";
}

void Curves(std::ostringstream& o, const ClassResults& r) {
    // The unfought fires first, so that the seats' curves are drawn over them.
    std::vector<ChartSeries> series;
    for (size_t f = 0; f < r.unfoughtFires.size(); ++f)
        series.push_back(Curve(r.unfoughtFires[f].byMinute, Capitalised(UnfoughtLabel(r, r.unfoughtFires[f])),
                               UnfoughtColour(f), true));
    for (size_t k = 0; k < r.seats.size(); ++k)
        if (r.seats[k].fault.empty()) series.push_back(Curve(r.seats[k].hectaresByMinute, r.seats[k].name, SeatColour(k), false));
    ChartAxes axes;
    axes.xTitle = "Elapsed time (hours)";
    axes.xTitleMinutes = "Elapsed time (minutes)";
    axes.elapsedHours = true;
    axes.legend = false;
    o << SvgLineChart("Hectares burned", "Hectares", series, {}, r.startTime, axes);
    o << "<ul class=\"legend\">";
    for (const ChartSeries& s : series)
        o << "<li><span class=\"swatch\" style=\"background:" << s.colour << "\"></span>" << HtmlEscape(s.name)
          << (s.dashed ? " (dashed)" : "") << "</li>";
    o << "</ul>\n";
}

void Maps(std::ostringstream& o, const ClassResults& r) {
    o << "<div class=\"maps\">\n";
    for (const SeatResult& s : r.seats) {
        if (!s.fault.empty() || s.map.rgb.empty()) continue;
        const std::string caption = "#" + std::to_string(s.rank) + " " + s.name + ": " + s.hectaresText + " ha";
        o << "<figure><img alt=\"" << HtmlEscape(caption) << "\" src=\"data:image/webp;base64,"
          << Base64(EncodeWebp(s.map.width, s.map.height, s.map.rgb)) << "\"><figcaption>" << HtmlEscape(caption)
          << "</figcaption></figure>\n";
    }
    for (const UnfoughtFire& f : r.unfoughtFires) {
        if (f.map.rgb.empty()) continue;
        const std::string caption = Capitalised(UnfoughtLabel(r, f)) + ": " + f.text + " ha";
        o << "<figure><img alt=\"" << HtmlEscape(caption) << "\" src=\"data:image/webp;base64,"
          << Base64(EncodeWebp(f.map.width, f.map.height, f.map.rgb)) << "\"><figcaption>" << HtmlEscape(caption)
          << "</figcaption></figure>\n";
    }
    o << "</div>\n";
}

void Seat(std::ostringstream& o, const ClassResults& r, const SeatResult& s) {
    o << "<h3>" << HtmlEscape(s.name) << "</h3>\n";
    if (!s.fault.empty()) {
        o << "<p class=\"fault\">Not ranked: " << HtmlEscape(s.fault) << " (" << HtmlEscape(s.source) << ")</p>\n";
        return;
    }
    o << "<p>Stop: " << HtmlEscape(StopText(r, s)) << ". Overruns: " << HtmlEscape(Overruns(s)) << ".</p>\n";
    if (s.injects.empty()) {
        o << "<p>No injects.</p>\n";
    } else {
        o << "<table><tr><th>Time</th><th>Elapsed</th><th>Inject</th><th>Effect</th></tr>\n";
        for (const AppliedInject& a : s.injects)
            o << "<tr><td>" << Clock(r.startTime, a.minute) << "</td><td>" << ElapsedText(a.minute) << "</td><td class=\"wrap\">"
              << HtmlEscape(DescribeInject(a.inject)) << "</td><td class=\"wrap\">" << HtmlEscape(a.effect) << "</td></tr>\n";
        o << "</table>\n";
    }
    if (!s.intents.empty()) {
        o << "<p>Planned:</p>\n<ul>\n";
        for (const std::string& line : s.intents) o << "<li>" << HtmlEscape(line) << "</li>\n";
        o << "</ul>\n";
    }
    if (!s.warnings.empty()) o << "<p class=\"note\">Retelling: " << HtmlEscape(s.warnings) << "</p>\n";
}

}  // namespace

std::string SeatColour(size_t k) {
    static const char* kColours[] = {"#c01c28", "#1a5fb4", "#26a269", "#e66100", "#813d9c",
                                     "#986a44", "#0e8a9c", "#c061cb", "#5e5c64", "#a8a800"};
    if (k < std::size(kColours)) return kColours[k];
    // Hues a golden angle apart, each ten a shade darker or lighter, so that neighbours in rank and
    // seats ten apart do not meet in one colour.
    const double hue = std::fmod(static_cast<double>(k) * 137.508 + 15.0, 360.0);
    static const double kLightness[] = {0.40, 0.28, 0.52};
    const double l = kLightness[(k / 10) % std::size(kLightness)], sat = 0.65;
    const double c = (1 - std::fabs(2 * l - 1)) * sat, hp = hue / 60.0;
    const double x = c * (1 - std::fabs(std::fmod(hp, 2.0) - 1));
    double r = 0, g = 0, b = 0;
    if (hp < 1) r = c, g = x;
    else if (hp < 2) r = x, g = c;
    else if (hp < 3) g = c, b = x;
    else if (hp < 4) g = x, b = c;
    else if (hp < 5) r = x, b = c;
    else r = c, b = x;
    const double m = l - c / 2;
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", static_cast<int>(std::lround((r + m) * 255)),
                  static_cast<int>(std::lround((g + m) * 255)), static_cast<int>(std::lround((b + m) * 255)));
    return buf;
}

std::string ClassReportHtml(const ClassResults& r) {
    std::ostringstream o;
    const std::string lesson = fs::path(r.lesson).filename().string();
    size_t ranked = 0;
    for (const SeatResult& s : r.seats) ranked += s.fault.empty();
    o << "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n<title>Class debrief: "
      << HtmlEscape(lesson) << "</title>\n<style>" << kStyle << "</style></head><body>\n";
    o << "<h1>Class debrief</h1>\n<p class=\"sub\">Lesson " << HtmlEscape(r.lesson) << "; " << r.seats.size()
      << (r.seats.size() == 1 ? " trainee" : " trainees");
    if (ranked != r.seats.size()) o << ", " << ranked << " ranked";
    o << "; each run retold from its record.</p>\n";
    o << "<h2>Ranking</h2>\n";
    Ranking(o, r);
    if (ranked) {
        o << "<h2>The fires over time</h2>\n";
        Curves(o, r);
        o << "<h2>Final maps</h2>\n";
        Maps(o, r);
    }
    o << "<h2>Each trainee</h2>\n";
    for (const SeatResult& s : r.seats) Seat(o, r, s);
    o << "</body></html>\n";
    return o.str();
}

bool WriteClassReport(const ClassResults& results, const std::string& path, std::string* error) {
    const std::string html = ClassReportHtml(results);
    return WriteWholeFile(path, html, error);
}

std::vector<uint8_t> RgbPicturePng(const RgbPicture& picture) {
    return EncodePng(picture.width, picture.height, picture.rgb);
}

}  // namespace torvex
