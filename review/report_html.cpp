// The after-action review as one self-contained HTML page: headline, score, charts, timeline, maps.
#include "review/report_html.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "review/story.h"
#include "base/common.h"
#include "base/formats.h"
#include "display/output_files.h"
#include "review/attempts_html.h"
#include "review/ensemble_html.h"
#include "review/images.h"
#include "review/svg_chart.h"
#include "review/why_html.h"

namespace torvex {

namespace {

// Styles are inlined so the page needs no other file. The row classes action, event, stop and
// inject use the same colours as EntryColour, so a chart mark and its timeline row match.
const char* kStyle = R"(
body { font-family: sans-serif; margin: 24px; color: #222; max-width: 1100px; }
h1 { margin-bottom: 4px; } h2 { margin-top: 28px; border-bottom: 1px solid #ccc; }
.sub { color: #444; margin-top: 0; }
table { border-collapse: collapse; }
td, th { padding: 4px 10px; border-bottom: 1px solid #e4e4e4; text-align: left; vertical-align: top; }
th { background: #f3f3f3; }
.figures td:first-child { color: #555; }
.big { font-size: 20px; font-weight: bold; }
.verdict { font-size: 17px; margin: 10px 0; }
.better { color: #26a269; font-weight: bold; } .worse { color: #a51d2d; font-weight: bold; }
.maps { display: flex; flex-wrap: wrap; gap: 16px; }
figure { margin: 0; width: 300px; }
figure img { width: 300px; height: 300px; image-rendering: pixelated; border: 1px solid #999; display: block; }
figcaption { font-size: 12px; color: #444; }
figure.wide { width: 420px; } figure.wide img { width: 420px; height: 420px; }
.key { display: flex; flex-wrap: wrap; gap: 4px 18px; font-size: 13px; margin: 6px 0 12px; align-items: center; }
.key span.sw { display: inline-block; width: 14px; height: 14px; border: 1px solid #888; vertical-align: -2px; margin-right: 5px; }
.note { color: #555; font-size: 13px; }
.num { display: inline-block; min-width: 18px; padding: 0 3px; border: 1px solid currentColor; border-radius: 3px;
       text-align: center; font-size: 11px; }
.action { color: #1a5fb4; } .event { color: #8a5a00; } .stop { color: #a51d2d; } .inject { color: #613583; }
)";

// Display width of a map picture, CSS pixels.
constexpr int kPictureWidth = 300;

std::string Money(double v) {
    char buf[48];
    // Whole dollars with no separators: 1234.6 gives "$1235".
    std::snprintf(buf, sizeof buf, "$%.0f", v);
    return buf;
}

// A figure the panel showed (ShownHectares), to its tenth.
std::string Hectares(double shown) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.1f ha", shown);
    return buf;
}

std::string Duration(int minutes) {
    // 135 minutes give "2 h 15 min".
    return std::to_string(minutes / 60) + " h " + std::to_string(minutes % 60) + " min";
}

// "day 2, 13:05" of an elapsed minute.
std::string DayAndTime(int32_t startTime, int32_t minute) {
    // startTime plus the elapsed minute is the clock minute that DayText and TimeText read.
    return "day " + DayText(startTime + minute) + ", " + TimeText(startTime + minute);
}

ChartSeries Curve(const std::vector<MinuteRecord>& minutes, bool cost, const std::string& name, const std::string& colour,
                  bool dashed) {
    ChartSeries s{name, colour, dashed, {}};
    // Starts at minute 1, with the index serving as the elapsed minute on the x axis. Areas pass
    // through ShownHectares so the curve agrees with the panel's figures; costs are used as
    // recorded.
    for (size_t m = 1; m < minutes.size(); ++m)
        s.points.emplace_back(static_cast<double>(m), cost ? minutes[m].cost : ShownHectares(minutes[m].area));
    return s;
}

const char* EntryColour(const RecordEntry& e) {
    // Any kind other than Action, Inject and Stop takes the event colour.
    return e.kind == RecordEntry::Action   ? "#1a5fb4"
           : e.kind == RecordEntry::Inject ? "#613583"
           : e.kind == RecordEntry::Stop   ? "#a51d2d"
                                           : "#8a5a00";
}

// Each timeline entry is marked on the charts with its number in the timeline, the key to what it was.
std::vector<ChartMark> Marks(const RunStory& run) {
    std::vector<ChartMark> marks;
    for (size_t i = 0; i < run.timeline.size(); ++i) {
        const RecordEntry& e = run.timeline[i];
        // The mark's number i + 1 is the # shown in the timeline table for the same entry.
        marks.push_back({static_cast<double>(e.minute),
                         std::to_string(i + 1) + ": " + ElapsedText(e.minute) + " " + e.text, EntryColour(e),
                         std::to_string(i + 1)});
    }
    return marks;
}

void Headlines(std::ostringstream& o, const RunStory& run) {
    const Headline& h = run.headline;
    o << "<table class=\"figures\">\n";
    // The end as the panel showed it last, as the debrief and the timeline give it.
    o << "<tr><td>Hectares burned</td><td class=\"big\">" << Hectares(h.shownHectares) << "</td></tr>\n";
    o << "<tr><td>Total cost</td><td class=\"big\">" << Money(h.cost) << "</td></tr>\n";
    o << "<tr><td>Ignition to stop</td><td>" << Duration(h.shownMinute) << " (" << HtmlEscape(h.stop) << ")</td></tr>\n";
    // A negative containedMinute means the fire was never contained, and the cost at containment
    // is then not shown.
    o << "<tr><td>Contained</td><td>"
      << (h.containedMinute >= 0 ? Duration(h.containedMinute) + " (" + DayAndTime(run.startTime, h.containedMinute) +
                                       "): no cell burning and none lit again; cost then " + Money(h.costAtContainment)
                                 : std::string("not by the end of the run: the fire could still spread"))
      << "</td></tr>\n";
    // Shown only when the fire's last change came before the minute the run stopped.
    if (h.replayEnd < h.shownMinute)
        o << "<tr><td>Replay ends</td><td>" << Duration(h.replayEnd)
          << ", the fire's last change: the map did not change after that minute</td></tr>\n";
    std::string overrun;
    // Joins the names with ", ", the first one without a separator.
    for (const std::string& n : h.overrun) overrun += (overrun.empty() ? "" : ", ") + n;
    o << "<tr><td>Resources overrun</td><td>" << (overrun.empty() ? "none" : HtmlEscape(overrun)) << "</td></tr>\n";
    // One row per resource that built line, and one per resource that made drops.
    for (const auto& [name, metres] : h.fireline)
        o << "<tr><td>Fireline built</td><td>" << HtmlEscape(name) << ": " << metres << " m</td></tr>\n";
    for (const auto& [name, drops] : h.drops)
        o << "<tr><td>Drops made</td><td>" << HtmlEscape(name) << ": " << drops << (drops == 1 ? " drop" : " drops")
          << "</td></tr>\n";
    o << "</table>\n";
}

// What the action of timeline entry i saved, once weighed; "" for entries that are not weighed.
std::string SavedText(const RunStory& run, size_t i) {
    // Returns the first effect whose entry is i, found by a linear search over the effects for
    // each row.
    for (const ActionEffect& e : run.effects)
        if (e.entry == i) return SavedHectaresText(e.hectaresSaved) + ", " + SavedCostText(e.costSaved);
    return "";
}

void Timeline(std::ostringstream& o, const RunStory& run) {
    o << "<table class=\"timeline\"><tr><th>#</th><th>Elapsed</th><th>Day and time</th><th>What happened</th>"
      << (run.effects.empty() ? "" : "<th>Saved</th>") << "</tr>\n";
    for (size_t i = 0; i < run.timeline.size(); ++i) {
        const RecordEntry& e = run.timeline[i];
        const char* cls = e.kind == RecordEntry::Action ? "action"
                          : e.kind == RecordEntry::Stop ? "stop"
                          : e.kind == RecordEntry::Inject ? "inject"
                                                          : "event";
        o << "<tr class=\"" << cls << "\"><td><span class=\"num\">" << i + 1 << "</span></td><td>"
          << ElapsedText(e.minute) << "</td><td>" << DayAndTime(run.startTime, e.minute) << "</td><td>"
          << HtmlEscape(e.text) << "</td>" << (run.effects.empty() ? "" : "<td>" + SavedText(run, i) + "</td>")
          << "</tr>\n";
    }
    o << "</table>\n";
}

// A bar of a round length near a quarter of the picture's width, in metres.
std::string ScaleBar(const PictureCrop& crop, float cellSizeM, int shownWidth) {
    // No bar is drawn when the cell size is not positive.
    if (cellSizeM <= 0) return {};
    // Each cell is taken as two picture pixels across.
    const double metresPerPixel = cellSizeM / 2.0;
    const double across = crop.size * metresPerPixel;
    // For a 96-pixel crop of 30 m cells, across is 1440 m and a quarter of that is 360 m, so bar
    // starts at 100. Then 500 fits within 40% (576 m) and is taken.
    double bar = std::pow(10.0, std::floor(std::log10(across / 4)));
    for (double m : {5.0, 2.0, 1.0})
        if (bar * m <= across * 0.4) {
            bar *= m;
            break;
        }
    // Scaled from crop pixels to the shown width: 500 / 15 * 300 / 96 gives about 104 CSS pixels.
    const double width = bar / metresPerPixel * shownWidth / crop.size;
    char label[32];
    // A 512-pixel crop of the same cells gives across 7680 m; bar starts at 1000, 5000 exceeds
    // 3072 and 2000 does not, so the label is "2 km".
    if (bar >= 1000)
        std::snprintf(label, sizeof label, "%g km", bar / 1000);
    else
        std::snprintf(label, sizeof label, "%g m", bar);
    std::ostringstream o;
    o << "<svg class=\"scale\" width=\"" << shownWidth << "\" height=\"20\" font-family=\"sans-serif\" font-size=\"11\">"
      << "<path d=\"M1 6 V14 H" << 1 + width << " V6\" fill=\"none\" stroke=\"#222\" stroke-width=\"2\"/>"
      << "<text x=\"" << width + 8 << "\" y=\"15\">" << label << "</text></svg>";
    return o.str();
}

void Swatch(std::ostringstream& o, uint32_t colour, const char* meaning) {
    char css[16];
    // Map colours are 0x00BBGGRR, so the low byte is written first to give CSS #rrggbb.
    std::snprintf(css, sizeof css, "#%02x%02x%02x", colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
    o << "<span><span class=\"sw\" style=\"background:" << css << "\"></span>" << meaning << "</span>";
}

void MapKey(std::ostringstream& o) {
    o << "<div class=\"key\">";
    Swatch(o, kBurningRed, "burning");
    Swatch(o, kBlack, "burned");
    Swatch(o, kYellow, "fireline built or drop laid: no fuel left");
    Swatch(o, kWhite, "line ordered, not built yet");
    o << "</div>\n";
}

void Figure(std::ostringstream& o, const MapPicture& picture, const PictureCrop& crop, float cellSizeM,
            const std::string& caption, int width = kPictureWidth) {
    // Only 300 and 420 have CSS sizes: the default width uses the plain figure, and any other
    // width uses the wide class sized at 420. The crop is embedded as a base64 WebP data URI, and
    // the scale bar is drawn for the given width.
    o << (width == kPictureWidth ? "<figure>" : "<figure class=\"wide\">") << "<img alt=\"" << HtmlEscape(caption) << "\" src=\"data:image/webp;base64,"
      << Base64(EncodeWebp(picture, crop)) << "\">" << ScaleBar(crop, cellSizeM, width) << "<figcaption>"
      << HtmlEscape(caption) << "</figcaption></figure>\n";
}

std::string PictureCaption(const RunStory& run, const StoryPicture& p) {
    // The story's caption begins with the clock ("13:20 Arrive On Site"), which the day and time replace.
    std::string what = p.caption;
    // Drops a leading six-character "HH:MM ", recognised by its colon and space, so "13:20 Arrive
    // On Site" becomes "Arrive On Site"; a caption of six characters or fewer is kept whole.
    if (what.size() > 6 && what[2] == ':' && what[5] == ' ') what.erase(0, 6);
    return ElapsedText(p.minute) + " (" + DayAndTime(run.startTime, p.minute) + "): " + what;
}

void Maps(std::ostringstream& o, const RunStory& run, const PictureCrop& crop, const Baseline* unfought) {
    o << "<div class=\"maps\">\n";
    // Every picture gets the same crop, so the figures line up with one another.
    for (const StoryPicture& p : run.pictures) Figure(o, p.picture, crop, run.cellSizeM, PictureCaption(run, p));
    // The unfought fire comes last, and only when a baseline is given.
    if (unfought)
        Figure(o, unfought->picture, crop, run.cellSizeM,
               "The unfought fire at " + ElapsedText(run.headline.shownMinute) +
                   ": the lesson without any action, to the minute this run stopped");
    o << "</div>\n";
}

// The verdict of a comparison in words: how much more or less plan B burned and cost than plan A.
void Verdict(std::ostringstream& o, const RunStory& a, const RunStory& b) {
    const double areaA = a.headline.shownHectares, areaB = b.headline.shownHectares;
    // Rounded to the tenth shown, so a gap below 0.05 ha counts as none: 12.34 against 12.37 gives
    // 0 and prints "Both plans burned 12.3 ha."
    const double dHa = std::round((areaB - areaA) * 10) / 10;
    const int32_t dCost = b.headline.cost - a.headline.cost;
    o << "<p class=\"verdict\">";
    if (dHa == 0)
        o << "Both plans burned " << Hectares(areaA) << ".";
    else
        o << "Plan B burned " << Hectares(std::fabs(dHa)) << (dHa > 0 ? " more" : " less") << " than plan A: "
          << "<span class=\"better\">plan " << (dHa > 0 ? "A" : "B") << " did better</span> on the fire.";
    o << "<br>";
    if (dCost == 0)
        o << "Both cost " << Money(a.headline.cost) << ".";
    else
        o << "Plan B cost " << Money(std::abs(dCost)) << (dCost > 0 ? " more" : " less") << " than plan A.";
    o << "</p>\n";
}

std::string SignedHectares(double d) {
    char buf[48];
    // The + flag always writes a sign: 2 gives "+2.0 ha" and 0 gives "+0.0 ha".
    std::snprintf(buf, sizeof buf, "%+.1f ha", d);
    return buf;
}

// Money gets the absolute value so the sign is written once; zero gives "+$0".
std::string SignedMoney(int32_t d) { return (d < 0 ? "-" : "+") + Money(std::abs(d)); }

void Comparison(std::ostringstream& o, const RunStory& a, const RunStory& b) {
    o << "<h2>Plan A against plan B</h2>\n";
    Verdict(o, a, b);
    const double areaA = a.headline.shownHectares, areaB = b.headline.shownHectares;
    o << "<table class=\"figures\">\n<tr><th></th><th>Plan A: " << HtmlEscape(a.plan) << "</th><th>Plan B: "
      << HtmlEscape(b.plan) << "</th><th>B less A</th></tr>\n";
    o << "<tr><td>Hectares burned</td><td>" << Hectares(areaA) << "</td><td>" << Hectares(areaB) << "</td><td>"
      << SignedHectares(std::round((areaB - areaA) * 10) / 10) << "</td></tr>\n";
    o << "<tr><td>Total cost</td><td>" << Money(a.headline.cost) << "</td><td>" << Money(b.headline.cost) << "</td><td>"
      << SignedMoney(b.headline.cost - a.headline.cost) << "</td></tr>\n";
    o << "<tr><td>Ignition to stop</td><td>" << Duration(a.headline.shownMinute) << "</td><td>"
      << Duration(b.headline.shownMinute) << "</td><td></td></tr>\n";
    // Runs stop when the fire has no front left, which may be days after the last cell burned: the
    // costs at containment compare the plans' work on the fire rather than the lengths of the runs.
    auto contained = [](const Headline& h) {
        return h.containedMinute >= 0 ? Duration(h.containedMinute) + ", " + Money(h.costAtContainment)
                                      : std::string("not contained");
    };
    // The difference is given only when both runs were contained, so it never mixes a containment
    // cost with an end cost.
    o << "<tr><td>Contained, and the cost then</td><td>" << contained(a.headline) << "</td><td>" << contained(b.headline)
      << "</td><td>"
      << (a.headline.containedMinute >= 0 && b.headline.containedMinute >= 0
              ? SignedMoney(b.headline.costAtContainment - a.headline.costAtContainment)
              : std::string())
      << "</td></tr>\n</table>\n";
}

void DifferenceMap(std::ostringstream& o, const RunStory& a, const RunStory& b, const PictureCrop& crop) {
    // Both runs need pictures: plan A's first picture is the start both fires are compared
    // against, and each run's last picture is where its fire stopped.
    if (a.pictures.empty() || b.pictures.empty()) return;
    MapPicture diff;
    FireDifference(a.pictures.front().picture, a.pictures.back().picture, b.pictures.back().picture, diff);
    o << "<h3>Where the two fires differ</h3>\n<div class=\"key\">";
    Swatch(o, kOnlyAColour, "burned under plan A only");
    Swatch(o, kOnlyBColour, "burned under plan B only");
    Swatch(o, kBothColour, "burned under both");
    o << "</div>\n<div class=\"maps\">\n";
    // Drawn wide, at 420 CSS pixels, using plan A's cell size for the scale bar.
    Figure(o, diff, crop, a.cellSizeM, "Each plan's fire where it stopped: plan A at " +
                                           ElapsedText(a.pictures.back().minute) + ", plan B at " +
                                           ElapsedText(b.pictures.back().minute),
           420);
    o << "</div>\n";
}

}  // namespace

std::string ReportHtml(const RunStory& run, const Baseline* unfought, const RunStory* other) {
    std::ostringstream o;
    // The title gets only the lesson's file name, while the subheading below gives the whole path.
    const std::string lesson = std::filesystem::path(run.lesson).filename().string();
    o << "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n<title>After-action review: "
      << HtmlEscape(lesson) << "</title>\n<style>" << kStyle << "</style></head><body>\n";
    o << "<h1>After-action review</h1>\n<p class=\"sub\">";
    // Trainee and date appear only when they are given.
    if (!run.trainee.empty()) o << "Trainee: <b>" << HtmlEscape(run.trainee) << "</b>; ";
    if (!run.date.empty()) o << "date: " << HtmlEscape(run.date) << "; ";
    o << "lesson " << HtmlEscape(run.lesson) << "; " << (other ? "plan A: " : "plan: ") << HtmlEscape(run.plan);
    if (other) o << "; plan B: " << HtmlEscape(other->plan);
    o << "</p>\n";

    // Every map picture of the page is cut to the same square: where either plan's fire or the
    // unfought one went, with a margin.
    PictureCrop crop;
    // Without pictures the crop stays the default whole picture; with them, plan A's first picture
    // is the start that every collected picture, plan B's and the baseline's included, is compared
    // to.
    if (!run.pictures.empty()) {
        std::vector<const MapPicture*> seen;
        for (const StoryPicture& p : run.pictures) seen.push_back(&p.picture);
        if (other)
            for (const StoryPicture& p : other->pictures) seen.push_back(&p.picture);
        if (unfought) seen.push_back(&unfought->picture);
        crop = FireCrop(run.pictures.front().picture, seen);
    }

    o << "<h2>Headline" << (other ? " of plan A" : "") << "</h2>\n";
    Headlines(o, run);
    if (unfought) {
        const double unfoughtShown = unfought->shownHectares;
        // Both figures weigh this run's headline against the unfought fire; a cost per hectare
        // that is not positive reads as none saved.
        const double saved = HectaresSaved(run.headline, *unfought);
        o << "<h2>Score" << (other ? " of plan A" : "") << " against the unfought fire</h2>\n<table class=\"figures\">\n";
        o << "<tr><td>Unfought fire at the same minute</td><td>" << Hectares(unfoughtShown) << "</td></tr>\n";
        o << "<tr><td>Hectares saved</td><td class=\"big\">" << Hectares(saved) << "</td></tr>\n";
        const double perHa = CostPerHectareSaved(run.headline, *unfought);
        o << "<tr><td>Cost per hectare saved</td><td>" << (perHa > 0 ? Money(perHa) : std::string("none saved"))
          << "</td></tr>\n</table>\n";
        o << "<p class=\"note\">The score: "
          << (run.headline.containedMinute >= 0 ? "the cost at containment" : "the cost at the end, the fire not being contained")
          << " (" << Money(ScoredCost(run.headline))
          << ") over the hectares saved against the unfought fire, which costs nothing; lower is better.</p>\n";
    }
    if (other) {
        Comparison(o, run, *other);
        DifferenceMap(o, run, *other, crop);
    }

    // With no other run, the single series is labelled "This run".
    const std::string nameA = other ? "Plan A" : "This run", nameB = "Plan B";
    std::vector<ChartSeries> area{Curve(run.minutes, false, nameA, "#c01c28", false)};
    std::vector<ChartSeries> cost{Curve(run.minutes, true, nameA, "#1a5fb4", false)};
    if (other) {
        area.push_back(Curve(other->minutes, false, nameB, "#e66100", false));
        cost.push_back(Curve(other->minutes, true, nameB, "#26a269", false));
    }
    // The unfought fire gets a dashed area curve and no cost curve.
    if (unfought) area.push_back(Curve(unfought->minutes, false, "Unfought fire", "#777777", true));
    ChartAxes axes;
    axes.xTitle = "elapsed hours";
    axes.xTitleMinutes = "elapsed minutes";
    axes.elapsedHours = true;
    o << "<h2>Fire and cost over time</h2>\n<p class=\"note\">The numbered marks are the timeline's entries"
      << (other ? " of plan A" : "") << ".</p>\n";
    // Both charts carry plan A's marks only, matching the numbering of the timeline directly below
    // them.
    o << SvgLineChart("Hectares burned", "hectares", area, Marks(run), run.startTime, axes);
    o << SvgLineChart("Cost", "dollars", cost, Marks(run), run.startTime, axes);

    o << "<h2>Timeline" << (other ? " of plan A" : "") << "</h2>\n";
    Timeline(o, run);
    // Further sections of the review (what each action did, how sure the score is, the attempts)
    // go here, each rendered by its own file from the story's fields when the story carries them.
    o << WhyHtml(run);
    o << EnsembleSectionHtml(run);
    o << AttemptsHtml(run);
    // Map sections are left out when their run has no pictures; plan B's timeline is shown even
    // without its pictures.
    if (!run.pictures.empty()) {
        o << "<h2>The map" << (other ? " under plan A" : "") << "</h2>\n<p class=\"note\">Cut to where the fire"
          << (other || unfought ? "s" : "") << " went, the same for every picture on this page.</p>\n";
        MapKey(o);
        Maps(o, run, crop, unfought);
    }
    if (other) {
        if (!other->pictures.empty()) {
            o << "<h2>The map under plan B</h2>\n";
            MapKey(o);
            // Plan B's maps reuse plan A's crop so the pictures line up, and they are drawn
            // without the unfought figure.
            Maps(o, *other, crop, nullptr);
        }
        o << "<h2>Timeline of plan B</h2>\n";
        Timeline(o, *other);
    }
    o << "</body></html>\n";
    return o.str();
}

bool WriteReport(const RunStory& run, const Baseline* unfought, const RunStory* other, const std::string& path,
                 std::string* error) {
    // The whole page is built in memory and written in one call; the result and any error come
    // from WriteWholeFile.
    const std::string html = ReportHtml(run, unfought, other);
    return WriteWholeFile(path, html, error);
}

}  // namespace torvex
