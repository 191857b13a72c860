// The exercise protocol's messages: each built into its line, and each line read back with every
// value checked.
#include "exercise/messages.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "app/actions.h"
#include "base/json_fields.h"
#include "base/plain_text.h"

namespace torvex::exercise {

namespace {

// Read in order, so that a record goes on as its seat wrote it.
using Json = nlohmann::ordered_json;
using Ordered = nlohmann::ordered_json;

constexpr std::array<const char*, 4> kExerciseStates{"waiting", "running", "paused", "ended"};
constexpr std::array<const char*, 4> kSeatStates{"waiting", "running", "paused", "stopped"};

constexpr size_t kMaxLabel = 100;     // a panel text
constexpr size_t kMaxReason = 500;    // refuse, bye, effect
// A lesson holds its wind as any 16-bit mi/h, and the panel shows it in km/h saturated at 16 bits: a
// seat running such a lesson must still be able to report it.
constexpr int64_t kMaxShownWindKph = INT16_MAX;

// The envelope every message shares: size, JSON, version, type. Returns the type word.
std::optional<std::string> Envelope(std::string_view line, Json& j, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<std::string> {
        if (error) *error = why;
        return std::nullopt;
    };
    if (line.size() + 1 > kMaxMessageBytes)
        return fail("message of " + SizeText(line.size() + 1) + " is over the " + SizeText(kMaxMessageBytes) + " limit");
    // The program's one bounded parse, with the wire's own nesting limit: deeper than any message
    // nests is refused while it is read.
    JsonTextFault fault;
    if (!ParseJsonText(line, j, fault, false, kMaxJsonDepth)) {
        j = Json();
        // Its words for the nesting name the limit; any other fault is the JSON's.
        const std::string deep = "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
        return fail(fault.what == deep ? "message " + deep : "message is not valid JSON");
    }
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
        // One read with a kind this version does not know goes out as it came: its kind alone.
        if (!m.unknownKind.empty()) j["inject"] = {{"kind", m.unknownKind}};
        else j["inject"] = InjectJson(m.inject);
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

// ---- readers

// The protocol says what is wrong, after the message's type ("status: ...").
using Fields = OrderedJsonFields;

// A label, a reason or a message line: plain text of minBytes to maxBytes.
constexpr TextBounds Plain(size_t minBytes, size_t maxBytes) { return TextBounds{minBytes, maxBytes}; }

bool Digest(const Fields& f, const char* key, std::string& out) {
    const Json* v = f.Find(key);
    if (!v) return f.Missing(key);
    if (!v->is_string() || !ValidDigest(v->get_ref<const std::string&>()))
        return f.Fail("\"" + std::string(key) + "\" is not a SHA-256 digest in hex");
    out = v->get<std::string>();
    return true;
}

bool ParseHello(const Fields& f, Hello& m) {
    const Json* code = f.Find("code");
    if (!code) return f.Missing("code");
    if (!code->is_string() || !ValidCode(code->get_ref<const std::string&>()))
        return f.Fail("\"code\" is not 4 to 12 of A-Z and 2-9");
    m.code = code->get<std::string>();
    const Json* name = f.Find("name");
    if (!name) return f.Missing("name");
    if (!name->is_string()) return f.Fail("\"name\" is not a text");
    std::string why;
    m.name = CleanName(name->get_ref<const std::string&>(), &why);
    if (m.name.empty()) return f.Fail(why);
    if (!f.Has("lesson_digest")) return f.Missing("lesson_digest");
    if (!f.IsNull("lesson_digest")) {
        std::string d;
        if (!Digest(f, "lesson_digest", d)) return false;
        m.lessonDigest = d;
    }
    if (!f.Whole("last_inject", 0, UINT32_MAX, m.lastInject)) return false;
    if (f.Has("seat")) {
        int32_t seat = 0;
        if (!f.Whole("seat", 1, INT32_MAX, seat)) return false;
        m.seat = seat;
    }
    return true;
}

bool ParseStatus(const Fields& f, std::string* error, Status& m) {
    if (!f.Word("state", kSeatStates, m.state, "the states") || !f.Text("day", Plain(0, kMaxLabel), m.day) ||
        !f.Text("time", Plain(0, kMaxLabel), m.time) || !f.Text("elapsed", Plain(0, kMaxLabel), m.elapsed) ||
        !f.Whole("minute", 0, INT32_MAX, m.minute) || !f.Number("hectares", 0, 1e9, m.hectares) ||
        !f.Whole("cost", 0, INT64_MAX / 2, m.cost) || !f.Whole("on_site", 0, 100000, m.onSite) ||
        !f.Whole("overruns", 0, 100000, m.overruns) || !f.Text("message", Plain(0, kMaxMessageLine), m.message) ||
        !f.Whole("wind_speed", 0, kMaxShownWindKph, m.windSpeed) || !f.Whole("wind_direction", 0, 360, m.windDirection))
        return false;
    if (!f.Has("paint")) return true;
    const Json* paint = f.Object("paint");
    if (!paint) return false;
    const Fields p(*paint, error, Wording::WhatIsWrong, "status paint");
    if (!p.Whole("from", 0, INT32_MAX, m.paintFrom)) return false;
    const Json* records = p.Array("records");
    if (!records) return false;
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

bool ParseApplied(const Fields& f, Applied& m) {
    if (!f.Whole("id", 1, UINT32_MAX, m.id) || !f.Whole("minute", 0, INT32_MAX, m.minute)) return false;
    const Json* point = f.Find("point");
    if (!point) return f.Missing("point");
    if (!ParsePoint(nlohmann::json(*point), m.point) || !m.point.Set()) return f.Fail("\"point\" is not an exact point");
    return f.Text("effect", Plain(1, kMaxReason), m.effect);
}

bool ParseRecord(const Fields& f, RecordMessage& m) {
    if (!Digest(f, "digest", m.digest)) return false;
    const Json* record = f.Object("record");
    if (!record) return false;
    m.record = *record;
    m.recordText = record->dump(-1, ' ', false, Json::error_handler_t::replace);
    return true;
}

bool ParseWelcome(const Fields& f, Welcome& m) {
    if (!f.Whole("seat", 1, INT32_MAX, m.seat) || !f.Text("lesson_name", Plain(1, kMaxLessonName), m.lessonName) ||
        !Digest(f, "lesson_digest", m.lessonDigest))
        return false;
    if (const Json* lesson = f.Find("lesson")) {
        if (!lesson->is_string()) return f.Fail("\"lesson\" is not a text");
        const std::string& s = lesson->get_ref<const std::string&>();
        const bool base64 = std::all_of(s.begin(), s.end(), [](char c) {
            return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
                   c == '/' || c == '=';
        });
        if (s.empty() || !base64) return f.Fail("\"lesson\" is not base64");
        m.lessonBase64 = s;
    }
    if (!f.Has("time_ratio")) return f.Missing("time_ratio");
    if (!f.IsNull("time_ratio")) {
        double d = 0;
        if (!f.Number("time_ratio", kMinTimeRatio, kMaxTimeRatio, d)) return false;
        m.timeRatio = d;
    }
    return f.Whole("paint_from", 0, INT32_MAX, m.paintFrom) && f.Word("state", kExerciseStates, m.state, "the states");
}

bool ParseInjectMessage(const Fields& f, InjectMessage& m) {
    if (!f.Whole("id", 1, UINT32_MAX, m.id)) return false;
    const Json* inject = f.Find("inject");
    if (!inject) return f.Missing("inject");
    if (inject->is_object()) {
        const auto kind = inject->find("kind");
        if (kind != inject->end() && kind->is_string() && !KnownInjectKind(kind->get_ref<const std::string&>())) {
            const std::string& word = kind->get_ref<const std::string&>();
            m.unknownKind = std::string(CutUtf8(PlainTextOf(word), 40));
            if (m.unknownKind.empty()) m.unknownKind = "?";
            return true;
        }
    }
    // A lesson's resource may have a longer name than an inject carries: an inject naming it is read
    // whole, its other values checked, for the seat to refuse it as one it cannot check (closing over
    // it would have the console send it again on every return).
    nlohmann::json j(*inject);
    std::string longName;
    if (j.is_object() && j.contains("kind") && (j["kind"] == "failure" || j["kind"] == "delay") &&
        j.contains("resource") && j["resource"].is_string()) {
        const std::string& name = j["resource"].get_ref<const std::string&>();
        if (name.size() > kInjectMaxName && IsPlainText(name)) {
            longName = name;
            j["resource"] = "-";
        }
    }
    std::string why;
    if (!ParseInject(j, m.inject, &why, UnknownFields::Ignore)) return f.Fail(why);
    m.inject.id = m.id;
    if (!longName.empty()) {
        m.inject.resource = longName;
        m.refusal = "the resource name \"" + std::string(CutUtf8(longName, kInjectMaxName)) +
                    "...\" is longer than the 40 bytes an inject may name";
    }
    return true;
}

template <typename Parsed, typename Variant>
std::optional<Variant> Done(bool ok, Parsed&& m) {
    if (!ok) return std::nullopt;
    return Variant(std::forward<Parsed>(m));
}

}  // namespace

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
        const Fields f(j, error, Wording::WhatIsWrong, *type);
        if (*type != "welcome" && !SmallEnough(line, *type, error)) return std::nullopt;
        using V = ConsoleMessage;
        if (*type == "welcome") {
            Welcome m;
            return Done<Welcome, V>(ParseWelcome(f, m), std::move(m));
        }
        if (*type == "refuse" || *type == "bye") {
            std::string reason;
            if (!f.Text("reason", Plain(1, kMaxReason), reason)) return std::nullopt;
            if (*type == "refuse") return V(Refuse{reason});
            return V(Bye{reason});
        }
        if (*type == "start") return V(Start{});
        if (*type == "pause") return V(Pause{});
        if (*type == "resume") return V(Resume{});
        if (*type == "inject") {
            InjectMessage m;
            return Done<InjectMessage, V>(ParseInjectMessage(f, m), std::move(m));
        }
        if (*type == "record_ack") {
            RecordAck m;
            return Done<RecordAck, V>(Digest(f, "digest", m.digest), std::move(m));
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
        const Fields f(j, error, Wording::WhatIsWrong, *type);
        using V = SeatMessage;
        if (*type == "hello") {
            Hello m;
            if (!SmallEnough(line, *type, error)) return std::nullopt;
            return Done<Hello, V>(ParseHello(f, m), std::move(m));
        }
        if (*type == "status") {
            Status m;
            if (!SmallEnough(line, *type, error)) return std::nullopt;
            return Done<Status, V>(ParseStatus(f, error, m), std::move(m));
        }
        if (*type == "applied") {
            Applied m;
            if (!SmallEnough(line, *type, error)) return std::nullopt;
            return Done<Applied, V>(ParseApplied(f, m), std::move(m));
        }
        if (*type == "record") {
            RecordMessage m;
            return Done<RecordMessage, V>(ParseRecord(f, m), std::move(m));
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

// A seat's name becomes its record's trainee: one bound for both.
static_assert(kMaxNameChars == kMaxTraineeName);

std::string CleanName(std::string_view name, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return std::string();
    };
    name = TrimSpaces(name);
    if (name.empty()) return fail("the name is empty");
    // Characters, not bytes.
    if (const TextFault f = NameFault(name); f != TextFault::None)
        return fail(std::string("the name ") + TextFaultWords(f));
    if (Utf8Characters(name) > kMaxNameChars) return fail("the name is longer than 40 characters");
    return std::string(name);
}

bool ValidDigest(std::string_view hex) {
    return hex.size() == 64 &&
           std::all_of(hex.begin(), hex.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

}  // namespace torvex::exercise
