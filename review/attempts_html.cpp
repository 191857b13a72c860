// The report's attempts section: curves, figures and the first action that differs.
#include "review/attempts_html.h"

#include <sstream>

#include "review/story.h"
#include "base/formats.h"
#include "review/svg_chart.h"

namespace torvex {

namespace {

const char* const kColours[] = {"#c01c28", "#1a5fb4", "#26a269", "#e66100", "#613583", "#865e3c"};

std::string Capitalised(std::string s) {
    if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 'a' + 'A');
    return s;
}

}  // namespace

std::string AttemptsHtml(const RunStory& run) {
    if (run.attempts.size() < 2) return "";
    std::ostringstream o;
    o << "<h2>Next time: the attempts compared</h2>\n";
    o << "<p>Each later attempt was told again exactly from the record of the one before it up to the minute "
         "named, then fought on from there.</p>\n";
    std::vector<ChartSeries> curves;
    for (size_t i = 0; i < run.attempts.size(); ++i) {
        const AttemptSummary& a = run.attempts[i];
        ChartSeries s{Capitalised(a.label), kColours[i % std::size(kColours)], i + 1 < run.attempts.size(), {}};
        for (size_t m = 1; m < a.minutes.size(); ++m)
            s.points.emplace_back(static_cast<double>(m), ShownHectares(a.minutes[m].area));
        curves.push_back(std::move(s));
    }
    ChartAxes axes;
    axes.xTitle = "elapsed hours";
    axes.xTitleMinutes = "elapsed minutes";
    axes.elapsedHours = true;
    o << SvgLineChart("Hectares burned", "hectares", curves, {}, run.startTime, axes);
    o << "<table class=\"figures\">\n<tr><th>Attempt</th><th>Told again to</th><th>Stopped</th><th>Hectares</th>"
         "<th>Cost</th><th>Hectares saved</th></tr>\n";
    for (const AttemptSummary& a : run.attempts) {
        o << "<tr><td>" << HtmlEscape(Capitalised(a.label)) << "</td><td>"
          << (a.fromMinute >= 0 ? ElapsedText(a.fromMinute) : std::string("-")) << "</td><td>"
          << HtmlEscape(a.headline.stop) << ", " << ElapsedText(a.headline.shownMinute) << "</td><td>"
          << HectaresText(a.headline.shownHectares) << "</td><td>" << CostText(a.headline.cost)
          << "</td><td>" << (a.scored ? HectaresText(a.savedHectares) : std::string("-")) << "</td></tr>\n";
    }
    o << "</table>\n";
    o << "<p>" << (run.firstDifference.empty() ? std::string("The last attempt did the same as the one before it.")
                                               : "First action that differs, at " + HtmlEscape(run.firstDifference))
      << "</p>\n";
    o << "<p class=\"sub\">Hectares saved: the unfought fire to the attempt's own stop, less the attempt's hectares, "
         "as the panel shows them.</p>\n";
    return o.str();
}

}  // namespace torvex
