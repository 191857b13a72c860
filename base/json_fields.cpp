// The JSON field reader: each field's checks, and its faults in the three wordings.
#include "base/json_fields.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/plain_text.h"

namespace torvex {

namespace {

std::string Quoted(std::string_view key) { return "\"" + std::string(key) + "\""; }

// The shortest text that reads back as the number: "1", "0.5", "1e+09".
std::string Short(double v) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// The JSON integer when it lies in lo..hi; unsigned values above the signed range lie outside.
template <class Json>
bool WholeIn(const Json& v, int64_t lo, int64_t hi, int64_t& out) {
    if (v.is_number_unsigned()) {
        const uint64_t u = v.template get<uint64_t>();
        if (hi < 0 || u > static_cast<uint64_t>(hi) || static_cast<int64_t>(u) < lo) return false;
        out = static_cast<int64_t>(u);
        return true;
    }
    const int64_t n = v.template get<int64_t>();
    if (n < lo || n > hi) return false;
    out = n;
    return true;
}

// [x, y] of two numbers, finite once they are T.
template <class Json, class T>
bool PointIn(const Json& v, std::array<T, 2>& out) {
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) return false;
    const std::array<T, 2> p{v[0].template get<T>(), v[1].template get<T>()};
    if (!std::isfinite(p[0]) || !std::isfinite(p[1])) return false;
    out = p;
    return true;
}

}  // namespace

namespace {

// Thrown by the parser's callback to stop at the first level too deep.
struct TooDeep {};

// nlohmann's message without its "[json.exception.parse_error.101] " tag.
std::string Untagged(const char* what) {
    const std::string_view w(what);
    const size_t at = w.find("] ");
    return std::string(at == std::string_view::npos ? w : w.substr(at + 2));
}

}  // namespace

template <class Json>
bool ParseJsonText(std::string_view text, Json& out, JsonTextFault& fault, bool comments, int maxNesting) {
    // depth counts the containers around the one that starts: 0 for the outermost.
    const typename Json::parser_callback_t deepest = [maxNesting](int depth, typename Json::parse_event_t event,
                                                                  Json&) {
        if ((event == Json::parse_event_t::object_start ||
             event == Json::parse_event_t::array_start) &&
            depth >= maxNesting)
            throw TooDeep{};
        return true;
    };
    try {
        Json j = Json::parse(text.begin(), text.end(), deepest, true, comments);
        out = std::move(j);
        return true;
    } catch (const TooDeep&) {
        fault = {"nested deeper than " + std::to_string(maxNesting) + " levels", 0};
    } catch (const nlohmann::json::parse_error& e) {
        fault = {Untagged(e.what()), e.byte};
    } catch (const nlohmann::json::out_of_range& e) {
        // The one range fault of a parse: a number a double cannot hold ("number overflow parsing '1e999'").
        const std::string w = Untagged(e.what());
        const size_t open = w.find('\''), close = w.rfind('\'');
        if (open == std::string::npos || close <= open) {
            fault = {w, 0};
        } else {
            const std::string number = w.substr(open + 1, close - open - 1);
            const size_t at = text.find(number);
            fault = {"number " + number + " is too large", at == std::string_view::npos ? 0 : at + 1};
        }
    } catch (const nlohmann::json::exception& e) {
        fault = {Untagged(e.what()), 0};
    }
    return false;
}

template bool ParseJsonText(std::string_view, nlohmann::json&, JsonTextFault&, bool, int);
template bool ParseJsonText(std::string_view, nlohmann::ordered_json&, JsonTextFault&, bool, int);

