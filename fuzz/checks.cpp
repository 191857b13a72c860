// The promises of the program's file readers, checked on arbitrary bytes.
//
// lesson_parse: the lesson layout alone, in memory. A taken file must fit the file's limits and
// write back as it was read; a refused one must say why.
// lesson_load: the bytes opened the way the trainee opens a lesson. A refused file must leave the
// lesson loaded before it exactly as it was; a taken one becomes the current lesson, is played for
// TORVEX_FUZZ_MINUTES simulated minutes (4 unless set), and loading the good lesson again must
// bring back exactly the first state.
// The map is drawn from the build's textures only when TORVEX_FUZZ_PROGRAM_DIR=1.
// actions: the scripted-actions reader; a refused script leaves the one held before untouched, and
// the names and texts of a taken one are plain text.
// fuel_map: "FuelMap.cfg" and the fuel list it names (the input holds both, split at its first
// NUL byte), then a small map drawn with the textures the list names.
// palette: "Ostrel.Pal".
// texture: the bytes as a fuel texture drawn onto a small map, as an 8-bit bitmap decoded and
// written back, and as the map copy the legend reads.
// lesson_description: the bytes as a lesson description (JSON, comments allowed) over a fixed map:
// a refused one says why in one line through the builder's own error, never another exception; a
// taken one writes as a lesson file that reads back as the same lesson.
// ensemble_part: the bytes as an ensemble's part for a 16 x 16 lesson of 30 m cells: a refused one
// says why in one line; in a taken one every count and figure lies within the map and the part's
// variants, it writes back as it was read, and merging it alone cannot overflow.
// exercise_messages: the bytes as a connection's stream, through the line framer (whole, and cut in
// two at a place the first byte picks) and both sides' parsers and order: a taken message is built
// again into a line that reads back the same and holds only plain text in its names and texts, a
// refused one says why in one line, and the framer never holds more than its limit.
#include "fuzz/checks.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/actions.h"
#include "app/headless.h"
#include "app/sim.h"
#include "authoring/fuel_map_bitmap.h"
#include "authoring/input_error.h"
#include "authoring/lesson_description.h"
#include "base/plain_text.h"
#include "base/terrain.h"
#include "display/bmp.h"
#include "display/map_image.h"
#include "display/small_windows.h"
#include "exercise/protocol.h"
#include "fire/grid.h"
#include "lesson/lesson.h"
#include "lesson/startup.h"
#include "resources/roster.h"
#include "review/ensemble.h"
#include "review/ensemble_part.h"

#ifndef TORVEX_PROGRAM_DIR
#define TORVEX_PROGRAM_DIR "."
#endif

