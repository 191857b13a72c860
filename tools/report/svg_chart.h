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
};

// x: elapsed minutes, labelled as clock times from startTime (minute of the day); y from 0.
std::string SvgLineChart(const std::string& title, const std::string& unit, const std::vector<ChartSeries>& series,
                         const std::vector<ChartMark>& marks, int startTime);

// Text made safe inside HTML and SVG.
std::string HtmlEscape(const std::string& text);

}  // namespace torvex
