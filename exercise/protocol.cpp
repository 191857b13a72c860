// The exercise protocol's framing, messages and order.
#include "exercise/protocol.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

namespace torvex::exercise {

namespace {

// Read in order, so that a record goes on as its seat wrote it.
using Json = nlohmann::ordered_json;
using Ordered = nlohmann::ordered_json;

// ---- framing

std::string Grouped(size_t n) {
    std::string digits = std::to_string(n), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// ---- reading fields: each returns false with the reason naming the field

struct Reader {
    const Json& j;
    std::string type;
    std::string* error;

    bool Fail(const std::string& why) const {
        if (error) *error = type + ": " + why;
        return false;
    }
    const Json* Field(const char* key) const {
        auto it = j.find(key);
        return it == j.end() ? nullptr : &*it;
    }
    bool Missing(const char* key) const { return Fail("missing field \"" + std::string(key) + "\""); }

    // Only the keys named (and "v", "type") may appear.
    bool OnlyKeys(std::initializer_list<const char*> keys) const {
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& k = it.key();
            if (k == "v" || k == "type") continue;
            if (std::none_of(keys.begin(), keys.end(), [&](const char* n) { return k == n; }))
                return Fail("unknown field \"" + k + "\"");
        }
        return true;
    }

    bool Whole(const char* key, int64_t lo, int64_t hi, int64_t& out, const char* what = nullptr) const {
        const Json* v = Field(key);
        if (!v) return Missing(key);
        if (!v->is_number_integer()) return Fail("\"" + std::string(key) + "\" is not a whole number");
        bool inRange;
        int64_t n = 0;
        if (v->is_number_unsigned()) {
            const uint64_t u = v->get<uint64_t>();
            inRange = u <= static_cast<uint64_t>(hi) && static_cast<int64_t>(u) >= lo;
            n = inRange ? static_cast<int64_t>(u) : 0;
        } else {
            n = v->get<int64_t>();
            inRange = n >= lo && n <= hi;
        }
        if (!inRange)
            return Fail(std::string(what ? what : key) + " " + v->dump() + " is out of range " + std::to_string(lo) +
                        ".." + std::to_string(hi));
        out = n;
        return true;
    }
    template <typename T>
    bool WholeAs(const char* key, int64_t lo, int64_t hi, T& out) const {
        int64_t n = 0;
        if (!Whole(key, lo, hi, n)) return false;
        out = static_cast<T>(n);
        return true;
    }

    bool Number(const char* key, double lo, double hi, double& out) const {
        const Json* v = Field(key);
        if (!v) return Missing(key);
        if (!v->is_number()) return Fail("\"" + std::string(key) + "\" is not a number");
        const double d = v->get<double>();
        if (!std::isfinite(d) || d < lo || d > hi)
            return Fail(std::string(key) + " " + v->dump() + " is out of range " + Json(lo).dump() + ".." +
                        Json(hi).dump());
        out = d;
        return true;
    }

    // A text of at most maxBytes without control characters (a message line or a label may hold any
    // other character; the JSON reader has already refused what is not UTF-8).
    bool Text(const char* key, size_t minBytes, size_t maxBytes, std::string& out) const {
        const Json* v = Field(key);
        if (!v) return Missing(key);
        if (!v->is_string()) return Fail("\"" + std::string(key) + "\" is not a text");
        const std::string& s = v->get_ref<const std::string&>();
        if (s.size() < minBytes) return Fail("\"" + std::string(key) + "\" is empty");
        if (s.size() > maxBytes)
            return Fail("\"" + std::string(key) + "\" of " + Grouped(s.size()) + " bytes is over " + Grouped(maxBytes));
        if (std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }))
            return Fail("\"" + std::string(key) + "\" holds a control character");
        out = s;
        return true;
    }

