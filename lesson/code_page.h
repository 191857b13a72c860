// Lesson texts as the trainee reads them: lessons are written in UTF-8 or in the Western 8-bit code
// page (Windows-1252). The program compares and keeps the bytes; only what is shown is decoded.
#pragma once

#include <string>
#include <string_view>

#include "base/plain_text.h"  // IsUtf8

namespace torvex {

// The text to show, in UTF-8: valid UTF-8 as it is, anything else read as Windows-1252.
std::string ShownText(std::string_view bytes);

// Every byte read as Windows-1252, whatever the bytes are; with FromWindows1252 it gives any bytes back.
std::string Windows1252ToUtf8(std::string_view bytes);

// UTF-8 back to Windows-1252 bytes; false when a character has no place there or the text is not UTF-8.
bool Utf8ToWindows1252(std::string_view utf8, std::string& out);

}  // namespace torvex
