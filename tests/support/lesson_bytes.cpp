// Lesson files written byte by byte for tests.
#include "support/lesson_bytes.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace torvex::test {

// Low byte first; the cast to uint16_t makes the shift work on unsigned bits, so -2 (0xFFFE) is
// written FE FF.
LessonBytes& LessonBytes::I16(int16_t v) {
    bytes.push_back(uint8_t(v & 0xff));
    bytes.push_back(uint8_t((uint16_t(v) >> 8) & 0xff));
    return *this;
}

// Four bytes, least significant first: 0x01020304 is written 04 03 02 01.
LessonBytes& LessonBytes::I32(int32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t((uint32_t(v) >> (8 * i)) & 0xff));
    return *this;
}

LessonBytes& LessonBytes::Fixed(const std::string& s, size_t width) {
    // Shorter text is padded with blanks and longer text is cut: "Crew" at width 10 gives "Crew"
    // and six blanks.
    for (size_t i = 0; i < width; ++i) bytes.push_back(i < s.size() ? uint8_t(s[i]) : uint8_t(' '));
    return *this;
}

LessonBytes& LessonBytes::Var(const std::string& s) {
    // The prefix counts the text's bytes only: "IGNITE" gives 06 00 and six bytes; an empty text
    // gives just 00 00.
    I16(static_cast<int16_t>(s.size()));
    bytes.insert(bytes.end(), s.begin(), s.end());
    return *this;
}

LessonBytes& LessonBytes::Raw(const std::vector<uint8_t>& b) {
    bytes.insert(bytes.end(), b.begin(), b.end());
    return *this;
}

LessonBytes& LessonBytes::Conditions(const InitialConditions& ic) {
    // Thirteen 16-bit fields in this order, 26 bytes in all.
    return I16(ic.ConditionsSet).I16(ic.StartWindSpeed).I16(ic.StartWindDirection).I16(ic.Temperature)
        .I16(ic.RelativeHumidity).I16(ic.Moisture1Hour).I16(ic.Moisture10Hour).I16(ic.Moisture100Hour)
        .I16(ic.MoistureHerbaceous).I16(ic.MoistureWoody).I16(ic.TimeRatio).I16(ic.RefuelTime).I16(ic.ReloadTime);
}

LessonBytes& LessonBytes::Class(const ResourceClass& c) {
    // Fixed size per class: 32 + 10 + 10 + 10 text bytes, three 16-bit fields, 10 + 10 more text,
    // then the rate, 90 bytes in all.
    return Fixed(c.ClassName, 32).Fixed(c.Category, 10).Fixed(c.AirKind, 10).Fixed(c.AirSpareText, 10)
        .I16(c.Endurance).I16(c.AirSpareValue).I16(c.DropLength).Fixed(c.GroundKind, 10).Fixed(c.RateUnits, 10)
        .I16(c.ProductionRate);
}

LessonBytes& LessonBytes::Resource(const LessonResource& r) {
    // The size varies with the name: 2 + name length + 58 bytes, so "Crew 1" takes 66.
    return Var(r.Name).Fixed(r.ClassName, 32).Fixed(r.InitialStatus, 10).I16(r.CallupDelay)
        .Fixed(r.ResourceNote, 10).I16(r.DropCost).I16(r.HourlyCost);
}

LessonBytes& LessonBytes::Event(const ScenarioEvent& e) {
    // 22 bytes plus the lengths of the type and resource name texts; an "IGNITE" event with no
    // resource name takes 28.
    return I16(e.Done).I32(e.EventTime).Var(e.EventType).I16(e.IgniteX).I16(e.IgniteY).I16(e.NewWindDirection)
        .I16(e.NewWindSpeed).Var(e.ResourceName).I16(e.Permanent).I16(e.Duration);
}

std::vector<uint8_t> ElevationBlockBytes(const std::vector<float>& metres, int16_t w, int16_t h) {
    LessonBytes b;
    const std::string magic = "TORVEX-ELEVATION\n";
    // The magic line includes its newline, 17 bytes, then width and height as 16-bit fields.
    b.Raw(std::vector<uint8_t>(magic.begin(), magic.end())).I16(w).I16(h);
    for (float v : metres) {
        uint32_t u;
        // The float's bit pattern is written as a 32-bit integer, little-endian; with IEEE floats
        // 1.0f goes out as 00 00 80 3F.
        std::memcpy(&u, &v, 4);
        b.I32(static_cast<int32_t>(u));
    }
    return b.bytes;
}

std::vector<float> EastwardIncline(float base, float metresPerColumn) {
    std::vector<float> e(256 * 256);
    // Row-major with row y starting at y * 256; the value depends only on x: base 100 and 2 per
    // column give 100 at x = 0 and 610 at x = 255.
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) e[static_cast<size_t>(y) * 256 + x] = base + metresPerColumn * static_cast<float>(x);
    return e;
}

std::vector<uint8_t> LessonFileBytes(const InitialConditions& ic, const std::vector<ResourceClass>& classes,
                                     const std::vector<LessonResource>& resources,
                                     const std::vector<ScenarioEvent>& events, const std::vector<uint8_t>& bitmap) {
    LessonBytes b;
    // Each list is preceded by its 16-bit count; the bitmap is appended raw with no length before
    // it.
    b.Conditions(ic).I16(static_cast<int16_t>(classes.size()));
    for (const auto& c : classes) b.Class(c);
    b.I16(static_cast<int16_t>(resources.size()));
    for (const auto& r : resources) b.Resource(r);
    b.I16(static_cast<int16_t>(events.size()));
    for (const auto& e : events) b.Event(e);
    b.Raw(bitmap);
    return b.bytes;
}

// Fields other than time, type and position keep ScenarioEvent's own defaults.
ScenarioEvent MakeEvent(int32_t time, const std::string& type, int16_t x, int16_t y) {
    ScenarioEvent e;
    e.EventTime = time;
    e.EventType = type;
    e.IgniteX = x;
    e.IgniteY = y;
    return e;
}

InitialConditions SampleConditions() {
    InitialConditions ic;
    ic.ConditionsSet = 1;
    ic.StartWindSpeed = 10;
    ic.StartWindDirection = 270;
    ic.Temperature = 85;
    ic.RelativeHumidity = 20;
    ic.Moisture1Hour = 6;
    ic.Moisture10Hour = 7;
    ic.Moisture100Hour = 8;
    ic.MoistureHerbaceous = 100;
    ic.MoistureWoody = 120;
    ic.TimeRatio = 10;
    ic.RefuelTime = 30;
    ic.ReloadTime = 20;
    return ic;
}

TempDir::TempDir() {
    // mkdtemp replaces the XXXXXX in the buffer in place, so a mutable copy is passed and the
    // filled-in name kept.
    std::string pattern = (std::filesystem::temp_directory_path() / "torvex-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // Owner rights are added first so a folder a test made unreadable or unwritable can still be
    // removed; errors go to ec so the destructor does not throw.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // An existing file is truncated; a failure to open or to write shows in the stream state
    // checked after the write.
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // The whole file is read; a missing file gives an empty vector rather than an error.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ScopedEnv::ScopedEnv(const char* name, const std::string& value) : name_(name) {
    // A variable that was set, even to an empty text, is remembered so the destructor can put it
    // back.
    if (const char* v = std::getenv(name)) {
        had_ = true;
        old_ = v;
    }
    setenv(name, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
    // A variable absent before is removed rather than left at the test's value.
    if (had_)
        setenv(name_.c_str(), old_.c_str(), 1);
    else
        unsetenv(name_.c_str());
}

}  // namespace torvex::test