    bool Digest(const char* key, std::string& out) const {
        const Json* v = Field(key);
        if (!v) return Missing(key);
        if (!v->is_string() || !ValidDigest(v->get_ref<const std::string&>()))
            return Fail("\"" + std::string(key) + "\" is not a SHA-256 digest in hex");
        out = v->get<std::string>();
        return true;
    }

    template <typename E, size_t N>
    bool Word(const char* key, const std::array<const char*, N>& words, E& out) const {
        const Json* v = Field(key);
        if (!v) return Missing(key);
        if (v->is_string())
            for (size_t i = 0; i < N; ++i)
                if (v->get_ref<const std::string&>() == words[i]) {
                    out = static_cast<E>(i);
                    return true;
                }
        return Fail("\"" + std::string(key) + "\" " + v->dump() + " is none of the states");
    }
};

constexpr std::array<const char*, 4> kExerciseStates{"waiting", "running", "paused", "ended"};
constexpr std::array<const char*, 4> kSeatStates{"waiting", "running", "paused", "stopped"};

constexpr size_t kMaxLabel = 100;     // a panel text
constexpr size_t kMaxReason = 500;    // refuse, bye, effect
constexpr size_t kMaxMessageLine = 2000;  // the message line: a message inject and a little more
constexpr size_t kMaxLessonName = 255;
// A lesson holds its wind as any 16-bit mi/h, and the panel shows it in km/h saturated at 16 bits: a
// seat running such a lesson must still be able to report it.
constexpr int64_t kMaxShownWindKph = INT16_MAX;

// Deeper nesting than any message has is refused before the JSON reader sees it.
bool NestingWithin(std::string_view line, int limit) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : line) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