namespace torvex::fuzz {

namespace {

namespace fs = std::filesystem;

[[noreturn]] void Fail(const std::string& what, const std::string& detail = {}) {
    throw Fault(detail.empty() ? what : what + "\n" + detail);
}

// Names and texts a reader took are held to the text rule.
void CheckPlain(const std::string& text, const char* what) {
    if (!IsPlainText(text)) Fail(std::string(what) + " that is not plain text was taken", text);
}

void CheckPlain(const Inject& in) {
    CheckPlain(in.resource, "an inject's resource");
    CheckPlain(in.text, "an inject's text");
}

// The standard library's hash runs uninstrumented: hashing a megabyte per state stays cheap.
size_t Hash(const void* data, size_t n) {
    return std::hash<std::string_view>{}(std::string_view(static_cast<const char*>(data), n));
}

// The costliest comparisons (the whole map picture; the good lesson loaded again after a taken one)
// are made on every input, or on every TORVEX_FUZZ_FULL_EVERY-th only, to let the fuzzers run more.
int FullEvery() {
    static const int every = [] {
        const char* e = std::getenv("TORVEX_FUZZ_FULL_EVERY");
        return e && *e ? std::max(1, std::atoi(e)) : 1;
    }();
    return every;
}

// Whether this input of a harness gets the costly comparisons.
struct FullCheckCount {
    int n = 0;
    bool Due() { return ++n % FullEvery() == 0; }
};

// The headless window keeps every message it was shown (start-up's prompt, a refused texture's box):
// a harness lets go of them at each input, or a long campaign grows to the memory limit.
void ForgetMessages(HeadlessUi& ui) {
    ui.messages.clear();
    ui.messageBoxes.clear();
}

// A folder of its own in memory-backed storage where there is one, removed with the harness.
struct ScratchDir {
    fs::path path;
    explicit ScratchDir(const std::string& what) {
        fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        path = base / ("torvex-fuzz-" + what + "-" + std::to_string(::getpid()));
        fs::create_directories(path);
    }
    ~ScratchDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string File(const std::string& name) const { return (path / name).string(); }
};

void Write(const std::string& path, const uint8_t* data, size_t size) {
    if (!WriteFileBytes(path, std::vector<uint8_t>(data, data + size))) Fail("cannot write " + path);
}

// A lesson that uses every record kind: classes of both categories, resources, all event types.
std::vector<uint8_t> GoodLesson() {
    LessonFile f;
    InitialConditions& ic = f.Conditions;
    ic.ConditionsSet = -1;
    ic.StartWindSpeed = 8;
    ic.StartWindDirection = 225;
    ic.Temperature = 85;
    ic.RelativeHumidity = 20;
    ic.Moisture1Hour = 6;
    ic.Moisture10Hour = 7;
    ic.Moisture100Hour = 8;
    ic.MoistureHerbaceous = 120;
    ic.MoistureWoody = 150;
    ic.TimeRatio = 10;
    ic.RefuelTime = 30;
    ic.ReloadTime = 10;

    ResourceClass crew;
    crew.ClassName = "Hand Crew";
    crew.Category = "Ground";
    crew.GroundKind = "Crew";
    crew.RateUnits = "chains/hr";
    crew.ProductionRate = 20;
    ResourceClass tanker;
    tanker.ClassName = "Air Tanker";
    tanker.Category = "Air";
    tanker.AirKind = "Tanker";
    tanker.Endurance = 120;
    tanker.DropLength = 300;
    f.Classes = {crew, tanker};

    LessonResource r1;
    r1.Name = "Crew 1";
    r1.ClassName = "Hand Crew";
    r1.InitialStatus = "Active";
    r1.HourlyCost = 600;
    LessonResource r2;
    r2.Name = "Tanker 9";
    r2.ClassName = "Air Tanker";
    r2.InitialStatus = "Callup";
    r2.CallupDelay = 15;
    r2.DropCost = 3000;
    r2.HourlyCost = 2500;
    f.Resources = {r1, r2};

    auto event = [](int32_t time, const char* type) {
        ScenarioEvent e;
        e.EventTime = time;
        e.EventType = type;
        return e;
    };
    ScenarioEvent ignite = event(600, "IGNITE");
    ignite.IgniteX = 128;
    ignite.IgniteY = 128;
    ScenarioEvent wind = event(603, "WIND CHANGE");
    wind.NewWindDirection = 270;
    wind.NewWindSpeed = 12;
    ScenarioEvent injury = event(604, "INJURY/FAILURE");
    injury.ResourceName = "Crew 1";
    injury.Duration = 5;
    f.Events = {ignite, event(602, "ARRIVAL"), wind, injury, event(900, "END OF SIMULATION")};

    Bitmap8 map;
    map.width = map.height = 256;
    map.pixels.resize(65536);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) map.At(x, y) = uint8_t((x / 32 + y / 32) % 14);
    for (int i = 0; i < 256; ++i) map.SetColour(i, uint8_t(i), uint8_t(255 - i), uint8_t(i / 2));
    map.SetCellSize(30.0f);
    f.MapBitmap = EncodeBitmap8(map);

