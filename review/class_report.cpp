// The class debrief: the seats' records retold side by side on worker threads, ranked against the
// unfought fire, and written as one self-contained page.
#include "review/class_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "review/story.h"
#include "base/common.h"
#include "base/formats.h"
#include "base/input_file.h"
#include "base/json_fields.h"
#include "base/plain_text.h"
#include "base/worker_pool.h"
#include "display/ground_view.h"
#include "review/plan_run.h"
#include "lesson/file_kind.h"

namespace torvex {

namespace fs = std::filesystem;

namespace {

// What the retelling writes before its messages; taken off again, as the seat's line names the seat.
constexpr const char* kTeller = "class";

constexpr int kMaxThreads = 8;
// Around the fires on the cropped maps: room for the lines and drops beside them.
constexpr int kCropMargin = 24;   // picture pixels
constexpr int kCropMinimum = 128;

// A figure the panel showed (already to the tenth), in tenths.
int32_t PanelTenths(double shown) { return static_cast<int32_t>(std::lround(shown * 10.0)); }
std::string TenthsText(int32_t tenths) { return HectaresText(tenths / 10.0); }

// Picture pixels (inclusive) of the cells the fire reached; empty when x0 > x1.
struct Extent {
    int x0 = MapPicture::kSize, y0 = MapPicture::kSize, x1 = -1, y1 = -1;
    bool Empty() const { return x0 > x1; }
    void Add(const Extent& e) {
        if (e.Empty()) return;
        x0 = std::min(x0, e.x0);
        y0 = std::min(y0, e.y0);
        x1 = std::max(x1, e.x1);
        y1 = std::max(y1, e.y1);
    }
};

Extent FireExtent(const Sim& sim) {
    Extent e;
    const FireEngine& fire = sim.fire;
    for (int y = 0; y < fire.GridHeight; ++y)
        for (int x = 0; x < fire.GridWidth; ++x)
            if (fire.Cell(x, y).ArrivalTime < 0) e.Add({2 * x, 2 * y, 2 * x + 1, 2 * y + 1});
    return e;
}

// The extent with a margin, at least kCropMinimum on a side, inside the picture.
MapCrop CropAround(const Extent& e) {
    constexpr int kSize = MapPicture::kSize;
    if (e.Empty()) return {};
    auto span = [](int lo, int hi, int& start, int& length) {
        lo -= kCropMargin;
        hi += kCropMargin;
        if (hi - lo + 1 < kCropMinimum) {
            const int grow = kCropMinimum - (hi - lo + 1);
            lo -= grow / 2;
            hi += grow - grow / 2;
        }
        if (lo < 0) hi -= lo, lo = 0;
        if (hi > kSize - 1) lo -= hi - (kSize - 1), hi = kSize - 1;
        lo = std::max(lo, 0);
        start = lo;
        length = hi - lo + 1;
    };
    MapCrop c;
    span(e.x0, e.x1, c.x, c.width);
    span(e.y0, e.y1, c.y, c.height);
    return c;
}

RgbPicture Cropped(const MapPicture& picture, const MapCrop& c) {
    RgbPicture out;
    out.width = c.width;
    out.height = c.height;
    out.rgb.reserve(static_cast<size_t>(c.width) * c.height * 3);
    for (int y = c.y; y < c.y + c.height; ++y)
        for (int x = c.x; x < c.x + c.width; ++x) {
            const uint32_t p = picture.pixels[static_cast<size_t>(y) * MapPicture::kSize + x];
            out.rgb.push_back(p & 0xFF);
            out.rgb.push_back((p >> 8) & 0xFF);
            out.rgb.push_back((p >> 16) & 0xFF);
        }
    return out;
}

std::string Lines(std::string text) {
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

// The retelling's lines without the teller's name and the record's in front: the seat names both.
std::string Fault(const std::string& written, const std::string& label) {
    std::string text = Lines(written);
    for (const std::string& prefix : {std::string(kTeller) + ": ", label + ": "})
        for (size_t at = 0; (at = text.find(prefix, at)) != std::string::npos;)
            if (at == 0 || text[at - 1] == '\n')
                text.erase(at, prefix.size());
            else
                at += prefix.size();
    return text;
}

// A seat retold: its figures, and the full final map until the class's crop is known.
struct SeatWork {
    SeatResult seat;
    int32_t startTime = 0;
    int32_t runMinute = 0;  // its fire time rounded: the unfought fire beside it runs that far, as in its own debrief
    Extent fire;
    MapPicture picture;
    bool fits = false;
};

std::string StopWhy(const RunStory& story, const HeadlessResult& r) {
    if (!story.headline.stop.empty()) return story.headline.stop;
    if (r.stop == "minutes") return "Minute limit";
    if (r.stop == "fire stopped") return "Fire Stopped";
    if (r.stop == "stalled") return "Stalled";
    return r.stop;
}

void Retell(const std::string& lessonPath, const SeatRecord& record, const ClassOptions& options, SeatWork& work) {
    SeatResult& seat = work.seat;
    seat.name = record.name;
    if (seat.name.empty()) seat.name = RecordTrainee(record.json);
    if (seat.name.empty()) seat.name = record.source;
    seat.source = record.source;
    PlanOptions o;
    o.lessonPath = lessonPath;
    o.minutes = options.minuteLimit;
    PlanRun run;
    std::ostringstream err;
    const std::string label = record.source.empty() ? seat.name : record.source;
    // A record names the lesson it was made on; retold on another it would rank a run nobody fought.
    nlohmann::json top;
    JsonTextFault unread;
    ParseJsonText(record.json, top, unread);  // unread: the retelling below says why
    const std::string given = std::filesystem::path(lessonPath).filename().string();
    if (top.is_object() && top.contains("lesson") && top["lesson"].is_string() && top["lesson"] != given) {
        seat.fault = "recorded on lesson " + top["lesson"].get<std::string>() + ", not " + given;
        return;
    }
    if (!record.fault.empty()) {
        seat.fault = record.fault;
        return;
    }
    if (RunPlan(kTeller, o, label, options.programDir, err, false, {}, run, &record.json) != 0) {
        seat.fault = Fault(err.str(), label);
        return;
    }
    const Sim& sim = run.session->sim;
    std::string error;
    // A run cut short by a minute limit cannot reach the later points; any other must reach them all.
    if (run.result.stop != "minutes" && !AllPointsReached(sim, run.actions, &error)) {
        seat.fault = error;
        return;
    }
    seat.warnings = Fault(err.str(), label);
    const RunStory story = TellRun(sim, run.record, label, false);
    // The panel's last figures, as the trainee saw them and the own debrief gives them: a run's last
    // step burns on after the panel last showed its hectares and minute.
    seat.hectares = story.headline.shownHectares;
    seat.hectaresTenths = PanelTenths(seat.hectares);
    seat.hectaresText = TenthsText(seat.hectaresTenths);
    seat.cost = story.headline.cost;
    seat.overrun = story.headline.overrun;
    seat.stopMinute = story.headline.shownMinute;
    work.runMinute = story.headline.minutes;
    seat.stop = StopWhy(story, run.result);
    seat.hectaresByMinute.reserve(story.minutes.size());
    for (const MinuteRecord& m : story.minutes) seat.hectaresByMinute.push_back(m.area);
    seat.injects = sim.injects.applied;
    for (const RecordEntry& e : story.timeline)
        if (e.kind == RecordEntry::Action && !e.action.intent.empty())
            seat.intents.push_back(ElapsedText(e.minute) + ": " + e.text);
    work.startTime = story.startTime;
    work.fire = FireExtent(sim);
    work.picture = sim.picture;
    work.fits = true;
}

int Threads(const ClassOptions& options, size_t jobs) { return WorkerThreads(options.threads, jobs, kMaxThreads); }

void RetellAll(const std::string& lessonPath, const std::vector<SeatRecord>& records, const ClassOptions& options,
               std::vector<SeatWork>& work) {
    work.resize(records.size());
    RunJobs(records.size(), Threads(options, records.size()), [&](size_t i, int) {
        try {
            Retell(lessonPath, records[i], options, work[i]);
        } catch (const std::exception& e) {
            // Out of memory, most likely: this seat is lost, not the class.
            work[i].fits = false;
            work[i].seat.fault = std::string("could not be retold: ") + e.what();
        }
    });
}

// What makes two seats' scenarios the same: the injects they took, and when, to the fire time the
// unfought fire takes them at (seats paced apart take one sent to all in different passes). A
// refused one changed nothing.
std::string ScenarioKey(const std::vector<AppliedInject>& injects) {
    std::string key;
    for (const AppliedInject& a : injects) {
        if (a.effect.rfind("refused", 0) == 0) continue;
        char when[32];
        std::snprintf(when, sizeof when, "%a ", static_cast<double>(a.simTime));
        key += when + InjectJson(a.inject).dump() + "\n";
    }
    return key;
}

// The ranked seats' scenarios, the one most seats share first; each seat told which is its own.
std::vector<UnfoughtFire> Scenarios(std::vector<SeatResult>& seats) {
    std::vector<std::string> keys;
    std::vector<UnfoughtFire> fires;
    for (SeatResult& s : seats) {
        if (!s.fault.empty()) continue;
        const std::string key = ScenarioKey(s.injects);
        const size_t at = static_cast<size_t>(std::find(keys.begin(), keys.end(), key) - keys.begin());
        if (at == keys.size()) {
            keys.push_back(key);
            fires.emplace_back().injects = s.injects;
        }
        fires[at].seats.push_back(s.name);
    }
    std::vector<size_t> order(fires.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return fires[a].seats.size() > fires[b].seats.size(); });
    std::vector<int> place(fires.size());
    std::vector<UnfoughtFire> sorted;
    for (size_t i = 0; i < order.size(); ++i) {
        place[order[i]] = static_cast<int>(i);
        sorted.push_back(std::move(fires[order[i]]));
    }
    for (SeatResult& s : seats)
        if (s.fault.empty())
            s.unfought = place[static_cast<size_t>(std::find(keys.begin(), keys.end(), ScenarioKey(s.injects)) - keys.begin())];
    return sorted;
}

void Rank(std::vector<SeatResult>& seats) {
    std::vector<SeatResult> ranked, faulty;
    for (SeatResult& s : seats) (s.fault.empty() ? ranked : faulty).push_back(std::move(s));
    std::stable_sort(ranked.begin(), ranked.end(), [](const SeatResult& a, const SeatResult& b) {
        return a.hectaresTenths != b.hectaresTenths ? a.hectaresTenths < b.hectaresTenths : a.cost < b.cost;
    });
    for (size_t i = 0; i < ranked.size(); ++i) {
        const bool tie = i > 0 && ranked[i].hectaresTenths == ranked[i - 1].hectaresTenths &&
                         ranked[i].cost == ranked[i - 1].cost;
        ranked[i].rank = tie ? ranked[i - 1].rank : static_cast<int>(i + 1);
    }
    for (SeatResult& s : faulty) s.rank = 0;
    seats = std::move(ranked);
    std::move(faulty.begin(), faulty.end(), std::back_inserter(seats));
}

}  // namespace

std::string RecordTrainee(const std::string& json) {
    nlohmann::json j;
    JsonTextFault unread;
    if (!ParseJsonText(json, j, unread)) return {};
    if (!j.is_object() || !j.contains("trainee") || !j["trainee"].is_string()) return {};
    return Trim(j["trainee"].get<std::string>());
}

bool ReadSeatRecord(const std::string& path, SeatRecord& out, std::string* error) {
    std::vector<uint8_t> raw;
    std::string refused;
    if (!ReadInputFile(path, kMaxActionsBytes, raw, &refused)) {
        if (error) *error = path + ": " + (refused.rfind("cannot be read", 0) == 0 ? "cannot be read" : refused);
        return false;
    }
    std::string bytes(raw.begin(), raw.end());
    ActionScript script;
    std::string why;
    SeatRecord record;
    record.source = path;
    record.name = fs::path(path).stem().string();
    if (!ParseActions(bytes, script, &why)) {
        // Only a file that is no record at all stops the class; a record that does not hold is one
        // seat's fault, listed beside the others as the saved class showed it.
        nlohmann::json top;
        JsonTextFault unread;
        const bool shaped = ParseJsonText(bytes, top, unread) &&
                            (top.is_array() || (top.is_object() && top.contains("actions")));
        if (!shaped) {
            const std::string other = OtherKind(raw, FileKind::Actions);
            if (error) *error = other.empty() ? path + ": " + why : path + " " + other;
            return false;
        }
        const std::string trainee = RecordTrainee(bytes);
        if (!trainee.empty() && IsPlainText(trainee) && Utf8Characters(trainee) <= kMaxTraineeName)
            record.name = trainee;
        record.fault = why;
    } else if (const std::string trainee = Trim(script.trainee); !trainee.empty()) {
        record.name = trainee;
    }
    record.json = std::move(bytes);
    out = std::move(record);
    return true;
}

bool BuildClassResults(const std::string& lessonPath, const std::vector<SeatRecord>& records,
                       const ClassOptions& options, ClassResults& out, std::string* error) {
    // The lesson once before any seat, so that a bad one is one message, not one per seat.
    auto lesson = std::make_unique<Session>(options.programDir);
    if (!LoadHeadlessLesson(lesson->sim, lesson->ui, lessonPath, error)) return false;

    ClassResults r;
    r.lesson = lessonPath;
    std::vector<SeatWork> work;
    RetellAll(lessonPath, records, options, work);

    Extent fires;
    int32_t lastMinute = 0, lastShown = 0;
    bool anyFits = false;
    for (const SeatWork& w : work) {
        if (!w.fits) continue;
        if (!anyFits) r.startTime = w.startTime;
        anyFits = true;
        fires.Add(w.fire);
        lastMinute = std::max(lastMinute, w.runMinute);
        lastShown = std::max(lastShown, w.seat.stopMinute);
    }
    r.crop = CropAround(fires);
    // The final maps as the trainees' windows showed them: over terrain, with its hillshade.
    const GroundView relief = MakeGroundView(lesson->sim.terrain, true, false);
    const std::vector<uint32_t>& ground = lesson->sim.display.Ground;

    for (SeatWork& w : work) {
        if (w.fits) w.seat.map = Cropped(ShownPicture(relief, ground, w.picture), r.crop);
        r.seats.push_back(std::move(w.seat));
    }
    work.clear();
    Rank(r.seats);

    r.unfoughtFires = Scenarios(r.seats);
    std::vector<std::string> errors(r.unfoughtFires.size());
    RunJobs(r.unfoughtFires.size(), Threads(options, r.unfoughtFires.size()), [&](size_t i, int) {
        UnfoughtFire& fire = r.unfoughtFires[i];
        try {
            // The unfought run takes the lesson and the injects from the run it stands beside.
            auto beside = std::make_unique<Session>(options.programDir);
            Baseline b;
            if (!LoadHeadlessLesson(beside->sim, beside->ui, lessonPath, &errors[i])) return;
            beside->sim.injects.applied = fire.injects;
            if (!RunUnfought(beside->sim, lastMinute, b, &errors[i])) return;
            fire.hectares = b.shownHectares;
            fire.tenths = PanelTenths(b.shownHectares);
            fire.text = TenthsText(fire.tenths);
            for (const MinuteRecord& m : b.minutes) fire.byMinute.push_back(m.area);
            fire.map = Cropped(ShownPicture(relief, ground, b.picture), r.crop);
            fire.minute = b.shownMinute;
        } catch (const std::exception& e) {
            errors[i] = std::string("the unfought fire could not be run: ") + e.what();
        }
    });
    for (const std::string& e : errors)
        if (!e.empty()) {
            if (error) *error = e;
            return false;
        }
    if (anyFits) {
        const UnfoughtFire& first = r.unfoughtFires.front();
        r.unfought = true;
        r.unfoughtMinute = lastShown;
        r.unfoughtHectares = first.hectares;
        r.unfoughtTenths = first.tenths;
        r.unfoughtText = first.text;
        r.unfoughtByMinute = first.byMinute;
    }
    for (SeatResult& s : r.seats) {
        if (!s.fault.empty()) continue;
        const UnfoughtFire& fire = r.unfoughtFires[static_cast<size_t>(s.unfought)];
        s.savedTenths = fire.tenths - s.hectaresTenths;
        // A seat that stopped its own run early is weighed against the unfought fire at the same
        // minute, not at the class's last: stopping saves nothing.
        const size_t shared = std::min(s.hectaresByMinute.size(), fire.byMinute.size());
        if (s.stopMinute < fire.minute && shared > 0)
            s.savedTenths = PanelTenths(fire.byMinute[shared - 1]) - PanelTenths(s.hectaresByMinute[shared - 1]);
        s.savedText = TenthsText(s.savedTenths);
    }
    out = std::move(r);
    return true;
}

std::string UnfoughtLabel(const ClassResults& results, const UnfoughtFire& fire) {
    if (results.unfoughtFires.size() < 2) return "unfought fire";
    std::string names;
    for (const std::string& n : fire.seats) names += (names.empty() ? "" : ", ") + n;
    return "unfought fire for " + names;
}

std::vector<std::string> ClassRankingLines(const ClassResults& results) {
    std::vector<std::string> lines;
    for (const SeatResult& s : results.seats) {
        if (!s.fault.empty()) {
            lines.push_back("-  " + s.name + "  fault: " + s.fault);
            continue;
        }
        lines.push_back(std::to_string(s.rank) + "  " + s.name + "  hectares " + s.hectaresText + "  cost " +
                        CostText(s.cost) + "  saved " + s.savedText + "  overruns " + std::to_string(s.overrun.size()) +
                        "  stop " + s.stop + " at " + ElapsedText(s.stopMinute));
    }
    for (const UnfoughtFire& f : results.unfoughtFires)
        lines.push_back(UnfoughtLabel(results, f) + "  hectares " + f.text + " at " + ElapsedText(f.minute));
    return lines;
}

}  // namespace torvex