// The envelope every message shares: size, JSON, version, type. Returns the type word.
std::optional<std::string> Envelope(std::string_view line, Json& j, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<std::string> {
        if (error) *error = why;
        return std::nullopt;
    };
    if (line.size() + 1 > kMaxMessageBytes)
        return fail("message of " + SizeText(line.size() + 1) + " is over the " + SizeText(kMaxMessageBytes) + " limit");
    if (!NestingWithin(line, kMaxJsonDepth))
        return fail("message nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    j = Json::parse(line.begin(), line.end(), nullptr, false);
    if (j.is_discarded()) return fail("message is not valid JSON");
    if (!j.is_object()) return fail("message is not a JSON object");
    auto v = j.find("v");
    if (v == j.end()) return fail("message without a protocol version");
    if (!v->is_number_integer() || *v != kProtocolVersion)
        return fail("protocol version " + v->dump() + " is not " + std::to_string(kProtocolVersion));
    auto t = j.find("type");
    if (t == j.end()) return fail("message without a type");
    if (!t->is_string()) return fail("message type " + t->dump() + " is not a text");
    return t->get<std::string>();
}

bool SmallEnough(std::string_view line, const std::string& type, std::string* error) {
    if (line.size() + 1 <= kMaxSmallMessageBytes) return true;
    if (error)
        *error = type + ": message of " + SizeText(line.size() + 1) + " is over the " +
                 SizeText(kMaxSmallMessageBytes) + " limit";
    return false;
}

Ordered Head(const char* type) {
    Ordered j;
    j["v"] = kProtocolVersion;
    j["type"] = type;
    return j;
}

std::string Dump(const Ordered& j) {
    // Texts that are not UTF-8 are replaced rather than thrown over.
    return j.dump(-1, ' ', false, Ordered::error_handler_t::replace) + "\n";
}

// ---- builders

struct SeatLine {
    std::string operator()(const Hello& m) const {
        Ordered j = Head("hello");
        j["code"] = m.code;
        j["name"] = m.name;
        j["lesson_digest"] = m.lessonDigest ? Ordered(*m.lessonDigest) : Ordered(nullptr);
        j["last_inject"] = m.lastInject;
        if (m.seat) j["seat"] = *m.seat;
        return Dump(j);
    }
    std::string operator()(const Status& m) const {
        Ordered j = Head("status");
        j["state"] = StateWord(m.state);
        j["day"] = m.day;
        j["time"] = m.time;
        j["elapsed"] = m.elapsed;
        j["minute"] = m.minute;
        j["hectares"] = m.hectares;
        j["cost"] = m.cost;
        j["on_site"] = m.onSite;
        j["overruns"] = m.overruns;
        j["message"] = m.message;
        j["wind_speed"] = m.windSpeed;
        j["wind_direction"] = m.windDirection;
        if (m.hasPaint) {
            Ordered records = Ordered::array();
            for (const PaintDot& d : m.paint) records.push_back({d.x, d.y, d.colour});
            j["paint"] = {{"from", m.paintFrom}, {"records", std::move(records)}};
        }
        return Dump(j);
    }
    std::string operator()(const Applied& m) const {
        Ordered j = Head("applied");
        j["id"] = m.id;
        j["minute"] = m.minute;
        j["point"] = PointJson(m.point);
        j["effect"] = m.effect;
        return Dump(j);
    }
    std::string operator()(const RecordMessage& m) const {
        // The record's text goes in as it is, so the digest is of the very bytes sent.
        Ordered j = Head("record");
        j["digest"] = m.digest;
        std::string line = j.dump();
        line.pop_back();
        return line + ",\"record\":" + m.recordText + "}\n";
    }
};

struct ConsoleLine {
    std::string operator()(const Welcome& m) const {
        Ordered j = Head("welcome");
        j["seat"] = m.seat;
        j["lesson_name"] = m.lessonName;
        if (m.lessonBase64) j["lesson"] = *m.lessonBase64;
        j["lesson_digest"] = m.lessonDigest;
        j["time_ratio"] = m.timeRatio ? Ordered(*m.timeRatio) : Ordered(nullptr);
        j["paint_from"] = m.paintFrom;
        j["state"] = StateWord(m.state);
        return Dump(j);
    }
    std::string operator()(const Refuse& m) const {
        Ordered j = Head("refuse");
        j["reason"] = m.reason;
        return Dump(j);
    }
    std::string operator()(const Start&) const { return Dump(Head("start")); }
    std::string operator()(const Pause&) const { return Dump(Head("pause")); }
    std::string operator()(const Resume&) const { return Dump(Head("resume")); }
    std::string operator()(const InjectMessage& m) const {
        Ordered j = Head("inject");
        j["id"] = m.id;
        j["inject"] = InjectJson(m.inject);
        return Dump(j);
    }
    std::string operator()(const RecordAck& m) const {
        Ordered j = Head("record_ack");
        j["digest"] = m.digest;
        return Dump(j);
    }
    std::string operator()(const Bye& m) const {
        Ordered j = Head("bye");
        j["reason"] = m.reason;
        return Dump(j);
    }
};

// ---- parsers

bool ParseHello(const Reader& r, Hello& m) {
    if (!r.OnlyKeys({"code", "name", "lesson_digest", "last_inject", "seat"})) return false;
    const Json* code = r.Field("code");
    if (!code) return r.Missing("code");
    if (!code->is_string() || !ValidCode(code->get_ref<const std::string&>()))
        return r.Fail("\"code\" is not 4 to 12 of A-Z and 2-9");
    m.code = code->get<std::string>();
    const Json* name = r.Field("name");
    if (!name) return r.Missing("name");
    if (!name->is_string()) return r.Fail("\"name\" is not a text");
    std::string why;
    m.name = CleanName(name->get_ref<const std::string&>(), &why);
    if (m.name.empty()) return r.Fail(why);
    const Json* digest = r.Field("lesson_digest");
    if (!digest) return r.Missing("lesson_digest");
    if (!digest->is_null()) {
        std::string d;
        if (!r.Digest("lesson_digest", d)) return false;
        m.lessonDigest = d;
    }
    if (!r.WholeAs("last_inject", 0, UINT32_MAX, m.lastInject)) return false;
    if (r.Field("seat")) {
        int32_t seat = 0;
        if (!r.WholeAs("seat", 1, INT32_MAX, seat)) return false;
        m.seat = seat;
    }
    return true;
}

bool ParseStatus(const Reader& r, Status& m) {
    if (!r.OnlyKeys({"state", "day", "time", "elapsed", "minute", "hectares", "cost", "on_site", "overruns",
                     "message", "wind_speed", "wind_direction", "paint"}))
        return false;
    if (!r.Word("state", kSeatStates, m.state) || !r.Text("day", 0, kMaxLabel, m.day) ||
        !r.Text("time", 0, kMaxLabel, m.time) || !r.Text("elapsed", 0, kMaxLabel, m.elapsed) ||
        !r.WholeAs("minute", 0, INT32_MAX, m.minute) || !r.Number("hectares", 0, 1e9, m.hectares) ||
        !r.WholeAs("cost", 0, INT64_MAX / 2, m.cost) || !r.WholeAs("on_site", 0, 100000, m.onSite) ||
        !r.WholeAs("overruns", 0, 100000, m.overruns) || !r.Text("message", 0, kMaxMessageLine, m.message) ||
        !r.WholeAs("wind_speed", 0, kMaxShownWindKph, m.windSpeed) ||
        !r.WholeAs("wind_direction", 0, 360, m.windDirection))
        return false;
    const Json* paint = r.Field("paint");
    if (!paint) return true;
    if (!paint->is_object()) return r.Fail("\"paint\" is not an object");
    const Reader p{*paint, "status paint", r.error};
    for (auto it = paint->begin(); it != paint->end(); ++it)
        if (it.key() != "from" && it.key() != "records") return p.Fail("unknown field \"" + it.key() + "\"");
    if (!p.Whole("from", 0, INT32_MAX, m.paintFrom)) return false;
    const Json* records = p.Field("records");
    if (!records) return p.Missing("records");
    if (!records->is_array()) return p.Fail("\"records\" is not an array");
    if (records->size() > kMaxPaintRecords)
        return p.Fail(std::to_string(records->size()) + " records are over " + std::to_string(kMaxPaintRecords));
    m.hasPaint = true;
    m.paint.reserve(records->size());
    for (const Json& rec : *records) {
        const auto bad = [&] { return p.Fail("record " + std::to_string(m.paint.size()) + " is not [x, y, colour]"); };
        if (!rec.is_array() || rec.size() != 3 || !rec[0].is_number_integer() || !rec[1].is_number_integer() ||
            !rec[2].is_number_integer())
            return bad();
        const int64_t x = rec[0].get<int64_t>(), y = rec[1].get<int64_t>(), c = rec[2].get<int64_t>();
        if (x < INT16_MIN || x > INT16_MAX || y < INT16_MIN || y > INT16_MAX || c < 0 || c > 0xFFFFFF ||
            (rec[2].is_number_unsigned() && rec[2].get<uint64_t>() > 0xFFFFFF))
            return bad();
        m.paint.push_back({static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<uint32_t>(c)});
    }
    return true;
}

bool ParseApplied(const Reader& r, Applied& m) {
    if (!r.OnlyKeys({"id", "minute", "point", "effect"})) return false;
    if (!r.WholeAs("id", 1, UINT32_MAX, m.id) || !r.WholeAs("minute", 0, INT32_MAX, m.minute)) return false;
    const Json* point = r.Field("point");
    if (!point) return r.Missing("point");
    if (!ParsePoint(nlohmann::json(*point), m.point) || !m.point.Set()) return r.Fail("\"point\" is not an exact point");
    return r.Text("effect", 1, kMaxReason, m.effect);
}

bool ParseRecord(const Reader& r, RecordMessage& m) {
    if (!r.OnlyKeys({"digest", "record"}) || !r.Digest("digest", m.digest)) return false;
    const Json* record = r.Field("record");
    if (!record) return r.Missing("record");
    if (!record->is_object()) return r.Fail("\"record\" is not an object");
    m.record = *record;
    m.recordText = record->dump(-1, ' ', false, Json::error_handler_t::replace);
    return true;
}

bool ParseWelcome(const Reader& r, Welcome& m) {
    if (!r.OnlyKeys({"seat", "lesson_name", "lesson", "lesson_digest", "time_ratio", "paint_from", "state"}))
        return false;
    if (!r.WholeAs("seat", 1, INT32_MAX, m.seat) || !r.Text("lesson_name", 1, kMaxLessonName, m.lessonName) ||
        !r.Digest("lesson_digest", m.lessonDigest))
        return false;
    if (const Json* lesson = r.Field("lesson")) {
        if (!lesson->is_string()) return r.Fail("\"lesson\" is not a text");
        const std::string& s = lesson->get_ref<const std::string&>();
        const bool base64 = std::all_of(s.begin(), s.end(), [](char c) {
            return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
                   c == '/' || c == '=';
        });
        if (s.empty() || !base64) return r.Fail("\"lesson\" is not base64");
        m.lessonBase64 = s;
    }
    const Json* ratio = r.Field("time_ratio");
    if (!ratio) return r.Missing("time_ratio");
    if (!ratio->is_null()) {
        double d = 0;
        if (!r.Number("time_ratio", kMinTimeRatio, kMaxTimeRatio, d)) return false;
        m.timeRatio = d;
    }
    return r.Whole("paint_from", 0, INT32_MAX, m.paintFrom) && r.Word("state", kExerciseStates, m.state);
}

template <typename Parsed, typename Variant>
std::optional<Variant> Done(bool ok, Parsed&& m) {
    if (!ok) return std::nullopt;
    return Variant(std::forward<Parsed>(m));
}

}  // namespace

