// A line chart over the run's minutes as an SVG element, for the self-contained report.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace torvex {

struct ChartSeries {
    std::string name;
    std::string colour;  // CSS colour
    bool dashed = false;
    std::vector<std::pair<double, double>> points;  // (elapsed minute, value)
};

struct ChartMark {
    double minute = 0;
    std::string label;   // shown on hover
    std::string colour;
    std::string tag;     // drawn at the top of the line ("3", a key's number); none when empty
};

struct ChartAxes {
    std::string xTitle;         // under the x axis; none when empty
    // Label x in elapsed time rather than clock times: whole hours, or minutes on a run of three
    // hours or less, whose axis then takes xTitleMinutes.
    bool elapsedHours = false;
    bool legend = true;         // name the series above the plot (a page with many lists them itself)
    std::string xTitleMinutes = {};
};

// Up to three hours an elapsed axis counts minutes: in hours its ticks would be thirds and sixths.
constexpr double kMinuteAxisSpan = 180;
// Minutes between the ticks of an elapsed axis spanning spanMinutes in about `ticks` steps: round
// minutes on a short run, whole hours on a long one.
double ElapsedStep(double spanMinutes, int ticks);

// x: elapsed minutes, labelled as clock times from startTime (minute of the day) or in elapsed
// hours; y from 0, titled by unit. Marks' tags are staggered in rows so that close ones stay apart.
std::string SvgLineChart(const std::string& title, const std::string& unit, const std::vector<ChartSeries>& series,
                         const std::vector<ChartMark>& marks, int startTime, const ChartAxes& axes = {});

// Text made safe inside HTML and SVG.
std::string HtmlEscape(const std::string& text);

}  // namespace torvex
