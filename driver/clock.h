// Simulation clock, status panel and pacing against the wall clock.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/formats.h"

namespace torvex {

struct DriverState;

struct MinuteRecord {
    float area = 0;         // hectares, rounded to tenths
    float cost = 0;         // whole dollars
    int16_t windSpeed = 0;  // mi/h
    int16_t windDirection = 0;
};

// The text last made from a label's figure: most passes show the figures of the pass before, and
// formatting them anew on every pass was a noticeable share of a headless run.
template <typename Figure>
class LastText {
public:
    explicit LastText(std::string (*make)(Figure)) : make_(make) {}
    const std::string& Of(Figure v) {
        if (!made_ || v != figure_) {
            text_ = make_(v);
            figure_ = v;
            made_ = true;
        }
        return text_;
    }

private:
    std::string (*make_)(Figure);
    bool made_ = false;
    Figure figure_{};
    std::string text_;
};

// The panel's last texts; pure memos of their figures, so a reset need not forget them.
struct PanelTexts {
    LastText<int32_t> day{DayText}, time{TimeText}, elapsed{ElapsedText}, cost{CostText};
    LastText<int16_t> windDirection{WindDirectionText}, windSpeed{WindSpeedText};
};

struct ClockState {
    std::string ShownDayText, ShownTimeText;
    double ShownArea = -1;
    int32_t ShownElapsed = 0;  // the elapsed minute last shown: where a review says the run ended
    int16_t ShownFuel = 0;
    std::vector<MinuteRecord> MinuteHistory = std::vector<MinuteRecord>(2);
    float OnSiteTime = 0;
    int32_t ResourceMinutes = 0;  // resource minute updates run so far (the minute beat)
    PanelTexts Texts;
};

// The clock's minute count: StartTime plus the rounded SimTime.
int32_t ClockMinute(const DriverState& sim);
void UpdateClock(DriverState& sim);
void PaceToWallClock(DriverState& sim);
void ResetClock(DriverState& sim);  // InitialiseRun's part: forget what was shown

}  // namespace torvex
