// The report and animation writers handed to the runner.
#pragma once

#include "driver/headless.h"

namespace torvex {

class ReportWriters : public RunWriters {
public:
    bool Report(const RunStory& run, const Baseline* unfought, const RunStory* other, const std::string& path,
                std::string* error) const override;
    bool Animation(const Sim& sim, const std::string& path, int frameMinutes, std::string* error) const override;
};

}  // namespace torvex
