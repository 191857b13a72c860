// The paint log of every lasting pixel on the map picture.
#include "base/paint.h"

#include <cmath>

#include "base/common.h"
#include "base/state.h"

namespace torvex {

void PaintPixel(BaseState& s, int16_t x, int16_t y, uint32_t colour) {
    PaintLogState& log = s.paint;
    // previous is kOutsidePicture (-1) off the picture.
    const PaintRecord r{Round32(s.run.SimTime), x, y, s.picture.Get(x, y), colour};
    // Growing by push_back doubles the room, which a reset keeps.
    if (static_cast<size_t>(++log.count) < log.PaintLog.size())
        log.PaintLog[log.count] = r;
    else
        log.PaintLog.push_back(r);
    s.picture.Set(x, y, colour);
}

void PaintCell(BaseState& s, int16_t cx, int16_t cy, int16_t state) {
    const uint32_t colour = state == 1 ? kBurningRed : kBlack;
    for (int py = 2 * cy; py <= 2 * cy + 1; ++py)
        for (int px = 2 * cx; px <= 2 * cx + 1; ++px)
            PaintPixel(s, static_cast<int16_t>(px), static_cast<int16_t>(py), colour);
    PaintLogState& log = s.paint;
    log.ReplayMinute = log.ReplayLastMinute = static_cast<int32_t>(std::trunc(s.run.SimTime)) + 1;
    log.ReplayPosition = log.ReplayEndPosition = log.count;
}

void ResetPaintLog(PaintLogState& log) {
    log.count = 0;
    log.PaintLog.resize(2);
    log.ReplayPosition = 0;
    log.ReplayEndPosition = 0;
    log.ReplayMinute = 0;
}

}  // namespace torvex
