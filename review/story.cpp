// The after-action review's material: headline, minutes, timeline, pictures, the unfought fire.
#include "review/story.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/headless.h"
#include "app/sim.h"
#include "base/common.h"
#include "lesson/lesson.h"

namespace torvex {

namespace {

int Count(const Sim& sim) {
    return std::min<int>(sim.roster.ResourceCount, static_cast<int>(sim.roster.Roster.size()) - 1);
}

Headline MakeHeadline(const Sim& sim, const Recorder& record) {
    Headline h;
    h.hectares = sim.fire.BurnedArea;
    float sum = 0;
    for (int i = 1; i <= Count(sim); ++i) sum += sim.roster.Roster[i].Cost;
    h.cost = Round32(sum);
    h.minutes = Round32(sim.run.SimTime);
    h.shownMinute = sim.clock.ShownElapsed;
    h.shownHectares = sim.clock.ShownArea >= 0 ? sim.clock.ShownArea : ShownHectares(sim.fire.BurnedArea);
    const std::vector<MinuteRecord>& history = sim.clock.MinuteHistory;
    // PaintCell leaves the replay's end at the minute after the one the fire last changed in.
    const int32_t last = std::max(sim.paint.ReplayLastMinute, 1);
    h.replayEnd = last;
    // Nothing burns, and the fire has no front left: it never changed after its last cell. With
    // fronts left it could still spread past the end, so it is not counted as contained.
    if (sim.fire.BurningCount == 0 && (sim.run.FireStopped || sim.fire.ActiveCount == 0) && sim.paint.count > 0) {
        h.containedMinute = std::min(last - 1, h.shownMinute);
        const size_t entry = std::min<size_t>(static_cast<size_t>(last), history.size() - 1);
        h.costAtContainment = Round32(history[entry].cost);
        h.hectaresAtContainment = h.shownHectares;
    }
    for (const RecordEntry& e : record.Entries())
        if (e.kind == RecordEntry::Stop || (e.kind == RecordEntry::Action && e.action.what == "stop") ||
            e.text == "Simulation Terminated")
            h.stop = e.text;
    for (int i = 1; i <= Count(sim); ++i) {
        const Resource& r = sim.roster.Roster[i];
        const std::string name = Trim(r.Name), kind = Trim(r.Kind);
        if (r.Status == "Fatality") h.overrun.push_back(name);
        // Only what was used: a resource that built nothing or dropped nothing is no headline.
        if (kind == "Crew" || kind == "Equipment") {
            const int32_t metres = Round32(record.LineBuiltPixels(i) * sim.fire.CellSize / 2.0);
            if (metres > 0) h.fireline.emplace_back(name, metres);
        } else if (kind == "Tanker" || kind == "Helicopter") {
            int drops = 0;
            for (const RecordEntry& e : record.Entries())
                drops += e.kind == RecordEntry::Action && Trim(e.action.resource) == name &&
                         (e.action.what == "tanker" || e.action.what == "helicopter");
            if (drops > 0) h.drops.emplace_back(name, drops);
        }
    }
    return h;
}

// Everything one in-process run owns.
struct Quiet {
    HeadlessUi ui;
    SystemClock wall;
    Sim sim{ui, wall};
};

}  // namespace

std::string ClockText(int32_t startTime, int32_t minute) { return TimeText(startTime + minute); }

void PictureAtMinute(const Sim& sim, int32_t minute, MapPicture& out, const std::vector<DraftSpan>* drafts) {
    const PaintLogState& log = sim.paint;
    out.pixels = sim.picture.pixels;
    // The map before the run: each logged pixel's colour before its first record. Pixels never
    // logged are the map's own on the live picture too.
    std::vector<bool> seen(out.pixels.size(), false);
    for (int32_t k = 1; k <= log.count; ++k) {
        const PaintRecord& r = log.PaintLog[k];
        if (!MapPicture::Inside(r.x, r.y)) continue;
        const size_t at = static_cast<size_t>(r.y) * MapPicture::kSize + r.x;
        if (!seen[at]) out.pixels[at] = r.previous;
        seen[at] = true;
    }
    auto draft = [&](int32_t k) {
        if (!drafts) return false;
        for (const DraftSpan& d : *drafts)
            if (k >= d.from && k <= d.to && d.doneMinute > minute) return true;
        return false;
    };
    for (int32_t k = 1; k <= log.count; ++k) {
        const PaintRecord& r = log.PaintLog[k];
        if (r.time > minute) break;
        if (MapPicture::Inside(r.x, r.y) && !draft(k)) out.pixels[static_cast<size_t>(r.y) * MapPicture::kSize + r.x] = r.colour;
    }
}

RunStory TellRun(const Sim& sim, const Recorder& record, const std::string& plan, bool pictures, size_t maxPictures) {
    RunStory s;
    s.lesson = sim.lesson.LessonPath;
    s.plan = plan;
    s.startTime = sim.run.StartTime;
    s.cellSizeM = sim.fire.CellSize;
    s.headline = MakeHeadline(sim, record);
    s.minutes = sim.clock.MinuteHistory;
    s.timeline = record.Entries();
    if (!pictures) return s;

    std::vector<std::pair<int32_t, std::string>> moments;
    int arrival = -1;
    for (const RecordEntry& e : s.timeline) {
        if (e.text.rfind("Ignition", 0) == 0 && moments.empty()) moments.emplace_back(e.minute, e.text);
        if (e.text == "Arrive On Site" && arrival < 0) {
            arrival = e.minute;
            moments.emplace_back(e.minute, e.text);
        }
    }
    std::vector<std::pair<int32_t, std::string>> acts;
    for (const RecordEntry& e : s.timeline)
        if ((e.kind == RecordEntry::Action && e.action.what != "callup" && e.action.what != "release") ||
            (e.kind == RecordEntry::Inject && e.action.inject.kind == Inject::Spot))
            acts.emplace_back(e.minute, e.text);
    // Keep room for the end; beyond that, the first actions (the plan takes shape early).
    const size_t room = maxPictures > moments.size() + 1 ? maxPictures - moments.size() - 1 : 0;
    if (acts.size() > room) acts.resize(room);
    moments.insert(moments.end(), acts.begin(), acts.end());
    moments.emplace_back(s.headline.shownMinute, s.headline.stop.empty() ? "The end" : s.headline.stop);
    std::stable_sort(moments.begin(), moments.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [minute, text] : moments) {
        StoryPicture p;
        p.minute = minute;
        p.caption = ClockText(s.startTime, minute) + " " + text;
        PictureAtMinute(sim, minute, p.picture, &record.Drafts());
        s.pictures.push_back(std::move(p));
    }
    return s;
}

bool RunUnfought(const Sim& sim, int32_t minuteLimit, Baseline& out, std::string* error, MinuteLimit limitKind) {
    auto q = std::make_unique<Quiet>();
    q->sim.programDir = sim.programDir;
    q->sim.unpaced = true;
    // A received lesson has no file to read again.
    const bool loaded = sim.lesson.Bytes.empty()
                            ? LoadHeadlessLesson(q->sim, q->ui, sim.lesson.LessonPath, error)
                            : LoadHeadlessLessonBytes(q->sim, q->ui, sim.lesson.Bytes, sim.lesson.LessonPath, error);
    if (!loaded) return false;
    // An instructor's injects belong to the scenario, not to the trainee: the unfought fire gets them
    // too, each in the first pass whose fire time has reached the trainee's: while the trainee's
    // fire is the unfought one, that is the very pass it came in, so doing nothing saves nothing.
    const std::vector<AppliedInject>& injects = sim.injects.applied;
    size_t next = 0;
    q->ui.onEvents = [&] {
        if (q->sim.yield.place != RunPlace::BetweenPasses) return;
        for (; next < injects.size() && q->sim.run.SimTime >= injects[next].simTime; ++next)
            if (injects[next].effect.rfind("refused", 0) != 0) QueueInject(q->sim, injects[next].inject);
    };
    // An instructor's end stops it where it stopped the trainee, which may lie past the minute
    // limit's rounding: the limit would cut the unfought fire a step short.
    const bool ended = std::any_of(injects.begin(), injects.end(), [](const AppliedInject& a) {
        return a.inject.kind == Inject::End && a.effect.rfind("refused", 0) != 0;
    });
    HeadlessResult r = RunHeadless(q->sim, q->ui, ended ? 0 : std::max(minuteLimit, 1), {}, {}, {}, limitKind);
    out.hectares = r.hectares;
    out.shownHectares = q->sim.clock.ShownArea >= 0 ? q->sim.clock.ShownArea : ShownHectares(r.hectares);
    out.shownMinute = q->sim.clock.ShownElapsed;
    out.burnedCells = r.burnedCells;
    out.minutes = q->sim.clock.MinuteHistory;
    out.picture = q->sim.picture;
    out.simTime = q->sim.run.SimTime;
    return true;
}

double HectaresSaved(const Headline& h, const Baseline& b) {
    return std::round((b.shownHectares - h.shownHectares) * 10.0) / 10.0;
}

int32_t ScoredCost(const Headline& h) { return h.containedMinute >= 0 ? h.costAtContainment : h.cost; }

double CostPerHectareSaved(const Headline& h, const Baseline& b) {
    const double saved = HectaresSaved(h, b);
    return saved > 0 ? ScoredCost(h) / saved : 0.0;
}

}  // namespace torvex