    std::string why;
    if (!CheckLessonLimits(f, &why)) Fail("the good lesson does not fit the file", why);
    return SerialiseLesson(f);
}

// Loops over every cell of the grid or pixel of the picture are left out of coverage tracing: they
// find no new paths and, traced, cost the fuzzers most of their time.
#if defined(__clang__)
#define TORVEX_UNTRACED __attribute__((no_sanitize("coverage")))
#else
#define TORVEX_UNTRACED
#endif

// The grid's cells field by field: the padding between a cell's fields holds whatever the
// allocator left there.
TORVEX_UNTRACED size_t GridHash(const FireEngine& f) {
    thread_local std::vector<char> cells;
    cells.resize(f.FuelGrid.size() * 10);
    char* out = cells.data();
    for (const MapCell& c : f.FuelGrid) {
        out[0] = char(c.FuelModel);
        out[1] = char(c.FuelLeft);
        std::memcpy(out + 2, &c.ArrivalTime, sizeof c.ArrivalTime);
        std::memcpy(out + 6, &c.FlameLength, sizeof c.FlameLength);
        out += 10;
    }
    return Hash(cells.data(), cells.size());
}

// Everything a load may set, in one text: two states that print alike are alike for the trainee.
std::string Snapshot(const Sim& sim) {
    std::ostringstream o;
    const InitialConditions& ic = sim.lesson.Conditions;
    o << "conditions " << Hash(&ic, sizeof ic) << '\n';
    for (const ScenarioEvent& e : sim.lesson.ScenarioEvents)
        o << "event " << e.Done << ' ' << e.EventTime << " [" << e.EventType << "] " << e.IgniteX << ' ' << e.IgniteY
          << ' ' << e.NewWindDirection << ' ' << e.NewWindSpeed << " [" << e.ResourceName << "] " << e.Permanent
          << ' ' << e.Duration << '\n';
    const RosterState& rs = sim.roster;
    o << "roster " << rs.ResourceCount << ' ' << rs.Roster.size() << ' ' << rs.SelectedResource << '\n';
    for (size_t i = 1; i < rs.Roster.size(); ++i) {
        const Resource& r = rs.Roster[i];
        o << " [" << r.Name << "] [" << r.ClassName << "] [" << r.Kind << "] " << r.Status << '/' << r.Activity << ' '
          << r.BusyUntil << ' ' << r.Endurance << ' ' << r.AirSpareValue << ' ' << r.DropLength << " [" << r.RateUnits
          << "] " << r.ProductionRate << " [" << r.SpareText << "] " << r.CallupDelay << " [" << r.ResourceNote << "] "
          << r.DropCost << ' ' << r.HourlyCost << ' ' << r.MinuteCount << ' ' << r.PixelsPerMinute << ' ' << r.Cost
          << ' ' << r.LineSlot << ' ' << r.PosX << ' ' << r.PosY << '\n';
    }
    for (int s = 1; s <= kLineSlots; ++s) o << rs.LineSlotUsed[s] << (rs.GrndRes[s - 1].visible ? 'v' : '-');
    o << '\n';
    const Lesson& l = sim.lesson;
    o << "map " << l.MapBitmap.size() << ' ' << Hash(l.MapBitmap.data(), l.MapBitmap.size()) << " path "
      << l.MapFilePath << " lesson [" << l.LessonPath << "]\n";
    const Terrain& t = sim.terrain;
    o << "ground " << l.Elevation.size() << ' ' << Hash(l.Elevation.data(), l.Elevation.size() * sizeof(float)) << ' '
      << t.Present() << ' ' << t.Width << 'x' << t.Height << ' ' << t.CellSize << ' '
      << Hash(t.Slope.data(), t.Slope.size() * sizeof(float)) << '\n';
    const FireEngine& f = sim.fire;
    o << "grid " << f.GridWidth << 'x' << f.GridHeight << ' ' << f.CellSize << ' '
      << GridHash(f) << " fronts " << f.ActiveCount << ' '
      << f.NextCount << " burning " << f.BurningCount << " area " << f.BurnedArea << '\n';
    o << "picture " << Hash(sim.picture.pixels.data(), sim.picture.pixels.size() * 4) << " ["
      << sim.display.ComposeProblem << "]\n";
    const RunVars& run = sim.run;
    o << "run [" << run.RunState << "] " << run.LessonLoaded << ' ' << run.FireStopped << ' ' << run.OnSite << ' '
      << run.SimTime << ' ' << run.StartTime << ' ' << run.WindSpeed << ' ' << run.WindDirection << '\n';
    return o.str();
}

std::vector<uint8_t> FileBytes(const std::string& path) {
    std::vector<uint8_t> b;
    ReadFileBytes(path, b);
    return b;
}

void CheckParsed(const std::vector<uint8_t>& bytes, const std::optional<LessonFile>& parsed, const std::string& why) {
    if (parsed) {
        std::string limits;
        if (!CheckLessonLimits(*parsed, &limits)) Fail("a parsed lesson breaks the file's limits", limits);
        // Nothing is lost or made up: written back, the lesson is the input up to its map's end.
        const std::vector<uint8_t> again = SerialiseLesson(*parsed);
        if (again.size() > bytes.size() || !std::equal(again.begin(), again.end(), bytes.begin()))
            Fail("a parsed lesson does not write back as it was read");
    } else if (why.empty()) {
        Fail("a refused lesson gives no reason");
    }
}

void LessonParse(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    std::string why;
    std::optional<LessonFile> parsed = ParseLesson(bytes, &why);
    CheckParsed(bytes, parsed, why);
}

struct LessonHarness {
    ScratchDir dir{"lesson"};
    HeadlessUi ui;
    SystemClock clock;
    Sim sim{ui, clock};
    std::string goodPath, inputPath, goodState;
    int32_t runMinutes = 4;  // simulated minutes each taken lesson is played; TORVEX_FUZZ_MINUTES
    FullCheckCount full;
    // The state a refused file must leave, once it has been taken since the last load.
    std::optional<std::string> loadedState;

    LessonHarness() {
        fs::create_directories(dir.path / "maps");
        ::setenv("TORVEX_MAP_DIR", (dir.path / "maps").c_str(), 1);
        goodPath = dir.File("good.fgl");
        inputPath = dir.File("input.fgl");
        WriteFileBytes(goodPath, GoodLesson());

        // Reading the textures costs most of a load and does not depend on the lesson, so the
        // map is drawn from them only when asked (TORVEX_FUZZ_PROGRAM_DIR=1: the build's folder).
        const char* programDir = std::getenv("TORVEX_FUZZ_PROGRAM_DIR");
        if (programDir && std::string(programDir) == "1") programDir = TORVEX_PROGRAM_DIR;
        sim.programDir = programDir && *programDir ? programDir : dir.File("no-program-folder");
        sim.unpaced = true;
        if (const char* m = std::getenv("TORVEX_FUZZ_MINUTES"); m && *m) runMinutes = std::max(0, std::atoi(m));
        std::string why;
        if (!LoadHeadlessLesson(sim, ui, goodPath, &why)) Fail("the good lesson does not load", why);
        sim.lesson.LessonPath = goodPath;
        goodState = Snapshot(sim);
        loadedState = goodState;
    }

