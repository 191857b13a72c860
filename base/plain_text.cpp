// The text rule for names and messages, and the UTF-8 it rests on.
#include "base/plain_text.h"

namespace torvex {

namespace {

// Length of the well-formed UTF-8 sequence at bytes[i], or 0 when there is none.
size_t SequenceAt(std::string_view bytes, size_t i) {
    const auto b = static_cast<uint8_t>(bytes[i]);
    if (b < 0x80) return 1;
    size_t more;
    uint8_t lo = 0x80, hi = 0xBF;  // bounds of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
        more = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
        more = 2;
        if (b == 0xE0) lo = 0xA0;  // overlong
        if (b == 0xED) hi = 0x9F;  // surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        more = 3;
        if (b == 0xF0) lo = 0x90;  // overlong
        if (b == 0xF4) hi = 0x8F;  // past U+10FFFF
    } else {
        return 0;
    }
    if (bytes.size() - i <= more) return 0;
    for (size_t k = 1; k <= more; ++k) {
        const auto c = static_cast<uint8_t>(bytes[i + k]);
        if (k == 1 ? (c < lo || c > hi) : (c < 0x80 || c > 0xBF)) return 0;
    }
    return more + 1;
}

// The rule's fault of one well-formed character of `length` bytes at s[i].
TextFault CharacterFault(std::string_view s, size_t i, size_t length) {
    const auto b0 = static_cast<uint8_t>(s[i]);
    if (length == 1) return b0 < 0x20 || b0 == 0x7F ? TextFault::Control : TextFault::None;
    const auto b1 = static_cast<uint8_t>(s[i + 1]);
    if (length == 2) return b0 == 0xC2 && b1 < 0xA0 ? TextFault::Control : TextFault::None;
    if (length == 3 && b0 == 0xE2) {
        const auto b2 = static_cast<uint8_t>(s[i + 2]);
        if ((b1 == 0x80 && b2 >= 0xAA && b2 <= 0xAE) || (b1 == 0x81 && b2 >= 0xA6 && b2 <= 0xA9))
            return TextFault::Bidirectional;
    }
    return TextFault::None;
}

// The code point of the well-formed character of `length` bytes at s[i].
char32_t CodePoint(std::string_view s, size_t i, size_t length) {
    const auto b0 = static_cast<uint8_t>(s[i]);
    if (length == 1) return b0;
    char32_t c = b0 & (0xFF >> (length + 1));
    for (size_t k = 1; k < length; ++k) c = (c << 6) | (static_cast<uint8_t>(s[i + k]) & 0x3F);
    return c;
}

bool Invisible(char32_t c) {
    return (c >= 0x200B && c <= 0x200F) || c == 0x2028 || c == 0x2029 || c == 0x2060 || c == 0xFEFF;
}

bool Space(char32_t c) {
    return c == ' ' || c == '\t' || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

}  // namespace

bool IsUtf8(std::string_view bytes) {
    for (size_t i = 0; i < bytes.size();) {
        const size_t n = SequenceAt(bytes, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

size_t Utf8Characters(std::string_view utf8) {
    size_t n = 0;
    for (char c : utf8) n += (static_cast<uint8_t>(c) & 0xC0) != 0x80;
    return n;
}

TextFault PlainTextFault(std::string_view text) {
    if (!IsUtf8(text)) return TextFault::NotUtf8;
    for (size_t i = 0; i < text.size();) {
        const size_t n = SequenceAt(text, i);
        if (const TextFault f = CharacterFault(text, i, n); f != TextFault::None) return f;
        i += n;
    }
    return TextFault::None;
}

TextFault NameFault(std::string_view name) {
    if (const TextFault f = PlainTextFault(name); f != TextFault::None) return f;
    for (size_t i = 0; i < name.size();) {
        const size_t n = SequenceAt(name, i);
        if (Invisible(CodePoint(name, i, n))) return TextFault::Invisible;
        i += n;
    }
    return TextFault::None;
}

std::string_view TrimSpaces(std::string_view text) {
    size_t begin = 0;
    while (begin < text.size()) {
        const size_t n = SequenceAt(text, begin);
        if (n == 0 || !Space(CodePoint(text, begin, n))) break;
        begin += n;
    }
    size_t end = text.size();
    while (end > begin) {
        // The start of the last character: back over its continuation bytes.
        size_t start = end - 1;
        while (start > begin && (static_cast<uint8_t>(text[start]) & 0xC0) == 0x80) --start;
        const size_t n = SequenceAt(text, start);
        if (n != end - start || !Space(CodePoint(text, start, n))) break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

const char* TextFaultWords(TextFault fault) {
    switch (fault) {
        case TextFault::None: return "is plain text";
        case TextFault::NotUtf8: return "is not UTF-8";
        case TextFault::Control: return "holds a control character";
        case TextFault::Bidirectional: return "holds a bidirectional control character";
        case TextFault::Invisible: return "holds an invisible character";
    }
    return "is not plain text";
}

std::string PlainTextOf(std::string_view text, std::string_view replacement) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t n = SequenceAt(text, i);
        if (n == 0 || CharacterFault(text, i, n) != TextFault::None) {
            out += replacement;
            i += n ? n : 1;
        } else {
            out.append(text, i, n);
            i += n;
        }
    }
    return out;
}

std::string_view CutUtf8(std::string_view utf8, size_t maxBytes) {
    if (utf8.size() <= maxBytes) return utf8;
    size_t end = maxBytes;
    while (end > 0 && (static_cast<uint8_t>(utf8[end]) & 0xC0) == 0x80) --end;
    return utf8.substr(0, end);
}

}  // namespace torvex