std::string GroupedDigits(size_t n) {
    const std::string digits = std::to_string(n);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

template <class Json>
BasicJsonFields<Json>::BasicJsonFields(const Json& object, std::string* error, Wording wording, std::string context)
    : j_(object), error_(error), wording_(wording), context_(std::move(context)) {}

template <class Json>
bool BasicJsonFields<Json>::IsObject() const {
    if (j_.is_object()) return true;
    if (error_)
        *error_ = wording_ == Wording::WhatWasExpected
                      ? (context_.empty() ? std::string() : context_ + ": ") + "expected an object"
                      : (context_.empty() ? std::string("the value") : context_) + " is not an object";
    return false;
}

template <class Json>
const Json* BasicJsonFields<Json>::Find(std::string_view key) const {
    if (!j_.is_object()) return nullptr;
    const auto it = j_.find(std::string(key));
    return it == j_.end() ? nullptr : &*it;
}

template <class Json>
bool BasicJsonFields<Json>::IsNull(std::string_view key) const {
    const Json* v = Find(key);
    return v && v->is_null();
}

template <class Json>
bool BasicJsonFields<Json>::Fail(const std::string& what) const {
    if (error_) *error_ = context_.empty() ? what : context_ + ": " + what;
    return false;
}

template <class Json>
bool BasicJsonFields<Json>::FailField(std::string_view key, const std::string& what) const {
    if (wording_ != Wording::WhatWasExpected) return Fail(what);
    if (error_) *error_ = (context_.empty() ? std::string(key) : context_ + "." + std::string(key)) + ": " + what;
    return false;
}

template <class Json>
bool BasicJsonFields<Json>::FieldFault(std::string_view key, const std::string& wrong, const std::string& mustBe,
                                       const std::string& expected) const {
    switch (wording_) {
        case Wording::WhatIsWrong: return Fail(wrong);
        case Wording::WhatItMustBe: return Fail(Quoted(key) + " must be " + mustBe);
        case Wording::WhatWasExpected: return FailField(key, expected);
    }
    return Fail(wrong);
}

template <class Json>
bool BasicJsonFields<Json>::Missing(std::string_view key) const {
    switch (wording_) {
        case Wording::WhatIsWrong: return Fail("missing field " + Quoted(key));
        case Wording::WhatItMustBe: return Fail(Quoted(key) + " is missing");
        case Wording::WhatWasExpected: return FailField(key, "missing");
    }
    return Fail("missing field " + Quoted(key));
}

template <class Json>
bool BasicJsonFields<Json>::OnlyKeys(std::initializer_list<std::string_view> known, std::string_view owner) const {
    return OnlyKeysWhere([&](std::string_view k) { return std::find(known.begin(), known.end(), k) != known.end(); },
                         owner);
}

template <class Json>
bool BasicJsonFields<Json>::UnknownKey(std::string_view typed, std::string_view owner) const {
    // A key is anything the file's writer typed: said in one plain line whatever it holds.
    const std::string plain = PlainTextOf(typed, "?");
    const std::string_view key = plain;
    switch (wording_) {
        case Wording::WhatIsWrong: return Fail("unknown field " + Quoted(key));
        case Wording::WhatItMustBe: return Fail(std::string(owner) + " has no " + Quoted(key));
        case Wording::WhatWasExpected: return FailField(key, "not a field of " + std::string(owner));
    }
    return Fail("unknown field " + Quoted(key));
}

template <class Json>
bool BasicJsonFields<Json>::Whole(std::string_view key, int64_t lo, int64_t hi, int64_t& out, const char* mustBe) const {
    const std::string range = std::to_string(lo) + " to " + std::to_string(hi);
    const std::string must = mustBe ? mustBe : "a whole number from " + range;
    const std::string expected = "expected " + (mustBe ? must : "an integer from " + range);
    const Json* v = Find(key);
    if (!v) return FieldFault(key, "missing field " + Quoted(key), must, "missing");
    if (!v->is_number_integer()) return FieldFault(key, Quoted(key) + " is not a whole number", must, expected);
    int64_t n = 0;
    if (!WholeIn(*v, lo, hi, n))
        return FieldFault(key,
                          std::string(key) + " " + v->dump() + " is out of range " + std::to_string(lo) + ".." +
                              std::to_string(hi),
                          must, expected);
    out = n;
    return true;
}

template <class Json>
bool BasicJsonFields<Json>::Number(std::string_view key, double lo, double hi, double& out, const char* mustBe) const {
    const std::string must = mustBe ? mustBe : "a number from " + Short(lo) + " to " + Short(hi);
    const std::string expected = "expected " + must;
    const Json* v = Find(key);
    if (!v) return FieldFault(key, "missing field " + Quoted(key), must, "missing");
    if (!v->is_number()) return FieldFault(key, Quoted(key) + " is not a number", must, expected);
    const double d = v->template get<double>();
    if (!std::isfinite(d) || d < lo || d > hi)
        return FieldFault(key,
                          std::string(key) + " " + v->dump() + " is out of range " + Json(lo).dump() + ".." +
                              Json(hi).dump(),
                          must, expected);
    out = d;
    return true;
}

template <class Json>
bool BasicJsonFields<Json>::Bool(std::string_view key, bool& out) const {
    const Json* v = Find(key);
    if (!v) return FieldFault(key, "missing field " + Quoted(key), "true or false", "missing");
    if (!v->is_boolean())
        return FieldFault(key, Quoted(key) + " is not true or false", "true or false", "expected true or false");
    out = v->template get<bool>();
    return true;
}

template <class Json>
bool BasicJsonFields<Json>::Text(std::string_view key, const TextBounds& b, std::string& out) const {
    const Json* v = Find(key);
    if (!v) return FieldFault(key, "missing field " + Quoted(key), b.mustBe, "missing");
    if (!v->is_string())
        return FieldFault(key, Quoted(key) + " is not a text", b.mustBe, std::string("expected ") + b.mustBe);
    const std::string& s = v->template get_ref<const std::string&>();
    if (s.size() < b.minBytes)
        return FieldFault(key,
                          b.minBytes == 1 ? Quoted(key) + " is empty"
                                          : Quoted(key) + " of " + GroupedDigits(s.size()) + " bytes is under " +
                                                GroupedDigits(b.minBytes),
                          b.mustBe, "expected a text of " + std::to_string(b.minBytes) + " bytes or more");
    if (s.size() > b.maxBytes)
        return FieldFault(key,
                          Quoted(key) + " of " + GroupedDigits(s.size()) + " bytes is over " + GroupedDigits(b.maxBytes),
                          b.mustBe,
                          std::to_string(s.size()) + " bytes do not fit its width of " + std::to_string(b.maxBytes));
    if (b.maxCharacters < s.size()) {
        const size_t characters = Utf8Characters(s);
        if (characters > b.maxCharacters)
            return FieldFault(key,
                              Quoted(key) + " of " + GroupedDigits(characters) + " characters is over " +
                                  GroupedDigits(b.maxCharacters),
                              b.mustBe,
                              std::to_string(characters) + " characters do not fit its width of " +
                                  std::to_string(b.maxCharacters));
    }
    if (b.plain)
        if (const TextFault f = PlainTextFault(s); f != TextFault::None)
            return FieldFault(key, Quoted(key) + " " + TextFaultWords(f), b.plainMustBe ? b.plainMustBe : b.mustBe,
                              TextFaultWords(f));
    out = s;
    return true;
}

template <class Json>
bool BasicJsonFields<Json>::NotAWord(std::string_view key, const Json* v, const char* describe) const {
    if (!v) return FieldFault(key, "missing field " + Quoted(key), describe, "missing");
    return FieldFault(key, Quoted(key) + " " + v->dump() + " is none of " + describe, describe,
                      std::string("expected ") + describe);
}

template <class Json>
bool BasicJsonFields<Json>::Word(std::string_view key, std::initializer_list<std::string_view> words, size_t& index,
                                 const char* describe) const {
    const Json* v = Find(key);
    if (v && v->is_string()) {
        const auto it = std::find(words.begin(), words.end(), v->template get_ref<const std::string&>());
        if (it != words.end()) {
            index = static_cast<size_t>(it - words.begin());
            return true;
        }
    }
    return NotAWord(key, v, describe);
}

template <class Json>
const Json* BasicJsonFields<Json>::Object(std::string_view key, const char* mustBe) const {
    const Json* v = Find(key);
    if (!v) return FieldFault(key, "missing field " + Quoted(key), mustBe, "missing"), nullptr;
    if (!v->is_object())
        return FieldFault(key, Quoted(key) + " is not " + mustBe, mustBe, std::string("expected ") + mustBe), nullptr;
    return v;
}

template <class Json>
const Json* BasicJsonFields<Json>::Array(std::string_view key, const char* mustBe) const {
    const Json* v = Find(key);
    if (!v) return FieldFault(key, "missing field " + Quoted(key), mustBe, "missing"), nullptr;
    if (!v->is_array())
        return FieldFault(key, Quoted(key) + " is not " + mustBe, mustBe, std::string("expected ") + mustBe), nullptr;
    return v;
}

template <class Json>
template <class T>
bool BasicJsonFields<Json>::PointOf(std::string_view key, std::array<T, 2>& out, const char* mustBe) const {
    const Json* v = Find(key);
    if (!v) return FieldFault(key, "missing field " + Quoted(key), mustBe, "missing");
    if (!PointIn(*v, out))
        return FieldFault(key, Quoted(key) + " is not " + mustBe, mustBe, std::string("expected ") + mustBe);
    return true;
}

template <class Json>
template <class T>
bool BasicJsonFields<Json>::PointsOf(std::string_view key, size_t minCount, std::vector<std::array<T, 2>>& out,
                                     const char* listMustBe, const char* pointMustBe) const {
    const Json* v = Find(key);
    if (!v) return FieldFault(key, "missing field " + Quoted(key), listMustBe, "missing");
    if (!v->is_array() || v->size() < minCount)
        return FieldFault(key,
                          v->is_array() ? Quoted(key) + " holds " + std::to_string(v->size()) + " points, fewer than " +
                                              std::to_string(minCount)
                                        : Quoted(key) + " is not " + listMustBe,
                          listMustBe, std::string("expected ") + listMustBe);
    std::vector<std::array<T, 2>> points;
    points.reserve(v->size());
    for (size_t i = 0; i < v->size(); ++i) {
        std::array<T, 2> p{};
        if (!PointIn((*v)[i], p)) {
            const std::string item = std::string(key) + "[" + std::to_string(i) + "]";
            switch (wording_) {
                case Wording::WhatIsWrong: return Fail(item + " is not " + pointMustBe);
                case Wording::WhatItMustBe: return Fail(std::string("each point must be ") + pointMustBe);
                case Wording::WhatWasExpected: return FailField(item, std::string("expected ") + pointMustBe);
            }
        }
        points.push_back(p);
    }
    out = std::move(points);
    return true;
}

template <class Json>
bool BasicJsonFields<Json>::Point(std::string_view key, std::array<float, 2>& out, const char* mustBe) const {
    return PointOf(key, out, mustBe);
}
template <class Json>
bool BasicJsonFields<Json>::Point(std::string_view key, std::array<double, 2>& out, const char* mustBe) const {
    return PointOf(key, out, mustBe);
}
template <class Json>
bool BasicJsonFields<Json>::Points(std::string_view key, size_t minCount, std::vector<std::array<float, 2>>& out,
                                   const char* listMustBe, const char* pointMustBe) const {
    return PointsOf(key, minCount, out, listMustBe, pointMustBe);
}
template <class Json>
bool BasicJsonFields<Json>::Points(std::string_view key, size_t minCount, std::vector<std::array<double, 2>>& out,
                                   const char* listMustBe, const char* pointMustBe) const {
    return PointsOf(key, minCount, out, listMustBe, pointMustBe);
}

template class BasicJsonFields<nlohmann::json>;
template class BasicJsonFields<nlohmann::ordered_json>;

}  // namespace torvex
