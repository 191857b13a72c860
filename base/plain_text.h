// The one rule for the names and messages people are shown (trainees, resources, injects, the
// exercise's texts): well-formed UTF-8 without control characters or direction overrides; and for the
// names people are told apart by, nothing that shows nothing.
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
    Invisible,      // in a name only: zero-width characters, direction marks, line and paragraph separators
};

// The first fault of the text. A name or message with a direction override could show other
// words than it holds (a name that reads backwards in the console's log); control characters
// break lines and logs.
TextFault PlainTextFault(std::string_view text);
inline bool IsPlainText(std::string_view text) { return PlainTextFault(text) == TextFault::None; }

// A name's first fault: those of plain text, and a character that shows nothing, which would make
// two names that look alike two names: the zero-width space, non-joiner and joiner (U+200B-U+200D),
// the word joiner (U+2060), the byte order mark (U+FEFF), the direction marks (U+200E, U+200F) and
// the line and paragraph separators (U+2028, U+2029).
TextFault NameFault(std::string_view name);

// The text without the white space around it: spaces and tabs, and every Unicode space (no-break
// U+00A0, U+1680, U+2000-U+200A, U+202F, U+205F, U+3000), so that a name of spaces is blank.
std::string_view TrimSpaces(std::string_view text);

// The fault said after a text's name: "is not UTF-8", "holds a control character", "holds a
// bidirectional control character", "holds an invisible character".
const char* TextFaultWords(TextFault fault);

// The text made plain: each character the rule refuses becomes `replacement`, and so does each
// byte that is not part of well-formed UTF-8.
std::string PlainTextOf(std::string_view text, std::string_view replacement = "\xEF\xBF\xBD");

// The longest start of the UTF-8 text of at most maxBytes that ends between two characters.
std::string_view CutUtf8(std::string_view utf8, size_t maxBytes);

}  // namespace torvex
