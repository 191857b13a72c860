// The review's "How sure" section: the spread of the hectares over the weather variants and the
// burn-probability maps of the plan and of the unfought fire.
#include "review/ensemble_html.h"

#include <sstream>

#include "review/ensemble.h"
#include "review/story.h"
#include "base/formats.h"
#include "review/images.h"
#include "review/svg_chart.h"

namespace torvex {

namespace {

// The colour holds red in its low byte, green in the next and blue in the third, and is written as
// #rrggbb. For example, 0x0000FF gives "#ff0000". The buffer fits '#', six hex digits and the
// terminator.
std::string Colour(uint32_t c) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    return buf;
}

// One table row: the escaped caption, then the 10 % figure, the median in bold and the 90 %
// figure, each taken from Spread and formatted by FigureText for that figure.
void Row(std::ostringstream& o, const EnsembleResult& r, EnsembleFigure f, const std::string& caption) {
    const SpreadFigures s = Spread(r, f);
    o << "<tr><td>" << HtmlEscape(caption) << "</td><td>" << FigureText(f, s.p10) << "</td><td><b>"
      << FigureText(f, s.median) << "</b></td><td>" << FigureText(f, s.p90) << "</td></tr>\n";
}

// The shaded map is encoded as WebP at quality 90 and inlined as a base64 data URI, so the page
// carries its own image. The caption serves as both alt text and figcaption.
void Map(std::ostringstream& o, const EnsembleStory& e, const std::vector<int32_t>& counts, const std::string& caption) {
    o << "<figure><img alt=\"" << HtmlEscape(caption) << "\" src=\"data:image/webp;base64,"
      << Base64(EncodeWebp(ProbabilityPicture(e.map, e.result, counts), 90)) << "\"><figcaption>"
      << HtmlEscape(caption) << "</figcaption></figure>\n";
}

}  // namespace

std::string EnsembleSectionHtml(const RunStory& run) {
    // An empty string lets the caller append the section whether or not the story has an ensemble.
    if (!run.ensemble) return {};
    const EnsembleStory& e = *run.ensemble;
    const EnsembleResult& r = e.result;
    std::ostringstream o;
    o << "<h2>How sure</h2>\n<p>The plan and the unfought fire, run again under " << r.variants.size()
      << " variants of the lesson's weather (seed " << r.seed << "): " << HtmlEscape(SpreadDescription())
      << ". The actions are carried out at their minutes. Each figure below is one variant's: 10 % of the variants "
         "came out at or below the first column, half at or below the median, 90 % at or below the last.</p>\n";
    o << "<table class=\"figures\"><tr><th></th><th>10 %</th><th>Median</th><th>90 %</th></tr>\n";
    for (const auto& [figure, caption] : SpreadCaptions()) Row(o, r, figure, caption);
    o << "</table>\n";
    int refused = 0;
    // A bool adds 1, so this counts variants with at least one refused action, not the actions
    // themselves.
    for (const VariantResult& v : r.variants) refused += v.skipped > 0;
    if (refused)
        o << "<p>In " << refused << " of the variants an action could not be carried out at its minute.</p>\n";
    o << "<p>How often each cell burned:</p>\n<div class=\"maps\">\n";
    Map(o, e, r.planBurned, "With the plan");
    Map(o, e, r.unfoughtBurned, "Unfought fire");
    o << "</div>\n<p>";
    // One small swatch per probability class, lowest first, each followed by its caption.
    for (const auto& [colour, text] : ProbabilityKey())
        o << "<span style=\"display:inline-block;width:14px;height:14px;vertical-align:middle;background:"
          << Colour(colour) << ";border:1px solid #888\"></span> " << HtmlEscape(text) << " &nbsp; ";
    o << "of the variants</p>\n";
    return o.str();
}

}  // namespace torvex
