// The .fgl byte layout: parsing a lesson file and writing one back out.
#include <algorithm>
#include <cctype>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cctype>
#include <cstring>
#include <nlohmann/json.hpp>

#include "base/json_fields.h"
#include "fire/grid.h"
#include "lesson/lesson.h"

namespace torvex {

namespace {

// The initial conditions are 13 16-bit fields, 13 x 2 = 26 bytes, so one Need covers every read of
// them.
constexpr size_t kConditionsBytes = 26;
// A class record is four fixed texts (32 + 10 + 10 + 10), three 16-bit numbers, two fixed texts of
// 10 and one more 16-bit number: 62 + 6 + 20 + 2 = 90 bytes.
constexpr size_t kClassBytes = 90;

// Reads little-endian fields front to back; every read names the item it belongs to, so a
// file that ends early can say where.
class Reader {
public:
    Reader(const std::vector<uint8_t>& b, std::string* error) : b_(b), error_(error) {}

    // Failure is sticky. Once it is set, Need refuses every later read, so those reads return 0 or
    // empty and the position stays where the first fault was found.
    bool Failed() const { return failed_; }
    // Naming an item by text clears any numbered item set before it, so messages name this one.
    void SetItem(std::string item) {
        item_ = std::move(item);
        word_ = nullptr;
    }
    // The i-th of count items of a kind, put into words only when a message needs them.
    void SetItem(const char* word, int i, int count) {
        // Only the word and the numbers are kept. Item builds "class 2 of 5" only when a message
        // asks for it, which spares a string for each record of a large file.
        word_ = word;
        i_ = i;
        count_ = count;
    }

    // Only the first fault's message reaches *error, and later faults cannot overwrite it. It
    // always returns false, so callers can return its result directly.
    bool Fail(const std::string& why) {
        if (!failed_ && error_) *error_ = why;
        failed_ = true;
        return false;
    }

    // pos_ never passes the end, so the subtraction cannot wrap. For example, 3 bytes left and a
    // 4-byte read give "the file ends inside event 7 of 9".
    bool Need(size_t n) {
        if (failed_) return false;
        if (b_.size() - pos_ < n) return Fail("the file ends inside " + Item());
        return true;
    }

    // Little-endian: bytes 0x34, 0x12 give 0x1234, and bytes 0xFF, 0xFF give -1 once read as
    // signed.
    int16_t I16() {
        if (!Need(2)) return 0;
        uint16_t v = uint16_t(b_[pos_] | b_[pos_ + 1] << 8);
        pos_ += 2;
        return static_cast<int16_t>(v);
    }

    int32_t I32() {
        if (!Need(4)) return 0;
        uint32_t v = uint32_t(b_[pos_]) | uint32_t(b_[pos_ + 1]) << 8 | uint32_t(b_[pos_ + 2]) << 16 |
                     uint32_t(b_[pos_ + 3]) << 24;
        pos_ += 4;
        return static_cast<int32_t>(v);
    }

    // Fixed-width text, blank padding kept.
    std::string Fixed(size_t width) {
        if (!Need(width)) return {};
        std::string s(reinterpret_cast<const char*>(&b_[pos_]), width);
        pos_ += width;
        return s;
    }

    // 16-bit length, then that many bytes.
    std::string Var(const char* what) {
        // The length is a signed 16-bit value, so a text holds at most 32767 bytes, and a length
        // with its high bit set reads as negative.
        int16_t n = I16();
        if (failed_) return {};
        if (n < 0) {
            Fail(std::string("the ") + what + " of " + Item() + " has a negative length (" + std::to_string(n) + ")");
            return {};
        }
        // This is checked here rather than through Need so the message names the text and its
        // stated length, e.g. "the type of event 4 of 10 is 900 bytes long, past the end of the
        // file".
        if (b_.size() - pos_ < static_cast<size_t>(n)) {
            Fail(std::string("the ") + what + " of " + Item() + " is " + std::to_string(n) +
                 " bytes long, past the end of the file");
            return {};
        }
        std::string s(reinterpret_cast<const char*>(&b_[pos_]), static_cast<size_t>(n));
        pos_ += static_cast<size_t>(n);
        return s;
    }

