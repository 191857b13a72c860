// The JSON field reader: each kind of field read, and every fault said in each format's wording.
#include "base/json_fields.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

namespace torvex {
namespace {

using nlohmann::json;

const json kRecord = json::parse(R"({"n": 300, "f": "x", "t": "a\u202eb", "w": "over", "long": "abcdef",
                                     "p": [1, "2"], "list": [[1, 2], [3]], "big": 18446744073709551615})");

// One fault, as the protocol, the plans and the lesson description say it.
TEST(JsonFields, EachFaultInEachWording) {
    using Read = std::function<bool(const JsonFields&)>;
    const struct {
        const char* what;
        Read read;
        std::array<const char*, 3> said;  // WhatIsWrong, WhatItMustBe, WhatWasExpected
    } cases[] = {
        {"out of range", [](const JsonFields& f) { int64_t n = 0; return f.Whole("n", 0, 255, n); },
         {"rec: n 300 is out of range 0..255", "rec: \"n\" must be a whole number from 0 to 255",
          "rec.n: expected an integer from 0 to 255"}},
        {"above the signed range", [](const JsonFields& f) { int64_t n = 0; return f.Whole("big", 0, INT64_MAX, n); },
         {"rec: big 18446744073709551615 is out of range 0..9223372036854775807",
          "rec: \"big\" must be a whole number from 0 to 9223372036854775807",
          "rec.big: expected an integer from 0 to 9223372036854775807"}},
        {"missing", [](const JsonFields& f) { int16_t n = 0; return f.Whole("m", 0, 255, n); },
         {"rec: missing field \"m\"", "rec: \"m\" must be a whole number from 0 to 255", "rec.m: missing"}},
        {"not a number", [](const JsonFields& f) { double d = 0; return f.Number("f", 0, 1.5, d); },
         {"rec: \"f\" is not a number", "rec: \"f\" must be a number from 0 to 1.5", "rec.f: expected a number from 0 to 1.5"}},
        {"a number out of range", [](const JsonFields& f) { double d = 0; return f.Number("n", 0, 1.5, d, "a fraction"); },
         {"rec: n 300 is out of range 0.0..1.5", "rec: \"n\" must be a fraction", "rec.n: expected a fraction"}},
        {"a direction override", [](const JsonFields& f) { std::string s; return f.Text("t", TextBounds{}, s); },
         {"rec: \"t\" holds a bidirectional control character", "rec: \"t\" must be a text",
          "rec.t: holds a bidirectional control character"}},
        {"too long", [](const JsonFields& f) { std::string s; return f.Text("long", TextBounds{0, 4}, s); },
         {"rec: \"long\" of 6 bytes is over 4", "rec: \"long\" must be a text", "rec.long: 6 bytes do not fit its width of 4"}},
        {"not a text", [](const JsonFields& f) { std::string s; return f.Text("n", TextBounds{1, 9, 9, true, "a name"}, s); },
         {"rec: \"n\" is not a text", "rec: \"n\" must be a name", "rec.n: expected a name"}},
        {"not a word", [](const JsonFields& f) { size_t i = 0; return f.Word("w", {"left", "right"}, i, "\"left\" or \"right\""); },
         {"rec: \"w\" \"over\" is none of \"left\" or \"right\"", "rec: \"w\" must be \"left\" or \"right\"",
          "rec.w: expected \"left\" or \"right\""}},
        {"an unknown key", [](const JsonFields& f) { return f.OnlyKeys({"n"}, "this record"); },
         {"rec: unknown field \"big\"", "rec: this record has no \"big\"", "rec.big: not a field of this record"}},
        {"not an object", [](const JsonFields& f) { return f.Object("list", "a list") != nullptr; },
         {"rec: \"list\" is not a list", "rec: \"list\" must be a list", "rec.list: expected a list"}},
        {"not a point", [](const JsonFields& f) { std::array<double, 2> p{}; return f.Point("p", p); },
         {"rec: \"p\" is not [x, y]", "rec: \"p\" must be [x, y]", "rec.p: expected [x, y]"}},
        {"a list's point", [](const JsonFields& f) { std::vector<std::array<float, 2>> p; return f.Points("list", 1, p); },
         {"rec: list[1] is not [x, y]", "rec: each point must be [x, y]", "rec.list[1]: expected [x, y]"}},
        {"too few points", [](const JsonFields& f) { std::vector<std::array<float, 2>> p; return f.Points("list", 3, p, "three points"); },
         {"rec: \"list\" holds 2 points, fewer than 3", "rec: \"list\" must be three points", "rec.list: expected three points"}},
    };
    const Wording wordings[] = {Wording::WhatIsWrong, Wording::WhatItMustBe, Wording::WhatWasExpected};
    for (const auto& c : cases)
        for (size_t w = 0; w < 3; ++w) {
            std::string error;
            EXPECT_FALSE(c.read(JsonFields(kRecord, &error, wordings[w], "rec"))) << c.what;
            EXPECT_EQ(error, c.said[w]) << c.what;
        }
}

TEST(JsonFields, ReadsWhatFitsAndLeavesTheOutputOfAFaultAlone) {
    const json j = json::parse(R"({"id": 4294967295, "ratio": 0.5, "name": "\u00c9quipe", "on": true, "kind": "wind",
                                   "at": [1.5, 2], "line": [[0, 0], [511, 511]], "huge": [1e39, 0], "none": null})");
    std::string error;
    const JsonFields f(j, &error, Wording::WhatIsWrong);
    uint32_t id = 0;
    double ratio = 0;
    std::string name;
    bool on = false;
    size_t kind = 9;
    std::array<float, 2> at{};
    std::vector<std::array<float, 2>> line;
    EXPECT_TRUE(f.Whole("id", 1, UINT32_MAX, id) && f.Number("ratio", 0, 1, ratio) && f.Bool("on", on) &&
                f.Text("name", TextBounds{1, 7, 6}, name) && f.Word("kind", {"spot", "wind"}, kind, "the kinds") &&
                f.Point("at", at) && f.Points("line", 2, line))
        << error;
    EXPECT_EQ(id, 4294967295u);
    EXPECT_EQ(ratio, 0.5);
    EXPECT_EQ(name, "\u00c9quipe");
    EXPECT_TRUE(on);
    EXPECT_EQ(kind, 1u);
    EXPECT_EQ(at, (std::array<float, 2>{1.5f, 2.0f}));
    EXPECT_EQ(line.size(), 2u);
    EXPECT_TRUE(f.IsNull("none") && f.Has("none") && !f.Has("other"));

