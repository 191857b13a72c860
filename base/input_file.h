// Input files taken only when they are what they seem: a regular file no larger than its kind may
// be, checked before a byte is read, so a device, a FIFO or a huge file is refused at once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace torvex {

// Why path is not taken as an input of at most maxBytes, to follow the path in a message ("is a
// device, not a file", "is a folder, not a file", "is 90 MB, more than the 64 MB such a file may
// be"); empty when it may be read, or when it does not exist (the reader's open says so).
std::string InputRefusal(const std::string& path, uint64_t maxBytes);

// Reads a regular file of at most maxBytes whole. False with why (as above, "cannot be read (...)").
bool ReadInputFile(const std::string& path, uint64_t maxBytes, std::vector<uint8_t>& out, std::string* why);

// A size as people say it: "512 bytes", "12 KB", "64 MB", "3 GB" (rounded up, 1024 to the next).
std::string ByteSizeText(uint64_t bytes);

}  // namespace torvex
