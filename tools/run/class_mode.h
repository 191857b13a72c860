// torvex-run LESSON --class A.json B.json ...: the class debrief from the seats' saved records.
#pragma once

#include <ostream>
#include <string>

#include "tools/run/options.h"

namespace torvex {

// Retells each record on the lesson, ranks the seats and prints them (o.json: as one object), and
// writes the class report to o.reportPath when given. The exit status: 0; 2 for options that do not go
// with --class, a record that cannot be read or does not fit the lesson (the others still ranked);
// 1 when the report cannot be written after the retelling.
int ClassMain(const std::string& name, const HeadlessOptions& o, const std::string& programDir, std::ostream& out,
              std::ostream& err);

}  // namespace torvex
