// Builds a Sim with a fake window and clock, and small lessons in memory.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/sim.h"
#include "support/fake_ui.h"
#include "support/lesson_bytes.h"
#include "support/map_bitmap.h"

namespace torvex::test {

// A plain lesson's conditions: 10 mi/h from the west, 8 % dead and 100 % live fuel moisture, time ratio 10.
InitialConditions PlainConditions();

// Installs a lesson in memory as a load would, without a file: LessonLoaded, "STOP", a fresh run.
void LoadInMemory(Sim& sim, const InitialConditions& ic, std::vector<ScenarioEvent> events,
                  std::vector<uint8_t> bitmap);

struct SimFixture {
    FakeUi ui;
    FakeClock clock;
    std::unique_ptr<Sim> sim = std::make_unique<Sim>(ui, clock);
    void LoadInMemory(const InitialConditions& ic, std::vector<ScenarioEvent> events, std::vector<uint8_t> bitmap) {
        test::LoadInMemory(*sim, ic, std::move(events), std::move(bitmap));
    }
};

}  // namespace torvex::test
