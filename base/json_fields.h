// One reader of a JSON object's fields for every format the program reads (the exercise protocol,
// injects, plans, the lesson description): each read checks the field's type and bounds and, when
// it is wrong, says so in one line in the wording that format's users know.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace torvex {

// How a fault is said. Each is a format's own, kept as its users and tests know it.
enum class Wording : uint8_t {
    // What is wrong (the exercise protocol): `missing field "x"`, `"x" is not a whole number`,
    // `x 300 is out of range 0..255`, `"x" of 600 bytes is over 500`, `"x" holds a control character`.
    WhatIsWrong,
    // What the field must be, whatever is wrong (injects, plans): `"x" must be a whole number from 0 to 255`.
    WhatItMustBe,
    // The field's path and what was expected (the lesson description): `classes[0].x: missing`,
    // `classes[0].x: expected an integer from 0 to 255`, `classes[0].y: not a field of this record`.
    WhatWasExpected,
};

// What an object's keys outside those read mean. A reader of a format that grows by adding fields
// ignores them; one of a file written by hand refuses them, as they are most often typing faults.
enum class UnknownFields : uint8_t { Refuse, Ignore };

// The bounds of a text field, and how WhatItMustBe names them.
struct TextBounds {
    size_t minBytes = 0;
    size_t maxBytes = std::numeric_limits<size_t>::max();
    size_t maxCharacters = std::numeric_limits<size_t>::max();
    bool plain = true;                  // held to the text rule (base/plain_text.h)
    const char* mustBe = "a text";      // what it must be (see the reads' mustBe below)
    const char* plainMustBe = nullptr;  // ... for a text the rule refuses, when that is said otherwise
};

// Reads the fields of one JSON object. Each read returns false, with the fault in *error (when
// given) preceded by the context, and leaves its output as it was; reads chain with &&.
template <class Json>
class BasicJsonFields {
public:
    // context: the object's name in faults ("status", "action #3", "classes[0]"), or empty.
    BasicJsonFields(const Json& object, std::string* error, Wording wording, std::string context = {});

    // The value read is an object: false otherwise, naming the context ("action #3 is not an object",
    // "classes[0]: expected an object").
    bool IsObject() const;
    const Json* Find(std::string_view key) const;
    bool Has(std::string_view key) const { return Find(key) != nullptr; }
    bool IsNull(std::string_view key) const;

    // A fault in the caller's own words: the context and `what`; false.
    bool Fail(const std::string& what) const;
    // A fault of the field in the caller's own words (WhatWasExpected puts the field in the path); false.
    bool FailField(std::string_view key, const std::string& what) const;
    bool Missing(std::string_view key) const;
    // Every key is one of `known`: false naming the first other. owner: "an inject entry", "this
    // record" (WhatItMustBe says "<owner> has no \"k\"", WhatWasExpected "k: not a field of <owner>").
    bool OnlyKeys(std::initializer_list<std::string_view> known, std::string_view owner = "this object") const;
    // The same for keys known by a test (a table of fields built at run time).
    template <class Known>
    bool OnlyKeysWhere(Known known, std::string_view owner = "this object") const {
        if (!j_.is_object()) return true;
        for (auto it = j_.begin(); it != j_.end(); ++it)
            if (!known(std::string_view(it.key()))) return UnknownKey(it.key(), owner);
        return true;
    }

    // Each read's mustBe, when given, is what the field must be in the words of its format's users:
    // WhatItMustBe says "\"key\" must be <mustBe>" and WhatWasExpected "key: expected <mustBe>".