    // Back to the good lesson: nothing of the one loaded since may remain.
    void LoadGood() {
        ForgetMessages(ui);
        if (!ReadLesson(sim, goodPath)) Fail("the good lesson no longer loads");
        sim.lesson.LessonPath = goodPath;
        const std::string now = Snapshot(sim);
        if (now != goodState) Fail("loading the good lesson again left something of the last one", goodState + "----\n" + now);
        loadedState = goodState;
    }

    void Check(const uint8_t* data, size_t size) {
        const std::vector<uint8_t> bytes(data, data + size);
        std::string why;
        std::optional<LessonFile> parsed = ParseLesson(bytes, &why);
        CheckParsed(bytes, parsed, why);

        ForgetMessages(ui);
        // Whatever is loaded (the good lesson, or the last taken one as it was played) is what a
        // refused file must leave; it is taken down only when a refusal will need it.
        if (!parsed && !loadedState) loadedState = Snapshot(sim);
        WriteFileBytes(inputPath, bytes);
        const bool loaded = ReadLesson(sim, inputPath);
        if (loaded != parsed.has_value()) Fail(loaded ? "the loader took a file the parser refuses" : "the loader refused a parsed file");
        if (!loaded) {
            if (ui.messageBoxes.size() != 1) Fail("a refused lesson did not show exactly one message box");
            const std::string now = Snapshot(sim);
            if (now != *loadedState) Fail("a refused lesson changed the loaded one", *loadedState + "----\n" + now);
            return;
        }

        // The taken lesson is the current one, and its map copy on disk is its bitmap.
        loadedState.reset();
        sim.lesson.LessonPath = inputPath;
        if (sim.roster.ResourceCount != static_cast<int16_t>(parsed->Resources.size()) ||
            sim.roster.Roster.size() != parsed->Resources.size() + 1)
            Fail("the roster does not hold the lesson's resources");
        if (sim.lesson.ScenarioEvents.size() != parsed->Events.size()) Fail("the script does not hold the lesson's events");
        if (FileBytes(sim.lesson.MapFilePath) != sim.lesson.MapBitmap) Fail("the map copy is not the lesson's bitmap");
        if (sim.fire.GridWidth != 256 || sim.fire.GridHeight != 256 || sim.fire.FuelGrid.size() != 65536)
            Fail("the grid is not the lesson's 256 x 256 map");
        if (sim.lesson.Elevation != parsed->Elevation || sim.terrain.Present() != !parsed->Elevation.empty() ||
            (sim.terrain.Present() && sim.terrain.CellSize != sim.fire.CellSize))
            Fail("the ground is not the lesson's elevations on its map's cells");
        if (runMinutes > 0) RunHeadless(sim, ui, runMinutes);
        if (full.Due()) LoadGood();
    }
};

void LessonLoad(const uint8_t* data, size_t size) {
    static LessonHarness h;
    h.Check(data, size);
}

void Actions(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ActionScript script;
    ScriptedAction held;
    held.number = 7;
    held.minute = 12.5;
    held.what = "tanker";
    held.resource = "Tanker 9";
    held.points = {{{1, 2}}, {{3, 4}}};
    script.actions = {held};
    script.trainee = "Held";
    std::string why;
    if (!ParseActions(text, script, &why)) {
        if (why.empty()) Fail("a refused script gives no reason");
        const ScriptedAction& a = script.actions.size() == 1 ? script.actions[0] : ScriptedAction{};
        if (script.actions.size() != 1 || a.number != held.number || a.minute != held.minute || a.what != held.what ||
            a.resource != held.resource || a.points != held.points || a.burnout != held.burnout || a.done ||
            script.trainee != "Held")
            Fail("a refused script changed the one held before", why);
        return;
    }
    if (Utf8Characters(script.trainee) > kMaxTraineeName) Fail("a trainee's name longer than the record holds was taken");
    CheckPlain(script.trainee, "a trainee's name");
    int number = 0;
    for (const ScriptedAction& a : script.actions) {
        if (a.number != ++number) Fail("actions are not numbered in file order");
        if (!(a.minute >= 0) || !std::isfinite(a.minute)) Fail("an action's minute is not a finite number of minutes");
        for (const auto& p : a.points)
            if (!std::isfinite(p[0]) || !std::isfinite(p[1])) Fail("an action's point is not finite");
        const std::string& w = a.what;
        const bool line = w == "crew" || w == "equipment" || w == "tanker";
        if (!line && w != "helicopter" && w != "callup" && w != "release" && w != "abort" && w != "marker" && w != "stop" &&
            w != "inject")
            Fail("an unknown action was taken: " + w);
        if (w == "inject") {
            if (!a.resource.empty() || !a.points.empty()) Fail("an inject took a resource or points");
            if (a.point.Set() && a.point.place != ExactPoint::BetweenPasses)
                Fail("an inject was taken at a point inside a pass");
            // What was taken is what the file writes back, and reads again the same.
            Inject again;
            std::string whyNot;
            if (!ParseInject(InjectJson(a.inject), again, &whyNot)) Fail("a taken inject does not read back", whyNot);
            if (InjectJson(again) != InjectJson(a.inject)) Fail("a taken inject reads back otherwise");
            ActionJson(a).dump();
        }
        if (w == "marker" && a.points.size() != 2) Fail("a marker move without exactly its two points was taken");
        if (w == "stop" && (!a.resource.empty() || !a.points.empty())) Fail("a stop took a resource or points");
        if (line && a.points.empty()) Fail("a line without points was taken");
        if (w == "tanker" && a.points.size() != 2) Fail("a tanker line without exactly two points was taken");
        if (w == "helicopter" && a.points.size() != 1) Fail("a helicopter drop without its point was taken");
        if (!a.burnout.empty() && a.burnout != "left" && a.burnout != "right") Fail("an unknown burn-out side was taken");
        if (a.done) Fail("a read action is already done");
        CheckPlain(a.resource, "a resource's name");
        CheckPlain(a.intent, "an intent");
        CheckPlain(a.inject);
        DescribeAction(a);
    }
}

// The main window's own steps of its load, which the logic only asks for.
struct QuietWindow : StartupWindow {
    void InstallSizeLimits() override {}
    bool DisplayTooSmall() override { return false; }
    void MoveToCornerAtMinimumSize() override {}
    void SetScrollSteps(int, int) override {}
};

// A 4 x 4 map bitmap of the given cells (row 0 at the bottom), 30 m cells.
std::vector<uint8_t> SmallMap(const std::vector<uint8_t>& cells) {
    Bitmap8 map;
    map.width = map.height = 4;
    map.pixels = cells;
    for (int i = 0; i < 256; ++i) map.SetColour(i, uint8_t(i), uint8_t(i), uint8_t(i));
    map.SetCellSize(30.0f);
    return EncodeBitmap8(map);
}

// An 8 x 8 texture that suits the 4 x 4 map: every pixel its own index, every index its own colour.
std::vector<uint8_t> SmallTexture() {
    Bitmap8 t;
    t.width = t.height = 8;
    t.pixels.resize(64);
    for (int i = 0; i < 64; ++i) t.pixels[size_t(i)] = uint8_t(3 * i + 1);
    for (int i = 0; i < 256; ++i) t.SetColour(i, uint8_t(i), uint8_t(255 - i), uint8_t(i ^ 0x5a));
    return EncodeBitmap8(t);
}

constexpr uint32_t kBackground = Rgb(0, 40, 100);

// Whether every pixel of picture rows y0..y1, columns x0..511, is colour (memcmp runs uninstrumented).
TORVEX_UNTRACED bool PictureRowsAre(const MapPicture& p, int y0, int y1, int x0, uint32_t colour) {
    static std::vector<uint32_t> row;
    row.assign(MapPicture::kSize, colour);
    for (int y = y0; y <= y1; ++y)
        if (std::memcmp(&p.pixels[size_t(y) * MapPicture::kSize + size_t(x0)], row.data(),
                        sizeof(uint32_t) * size_t(MapPicture::kSize - x0)) != 0)
            return false;
    return true;
}

// The picture after MakeAir of a 4 x 4 map: a cell whose texture was taken shows that texture's
// piece in its colours, every other pixel the background; a texture that was not taken draws nothing.
void CheckComposed(const Sim& sim, const std::vector<uint8_t>& cells, bool whole) {
    const MapDisplay& d = sim.display;
    if (d.MapImageWidth != 8 || d.MapImageHeight != 8 || d.MapImage.size() != 64) Fail("the map image is not 8 x 8");
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) {
            const uint8_t f = cells[size_t(r * 4 + k)];
            const bool drawn = f >= 1 && f <= d.FuelCount && d.Textures[f].loaded;
            for (int b = 0; b < 2; ++b)
                for (int a = 0; a < 2; ++a) {
                    const uint8_t index = d.MapImage[size_t(2 * r + b) * 8 + size_t(2 * k + a)];
                    uint32_t want = kBackground;
                    if (drawn) {
                        const uint8_t* c = d.Textures[f].infoBlock.data() + kBmpInfoHeaderBytes + 4 * size_t(index);
                        want = Rgb(c[2], c[1], c[0]);
                    } else if (index != 0) {
                        Fail("a cell with no usable texture has a map image index");
                    }
                    if (sim.picture.Get(2 * k + a, 510 - 2 * r + b) != want)
                        Fail(drawn ? "a cell does not show its texture" : "a cell with no usable texture is not the background");
                }
        }
    // Short of the whole picture, the rows next to the map and the top one.
    const bool rest = whole ? PictureRowsAre(sim.picture, 0, 503, 0, kBackground)
                            : PictureRowsAre(sim.picture, 0, 0, 0, kBackground) && PictureRowsAre(sim.picture, 503, 503, 0, kBackground);
    if (!rest || !PictureRowsAre(sim.picture, 504, 511, 8, kBackground))
        Fail("the picture outside the map is not the background");
}

