// What each action did: the run retold without it, each retelling a Sim of its own on a worker thread.
#include "review/what_if.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "app/actions.h"
#include "app/headless.h"
#include "app/recorder.h"
#include "app/sim.h"
#include "base/common.h"
#include "base/formats.h"
#include "base/json_fields.h"
#include "base/worker_pool.h"
#include "resources/drops.h"
#include "ui/clock.h"

namespace torvex {

namespace {

// Everything one retelling owns.
struct Quiet {
    HeadlessUi ui;
    SystemClock wall;
    Sim sim{ui, wall};
};

int Count(const Sim& sim) {
    return std::min<int>(sim.roster.ResourceCount, static_cast<int>(sim.roster.Roster.size()) - 1);
}

int32_t PanelCost(const Sim& sim) {
    float sum = 0;
    for (int i = 1; i <= Count(sim); ++i) sum += sim.roster.Roster[i].Cost;
    return Round32(sum);
}

int16_t Nearest(double v) { return static_cast<int16_t>(std::nearbyint(v)); }

bool IsLine(const std::string& what) { return what == "crew" || what == "equipment" || what == "tanker"; }

// Fire that reached a cell after the line was drawn got through the line there; what burned
// before was ground the line was drawn over.
bool BurnedAfter(const Sim& sim, int cx, int cy, float drawn) {
    if (cx < 0 || cy < 0 || cx >= sim.fire.GridWidth || cy >= sim.fire.GridHeight) return false;
    const float a = sim.fire.Cell(cx, cy).ArrivalTime;
    return a < 0 && -a >= drawn;
}

void MarkLine(const Sim& sim, const RecordEntry& e, ActionEffect& effect) {
    const ScriptedAction& a = e.action;
    if (!IsLine(a.what) || a.points.empty()) return;
    std::vector<std::array<int16_t, 2>> pixels;
    if (a.what == "tanker") {
        if (a.points.size() < 2) return;
        // A drop line is cut at the class's drop length, counted from the press.
        float most = 0;
        for (int i = 1; i <= Count(sim); ++i)
            if (Trim(sim.roster.Roster[i].Name) == Trim(a.resource) && sim.fire.CellSize > 0)
                most = MaxDropPixels(sim.roster.Roster[i].DropLength, sim.fire.CellSize);
        const double px = Nearest(a.points[0][0]), py = Nearest(a.points[0][1]);
        for (const auto& p : LinePixels({a.points[0], a.points[1]})) {
            if (std::hypot(p[0] - px, p[1] - py) > most) break;
            pixels.push_back(p);
        }
    } else {
        pixels = LinePixels(a.points);
    }
    if (pixels.empty()) return;
    effect.line = {pixels.front(), pixels.back()};
    if (a.what != "tanker")
        for (size_t k = 1; k + 1 < a.points.size(); ++k)
            effect.line.insert(effect.line.end() - 1, {Nearest(a.points[k][0]), Nearest(a.points[k][1])});
    const float drawn = static_cast<float>(e.minute) - 0.5f;
    std::set<std::array<int16_t, 2>> seen;
    for (const auto& p : pixels) {
        const std::array<int16_t, 2> cell{static_cast<int16_t>(p[0] / 2), static_cast<int16_t>(p[1] / 2)};
        if (seen.insert(cell).second && BurnedAfter(sim, cell[0], cell[1], drawn)) effect.crossed.push_back(cell);
    }
    // Beyond each end, on along the line's last stretch: ten cells, past the cells its width cleared.
    auto beyond = [&](const std::array<int16_t, 2>& end, const std::array<int16_t, 2>& back) {
        double dx = end[0] - back[0], dy = end[1] - back[1];
        const double length = std::hypot(dx, dy);
        if (length == 0) return;
        dx /= length;
        dy /= length;
        for (int k = 2; k <= 10; ++k) {
            const int cx = static_cast<int>(std::floor((end[0] + dx * 2 * k) / 2));
            const int cy = static_cast<int>(std::floor((end[1] + dy * 2 * k) / 2));
            const std::array<int16_t, 2> cell{static_cast<int16_t>(cx), static_cast<int16_t>(cy)};
            if (seen.insert(cell).second && BurnedAfter(sim, cx, cy, drawn)) effect.round.push_back(cell);
        }
    };
    const size_t n = pixels.size(), reach = std::min<size_t>(n - 1, 8);
    beyond(pixels.back(), pixels[n - 1 - reach]);
    beyond(pixels.front(), pixels[reach]);
}

struct Retold {
    double hectares = 0;
    int32_t cost = 0;
    int32_t unbilled = 0;  // dollars the resources overrun in it were not billed from their overrun to the stop
    int refused = 0;
    std::string error;
};

// The record retold with the entries `drop` says to leave out, as torvex-run retells a record.
Retold Retell(const WhatIfInput& in, const nlohmann::json& record, const std::function<bool(size_t)>& drop,
              const std::atomic<bool>* cancel) {
    Retold out;
    auto q = std::make_unique<Quiet>();
    Sim& sim = q->sim;
    sim.programDir = in.programDir;
    sim.unpaced = true;
    const bool loaded = in.lessonBytes.empty()
                            ? LoadHeadlessLesson(sim, q->ui, in.lessonPath, &out.error)
                            : LoadHeadlessLessonBytes(sim, q->ui, in.lessonBytes, in.lessonPath, &out.error);
    if (!loaded) return out;
    nlohmann::json without = record;
    auto& list = without["actions"];
    list = nlohmann::json::array();
    for (size_t k = 0; k < record["actions"].size(); ++k)
        if (!drop(k)) list.push_back(record["actions"][k]);
    ActionScript script;
    if (!ParseActions(without.dump(), script, &out.error) || !CheckActions(sim, script, &out.error)) return out;
    std::ostringstream warn;  // what the retelling refused is counted below, not printed
    q->ui.onEvents = [&] { ApplyActionsAtPoint(sim, script, warn, "what-if"); };
    HeadlessPlay play(sim, q->ui, 0, [&](Sim& s, int32_t minute) { ApplyDueActions(s, script, minute, warn, "what-if"); });
    // To the minute this run stopped at; its Stop and an instructor's end are in the record. A run the
    // loop stopped itself had every pass that began in its last shown minute (the last clock update,
    // the fire found out, the lesson's end); one cut at a minute limit had those that began before it.
    const int32_t shown = Round32(in.stopTime), limit = static_cast<int32_t>(std::floor(in.stopTime));
    auto before = [&] {
        return in.passAtStop ? Round32(sim.run.SimTime) <= shown : sim.run.SimTime < static_cast<float>(limit);
    };
    // The resources' minute beat at each one's overrun: it was billed that minute and none after.
    std::vector<int32_t> overrunBeat(sim.roster.Roster.size(), -1);
    auto noteOverruns = [&] {
        for (int i = 1; i <= Count(sim); ++i)
            if (overrunBeat[i] < 0 && sim.roster.Roster[i].Status == "Fatality") overrunBeat[i] = sim.clock.ResourceMinutes;
    };
    while (before() && play.Pass()) {
        if (cancel && cancel->load(std::memory_order_relaxed)) return out;
        noteOverruns();
    }
    noteOverruns();
    double unbilled = 0;
    for (int i = 1; i <= Count(sim); ++i)
        if (overrunBeat[i] >= 0)
            unbilled += static_cast<double>(sim.roster.Roster[i].HourlyCost) / 60.0 * (sim.clock.ResourceMinutes - overrunBeat[i]);
    out.unbilled = Round32(unbilled);
    WarnUnfinishedActions(script, warn, "what-if");
    for (const ScriptedAction& a : script.actions) out.refused += a.done && !a.applied && a.what != "inject";
    out.hectares = ShownHectares(sim.fire.BurnedArea);
    out.cost = PanelCost(sim);
    return out;
}

}  // namespace

std::string RefusedText(const ActionEffect& e) {
    if (!e.refused) return "";
    return std::to_string(e.refused) + (e.refused == 1 ? " later action" : " later actions") +
           " could not be done without it";
}

std::string OverrunCostText(int32_t dollars) {
    if (dollars == 0) return "";
    const std::string amount = "$" + std::to_string(dollars > 0 ? dollars : -static_cast<int64_t>(dollars));
    return dollars > 0 ? amount + " not billed after the overrun (not counted as saved)"
                       : amount + " billed by a resource not overrun (not counted as cost)";
}

std::string OverrunText(const ActionEffect& e) {
    std::string out = OverrunCostText(e.overrunCost);
    if (e.overrunCostAlone != e.overrunCost) {
        const std::string alone = OverrunCostText(e.overrunCostAlone);
        out += (out.empty() ? "" : "; ") + (alone.empty() ? std::string("none alone") : "alone " + alone);
    }
    return out;
}

std::string ThroughText(const ActionEffect& e) {
    std::string crossed, round;
    if (!e.crossed.empty()) crossed = "crossed it at " + std::to_string(e.crossed.size()) + (e.crossed.size() == 1 ? " cell" : " cells");
    if (!e.round.empty())
        round = "went round it at " + std::to_string(e.round.size()) + (e.round.size() == 1 ? " cell" : " cells") +
                " beyond its ends";
    if (crossed.empty() && round.empty()) return "";
    return "the fire " + crossed + (crossed.empty() || round.empty() ? "" : " and ") + round;
}

bool IsAnalysedAction(const RecordEntry& e) { return e.kind == RecordEntry::Action && e.action.what != "stop"; }

std::vector<std::array<int16_t, 2>> LinePixels(const std::vector<std::array<float, 2>>& points) {
    std::vector<std::array<int16_t, 2>> out;
    if (points.empty()) return out;
    out.push_back({Nearest(points[0][0]), Nearest(points[0][1])});
    for (size_t k = 1; k < points.size(); ++k) {
        // The rasteriser of the ground line: one point per step of the longer axis.
        const double lx = out.back()[0], ly = out.back()[1], x = points[k][0], y = points[k][1];
        if (x == lx && y == ly) continue;
        if (std::abs(x - lx) > std::abs(y - ly)) {
            const double m = (y - ly) / (x - lx), b = y - m * x, s = x > lx ? 1 : -1;
            for (double X = lx + s; s > 0 ? X <= x : X >= x; X += s) out.push_back({Nearest(X), Nearest(b + m * X)});
        } else {
            const double s = y > ly ? 1 : -1;
            for (double Y = ly + s; s > 0 ? Y <= y : Y >= y; Y += s)
                out.push_back({Nearest(x == lx ? x : lx + (Y - ly) * (x - lx) / (y - ly)), Nearest(Y)});
        }
    }
    return out;
}

MapPicture EndPicture(const Sim& sim) {
    MapPicture out = sim.picture;
    // Replay at minute m has undone the records of m and later; done again in order, they end as the run did.
    const PaintLogState& log = sim.paint;
    for (int32_t k = 1; k <= log.count; ++k) {
        const PaintRecord& r = log.PaintLog[k];
        if (r.time >= log.ReplayMinute && MapPicture::Inside(r.x, r.y))
            out.pixels[r.y * MapPicture::kSize + r.x] = r.colour;
    }
    return out;
}

bool LinesBox(const std::vector<ActionEffect>& effects, PixelBox& box, int margin, int least) {
    int x0 = MapPicture::kSize, y0 = MapPicture::kSize, x1 = -1, y1 = -1;
    auto take = [&](int x, int y) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    };
    for (const ActionEffect& e : effects) {
        for (const auto& p : e.line) take(p[0], p[1]);
        for (const auto* cells : {&e.crossed, &e.round})
            for (const auto& c : *cells) take(c[0] * 2, c[1] * 2);
    }
    if (x1 < 0) return false;
    x0 -= margin;
    y0 -= margin;
    x1 += margin + 1;
    y1 += margin + 1;
    // A small region still shows enough around it to see where it lies.
    if (x1 - x0 < least) x0 -= (least - (x1 - x0)) / 2, x1 = x0 + least;
    if (y1 - y0 < least) y0 -= (least - (y1 - y0)) / 2, y1 = y0 + least;
    box.x0 = std::max(x0, 0);
    box.y0 = std::max(y0, 0);
    box.x1 = std::min(x1, MapPicture::kSize);
    box.y1 = std::min(y1, MapPicture::kSize);
    return true;
}