    // A whole number lo..hi ("a whole number from lo to hi" unless mustBe says otherwise).
    bool Whole(std::string_view key, int64_t lo, int64_t hi, int64_t& out, const char* mustBe = nullptr) const;
    template <class T>
    bool Whole(std::string_view key, int64_t lo, int64_t hi, T& out, const char* mustBe = nullptr) const {
        int64_t n = 0;
        if (!Whole(key, lo, hi, n, mustBe)) return false;
        out = static_cast<T>(n);
        return true;
    }
    // A finite number lo..hi.
    bool Number(std::string_view key, double lo, double hi, double& out, const char* mustBe = nullptr) const;
    bool Bool(std::string_view key, bool& out) const;
    bool Text(std::string_view key, const TextBounds& bounds, std::string& out) const;
    // One of `words` (a text): its index. describe: the words as a fault names them ("the states",
    // "\"left\" or \"right\"").
    bool Word(std::string_view key, std::initializer_list<std::string_view> words, size_t& index,
              const char* describe) const;
    template <class E, size_t N>
    bool Word(std::string_view key, const std::array<const char*, N>& words, E& out, const char* describe) const {
        const Json* v = Find(key);
        if (v && v->is_string())
            for (size_t i = 0; i < N; ++i)
                if (v->template get_ref<const std::string&>() == words[i]) {
                    out = static_cast<E>(i);
                    return true;
                }
        return NotAWord(key, v, describe);
    }
    // An object or an array: the field, or null after saying so.
    const Json* Object(std::string_view key, const char* mustBe = "an object") const;
    const Json* Array(std::string_view key, const char* mustBe = "an array") const;
    // [x, y]: two numbers, finite in the output's type.
    bool Point(std::string_view key, std::array<float, 2>& out, const char* mustBe = "[x, y]") const;
    bool Point(std::string_view key, std::array<double, 2>& out, const char* mustBe = "[x, y]") const;
    // A list of at least minCount points [x, y]. WhatItMustBe says "\"key\" must be <listMustBe>" of
    // the list and "each point must be <pointMustBe>" of a point in it.
    bool Points(std::string_view key, size_t minCount, std::vector<std::array<float, 2>>& out,
                const char* listMustBe = "a list of [x, y]", const char* pointMustBe = "[x, y]") const;
    bool Points(std::string_view key, size_t minCount, std::vector<std::array<double, 2>>& out,
                const char* listMustBe = "a list of [x, y]", const char* pointMustBe = "[x, y]") const;

private:
    template <class T>
    bool PointOf(std::string_view key, std::array<T, 2>& out, const char* mustBe) const;
    template <class T>
    bool PointsOf(std::string_view key, size_t minCount, std::vector<std::array<T, 2>>& out, const char* listMustBe,
                  const char* pointMustBe) const;
    bool FieldFault(std::string_view key, const std::string& wrong, const std::string& mustBe,
                    const std::string& expected) const;
    bool NotAWord(std::string_view key, const Json* value, const char* describe) const;
    bool UnknownKey(std::string_view key, std::string_view owner) const;

    const Json& j_;
    std::string* error_;
    Wording wording_;
    std::string context_;
};

using JsonFields = BasicJsonFields<nlohmann::json>;
using OrderedJsonFields = BasicJsonFields<nlohmann::ordered_json>;
extern template class BasicJsonFields<nlohmann::json>;
extern template class BasicJsonFields<nlohmann::ordered_json>;

// How deep any of our formats nests, with room to spare. Deeper input is refused while it is read,
// before anything that walks the tree (a dump, a copy, a comparison) could run out of stack on it.
inline constexpr int kMaxJsonNesting = 64;

// Why a JSON text did not read, in one line: the reader's own words on a syntax fault ("syntax error
// while parsing value - invalid literal; last read: 'x'"), "number 1e999 is too large", or "nested
// deeper than 64 levels". byte: where it was found, from 1 (0 when not known).
struct JsonTextFault {
    std::string what;
    size_t byte = 0;
};

// The one way the program reads a JSON text: never throws, whatever the bytes. A number beyond a
// double and nesting beyond maxNesting are faults like a syntax error. comments: // and /* */ are
// allowed (files written by hand).
template <class Json>
bool ParseJsonText(std::string_view text, Json& out, JsonTextFault& fault, bool comments = false,
                   int maxNesting = kMaxJsonNesting);
extern template bool ParseJsonText(std::string_view, nlohmann::json&, JsonTextFault&, bool, int);
extern template bool ParseJsonText(std::string_view, nlohmann::ordered_json&, JsonTextFault&, bool, int);

// "1,048,577": digits grouped by thousands, as the protocol says sizes.
std::string GroupedDigits(size_t n);

}  // namespace torvex