    // Bounds in characters as well as bytes; a point must stay finite as the type it is read into.
    EXPECT_FALSE(f.Text("name", TextBounds{1, 7, 5}, name));
    EXPECT_EQ(error, "\"name\" of 6 characters is over 5");
    EXPECT_FALSE(f.Point("huge", at));
    std::array<double, 2> wide{};
    EXPECT_TRUE(f.Point("huge", wide));
    EXPECT_FALSE(f.Whole("id", 1, UINT32_MAX - 1, id));
    EXPECT_EQ(id, 4294967295u);
    EXPECT_EQ(at, (std::array<float, 2>{1.5f, 2.0f}));
    EXPECT_EQ(line.size(), 2u);
}

TEST(JsonFields, AValueThatIsNoObjectIsNamedByItsContext) {
    const json list = json::array();
    std::string error;
    EXPECT_FALSE(JsonFields(list, &error, Wording::WhatItMustBe, "action #3").IsObject());
    EXPECT_EQ(error, "action #3 is not an object");
    EXPECT_FALSE(JsonFields(list, &error, Wording::WhatWasExpected, "classes[0]").IsObject());
    EXPECT_EQ(error, "classes[0]: expected an object");
    EXPECT_TRUE(JsonFields(kRecord, &error, Wording::WhatIsWrong).IsObject());
    // Reading fields of what is no object finds none.
    int64_t n = 0;
    EXPECT_FALSE(JsonFields(list, &error, Wording::WhatIsWrong, "status").Whole("n", 0, 1, n));
    EXPECT_EQ(error, "status: missing field \"n\"");
}