WhatIfInput WhatIfFrom(const Sim& sim, const Recorder& record) {
    WhatIfInput in;
    in.programDir = sim.programDir;
    in.lessonPath = sim.lesson.LessonPath;
    in.lessonBytes = sim.lesson.Bytes;
    in.record = record.Json().dump();
    in.stopTime = sim.run.SimTime;
    in.hectares = ShownHectares(sim.fire.BurnedArea);
    in.cost = PanelCost(sim);
    const std::vector<RecordEntry>& entries = record.Entries();
    // A minute limit leaves the run running; anything else stops it.
    in.passAtStop = sim.run.RunState != "RUN";
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!IsAnalysedAction(entries[i])) continue;
        ActionEffect e;
        e.entry = i;
        MarkLine(sim, entries[i], e);
        in.effects.push_back(std::move(e));
    }
    return in;
}

bool RunWhatIf(const WhatIfInput& in, int jobs, std::vector<ActionEffect>& out, std::string* error,
               const std::atomic<bool>* cancel) {
    nlohmann::json record;
    JsonTextFault unread;
    if (!ParseJsonText(in.record, record, unread) || !record.is_object() || !record.contains("actions") || !record["actions"].is_array()) {
        if (error) *error = "the run's record cannot be read";
        return false;
    }
    const size_t n = in.effects.size();
    for (const ActionEffect& e : in.effects)
        if (e.entry >= record["actions"].size()) {
            if (error) *error = "the run's record has no entry " + std::to_string(e.entry);
            return false;
        }
    // The analysed entries, and for each the call-ups of its resource before it: a line or drop
    // alone is that resource's call-up and the action, or it would be refused for want of a crew.
    std::vector<bool> analysed(record["actions"].size(), false);
    for (const ActionEffect& e : in.effects) analysed[e.entry] = true;
    auto needs = [&](size_t k, size_t i) {
        const nlohmann::json& a = record["actions"][k];
        const nlohmann::json& b = record["actions"][i];
        return k < i && a.value("do", "") == "callup" && a.value("resource", "") == b.value("resource", "");
    };
    // Runs 0..n-1: without each action; n..2n-1: each alone; 2n: none of them; 2n+1: all of them (this
    // run retold, for what its overrun resources were not billed).
    std::vector<Retold> runs(2 * n + 2);
    try {
        const bool done = RunJobs(
            runs.size(), WorkerThreads(jobs, runs.size()),
            [&](size_t i, int) {
                if (i < n) {
                    const size_t skip = in.effects[i].entry;
                    runs[i] = Retell(in, record, [&](size_t k) { return k == skip; }, cancel);
                } else if (i < 2 * n) {
                    const size_t only = in.effects[i - n].entry;
                    runs[i] = Retell(
                        in, record, [&](size_t k) { return analysed[k] && k != only && !needs(k, only); }, cancel);
                } else if (i == 2 * n) {
                    runs[i] = Retell(in, record, [&](size_t k) { return analysed[k]; }, cancel);
                } else {
                    runs[i] = Retell(in, record, [](size_t) { return false; }, cancel);
                }
            },
            cancel);
        if (!done) {
            if (error) *error = "cancelled";
            return false;
        }
    } catch (const std::exception& e) {
        if (error) *error = std::string("a run without an action failed: ") + e.what();
        return false;
    }
    for (const Retold& r : runs)
        if (!r.error.empty()) {
            if (error) *error = r.error;
            return false;
        }
    out = in.effects;
    for (size_t i = 0; i < n; ++i) {
        // Saved is the difference of two shown figures, so it is the difference the reader sees.
        out[i].hectaresSaved = std::round((runs[i].hectares - in.hectares) * 10) / 10;
        // A crew the action led into the fire stops costing: that difference is the overrun's, not a saving.
        out[i].overrunCost = runs[2 * n + 1].unbilled - runs[i].unbilled;
        out[i].costSaved = runs[i].cost - in.cost - out[i].overrunCost;
        out[i].refused = runs[i].refused;
        out[i].hectaresSavedAlone = std::round((runs[2 * n].hectares - runs[n + i].hectares) * 10) / 10;
        out[i].overrunCostAlone = runs[n + i].unbilled - runs[2 * n].unbilled;
        out[i].costSavedAlone = runs[2 * n].cost - runs[n + i].cost - out[i].overrunCostAlone;
    }
    return true;
}

bool AnalyseActions(const Sim& sim, const Recorder& record, int jobs, RunStory& story, std::string* error) {
    return RunWhatIf(WhatIfFrom(sim, record), jobs, story.effects, error);
}

}  // namespace torvex