// ---- framer

bool LineFramer::Feed(const char* data, size_t size) {
    if (Faulted()) return false;
    const char* end = data + size;
    while (data < end) {
        const char* lf = static_cast<const char*>(std::memchr(data, '\n', static_cast<size_t>(end - data)));
        const size_t take = static_cast<size_t>((lf ? lf : end) - data);
        // A line's bytes with its line feed may reach the limit; one more is refused unheld.
        const size_t length = partial_.size() + take + 1;
        if (length > max_ && (lf || partial_.size() + take >= max_)) {
            fault_ = lf ? "message of " + SizeText(length) + " is over the " + SizeText(max_) + " limit"
                        : "message of more than " + SizeText(max_) + " is over the " + SizeText(max_) + " limit";
            partial_.clear();
            partial_.shrink_to_fit();
            lines_.clear();
            return false;
        }
        partial_.append(data, take);
        if (!lf) break;
        lines_.push_back(std::move(partial_));
        partial_.clear();
        data = lf + 1;
    }
    return true;
}

bool LineFramer::Next(std::string& line) {
    if (lines_.empty()) return false;
    line = std::move(lines_.front());
    lines_.pop_front();
    return true;
}

void LineFramer::Reset() {
    partial_.clear();
    lines_.clear();
    fault_.clear();
}