    std::vector<uint8_t> Bytes(size_t n) {
        if (!Need(n)) return {};
        std::vector<uint8_t> v(b_.begin() + static_cast<std::ptrdiff_t>(pos_),
                               b_.begin() + static_cast<std::ptrdiff_t>(pos_ + n));
        pos_ += n;
        return v;
    }

    // The number of bytes not yet read. ParseLesson uses it to check the map's length and to find
    // where the blocks after the map begin.
    size_t Left() const { return b_.size() - pos_; }

private:
    const std::vector<uint8_t>& b_;
    std::string* error_;
    size_t pos_ = 0;
    bool failed_ = false;
    std::string item_;
    const char* word_ = nullptr;
    int i_ = 0, count_ = 0;

    // Without a numbered item, this is the text given to the other SetItem, which starts empty.
    std::string Item() const {
        if (!word_) return item_;
        return std::string(word_) + " " + std::to_string(i_) + " of " + std::to_string(count_);
    }
};

// Reads a count and checks it against the supported maximum.
int ReadCount(Reader& r, const char* countName, const char* plural, int max) {
    // The count's own item is named first, so a file that ends inside the count reads "the file
    // ends inside the class count". Any failure returns -1 with the message already set; e.g. 150
    // classes gives "the lesson has 150 resource classes; at most 100 are supported".
    r.SetItem(std::string("the ") + countName);
    int16_t n = r.I16();
    if (r.Failed()) return -1;
    if (n < 0) {
        r.Fail(std::string("the ") + countName + " is negative (" + std::to_string(n) + ")");
        return -1;
    }
    if (n > max) {
        r.Fail(std::string("the lesson has ") + std::to_string(n) + " " + plural + "; at most " +
               std::to_string(max) + " are supported");
        return -1;
    }
    return n;
}

// Writes the same little-endian fields Reader reads, appending them to b in call order; it never
// fails.
class Writer {
public:
    std::vector<uint8_t> b;
    void I16(int16_t v) {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(uint16_t(v) >> 8));
    }
    void I32(int32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(uint8_t(uint32_t(v) >> (8 * i)));
    }
    void Fixed(const std::string& s, size_t width) {
        // Shorter texts are padded with blanks and longer ones are cut, so each record keeps its
        // exact width: "DOZER" at width 10 becomes "DOZER" plus five blanks.
        for (size_t i = 0; i < width; ++i) b.push_back(i < s.size() ? uint8_t(s[i]) : uint8_t(' '));
    }
    void Var(const std::string& s) {
        // Capping at 32767 keeps the written length non-negative, so Reader::Var can read it back;
        // a longer text loses its tail.
        size_t n = std::min<size_t>(s.size(), 32767);
        I16(static_cast<int16_t>(n));
        b.insert(b.end(), s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n));
    }
};

// Prints six significant digits: 9000 prints as "9000" and 1e10 as "1e+10".
std::string Metres(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", static_cast<double>(v));
    return buf;
}

}  // namespace

// Stops at the first bad value, so a grid with many bad heights is reported by its earliest cell
// in row order.
std::string ElevationFault(const std::vector<float>& e) {
    for (size_t i = 0; i < e.size(); ++i) {
        const float v = e[i];
        if (std::isfinite(v) && v >= kLowestElevation && v <= kHighestElevation) continue;
        // The grid is row-major with 256 cells per row, so index 513 is column 1, row 2.
        const std::string cell = "the elevation at column " + std::to_string(i % kElevationSide) + ", row " +
                                 std::to_string(i / kElevationSide);
        if (!std::isfinite(v)) return cell + " is not a number";
        return cell + " is " + Metres(v) + " m, outside " + Metres(kLowestElevation) + " to " +
               Metres(kHighestElevation) + " m";
    }
    return {};
}

