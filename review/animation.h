// The run as an animated image, built from the paint log: GIF through giflib, WebP through libwebp.
#pragma once

#include <string>

namespace torvex {

struct Sim;

// One frame every frameMinutes simulated minutes, and the end. The format follows the file's
// extension (.gif or .webp). False with *error set when it cannot be made or written.
bool WriteAnimation(const Sim& sim, const std::string& path, int frameMinutes, std::string* error);

}  // namespace torvex