struct FuelMapHarness {
    ScratchDir dir{"fuelmap"};
    HeadlessUi ui;
    SystemClock clock;
    Sim sim{ui, clock};
    QuietWindow window;
    std::vector<uint8_t> cells;
    std::string mapPath;
    FullCheckCount full;

    FuelMapHarness() {
        sim.programDir = dir.path.string();
        for (int i = 0; i < 14; ++i) cells.push_back(uint8_t(i));
        cells.push_back(20);
        cells.push_back(21);
        mapPath = dir.File("map.bmp");
        WriteFileBytes(mapPath, SmallMap(cells));
        WriteFileBytes(dir.File("t.bmp"), SmallTexture());
    }

    void Check(const uint8_t* data, size_t size) {
        const uint8_t* nul = static_cast<const uint8_t*>(std::memchr(data, 0, size));
        const size_t cfgSize = nul ? size_t(nul - data) : size;
        Write(dir.File(kFuelMapConfig), data, cfgSize);
        const std::string list = dir.File("fuels.txt");
        if (nul)
            Write(list, nul + 1, size - cfgSize - 1);
        else
            fs::remove(list);

        sim.display = MapDisplay{};
        ForgetMessages(ui);
        if (!LoadMainWindow(sim, window)) Fail("the start-up file was there but not read");
        const MapDisplay& d = sim.display;
        if (d.FuelCount < 0 || d.FuelCount > kMaxFuelEntries) Fail("the fuel count is out of range");
        for (int i = d.FuelCount + 1; i <= kMaxFuelEntries; ++i) {
            const FuelEntry& e = d.FuelTable[size_t(i)];
            if (!e.FuelName.empty() || !e.PhotoPath.empty() || !e.TexturePath.empty())
                Fail("an entry past the fuel count was filled");
        }
        if (ui.messageBoxes.size() > 1) Fail("the fuel map configuration showed more than one message box");
        MakeAir(sim, mapPath);
        CheckComposed(sim, cells, full.Due());
    }
};

