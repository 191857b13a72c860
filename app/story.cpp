// The after-action review's material: headline, minutes, timeline, pictures, the unfought fire.
#include "app/story.h"

#include <algorithm>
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
    for (const RecordEntry& e : record.Entries())
        if (e.kind == RecordEntry::Stop || (e.kind == RecordEntry::Action && e.action.what == "stop") ||
            e.text == "Simulation Terminated")
            h.stop = e.text;
    for (int i = 1; i <= Count(sim); ++i) {
        const Resource& r = sim.roster.Roster[i];
        const std::string name = Trim(r.Name), kind = Trim(r.Kind);
        if (r.Status == "Fatality") h.overrun.push_back(name);
        if (kind == "Crew" || kind == "Equipment") {
            h.fireline.emplace_back(name, Round32(record.LineBuiltPixels(i) * sim.fire.CellSize / 2.0));
        } else if (kind == "Tanker" || kind == "Helicopter") {
            int drops = 0;
            for (const RecordEntry& e : record.Entries())
                drops += e.kind == RecordEntry::Action && Trim(e.action.resource) == name &&
                         (e.action.what == "tanker" || e.action.what == "helicopter");
            h.drops.emplace_back(name, drops);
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

void PictureAtMinute(const Sim& sim, int32_t minute, MapPicture& out) {
    const PaintLogState& log = sim.paint;
    out.pixels = sim.picture.pixels;
    // Undo, newest first, what came later; records outside the picture have nothing to undo.
    for (int32_t k = log.count; k >= 1; --k) {
        const PaintRecord& r = log.PaintLog[k];
        if (r.time <= minute) break;
        if (MapPicture::Inside(r.x, r.y)) out.pixels[r.y * MapPicture::kSize + r.x] = r.previous;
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
    moments.emplace_back(Round32(sim.run.SimTime), s.headline.stop.empty() ? "The end" : s.headline.stop);
    std::stable_sort(moments.begin(), moments.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [minute, text] : moments) {
        StoryPicture p;
        p.minute = minute;
        p.caption = ClockText(s.startTime, minute) + " " + text;
        PictureAtMinute(sim, minute, p.picture);
        s.pictures.push_back(std::move(p));
    }
    return s;
}

bool RunUnfought(const Sim& sim, int32_t minuteLimit, Baseline& out, std::string* error) {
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
    HeadlessResult r = RunHeadless(q->sim, q->ui, ended ? 0 : std::max(minuteLimit, 1));
    out.hectares = r.hectares;
    out.burnedCells = r.burnedCells;
    out.minutes = q->sim.clock.MinuteHistory;
    out.picture = q->sim.picture;
    out.simTime = q->sim.run.SimTime;
    return true;
}

double CostPerHectareSaved(const Headline& h, const Baseline& b) {
    const double saved = static_cast<double>(b.hectares) - h.hectares;
    return saved > 0 ? h.cost / saved : 0.0;
}

}  // namespace torvex
