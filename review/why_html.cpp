// The report's "Why" section: the hectares and the cost each action saved, and where the fire got
// through the lines, drawn over the map as the run left it.
#include "review/why_html.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "review/story.h"
#include "review/what_if.h"
#include "base/formats.h"
#include "base/picture.h"
#include "review/images.h"
#include "review/svg_chart.h"

namespace torvex {

namespace {

constexpr const char* kGain = "#26a269";     // saved hectares
constexpr const char* kLoss = "#c01c28";     // it burned more with the action than without
constexpr const char* kCrossed = "#00e5ff";  // cells of a line the fire burned through
constexpr const char* kRound = "#ff38e0";    // cells beyond a line's end the fire reached

std::string Label(const RunStory& run, const ActionEffect& e) {
    if (e.entry >= run.timeline.size()) return "?";
    const RecordEntry& r = run.timeline[e.entry];
    return ClockText(run.startTime, r.minute) + " " + r.text;
}

std::string Fixed(double v, int decimals) {
    std::ostringstream s;
    s.setf(std::ios::fixed);
    s.precision(decimals);
    s << v;
    return s.str();
}

// The map as the run left it, cut to the lines and their marks with a margin, marks on top.
std::string SvgLineMap(const RunStory& run) {
    PixelBox box;
    if (run.pictures.empty() || !LinesBox(run.effects, box)) return "";
    const int x0 = box.x0, y0 = box.y0, x1 = box.x1, y1 = box.y1;
    const int w = x1 - x0, h = y1 - y0;
    const double scale = std::min(3.0, 560.0 / std::max(w, h));
    std::ostringstream o;
    o << "<svg class=\"whymap\" xmlns=\"http://www.w3.org/2000/svg\" width=\"" << Fixed(w * scale, 0) << "\" height=\""
      << Fixed(h * scale, 0) << "\" viewBox=\"" << x0 << " " << y0 << " " << w << " " << h
      << "\" role=\"img\" aria-label=\"Where the fire crossed or went round the lines\">\n";
    o << "<image x=\"0\" y=\"0\" width=\"512\" height=\"512\" style=\"image-rendering:pixelated\" href=\"data:image/webp;base64,"
      << Base64(EncodeWebp(run.pictures.back().picture, 95)) << "\"/>\n";
    for (const ActionEffect& e : run.effects) {
        for (const auto& c : e.crossed)
            o << "<rect x=\"" << c[0] * 2 << "\" y=\"" << c[1] * 2 << "\" width=\"2\" height=\"2\" fill=\"" << kCrossed
              << "\"/>";
        for (const auto& c : e.round)
            o << "<rect x=\"" << c[0] * 2 << "\" y=\"" << c[1] * 2 << "\" width=\"2\" height=\"2\" fill=\"" << kRound
              << "\"/>";
        if (!e.line.empty() && e.entry < run.timeline.size()) {
            const std::string& text = run.timeline[e.entry].action.resource;
            // Beside the line's middle: lines often start close together, at the fire's edge.
            o << "\n<text x=\"" << (e.line.front()[0] + e.line.back()[0]) / 2 + 3 << "\" y=\""
              << (e.line.front()[1] + e.line.back()[1]) / 2
              << "\" font-size=\"9\" font-family=\"sans-serif\" fill=\"#fff\" stroke=\"#000\" stroke-width=\"0.4\">"
              << HtmlEscape(text) << "</text>";
        }
        o << "\n";
    }
    o << "</svg>\n";
    return o.str();
}

}  // namespace

std::string SavedHectaresText(double tenths) {
    const double v = std::round(tenths * 10) / 10;
    return (v > 0 ? "+" : "") + HectaresText(v) + " ha";
}

std::string SavedCostText(int dollars) {
    return (dollars > 0 ? "+$" : dollars < 0 ? "-$" : "$") + std::to_string(std::abs(dollars));
}

std::string SvgSavedBars(const RunStory& run) {
    if (run.effects.empty()) return "";
    double lo = 0, hi = 0;
    for (const ActionEffect& e : run.effects) {
        lo = std::min(lo, e.hectaresSaved);
        hi = std::max(hi, e.hectaresSaved);
    }
    if (hi - lo <= 0) hi = 1;
    const int labelW = 360, plotW = 460, valueW = 90, row = 24, top = 30, bottom = 34;
    const int width = labelW + plotW + valueW, height = top + row * static_cast<int>(run.effects.size()) + bottom;
    auto X = [&](double v) { return labelW + (v - lo) / (hi - lo) * plotW; };
    std::ostringstream o;
    o << "<svg class=\"chart\" xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
      << "\" viewBox=\"0 0 " << width << " " << height << "\" font-family=\"sans-serif\" font-size=\"12\">\n";
    o << "<text x=\"" << width / 2 << "\" y=\"18\" text-anchor=\"middle\" font-size=\"14\" font-weight=\"bold\">"
         "Hectares saved by each action</text>\n";
    const double zero = X(0);
    for (size_t i = 0; i < run.effects.size(); ++i) {
        const ActionEffect& e = run.effects[i];
        const int y = top + row * static_cast<int>(i);
        const double a = std::min(zero, X(e.hectaresSaved)), b = std::max(zero, X(e.hectaresSaved));
        std::string label = Label(run, e);
        if (label.size() > 52) label = label.substr(0, 50) + "...";
        o << "<text x=\"" << labelW - 8 << "\" y=\"" << y + 16 << "\" text-anchor=\"end\"><title>"
          << HtmlEscape(Label(run, e)) << "</title>" << HtmlEscape(label) << "</text>";
        o << "<rect x=\"" << Fixed(a, 1) << "\" y=\"" << y + 4 << "\" width=\"" << Fixed(std::max(b - a, 1.0), 1)
          << "\" height=\"" << row - 8 << "\" fill=\"" << (e.hectaresSaved < 0 ? kLoss : kGain) << "\"/>";
        o << "<text x=\"" << labelW + plotW + 6 << "\" y=\"" << y + 16 << "\">" << SavedHectaresText(e.hectaresSaved)
          << "</text>\n";
    }
    const int axisY = top + row * static_cast<int>(run.effects.size());
    o << "<line x1=\"" << Fixed(zero, 1) << "\" y1=\"" << top << "\" x2=\"" << Fixed(zero, 1) << "\" y2=\"" << axisY
      << "\" stroke=\"#555\"/>\n";
    o << "<line x1=\"" << labelW << "\" y1=\"" << axisY << "\" x2=\"" << labelW + plotW << "\" y2=\"" << axisY
      << "\" stroke=\"#555\"/>\n";
    for (double v : {lo, 0.0, hi}) {
        if (v != 0 && std::abs(X(v) - zero) < 40) continue;
        o << "<text x=\"" << Fixed(X(v), 1) << "\" y=\"" << axisY + 14 << "\" text-anchor=\"middle\" fill=\"#555\">"
          << HectaresText(v) << "</text>";
    }
    o << "<text x=\"" << labelW + plotW / 2 << "\" y=\"" << axisY + 29
      << "\" text-anchor=\"middle\" fill=\"#555\">hectares saved (the run without the action less this run)</text>\n";
    o << "</svg>\n";
    return o.str();
}

std::string AloneText(const ActionEffect& e) {
    return SavedHectaresText(e.hectaresSavedAlone) + ", " + SavedCostText(e.costSavedAlone) +
           (e.WorkedTogether() ? " (worked together with the others)" : "");
}

std::string WhyHtml(const RunStory& run) {
    if (run.effects.empty()) return "";
    std::ostringstream o;
    o << "<h2>Why: what each action did</h2>\n";
    o << "<p>Each action was taken out in turn and the run retold without it, to the same stop. What the "
         "run without it burned and cost, less what this run did, is what the action saved; a negative cost "
         "saved is what it cost. A resource overrun by fire is billed no more: what it was not billed after the overrun is no saving and is said apart, beside the action. A later action that needed it (a line of a crew then never called up) "
         "could not be done in that run. Each was also played alone (with its resource's call-up) and weighed "
         "against none of the actions; where the two ways differ, the actions worked together.</p>\n";
    o << SvgSavedBars(run);
    o << "<table class=\"why\"><tr><th>Time</th><th>Action</th><th>Hectares saved</th><th>Cost saved</th>"
         "<th>Alone</th><th>Without it</th></tr>\n";
    for (const ActionEffect& e : run.effects) {
        if (e.entry >= run.timeline.size()) continue;
        const RecordEntry& r = run.timeline[e.entry];
        std::string note;
        for (const std::string& more : {RefusedText(e), OverrunText(e), ThroughText(e)})
            if (!more.empty()) note += (note.empty() ? "" : "; ") + more;
        o << "<tr><td>" << ClockText(run.startTime, r.minute) << "</td><td>" << HtmlEscape(r.text) << "</td><td>"
          << SavedHectaresText(e.hectaresSaved) << "</td><td>" << SavedCostText(e.costSaved) << "</td><td>"
          << HtmlEscape(AloneText(e)) << "</td><td>" << HtmlEscape(note) << "</td></tr>\n";
    }
    o << "</table>\n";
    const std::string map = SvgLineMap(run);
    if (!map.empty()) {
        o << "<h3>Where the fire crossed or went round the lines</h3>\n" << map;
        o << "<p class=\"key\"><span style=\"background:" << kCrossed
          << "\">&nbsp;&nbsp;&nbsp;</span> cells of a line that burned after it was drawn (crossed) &nbsp; "
             "<span style=\"background:"
          << kRound
          << "\">&nbsp;&nbsp;&nbsp;</span> cells just beyond a line's end that burned after it was drawn (went "
             "round) &nbsp; yellow: lines and drops as laid; dark red: burning; black: burned</p>\n";
    }
    return o.str();
}

}  // namespace torvex