void FuelMap(const uint8_t* data, size_t size) {
    static FuelMapHarness h;
    h.Check(data, size);
}

struct PaletteHarness {
    ScratchDir dir{"palette"};
    HeadlessUi ui;
    SystemClock clock;
    Sim sim{ui, clock};
    FullCheckCount full;
    PaletteHarness() { sim.programDir = dir.path.string(); }

    void Check(const uint8_t* data, size_t size) {
        Write(dir.File("Ostrel.Pal"), data, size);
        ForgetMessages(ui);
        sim.display.Palette.fill(PaletteEntry{1, 2, 3, 4});
        sim.picture.Set(0, 0, kWhite);
        sim.picture.Set(511, 511, kWhite);
        Init_Graphics(sim);
        for (size_t i = 0; i < 256; ++i) {
            const PaletteEntry& p = sim.display.Palette[i];
            const uint8_t got[4] = {p.red, p.green, p.blue, p.flags};
            for (size_t b = 0; b < 4; ++b) {
                const size_t at = 4 * i + b;
                if (got[b] != (at < size ? data[at] : 0))
                    Fail("palette entry " + std::to_string(i) + " is not the file's bytes, or black past its end");
            }
        }
        // Short of the whole picture, the rows of the two pixels set white.
        const bool black = full.Due() ? PictureRowsAre(sim.picture, 0, MapPicture::kSize - 1, 0, kBlack)
                                      : PictureRowsAre(sim.picture, 0, 0, 0, kBlack) &&
                                            PictureRowsAre(sim.picture, MapPicture::kSize - 1, MapPicture::kSize - 1, 0, kBlack);
        if (!black) Fail("the map picture is not cleared to black");
    }
};

void Palette(const uint8_t* data, size_t size) {
    static PaletteHarness h;
    h.Check(data, size);
}

struct TextureHarness {
    ScratchDir dir{"texture"};
    HeadlessUi ui;
    SystemClock clock;
    Sim sim{ui, clock};
    std::vector<uint8_t> cells{1, 1, 2, 0, 2, 1, 1, 1, 0, 0, 3, 2, 1, 2, 1, 2};
    std::string mapPath, inputPath;
    FullCheckCount full;

    TextureHarness() {
        sim.programDir = dir.path.string();
        mapPath = dir.File("map.bmp");
        inputPath = dir.File("input.bmp");
        WriteFileBytes(mapPath, SmallMap(cells));
        WriteFileBytes(dir.File("good.bmp"), SmallTexture());
        MapDisplay& d = sim.display;
        d.FuelCount = 3;
        d.FuelTable[1].TexturePath = inputPath;
        d.FuelTable[2].TexturePath = dir.File("good.bmp");
        d.FuelTable[3].TexturePath = inputPath;
    }