// The lesson description reads records of named fields from tables: the reader says its faults as
// it says them.
TEST(JsonFields, TheLessonDescriptionsFaultsAreSaidInItsWords) {
    const json record = json::parse(R"({"ClassName": ")" + std::string(33, 'c') + R"(", "ProductionRate": 70000, "Shade": 3})");
    const std::vector<std::string_view> names{"ClassName", "Category", "ProductionRate"};
    std::string error;
    const JsonFields f(record, &error, Wording::WhatWasExpected, "classes[0]");
    EXPECT_FALSE(f.OnlyKeysWhere([&](std::string_view k) { return std::find(names.begin(), names.end(), k) != names.end(); },
                                 "this record"));
    EXPECT_EQ(error, "classes[0].Shade: not a field of this record");
    int16_t rate = 0;
    EXPECT_FALSE(f.Whole("ProductionRate", -32768, 32767, rate));
    EXPECT_EQ(error, "classes[0].ProductionRate: expected an integer from -32768 to 32767");
    std::string text;
    EXPECT_FALSE(f.Text("ClassName", TextBounds{0, 32, SIZE_MAX, false}, text));
    EXPECT_EQ(error, "classes[0].ClassName: 33 bytes do not fit its width of 32");
    EXPECT_FALSE(f.Text("Category", TextBounds{0, 10, SIZE_MAX, false}, text));
    EXPECT_EQ(error, "classes[0].Category: missing");

    const json doc = json::parse(R"({"encoding": "latin-1", "georeference": "yes", "map": 7})");
    const JsonFields top(doc, &error, Wording::WhatWasExpected);
    size_t encoding = 0;
    EXPECT_FALSE(top.Word("encoding", {"utf-8", "windows-1252"}, encoding, "\"utf-8\" or \"windows-1252\""));
    EXPECT_EQ(error, "encoding: expected \"utf-8\" or \"windows-1252\"");
    bool keep = false;
    EXPECT_FALSE(top.Bool("georeference", keep));
    EXPECT_EQ(error, "georeference: expected true or false");
    EXPECT_FALSE(top.Text("map", TextBounds{1, SIZE_MAX, SIZE_MAX, false, "the path of a .asc grid"}, text));
    EXPECT_EQ(error, "map: expected the path of a .asc grid");
}

TEST(JsonText, NumbersAndNestingAreBoundedWithoutAThrow) {
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const std::string deepObject = [] {
        std::string s;
        for (int i = 0; i < 65; ++i) s += "{\"a\":";
        return s + "1" + std::string(65, '}');
    }();
    const struct Case {
        std::string text;
        std::string fault;  // empty: read
        size_t byte;
    } cases[] = {
        {"[1e308, -1.5e-300, 18446744073709551615]", "", 0},
        {"[1e309]", "number 1e309 is too large", 2},
        {"{\"a\": -1e99999}", "number -1e99999 is too large", 7},
        {deep, "nested deeper than 64 levels", 0},
        {deepObject, "nested deeper than 64 levels", 0},
        {std::string(64, '[') + std::string(64, ']'), "", 0},
        {"[1,", "syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal", 4},
        {"", "syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal", 1},
        {"[1] // note", "invalid literal; last read: '1] /'", 5},
    };
    for (const Case& c : cases) {
        json out = json::array({7});
        JsonTextFault fault;
        const bool read = ParseJsonText(c.text, out, fault);
        EXPECT_EQ(read, c.fault.empty()) << c.text.substr(0, 40);
        if (read) continue;
        EXPECT_NE(fault.what.find(c.fault), std::string::npos) << fault.what;
        if (c.byte) {
            EXPECT_EQ(fault.byte, c.byte) << fault.what;
        }
        EXPECT_EQ(out, json::array({7})) << "a fault leaves the output alone";
    }
    // Comments only where asked for; the limit is the caller's.
    nlohmann::ordered_json ordered;
    JsonTextFault fault;
    EXPECT_TRUE(ParseJsonText("// a lesson\n{\"b\": 1, /* x */ \"a\": [[2]]}", ordered, fault, true));
    EXPECT_EQ(ordered.dump(), R"({"b":1,"a":[[2]]})");
    EXPECT_FALSE(ParseJsonText("[[[]]]", ordered, fault, false, 2));
    EXPECT_EQ(fault.what, "nested deeper than 2 levels");
}

TEST(JsonFields, SizesAreGroupedByThousands) {
    EXPECT_EQ(GroupedDigits(0), "0");
    EXPECT_EQ(GroupedDigits(999), "999");
    EXPECT_EQ(GroupedDigits(1048577), "1,048,577");
}

}  // namespace
}  // namespace torvex