std::string SizeText(size_t bytes) {
    constexpr size_t kMiB = size_t{1} << 20;
    if (bytes % kMiB == 0 && bytes) return std::to_string(bytes / kMiB) + " MiB";
    if (bytes >= 10 * kMiB) return std::to_string((bytes + kMiB / 2) / kMiB) + " MiB";
    return Grouped(bytes) + " bytes";
}

const char* StateWord(ExerciseState s) { return kExerciseStates[static_cast<size_t>(s)]; }
const char* StateWord(SeatState s) { return kSeatStates[static_cast<size_t>(s)]; }

uint32_t WireColour(uint32_t c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }
uint32_t PictureColour(uint32_t w) { return ((w >> 16) & 0xFF) | (w & 0xFF00) | ((w & 0xFF) << 16); }

const char* TypeWord(const SeatMessage& m) {
    static constexpr const char* kWords[] = {"hello", "status", "applied", "record"};
    return kWords[m.index()];
}
const char* TypeWord(const ConsoleMessage& m) {
    static constexpr const char* kWords[] = {"welcome", "refuse", "start", "pause", "resume", "inject", "record_ack", "bye"};
    return kWords[m.index()];
}

std::string Line(const SeatMessage& m) {
    try {
        return std::visit(SeatLine{}, m);
    } catch (const std::exception&) {
        return {};
    }
}
std::string Line(const ConsoleMessage& m) {
    try {
        return std::visit(ConsoleLine{}, m);
    } catch (const std::exception&) {
        return {};
    }
}