    void Check(const uint8_t* data, size_t size) {
        const std::vector<uint8_t> bytes(data, data + size);
        Write(inputPath, data, size);
        ForgetMessages(ui);

        // As a fuel texture: taken only when the bitmap reader takes it as the 8 x 8 image the map needs.
        MakeAir(sim, mapPath);
        const MapDisplay& d = sim.display;
        const bool fits = ReadBmp8(data, size, nullptr, Bmp8Size{8, 8}).has_value();
        if (d.Textures[1].loaded != fits || d.Textures[3].loaded != fits) Fail("the texture was taken or refused wrongly");
        if (!d.Textures[2].loaded) Fail("a bad texture kept a good one from being drawn");
        if (fits != d.ComposeProblem.empty()) Fail("the composition's problem does not match the texture");
        CheckComposed(sim, cells, full.Due());

        // As an 8-bit bitmap: what is decoded writes back and decodes again to the same image.
        Bitmap8 image;
        image.width = 77;
        std::string why;
        if (DecodeBitmap8(bytes, image, &why)) {
            if (image.width <= 0 || image.height <= 0 || image.pixels.size() != size_t(image.width) * image.height)
                Fail("a decoded bitmap's pixels do not match its size");
            Bitmap8 again;
            if (!DecodeBitmap8(EncodeBitmap8(image), again, &why)) Fail("a decoded bitmap does not decode once written", why);
            if (again.width != image.width || again.height != image.height || again.pixels != image.pixels ||
                again.colourTable != image.colourTable || again.reserved != image.reserved)
                Fail("a decoded bitmap changes when written and read again");
        } else {
            if (why.empty()) Fail("a refused bitmap gives no reason");
            if (image.width != 77 || image.height != 0 || !image.pixels.empty()) Fail("a refused bitmap changed the image");
        }

        // As the map copy the legend and the grid read.
        LegendSwatchColours(inputPath);
        if (auto shown = ReadMapBitmapImage(inputPath))
            if (shown->width <= 0 || shown->height <= 0 || shown->pixels.size() != size_t(shown->width) * shown->height)
                Fail("the legend's map image does not match its size");
        FireEngine fire;
        if (BuildGrid(fire, bytes, &why) && fire.FuelGrid.size() != size_t(fire.GridWidth) * fire.GridHeight)
            Fail("the grid does not match its size");
    }
};

void Texture(const uint8_t* data, size_t size) {
    static TextureHarness h;
    h.Check(data, size);
}

// One stream's lines through both parsers; a small limit of the framer makes faults common.
// The names and texts of a message taken.
void CheckPlainTexts(const exercise::ConsoleMessage& m) {
    using namespace exercise;
    if (const auto* w = std::get_if<Welcome>(&m)) CheckPlain(w->lessonName, "a lesson's name");
    if (const auto* r = std::get_if<Refuse>(&m)) CheckPlain(r->reason, "a refusal's reason");
    if (const auto* b = std::get_if<Bye>(&m)) CheckPlain(b->reason, "a bye's reason");
    if (const auto* i = std::get_if<InjectMessage>(&m)) CheckPlain(i->inject);
}
void CheckPlainTexts(const exercise::SeatMessage& m) {
    using namespace exercise;
    if (const auto* h = std::get_if<Hello>(&m)) CheckPlain(h->name, "a trainee's name");
    if (const auto* s = std::get_if<Status>(&m))
        for (const std::string* t : {&s->day, &s->time, &s->elapsed, &s->message}) CheckPlain(*t, "a status's text");
    if (const auto* a = std::get_if<Applied>(&m)) CheckPlain(a->effect, "an effect");
}

void ExerciseStream(std::string_view bytes, size_t cut, size_t limit) {
    using namespace exercise;
    LineFramer framer(limit);
    framer.Feed(bytes.substr(0, cut));
    framer.Feed(bytes.substr(cut));
    if (framer.Pending() > limit) Fail("the framer holds more than its limit");
    if (framer.Faulted() && framer.Fault().find('\n') != std::string::npos) Fail("the framer's fault is not one line");
    SeatOrder seat;
    seat.Connected();
    ConsoleOrder console;
    std::string line;
    while (framer.Next(line)) {
        if (line.size() >= limit) Fail("the framer gave a line over its limit");
        std::string why;
        if (auto m = ParseConsoleMessage(line, &why)) {
            const std::string built = Line(*m);
            std::string again;
            auto back = ParseConsoleMessage(std::string_view(built).substr(0, built.size() - 1), &again);
            if (!back || Line(*back) != built) Fail("a console message does not read back as built", built + again);
            CheckPlainTexts(*m);
            seat.Judge(*m, &why);
        } else if (why.empty() || why.find('\n') != std::string::npos) {
            Fail("a refused console message gives no one-line reason", why);
        }
        why.clear();
        if (auto m = ParseSeatMessage(line, &why)) {
            const std::string built = Line(*m);
            std::string again;
            auto back = ParseSeatMessage(std::string_view(built).substr(0, built.size() - 1), &again);
            if (!back || Line(*back) != built) Fail("a seat message does not read back as built", built + again);
            CheckPlainTexts(*m);
            const int64_t held = console.PaintHeld();
            if (console.Judge(*m, &why) && console.PaintHeld() < held) Fail("the console's paint count went back");
        } else if (why.empty() || why.find('\n') != std::string::npos) {
            Fail("a refused seat message gives no one-line reason", why);
        }
    }
}

