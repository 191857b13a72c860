// The after-action review as one self-contained HTML page: headline, score, charts, timeline, maps.
#include "tools/report/report_html.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/story.h"
#include "tools/report/images.h"
#include "tools/report/svg_chart.h"

namespace torvex {

namespace {

const char* kStyle = R"(
body { font-family: sans-serif; margin: 24px; color: #222; max-width: 1100px; }
h1 { margin-bottom: 4px; } h2 { margin-top: 28px; border-bottom: 1px solid #ccc; }
.sub { color: #666; margin-top: 0; }
table { border-collapse: collapse; }
td, th { padding: 4px 10px; border-bottom: 1px solid #e4e4e4; text-align: left; vertical-align: top; }
th { background: #f3f3f3; }
.figures td:first-child { color: #555; }
.big { font-size: 20px; font-weight: bold; }
.maps { display: flex; flex-wrap: wrap; gap: 14px; }
figure { margin: 0; width: 256px; } figure img { width: 256px; height: 256px; image-rendering: pixelated; border: 1px solid #999; }
figcaption { font-size: 12px; color: #444; }
.action { color: #1a5fb4; } .event { color: #8a5a00; } .stop { color: #a51d2d; } .inject { color: #613583; }
)";

std::string Money(double v) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "$%.0f", v);
    return buf;
}

std::string Hectares(double v) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.1f ha", v);
    return buf;
}

std::string Duration(int minutes) {
    return std::to_string(minutes / 60) + " h " + std::to_string(minutes % 60) + " min";
}

ChartSeries Curve(const std::vector<MinuteRecord>& minutes, bool cost, const std::string& name, const std::string& colour,
                  bool dashed) {
    ChartSeries s{name, colour, dashed, {}};
    for (size_t m = 1; m < minutes.size(); ++m)
        s.points.emplace_back(static_cast<double>(m), cost ? minutes[m].cost : minutes[m].area);
    return s;
}

std::vector<ChartMark> Marks(const RunStory& run) {
    std::vector<ChartMark> marks;
    for (const RecordEntry& e : run.timeline)
        marks.push_back({static_cast<double>(e.minute), ClockText(run.startTime, e.minute) + " " + e.text,
                         e.kind == RecordEntry::Action ? "#1a5fb4" : e.kind == RecordEntry::Inject ? "#613583" : "#c88800"});
    return marks;
}

void Headlines(std::ostringstream& o, const RunStory& run) {
    const Headline& h = run.headline;
    o << "<table class=\"figures\">\n";
    o << "<tr><td>Hectares burned</td><td class=\"big\">" << Hectares(h.hectares) << "</td></tr>\n";
    o << "<tr><td>Total cost</td><td class=\"big\">" << Money(h.cost) << "</td></tr>\n";
    o << "<tr><td>Ignition to stop</td><td>" << Duration(h.minutes) << " (" << HtmlEscape(h.stop) << ")</td></tr>\n";
    std::string overrun;
    for (const std::string& n : h.overrun) overrun += (overrun.empty() ? "" : ", ") + n;
    o << "<tr><td>Resources overrun</td><td>" << (overrun.empty() ? "none" : HtmlEscape(overrun)) << "</td></tr>\n";
    for (const auto& [name, metres] : h.fireline)
        o << "<tr><td>Fireline built</td><td>" << HtmlEscape(name) << ": " << metres << " m</td></tr>\n";
    for (const auto& [name, drops] : h.drops)
        o << "<tr><td>Drops</td><td>" << HtmlEscape(name) << ": " << drops << "</td></tr>\n";
    o << "</table>\n";
}

void Timeline(std::ostringstream& o, const RunStory& run) {
    o << "<table class=\"timeline\"><tr><th>Time</th><th>Elapsed</th><th>What happened</th></tr>\n";
    for (const RecordEntry& e : run.timeline) {
        const char* cls = e.kind == RecordEntry::Action ? "action"
                          : e.kind == RecordEntry::Stop ? "stop"
                          : e.kind == RecordEntry::Inject ? "inject"
                                                          : "event";
        o << "<tr class=\"" << cls << "\"><td>" << ClockText(run.startTime, e.minute) << "</td><td>" << e.minute / 60
          << " hr " << e.minute % 60 << "</td><td>" << HtmlEscape(e.text) << "</td></tr>\n";
    }
    o << "</table>\n";
}

void Maps(std::ostringstream& o, const RunStory& run) {
    o << "<div class=\"maps\">\n";
    for (const StoryPicture& p : run.pictures)
        o << "<figure><img alt=\"" << HtmlEscape(p.caption) << "\" src=\"data:image/webp;base64,"
          << Base64(EncodeWebp(p.picture)) << "\"><figcaption>" << HtmlEscape(p.caption) << "</figcaption></figure>\n";
    o << "</div>\n";
}

}  // namespace

std::string ReportHtml(const RunStory& run, const Baseline* unfought, const RunStory* other) {
    std::ostringstream o;
    const std::string lesson = std::filesystem::path(run.lesson).filename().string();
    o << "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n<title>After-action review: "
      << HtmlEscape(lesson) << "</title>\n<style>" << kStyle << "</style></head><body>\n";
    o << "<h1>After-action review</h1>\n<p class=\"sub\">Lesson " << HtmlEscape(run.lesson) << "; plan: "
      << HtmlEscape(run.plan) << "</p>\n";

    o << "<h2>Headline</h2>\n";
    Headlines(o, run);
    if (unfought) {
        const double saved = static_cast<double>(unfought->hectares) - run.headline.hectares;
        o << "<h2>Score against the unfought fire</h2>\n<table class=\"figures\">\n";
        o << "<tr><td>Unfought fire at the same minute</td><td>" << Hectares(unfought->hectares) << "</td></tr>\n";
        o << "<tr><td>Hectares saved</td><td class=\"big\">" << Hectares(saved) << "</td></tr>\n";
        const double perHa = CostPerHectareSaved(run.headline, *unfought);
        o << "<tr><td>Cost per hectare saved</td><td>" << (perHa > 0 ? Money(perHa) : std::string("none saved"))
          << "</td></tr>\n</table>\n";
    }
    if (other) {
        const double dHa = static_cast<double>(other->headline.hectares) - run.headline.hectares;
        o << "<h2>Compared with " << HtmlEscape(other->plan) << "</h2>\n<table class=\"figures\">\n";
        o << "<tr><th></th><th>" << HtmlEscape(run.plan) << "</th><th>" << HtmlEscape(other->plan)
          << "</th><th>Difference</th></tr>\n";
        o << "<tr><td>Hectares burned</td><td>" << Hectares(run.headline.hectares) << "</td><td>"
          << Hectares(other->headline.hectares) << "</td><td>" << Hectares(dHa) << "</td></tr>\n";
        o << "<tr><td>Total cost</td><td>" << Money(run.headline.cost) << "</td><td>" << Money(other->headline.cost)
          << "</td><td>" << Money(other->headline.cost - run.headline.cost) << "</td></tr>\n</table>\n";
    }

    std::vector<ChartSeries> area{Curve(run.minutes, false, other ? run.plan : "This run", "#c01c28", false)};
    std::vector<ChartSeries> cost{Curve(run.minutes, true, other ? run.plan : "This run", "#1a5fb4", false)};
    if (other) {
        area.push_back(Curve(other->minutes, false, other->plan, "#e66100", false));
        cost.push_back(Curve(other->minutes, true, other->plan, "#26a269", false));
    }
    if (unfought) area.push_back(Curve(unfought->minutes, false, "Unfought fire", "#777777", true));
    o << "<h2>Fire and cost over time</h2>\n";
    o << SvgLineChart("Hectares burned", "hectares", area, Marks(run), run.startTime);
    o << SvgLineChart("Cost", "dollars", cost, Marks(run), run.startTime);

    o << "<h2>Timeline</h2>\n";
    Timeline(o, run);
    if (!run.pictures.empty()) {
        o << "<h2>The map</h2>\n";
        Maps(o, run);
    }
    if (other) {
        o << "<h2>Timeline of " << HtmlEscape(other->plan) << "</h2>\n";
        Timeline(o, *other);
    }
    o << "</body></html>\n";
    return o.str();
}

bool WriteReport(const RunStory& run, const Baseline* unfought, const RunStory* other, const std::string& path,
                 std::string* error) {
    const std::string html = ReportHtml(run, unfought, other);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << html;
    out.close();
    if (!out) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace torvex