std::optional<ConsoleMessage> ParseConsoleMessage(std::string_view line, std::string* error) {
    try {
        Json j;
        const std::optional<std::string> type = Envelope(line, j, error);
        if (!type) return std::nullopt;
        const Reader r{j, *type, error};
        if (*type != "welcome" && !SmallEnough(line, *type, error)) return std::nullopt;
        using V = ConsoleMessage;
        if (*type == "welcome") {
            Welcome m;
            return Done<Welcome, V>(ParseWelcome(r, m), std::move(m));
        }
        if (*type == "refuse" || *type == "bye") {
            std::string reason;
            if (!r.OnlyKeys({"reason"}) || !r.Text("reason", 1, kMaxReason, reason)) return std::nullopt;
            if (*type == "refuse") return V(Refuse{reason});
            return V(Bye{reason});
        }
        if (*type == "start" || *type == "pause" || *type == "resume") {
            if (!r.OnlyKeys({})) return std::nullopt;
            if (*type == "start") return V(Start{});
            if (*type == "pause") return V(Pause{});
            return V(Resume{});
        }
        if (*type == "inject") {
            InjectMessage m;
            if (!r.OnlyKeys({"id", "inject"}) || !r.WholeAs("id", 1, UINT32_MAX, m.id)) return std::nullopt;
            const Json* inject = r.Field("inject");
            if (!inject) {
                r.Missing("inject");
                return std::nullopt;
            }
            std::string why;
            if (!ParseInject(nlohmann::json(*inject), m.inject, &why)) {
                r.Fail(why);
                return std::nullopt;
            }
            m.inject.id = m.id;
            return V(std::move(m));
        }
        if (*type == "record_ack") {
            RecordAck m;
            if (!r.OnlyKeys({"digest"}) || !r.Digest("digest", m.digest)) return std::nullopt;
            return V(std::move(m));
        }
        if (*type == "hello" || *type == "status" || *type == "applied" || *type == "record") {
            if (error) *error = "\"" + *type + "\" is a seat's message";
            return std::nullopt;
        }
        if (error) *error = "unknown message type \"" + *type + "\"";
        return std::nullopt;
    } catch (const std::exception& e) {
        if (error) *error = std::string("message refused: ") + e.what();
        return std::nullopt;
    }
}

std::optional<SeatMessage> ParseSeatMessage(std::string_view line, std::string* error) {
    try {
        Json j;
        const std::optional<std::string> type = Envelope(line, j, error);
        if (!type) return std::nullopt;
        const Reader r{j, *type, error};
        using V = SeatMessage;
        if (*type == "hello") {
            Hello m;
            if (!SmallEnough(line, *type, error)) return std::nullopt;
            return Done<Hello, V>(ParseHello(r, m), std::move(m));
        }
        if (*type == "status") {
            Status m;
            if (!SmallEnough(line, *type, error)) return std::nullopt;
            return Done<Status, V>(ParseStatus(r, m), std::move(m));
        }
        if (*type == "applied") {
            Applied m;
            if (!SmallEnough(line, *type, error)) return std::nullopt;
            return Done<Applied, V>(ParseApplied(r, m), std::move(m));
        }
        if (*type == "record") {
            RecordMessage m;
            return Done<RecordMessage, V>(ParseRecord(r, m), std::move(m));
        }
        if (*type == "welcome" || *type == "refuse" || *type == "start" || *type == "pause" || *type == "resume" ||
            *type == "inject" || *type == "record_ack" || *type == "bye") {
            if (error) *error = "\"" + *type + "\" is the console's message";
            return std::nullopt;
        }
        if (error) *error = "unknown message type \"" + *type + "\"";
        return std::nullopt;
    } catch (const std::exception& e) {
        if (error) *error = std::string("message refused: ") + e.what();
        return std::nullopt;
    }
}