void OneLine(const std::string& why, const char* what) {
    if (why.empty()) Fail(std::string(what) + " gives no reason");
    if (why.find('\n') != std::string::npos) Fail(std::string(what) + " in more than one line", why);
}

void LessonDescription(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const lessontool::MapLoader map = [](const lessontool::MapRequest&) {
        lessontool::FuelMap m;
        for (size_t i = 0; i < m.codes.size(); ++i) m.codes[i] = static_cast<uint8_t>(1 + i % 13);
        return lessontool::LoadedMap{lessontool::MakeMapBitmap(m), {}, {}, {}};
    };
    LessonFile lesson;
    try {
        lesson = lessontool::LessonFromJson(lessontool::ParseJsonText(text), map);
    } catch (const lessontool::InputError& e) {
        OneLine(e.what(), "a refused description");
        return;
    }
    const std::vector<uint8_t> bytes = SerialiseLesson(lesson);
    std::string why;
    const std::optional<LessonFile> again = ParseLesson(bytes, &why);
    if (!again) Fail("a taken description builds a lesson that does not read", why);
    if (SerialiseLesson(*again) != bytes) Fail("a taken description's lesson reads back otherwise");
}

void EnsemblePart(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    PartLesson lesson;
    lesson.width = lesson.height = 16;
    lesson.cellSizeM = 30;
    EnsembleSource source;
    EnsembleResult r;
    std::string why;
    if (!ParseEnsemblePart(text, lesson, source, r, &why)) {
        OneLine(why, "a refused part");
        return;
    }
    const size_t cells = 16 * 16;
    if (r.width != 16 || r.height != 16 || r.planBurned.size() != cells || r.unfoughtBurned.size() != cells)
        Fail("a part of another map was taken");
    const int64_t variants = static_cast<int64_t>(r.variants.size());
    if (variants > r.total) Fail("a part with more variants than its size was taken");
    for (size_t i = 0; i < cells; ++i)
        if (r.planBurned[i] < 0 || r.planBurned[i] > variants || r.unfoughtBurned[i] < 0 ||
            r.unfoughtBurned[i] > variants)
            Fail("a cell burned in more variants than the part holds was taken");
    // 16 x 16 cells of 30 m: 23.04 ha, and a tenth for the rounding.
    for (const VariantResult& v : r.variants)
        if (v.planTenths < 0 || v.planTenths > 232 || v.unfoughtTenths < 0 || v.unfoughtTenths > 232 ||
            v.index < 1 || v.index > r.total || v.stopMinute < 0 || v.cost < 0 || v.skipped < 0)
            Fail("a variant's figure outside the map or the ensemble was taken");
    // What it writes is what it read.
    const std::string written = EnsembleJson(source, r).dump();
    EnsembleSource source2;
    EnsembleResult again;
    if (!ParseEnsemblePart(written, lesson, source2, again, &why)) Fail("a taken part does not read back", why);
    if (EnsembleJson(source2, again).dump() != written) Fail("a taken part reads back otherwise");
    EnsembleResult merged;
    if (MergeEnsembles({r}, merged, &why)) {
        for (EnsembleFigure f : {EnsembleFigure::Saved, EnsembleFigure::Plan, EnsembleFigure::Unfought,
                                 EnsembleFigure::Cost, EnsembleFigure::StopMinute})
            FigureText(f, Spread(merged, f).median);
    } else {
        OneLine(why, "a refused merge");
    }
}

void ExerciseMessages(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const size_t cut = size ? data[0] % (size + 1) : 0;
    ExerciseStream(bytes, cut, exercise::kMaxMessageBytes);
    ExerciseStream(bytes, cut, 64);
}

}  // namespace

std::string LessonStateText(const Sim& sim) { return Snapshot(sim); }

const std::vector<Target>& Targets() {
    static const std::vector<Target> targets{
        {"lesson_parse", LessonParse}, {"lesson_load", LessonLoad}, {"actions", Actions},
        {"fuel_map", FuelMap},         {"palette", Palette},        {"texture", Texture},
        {"exercise_messages", ExerciseMessages}, {"lesson_description", LessonDescription},
        {"ensemble_part", EnsemblePart},
    };
    return targets;
}

const Target* FindTarget(const std::string& name) {
    for (const Target& t : Targets())
        if (name == t.name) return &t;
    return nullptr;
}

}  // namespace torvex::fuzz
