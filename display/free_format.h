// Free-format text items: leading blanks skipped, "quoted" items may hold commas, else up to a comma or line end.
#pragma once

#include <cstddef>
#include <istream>
#include <optional>
#include <string>

namespace torvex {

// Reads the next item; nullopt at the end of the input.
std::optional<std::string> ReadFreeItem(std::istream& in);

// A configuration file is read only this far: one naming a device that never ends stays bounded.
inline constexpr size_t kMaxConfigBytes = size_t(1) << 20;
// The text of an opened configuration file, up to kMaxConfigBytes; a read error ends it early.
std::string ReadConfigText(std::istream& in);

}  // namespace torvex