std::string IgnitionOffMap(const ScenarioEvent& e) {
    constexpr int kSide = 256;
    // Cells run from 0 to 255 on each axis, so (256, 0) and (-1, 5) both fail.
    if (e.IgniteX >= 0 && e.IgniteX < kSide && e.IgniteY >= 0 && e.IgniteY < kSide) return {};
    return "ignition cell (" + std::to_string(e.IgniteX) + ", " + std::to_string(e.IgniteY) +
           ") lies outside the 256 x 256 map";
}

std::string IgnitionOffMap(const LessonFile& lesson) {
    for (size_t i = 0; i < lesson.Events.size(); ++i) {
        // The type is compared in capitals, so "ignite" and "Ignite" count too. Events of other
        // types may hold any coordinates.
        std::string word = lesson.Events[i].EventType;
        std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return std::toupper(c); });
        if (word != "IGNITE") continue;
        if (std::string off = IgnitionOffMap(lesson.Events[i]); !off.empty())
            return "events[" + std::to_string(i) + "]: " + off;
    }
    return {};
}

namespace {

// The elevation block, when the bytes after the map start with one: *at moves past it.
bool ReadElevationBlock(const std::vector<uint8_t>& b, size_t* at, std::vector<float>* out, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    // The caller passes the position just past the map, which is never past the end, so left
    // cannot wrap.
    const size_t left = b.size() - *at;
    const char* magic = kElevationMagic;
    const size_t same = std::min(left, kElevationMagicBytes);
    // Only as many bytes as remain are compared. Bytes that differ from the magic are not this
    // block, and the caller looks at them next.
    if (std::memcmp(b.data() + *at, magic, same) != 0) return true;
    // "TORVEX-" alone starts other blocks too; further in, a file that stops is a cut-off block.
    if (left < kElevationMagicBytes && left <= 7) return true;
    // A longer prefix of the magic, or the whole magic without room for the width and height, is a
    // block cut short.
    if (left < kElevationMagicBytes + 4)
        return fail("the file ends inside the elevation block (" + std::to_string(left) + " of " +
                    std::to_string(kElevationBlockBytes) + " bytes)");
    size_t p = *at + kElevationMagicBytes;
    // The width and height are read as signed 16-bit values, as SerialiseLesson writes them.
    // Anything but 256 for each is refused before the grid's length is checked.
    const int w = int16_t(uint16_t(b[p] | b[p + 1] << 8));
    const int h = int16_t(uint16_t(b[p + 2] | b[p + 3] << 8));
    if (w != kElevationSide || h != kElevationSide)
        return fail("the elevation grid is " + std::to_string(w) + " x " + std::to_string(h) + ", not 256 x 256");
    // A whole block is 17 + 4 + 256 x 256 x 4 = 262165 bytes.
    if (left < kElevationBlockBytes)
        return fail("the file ends inside the elevation block (" + std::to_string(left) + " of " +
                    std::to_string(kElevationBlockBytes) + " bytes)");
    p += 4;
    std::vector<float> e(size_t(kElevationSide) * kElevationSide);
    for (float& v : e) {
        // Each float is rebuilt bit for bit from its four little-endian bytes, the reverse of
        // SerialiseLesson's bit_cast to int32.
        v = std::bit_cast<float>(uint32_t(b[p]) | uint32_t(b[p + 1]) << 8 | uint32_t(b[p + 2]) << 16 |
                                 uint32_t(b[p + 3]) << 24);
        p += 4;
    }
    // Heights out of range refuse the whole block. *out and *at change only after every check has
    // passed, so a refused block leaves both as they were.
    if (std::string why = ElevationFault(e); !why.empty()) return fail(why);
    *out = std::move(e);
    *at = p;
    return true;
}

// Whether bytes start like one of our blocks whose name was damaged: our blocks' first word, or a
// block's name with a few bytes changed. Other bytes after the map are another maker's, ignored.
bool DamagedBlockName(std::string_view bytes) {
    // Any start with "TORVEX-" that was not read as a whole block counts as damaged, such as a
    // second elevation block after the first.
    if (bytes.substr(0, 7) == "TORVEX-") return true;
    for (const std::string_view name : {std::string_view(kElevationMagic), std::string_view(kGeoreferenceMagic)}) {
        if (bytes.size() < name.size()) continue;
        int differ = 0;
        // Counts the differing bytes over the name's full length, newline included. For example,
        // "T0RVEX-ELEVATI0N\n" differs in two bytes and is taken as damaged.
        for (size_t i = 0; i < name.size(); ++i) differ += bytes[i] != name[i];
        if (differ <= 3) return true;
    }
    return false;
}

// What follows the map: the elevation block, the georeference block, both in that order, or
// nothing of ours.
bool ReadBlocksAfterMap(const std::vector<uint8_t>& b, size_t at, std::vector<float>* elevation, std::string* error) {
    // The elevation block, when present, must come first. Afterwards at sits past it, or stays at
    // the map's end if there is none.
    if (!ReadElevationBlock(b, &at, elevation, error)) return false;
    if (at == b.size()) return true;
    const std::string_view rest(reinterpret_cast<const char*>(b.data()) + at, b.size() - at);
    const std::string_view magic = kGeoreferenceMagic;
    if (rest.substr(0, magic.size()) != magic) {
        // Bytes unlike our blocks are left unread, and the lesson loads without a georeference.
        if (!DamagedBlockName(rest)) return true;
        if (error)
            *error = "the " + std::to_string(rest.size()) + " bytes after the " +
                     (elevation->empty() ? "map" : "elevation block") +
                     " are no block a lesson holds (a damaged elevation or georeference block)";
        return false;
    }
    std::string_view line = rest.substr(magic.size());
    // The block must run to the file's end. Everything after its magic, up to a final newline that
    // is the file's last byte, is taken as one JSON line.
    if (line.empty() || line.back() != '\n') {
        if (error) *error = "the file ends inside the georeference block";
        return false;
    }
    // The georeference is only checked, not stored in the LessonFile; its soundness decides
    // whether the lesson loads.
    line.remove_suffix(1);
    if (std::string why = GeoreferenceFault(line); !why.empty()) {
        if (error) *error = "the georeference block " + why;
        return false;
    }
    return true;
}

// Whether text is a WKT CRS in its outline: a keyword, then brackets that close, quotes that end,
// and no deeper nesting than a CRS has.
std::string WktFault(std::string_view wkt) {
    constexpr int kDeepest = 32;
    size_t i = 0;
    // The keyword is made of capitals, digits and underscores, e.g. "GEOGCRS". Nothing may come
    // before it, not even a blank.
    while (i < wkt.size() && (std::isupper(static_cast<unsigned char>(wkt[i])) || wkt[i] == '_' ||
                              std::isdigit(static_cast<unsigned char>(wkt[i]))))
        ++i;
    if (i == 0 || i == wkt.size() || (wkt[i] != '[' && wkt[i] != '(')) return "is no WKT coordinate system";
    int depth = 0;
    bool quoted = false;
    for (; i < wkt.size(); ++i) {
        const char c = wkt[i];
        // A quote toggles quoting, so a doubled quote inside a name toggles twice and leaves the
        // state unchanged. Brackets inside quotes are not counted.
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        if (c == '[' || c == '(') {
            if (++depth > kDeepest) return "nests deeper than " + std::to_string(kDeepest) + " levels, which no coordinate system does";
        } else if ((c == ']' || c == ')') && --depth == 0) {
            break;
        }
    }
    // The first bracket's closing partner must be the last character. "GEOGCRS[...]" passes, while
    // "GEOGCRS[...] x" and an unclosed "GEOGCRS[" fail.
    if (quoted || depth != 0 || i + 1 != wkt.size()) return "is no WKT coordinate system (its brackets or quotes do not close)";
    return {};
}

}  // namespace

