// A line chart over the run's minutes as an SVG element, for the self-contained report.
#include "review/svg_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace torvex {

namespace {

constexpr double kWidth = 760, kHeight = 300;
constexpr double kLeft = 70, kRight = 20, kTop = 34, kBottom = 40;

// A round step giving about `ticks` intervals over span.
double NiceStep(double span, int ticks) {
    const double raw = span / ticks;
    const double p = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (raw <= m * p) return m * p;
    return 10 * p;
}

std::string Num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

std::string Clock(int minuteOfDay) {
    char buf[16];
    const int m = ((minuteOfDay % 1440) + 1440) % 1440;
    std::snprintf(buf, sizeof buf, "%02d:%02d", m / 60, m % 60);
    return buf;
}

std::string Value(double v) {
    char buf[32];
    if (std::fabs(v) >= 1000)
        std::snprintf(buf, sizeof buf, "%.0f", v);
    else
        std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

}  // namespace

double ElapsedStep(double spanMinutes, int ticks) {
    const double raw = spanMinutes / ticks;
    if (spanMinutes <= kMinuteAxisSpan) {
        for (double m : {1.0, 2.0, 5.0, 10.0, 15.0, 20.0, 30.0})
            if (raw <= m) return m;
        return 60;
    }
    for (double m : {60.0, 120.0, 180.0, 360.0, 720.0})
        if (raw <= m) return m;
    return NiceStep(spanMinutes / 60, ticks) * 60;
}

std::string HtmlEscape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string SvgLineChart(const std::string& title, const std::string& unit, const std::vector<ChartSeries>& series,
                         const std::vector<ChartMark>& marks, int startTime, const ChartAxes& axes) {
    double maxX = 1, maxY = 0;
    for (const ChartSeries& s : series)
        for (const auto& [x, y] : s.points) {
            maxX = std::max(maxX, x);
            maxY = std::max(maxY, y);
        }
    const double yStep = NiceStep(maxY > 0 ? maxY : 1, 5);
    maxY = std::max(yStep, std::ceil(maxY / yStep) * yStep);
    const double xStep = axes.elapsedHours ? ElapsedStep(maxX, 8) : std::max(1.0, NiceStep(maxX, 8));
    const bool inMinutes = axes.elapsedHours && maxX <= kMinuteAxisSpan;
    const std::string& xTitle = inMinutes && !axes.xTitleMinutes.empty() ? axes.xTitleMinutes : axes.xTitle;
    const double plotW = kWidth - kLeft - kRight, plotH = kHeight - kTop - kBottom;
    auto px = [&](double x) { return kLeft + x / maxX * plotW; };
    auto py = [&](double y) { return kTop + plotH - y / maxY * plotH; };

    std::ostringstream o;
    o << "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"chart\" viewBox=\"0 0 " << kWidth << " " << kHeight
      << "\" width=\"" << kWidth << "\" height=\"" << kHeight << "\" font-family=\"sans-serif\" font-size=\"11\">\n";
    o << "<text x=\"" << kLeft << "\" y=\"18\" font-size=\"14\" font-weight=\"bold\">" << HtmlEscape(title)
      << "</text>\n";
    for (int i = 0; i * yStep <= maxY + 1e-9; ++i) {
        const double y = i * yStep;
        o << "<line x1=\"" << kLeft << "\" x2=\"" << kWidth - kRight << "\" y1=\"" << Num(py(y)) << "\" y2=\""
          << Num(py(y)) << "\" stroke=\"#ddd\"/>";
        o << "<text x=\"" << kLeft - 6 << "\" y=\"" << Num(py(y) + 4) << "\" text-anchor=\"end\">" << Value(y)
          << "</text>\n";
    }
    // Counted, not summed: a sum of steps drifts off the round figures.
    for (int i = 0; i * xStep <= maxX + 1e-9; ++i) {
        const double x = i * xStep;
        o << "<line x1=\"" << Num(px(x)) << "\" x2=\"" << Num(px(x)) << "\" y1=\"" << kTop + plotH << "\" y2=\""
          << kTop + plotH + 4 << "\" stroke=\"#333\"/>";
        o << "<text x=\"" << Num(px(x)) << "\" y=\"" << kTop + plotH + 16 << "\" text-anchor=\"middle\">"
          << (!axes.elapsedHours ? Clock(startTime + static_cast<int>(x)) : inMinutes ? Value(x) : Value(x / 60))
          << "</text>\n";
    }
    if (!xTitle.empty())
        o << "<text x=\"" << Num(kLeft + plotW / 2) << "\" y=\"" << kHeight - 4 << "\" text-anchor=\"middle\">"
          << HtmlEscape(xTitle) << "</text>\n";
    o << "<text x=\"14\" y=\"" << Num(kTop + plotH / 2) << "\" transform=\"rotate(-90 14 " << Num(kTop + plotH / 2)
      << ")\" text-anchor=\"middle\">" << HtmlEscape(unit) << "</text>\n";
    o << "<rect x=\"" << kLeft << "\" y=\"" << kTop << "\" width=\"" << Num(plotW) << "\" height=\"" << Num(plotH)
      << "\" fill=\"none\" stroke=\"#333\"/>\n";
    // Tags in rows from the top of the plot: each goes in the first row where it clears the last
    // tag placed there, so marks minutes apart on a long run do not print over each other.
    std::vector<double> rowEnds;
    std::ostringstream tags;  // drawn over the curves
    constexpr double kRowHeight = 15, kCharWidth = 7;
    constexpr size_t kRows = 3;
    std::vector<const ChartMark*> byMinute;
    for (const ChartMark& m : marks) byMinute.push_back(&m);
    std::stable_sort(byMinute.begin(), byMinute.end(),
                     [](const ChartMark* a, const ChartMark* b) { return a->minute < b->minute; });
    for (const ChartMark* m : byMinute) {
        const double x = px(m->minute);
        o << "<line x1=\"" << Num(x) << "\" x2=\"" << Num(x) << "\" y1=\"" << kTop << "\" y2=\"" << kTop + plotH
          << "\" stroke=\"" << m->colour << "\" stroke-width=\"1\" stroke-dasharray=\"2 3\"><title>"
          << HtmlEscape(m->label) << "</title></line>\n";
        if (m->tag.empty()) continue;
        const double w = kCharWidth * static_cast<double>(m->tag.size()) + 6;
        // A tag at either end of the axis stays inside the plot.
        double tx = std::clamp(x, kLeft + w / 2 + 1, kLeft + plotW - w / 2 - 1);
        size_t row = 0;
        while (row < rowEnds.size() && rowEnds[row] > tx - w / 2) ++row;
        if (row >= kRows) {
            // Every row is taken here: the tag goes beside the last one of the row that ends first.
            row = static_cast<size_t>(std::min_element(rowEnds.begin(), rowEnds.end()) - rowEnds.begin());
            tx = std::min(std::max(tx, rowEnds[row] + w / 2), kLeft + plotW - w / 2 - 1);
        }
        if (row >= rowEnds.size()) rowEnds.resize(row + 1, -1e9);
        rowEnds[row] = tx + w / 2 + 2;
        const double y = kTop + 3 + kRowHeight * static_cast<double>(row);
        tags << "<g><title>" << HtmlEscape(m->label) << "</title><rect x=\"" << Num(tx - w / 2) << "\" y=\"" << Num(y)
          << "\" width=\"" << Num(w) << "\" height=\"13\" rx=\"3\" fill=\"#fff\" stroke=\"" << m->colour
          << "\"/><text x=\"" << Num(tx) << "\" y=\"" << Num(y + 10) << "\" text-anchor=\"middle\" fill=\"" << m->colour
          << "\" font-size=\"10\">" << HtmlEscape(m->tag) << "</text></g>\n";
    }
    double legendX = kLeft + 260;
    for (const ChartSeries& s : series) {
        o << "<polyline fill=\"none\" stroke=\"" << s.colour << "\" stroke-width=\"2\""
          << (s.dashed ? " stroke-dasharray=\"6 4\"" : "") << " points=\"";
        for (const auto& [x, y] : s.points) o << Num(px(x)) << "," << Num(py(y)) << " ";
        o << "\"><title>" << HtmlEscape(s.name) << "</title></polyline>\n";
        if (!axes.legend) continue;
        o << "<line x1=\"" << legendX << "\" x2=\"" << legendX + 22 << "\" y1=\"14\" y2=\"14\" stroke=\"" << s.colour
          << "\" stroke-width=\"2\"" << (s.dashed ? " stroke-dasharray=\"6 4\"" : "") << "/>";
        o << "<text x=\"" << legendX + 26 << "\" y=\"18\">" << HtmlEscape(s.name) << "</text>\n";
        legendX += 40 + 7.0 * static_cast<double>(s.name.size());
    }
    o << tags.str() << "</svg>\n";
    return o.str();
}

}  // namespace torvex