bool ValidCode(std::string_view code) {
    return code.size() >= 4 && code.size() <= 12 &&
           std::all_of(code.begin(), code.end(), [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '2' && c <= '9'); });
}

std::string CleanName(std::string_view name, std::string* error) {
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return std::string();
    };
    const size_t first = name.find_first_not_of(" \t");
    if (first == std::string_view::npos) return fail("the name is empty");
    name = name.substr(first, name.find_last_not_of(" \t") - first + 1);
    // Characters, not bytes: count the UTF-8 lead bytes and refuse control characters (C0, DEL, C1).
    size_t chars = 0;
    for (size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == 0x7f) return fail("the name holds a control character");
        if (c == 0xC2 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) < 0xA0)
            return fail("the name holds a control character");
        if ((c & 0xC0) != 0x80) ++chars;
    }
    if (chars > kMaxNameChars) return fail("the name is longer than 40 characters");
    return std::string(name);
}

bool ValidDigest(std::string_view hex) {
    return hex.size() == 64 &&
           std::all_of(hex.begin(), hex.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// ---- order

void SeatOrder::Connected() { welcomed_ = false; }

SeatOrder::Verdict SeatOrder::Judge(const ConsoleMessage& m, std::string* error) {
    auto fault = [&](const std::string& why) {
        if (error) *error = why;
        return Fault;
    };
    const bool welcome = std::holds_alternative<Welcome>(m), refuse = std::holds_alternative<Refuse>(m);
    if (!welcomed_) {
        if (welcome) {
            welcomed_ = true;
            return Take;
        }
        if (refuse) return Take;
        return fault(std::string(TypeWord(m)) + " before welcome");
    }
    if (welcome || refuse) return fault(std::string(TypeWord(m)) + " after welcome");
    if (const auto* inject = std::get_if<InjectMessage>(&m)) {
        if (inject->id <= lastInject_) return Repeat;
        if (inject->id != lastInject_ + 1)
            return fault("inject " + std::to_string(inject->id) + " skips ahead of " + std::to_string(lastInject_));
    }
    if (const auto* ack = std::get_if<RecordAck>(&m))
        if (recordDigest_.empty() || ack->digest != recordDigest_) return fault("record_ack for a record never sent");
    return Take;
}

bool ConsoleOrder::Judge(const SeatMessage& m, std::string* error) {
    auto fault = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (std::holds_alternative<Hello>(m)) {
        if (hello_) return fault("a second hello");
        hello_ = true;
        return true;
    }
    if (!welcomed_) return fault(std::string(TypeWord(m)) + " before welcome");
    if (const auto* a = std::get_if<Applied>(&m))
        if (a->id > lastInjectSent_) return fault("applied " + std::to_string(a->id) + " for an inject never sent");
    if (const auto* s = std::get_if<Status>(&m); s && s->hasPaint) {
        if (s->paintFrom != paintHeld_)
            return fault("paint from " + std::to_string(s->paintFrom) + " where " + std::to_string(paintHeld_) +
                         " are held");
        paintHeld_ += static_cast<int64_t>(s->paint.size());
    }
    return true;
}

void ConsoleOrder::Welcomed(const Welcome& w) {
    welcomed_ = true;
    paintHeld_ = w.paintFrom;
}

}  // namespace torvex::exercise