std::string GeoreferenceFault(std::string_view json) {
    // A CRS nests a few levels; the JSON around it two. Deeper text is refused before it is parsed.
    int depth = 0;
    bool quoted = false;
    // Counts brackets and braces outside strings. A backslash skips the escaped character, so \"
    // inside a string does not end it.
    for (size_t i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (quoted) {
            if (c == '\\') ++i;
            else if (c == '"') quoted = false;
        } else if (c == '"') {
            quoted = true;
        } else if ((c == '[' || c == '{') && ++depth > 4) {
            return "nests its JSON deeper than a georeference does";
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    nlohmann::json doc;
    if (JsonTextFault fault; !ParseJsonText(json, doc, fault)) return "is cut short or is not JSON";
    std::string error;
    JsonFields fields(doc, &error, Wording::WhatWasExpected, "georeference");
    std::string crs;
    TextBounds bounds;
    // The crs must be a text of 1 to 65536 bytes. Whatever JsonFields writes to error follows "is
    // damaged: ".
    bounds.minBytes = 1;
    bounds.maxBytes = 64 * 1024;
    bounds.mustBe = "a WKT coordinate system";
    if (!fields.IsObject() || !fields.Text("crs", bounds, crs)) return "is damaged: " + error;
    if (std::string why = WktFault(crs); !why.empty()) return "is damaged: its crs " + why;
    const nlohmann::json* t = fields.Find("transform");
    // The transform must have exactly six elements; five or seven, or a transform given as an
    // object, are refused alike.
    if (!t || !t->is_array() || t->size() != 6) return "is damaged: its transform is not six numbers";
    // The check below pairs gt[1], gt[2] with gt[4], gt[5]. For example, [0, 1, 1, 0, 1, 1] gives
    // 1 - 1 = 0 and is refused, while [500000, 30, 0, 4100000, 0, -30] gives -900 and passes.
    std::array<double, 6> gt{};
    for (size_t i = 0; i < 6; ++i) {
        if (!(*t)[i].is_number() || !std::isfinite((*t)[i].get<double>())) return "is damaged: its transform is not six numbers";
        gt[i] = (*t)[i].get<double>();
    }
    // Columns and rows that do not span an area place every cell on one point or line.
    if (gt[1] * gt[5] - gt[2] * gt[4] == 0) return "is damaged: its transform places no cell on the ground";
    return {};
}

std::string EventTimeFault(const std::vector<ScenarioEvent>& events) {
    for (size_t i = 0; i < events.size(); ++i) {
        // Events are checked in file order, and the first one out of range is named by its
        // zero-based index. 14398559 / 1440 is 9998 in integer division, so the message prints day
        // 9999.
        const int32_t t = events[i].EventTime;
        if (t < kFirstEventMinute || t > kLastEventMinute)
            return "events[" + std::to_string(i) + "].EventTime: " + std::to_string(t) + " is not a minute from " +
                   std::to_string(kFirstEventMinute) + " (day 1, 00:00) to " + std::to_string(kLastEventMinute) +
                   " (day " + std::to_string(kLastEventMinute / 1440 + 1) + ", 23:59)";
    }
    return {};
}

std::string WeatherFault(const LessonFile& lesson) {
    struct Range {
        std::string field;
        int16_t value, lo, hi;
        const char* unit;
    };
    const InitialConditions& c = lesson.Conditions;
    // Only the nine weather fields are given ranges; ConditionsSet, TimeRatio, RefuelTime and
    // ReloadTime may hold any value. The conditions come first in the list, so a bad starting wind
    // is reported before any event.
    std::vector<Range> ranges = {
        {"conditions.StartWindSpeed", c.StartWindSpeed, 0, kMaxLessonWindMph, " mi/h"},
        {"conditions.StartWindDirection", c.StartWindDirection, 0, kMaxLessonDirection, " degrees"},
        {"conditions.Temperature", c.Temperature, kLowestTemperatureF, kHighestTemperatureF, " °F"},
        {"conditions.RelativeHumidity", c.RelativeHumidity, 0, kMaxHumidityPercent, " %"},
        {"conditions.Moisture1Hour", c.Moisture1Hour, kMinDeadMoisturePercent, kMaxDeadMoisturePercent, " %"},
        {"conditions.Moisture10Hour", c.Moisture10Hour, kMinDeadMoisturePercent, kMaxDeadMoisturePercent, " %"},
        {"conditions.Moisture100Hour", c.Moisture100Hour, kMinDeadMoisturePercent, kMaxDeadMoisturePercent, " %"},
        {"conditions.MoistureHerbaceous", c.MoistureHerbaceous, 0, kMaxLiveMoisturePercent, " %"},
        {"conditions.MoistureWoody", c.MoistureWoody, 0, kMaxLiveMoisturePercent, " %"},
    };
    // Only WIND CHANGE events, matched in capitals, add their new wind speed and direction; the
    // wind fields of other events are ignored.
    for (size_t i = 0; i < lesson.Events.size(); ++i) {
        const ScenarioEvent& e = lesson.Events[i];
        std::string word = e.EventType;
        for (char& ch : word) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        if (word != "WIND CHANGE") continue;
        const std::string where = "events[" + std::to_string(i) + "].";
        ranges.push_back({where + "NewWindSpeed", e.NewWindSpeed, 0, kMaxLessonWindMph, " mi/h"});
        ranges.push_back({where + "NewWindDirection", e.NewWindDirection, 0, kMaxLessonDirection, " degrees"});
    }
    for (const Range& r : ranges)
        if (r.value < r.lo || r.value > r.hi)
            return r.field + ": " + std::to_string(r.value) + " is not from " + std::to_string(r.lo) + " to " +
                   std::to_string(r.hi) + r.unit;
    return {};
}

std::optional<LessonFile> ParseLesson(const std::vector<uint8_t>& bytes, std::string* error) {
    Reader r(bytes, error);
    LessonFile f;

    r.SetItem("the initial conditions");
    // All 26 bytes are checked at once, so the I16 reads below cannot fail and need no check
    // between them.
    if (!r.Need(kConditionsBytes)) return std::nullopt;
    InitialConditions& ic = f.Conditions;
    for (int16_t* field : {&ic.ConditionsSet, &ic.StartWindSpeed, &ic.StartWindDirection, &ic.Temperature,
                           &ic.RelativeHumidity, &ic.Moisture1Hour, &ic.Moisture10Hour, &ic.Moisture100Hour,
                           &ic.MoistureHerbaceous, &ic.MoistureWoody, &ic.TimeRatio, &ic.RefuelTime,
                           &ic.ReloadTime})
        *field = r.I16();

    int classes = ReadCount(r, "class count", "resource classes", kMaxClasses);
    if (classes < 0) return std::nullopt;
    f.Classes.resize(static_cast<size_t>(classes));
    for (int i = 0; i < classes; ++i) {
        r.SetItem("class", i + 1, classes);
        // With the whole 90-byte record known to be present, the reads below cannot fail, so this
        // loop needs no Failed check.
        if (!r.Need(kClassBytes)) return std::nullopt;
        ResourceClass& c = f.Classes[static_cast<size_t>(i)];
        c.ClassName = r.Fixed(32);
        c.Category = r.Fixed(10);
        c.AirKind = r.Fixed(10);
        c.AirSpareText = r.Fixed(10);
        c.Endurance = r.I16();
        c.AirSpareValue = r.I16();
        c.DropLength = r.I16();
        c.GroundKind = r.Fixed(10);
        c.RateUnits = r.Fixed(10);
        c.ProductionRate = r.I16();
    }

    int resources = ReadCount(r, "resource count", "resources", kMaxResources);
    if (resources < 0) return std::nullopt;
    f.Resources.resize(static_cast<size_t>(resources));
    for (int i = 0; i < resources; ++i) {
        // A resource starts with a variable-length name, so its size is not known in advance. Its
        // fields are read one by one, and the Failed check after them catches any fault.
        r.SetItem("resource", i + 1, resources);
        LessonResource& res = f.Resources[static_cast<size_t>(i)];
        res.Name = r.Var("name");
        res.ClassName = r.Fixed(32);
        res.InitialStatus = r.Fixed(10);
        res.CallupDelay = r.I16();
        res.ResourceNote = r.Fixed(10);
        res.DropCost = r.I16();
        res.HourlyCost = r.I16();
        if (r.Failed()) return std::nullopt;
    }

    int events = ReadCount(r, "event count", "events", kMaxEvents);
    if (events < 0) return std::nullopt;
    f.Events.resize(static_cast<size_t>(events));
    for (int i = 0; i < events; ++i) {
        r.SetItem("event", i + 1, events);
        ScenarioEvent& e = f.Events[static_cast<size_t>(i)];
        e.Done = r.I16();
        // The event time is the event's only 32-bit field. The two variable texts that follow make
        // the record's length known only as it is read.
        e.EventTime = r.I32();
        e.EventType = r.Var("type");
        e.IgniteX = r.I16();
        e.IgniteY = r.I16();
        e.NewWindDirection = r.I16();
        e.NewWindSpeed = r.I16();
        e.ResourceName = r.Var("resource name");
        e.Permanent = r.I16();
        e.Duration = r.I16();
        if (r.Failed()) return std::nullopt;
    }

    // This is checked before the event times, so a file cut short in its map reports that rather
    // than a bad time, giving the bytes present out of the map's size.
    if (r.Left() < kMapBitmapBytes) {
        if (error)
            *error = "the file ends inside the map bitmap (" + std::to_string(r.Left()) + " of " +
                     std::to_string(kMapBitmapBytes) + " bytes)";
        return std::nullopt;
    }
    // Refused here rather than in the run: the clock's minute would overflow, its day make no sense.
    if (std::string why = EventTimeFault(f.Events); !why.empty()) {
        if (error) *error = why;
        return std::nullopt;
    }
    r.SetItem("the map bitmap");
    f.MapBitmap = r.Bytes(kMapBitmapBytes);
    if (!ValidateMapBitmap(f.MapBitmap, error)) return std::nullopt;
    // bytes.size() - r.Left() is the reader's position, just past the map, where the optional
    // blocks start.
    if (!ReadBlocksAfterMap(bytes, bytes.size() - r.Left(), &f.Elevation, error)) return std::nullopt;
    // A fire that would start off the map is no lesson: the window, the runs and the check all refuse it here.
    if (std::string off = IgnitionOffMap(f); !off.empty()) {
        if (error) *error = std::move(off);
        return std::nullopt;
    }
    // f is returned only when every check above has passed. Any refusal returns nullopt, with
    // *error (when given) naming the first fault found.
    return f;
}

bool CheckLessonLimits(const LessonFile& lesson, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    // These are the same maxima ReadCount enforces, so a lesson that passes can be read back.
    if (lesson.Classes.size() > static_cast<size_t>(kMaxClasses))
        return fail("the lesson has " + std::to_string(lesson.Classes.size()) + " resource classes; at most " +
                    std::to_string(kMaxClasses) + " are supported");
    if (lesson.Resources.size() > static_cast<size_t>(kMaxResources))
        return fail("the lesson has " + std::to_string(lesson.Resources.size()) + " resources; at most " +
                    std::to_string(kMaxResources) + " are supported");
    if (lesson.Events.size() > static_cast<size_t>(kMaxEvents))
        return fail("the lesson has " + std::to_string(lesson.Events.size()) + " events; at most " +
                    std::to_string(kMaxEvents) + " are supported");
    // 32767 is the longest text that Writer::Var writes whole and Reader::Var reads back.
    for (size_t i = 0; i < lesson.Resources.size(); ++i)
        if (lesson.Resources[i].Name.size() > 32767)
            return fail("the name of resource " + std::to_string(i + 1) + " is longer than 32767 bytes");
    for (size_t i = 0; i < lesson.Events.size(); ++i)
        if (lesson.Events[i].EventType.size() > 32767 || lesson.Events[i].ResourceName.size() > 32767)
            return fail("a text of event " + std::to_string(i + 1) + " is longer than 32767 bytes");
    if (std::string why = EventTimeFault(lesson.Events); !why.empty()) return fail(why);
    if (!ValidateMapBitmap(lesson.MapBitmap, error)) return false;
    if (lesson.Elevation.empty()) return true;
    // An elevation grid must hold exactly 256 x 256 = 65536 values, the number ReadElevationBlock
    // reads.
    if (lesson.Elevation.size() != size_t(kElevationSide) * kElevationSide)
        return fail("the lesson has " + std::to_string(lesson.Elevation.size()) + " elevations, not 256 x 256");
    if (std::string why = ElevationFault(lesson.Elevation); !why.empty()) return fail(why);
    return true;
}

std::vector<uint8_t> SerialiseLesson(const LessonFile& lesson) {
    Writer w;
    const InitialConditions& ic = lesson.Conditions;
    // Fields are written in the order ParseLesson reads them. The two lists must stay in step, or
    // every later field shifts.
    for (int16_t v : {ic.ConditionsSet, ic.StartWindSpeed, ic.StartWindDirection, ic.Temperature,
                      ic.RelativeHumidity, ic.Moisture1Hour, ic.Moisture10Hour, ic.Moisture100Hour,
                      ic.MoistureHerbaceous, ic.MoistureWoody, ic.TimeRatio, ic.RefuelTime, ic.ReloadTime})
        w.I16(v);

    w.I16(static_cast<int16_t>(lesson.Classes.size()));
    for (const ResourceClass& c : lesson.Classes) {
        w.Fixed(c.ClassName, 32);
        w.Fixed(c.Category, 10);
        w.Fixed(c.AirKind, 10);
        w.Fixed(c.AirSpareText, 10);
        w.I16(c.Endurance);
        w.I16(c.AirSpareValue);
        w.I16(c.DropLength);
        w.Fixed(c.GroundKind, 10);
        w.Fixed(c.RateUnits, 10);
        w.I16(c.ProductionRate);
    }

    w.I16(static_cast<int16_t>(lesson.Resources.size()));
    for (const LessonResource& r : lesson.Resources) {
        w.Var(r.Name);
        w.Fixed(r.ClassName, 32);
        w.Fixed(r.InitialStatus, 10);
        w.I16(r.CallupDelay);
        w.Fixed(r.ResourceNote, 10);
        w.I16(r.DropCost);
        w.I16(r.HourlyCost);
    }

    w.I16(static_cast<int16_t>(lesson.Events.size()));
    for (const ScenarioEvent& e : lesson.Events) {
        w.I16(e.Done);
        w.I32(e.EventTime);
        w.Var(e.EventType);
        w.I16(e.IgniteX);
        w.I16(e.IgniteY);
        w.I16(e.NewWindDirection);
        w.I16(e.NewWindSpeed);
        w.Var(e.ResourceName);
        w.I16(e.Permanent);
        w.I16(e.Duration);
    }

    // The map is written without a length. ParseLesson reads exactly kMapBitmapBytes here, so a
    // map of any other length shifts the blocks after it.
    w.b.insert(w.b.end(), lesson.MapBitmap.begin(), lesson.MapBitmap.end());
    if (!lesson.Elevation.empty()) {
        // The magic is written without its terminating NUL: its 17 characters only.
        w.b.insert(w.b.end(), kElevationMagic, kElevationMagic + kElevationMagicBytes);
        w.I16(int16_t(kElevationSide));
        w.I16(int16_t(kElevationSide));
        // bit_cast keeps each float's bits, so heights read back exactly, in the order they are
        // stored.
        for (float v : lesson.Elevation) w.I32(std::bit_cast<int32_t>(v));
    }
    // No georeference block is written, so the result ends with the map or with the elevation
    // grid.
    return std::move(w.b);
}

}  // namespace torvex
