// Running a lesson without a window: the runner that the window's headless run, the tools and the tests share.
#pragma once

#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "lesson/lesson.h"
#include "ui/ui.h"

namespace torvex {

struct Sim;

// Shows nothing, but keeps what the logic wrote: the panel labels, the message line, message boxes.
class HeadlessUi : public NullUi {
public:
    void SetText(Control c, std::string_view text) override;
    void MessageBox(std::string_view text) override;
    // No event can arrive without a window: waiting for one is sleeping out the time.
    void WaitForEvents(int maxMs) override;
    // The window system's turn: a retold run delivers its recorded handlers here.
    void ProcessEvents() override {
        if (onEvents) onEvents();
    }
    std::function<void()> onEvents;
    const std::string& Text(Control c) const { return texts_[static_cast<size_t>(c)]; }

    std::vector<std::string> messages;      // every text written to lblMsg, in order
    std::vector<std::string> messageBoxes;  // every message box, in order

private:
    std::array<std::string, static_cast<size_t>(Control::Count)> texts_{};
};

// The panel as it stood after the first pass that showed a simulated minute.
struct MinuteLine {
    int32_t minute = 0;  // elapsed minutes shown (SimTime rounded)
    std::string day, time, elapsed, hectares, cost, windKph, windDirection;
    float area = 0;       // the hectares and the cost shown, as numbers
    int32_t dollars = 0;
};

struct HeadlessResult {
    std::vector<MinuteLine> minutes;
    float simTime = 0;
    int32_t burnedCells = 0;   // the engine's burned-out count, the one the area is made from
    int32_t burningCells = 0;
    float hectares = 0;        // the engine's, after the last fire step (which the panel never shows)
    // The panel's last figures, the ones the seat, the console and the debrief give for the end;
    // the last minute line shows them too.
    int32_t shownMinute = 0;
    double shownHectares = 0;  // tenths
    int32_t shownCost = 0;     // dollars
    // "fire stopped", "end of simulation", "minutes"; "stopped" when a pass hook stopped the run,
    // "stalled" when the simulation clock stood still for many passes, "not started" without a lesson.
    std::string stop;
};

// Called in every running pass where a trainee's handler would first run, after the pass's events
// and panel update, with the elapsed minute the panel shows: where scripted trainee actions go.
using PassHook = std::function<void(Sim& sim, int32_t shownMinute)>;

// Called with each minute line as soon as its pass is done (a paced run takes real minutes).
using MinuteHook = std::function<void(const MinuteLine& line)>;

// Where a minute limit ends a run: once SimTime reaches it (the unfought fire run to a trainee's
// end), or once the panel has shown that minute and SimTime has reached it (a user's --minutes N).
enum class MinuteLimit { SimTime, Shown };

// Plays the loaded lesson and runs the loop's own pass until the run stops or reaches minuteLimit
// (0: no limit). ui must be the window the Sim was made with.
// onMinute: each minute's line once the next minute begins or the run stops, the last one with the
// panel's last figures. afterPass: told after every pass (a recorder of the run's events).
HeadlessResult RunHeadless(Sim& sim, const HeadlessUi& ui, int32_t minuteLimit, const PassHook& afterEvents = {},
                           const MinuteHook& onMinute = {}, const std::function<void()>& afterPass = {},
                           MinuteLimit limitKind = MinuteLimit::SimTime);

// The same one pass at a time, for runs played side by side: Pass until it returns false, then
// Result. Made, it presses Play; the hooks are those of RunHeadless.
class HeadlessPlay {
public:
    HeadlessPlay(Sim& sim, const HeadlessUi& ui, int32_t minuteLimit, PassHook afterEvents = {},
                 MinuteHook onMinute = {}, std::function<void()> afterPass = {},
                 MinuteLimit limitKind = MinuteLimit::SimTime);
    HeadlessPlay(const HeadlessPlay&) = delete;
    HeadlessPlay& operator=(const HeadlessPlay&) = delete;

    // One pass of the loop; false (and no pass) once the run has stopped or reached the limit.
    bool Pass();
    // Complete once Pass has returned false.
    const HeadlessResult& Result() const { return result_; }

private:
    bool Stop();

    Sim& sim_;
    const HeadlessUi& ui_;
    int32_t minuteLimit_;
    MinuteLimit limitKind_;
    PassHook afterEvents_;
    MinuteHook onMinute_;
    std::function<void()> afterPass_;
    size_t firstMessage_;
    HeadlessResult result_;
    int32_t lastMinute_ = INT32_MIN;
    float lastTime_ = 0;
    int still_ = 0;
    bool limited_ = false, stalled_ = false, done_ = false;
};

// The runner's minute line and its closing summary line, as torvex-run and the demo print them.
std::string TextLine(const MinuteLine& l);
std::string SummaryLine(const HeadlessResult& r);

// Prepares the map display through the window's own start-up steps (palette, the fuel map
// configuration that programDir/FuelMap.cfg names) and reads the lesson. False with a one-line reason when it cannot be read.
bool LoadHeadlessLesson(Sim& sim, HeadlessUi& ui, const std::string& lessonPath, std::string* error);
// The same for lesson bytes received rather than read (an exercise's); name stands for the file.
// Refused bytes change nothing that was loaded. copy: how the load writes its map copy.
bool LoadHeadlessLessonBytes(Sim& sim, HeadlessUi& ui, const std::vector<uint8_t>& bytes, const std::string& name,
                             std::string* error, MapCopy copy = MapCopy::Scratch);

// Folder of the running executable (the program folder); argv0's folder if it cannot be read.
std::string ExecutableDir(const char* argv0);

}  // namespace torvex
