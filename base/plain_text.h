// The one rule for the names and messages people are shown (trainees, resources, injects, the
// exercise's texts): well-formed UTF-8 without control characters or direction overrides.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace torvex {

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool IsUtf8(std::string_view bytes);

// Characters of UTF-8 text: the bytes that do not continue one.
size_t Utf8Characters(std::string_view utf8);

// What keeps a text from being plain.
enum class TextFault : uint8_t {
    None,
    NotUtf8,
    Control,        // C0 (U+0000-U+001F), DEL, C1 (U+0080-U+009F)
    Bidirectional,  // embeddings, overrides (U+202A-U+202E) and isolates (U+2066-U+2069)
};

// The first fault of the text. A name or message with a direction override could show other
// words than it holds (a name that reads backwards in the console's log); control characters
// break lines and logs.
TextFault PlainTextFault(std::string_view text);
inline bool IsPlainText(std::string_view text) { return PlainTextFault(text) == TextFault::None; }

// The fault said after a text's name: "is not UTF-8", "holds a control character", "holds a
// bidirectional control character".
const char* TextFaultWords(TextFault fault);

// The text made plain: each character the rule refuses becomes `replacement`, and so does each
// byte that is not part of well-formed UTF-8.
std::string PlainTextOf(std::string_view text, std::string_view replacement = "\xEF\xBF\xBD");

// The longest start of the UTF-8 text of at most maxBytes that ends between two characters.
std::string_view CutUtf8(std::string_view utf8, size_t maxBytes);

}  // namespace torvex
