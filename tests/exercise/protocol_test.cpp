// The exercise protocol: framing, every message built and read back, the refusals of malformed,
// oversized and out-of-order messages.
#include "exercise/protocol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace torvex::exercise {
namespace {

const std::string kDigest(64, 'a');

TEST(LineFramer, CutsLinesAcrossChunksAndKeepsOnlyTheOpenOne) {
    LineFramer f(16);
    std::string line;
    EXPECT_TRUE(f.Feed("ab"));
    EXPECT_FALSE(f.Next(line));
    EXPECT_TRUE(f.Feed("c\n\nde"));
    ASSERT_TRUE(f.Next(line));
    EXPECT_EQ(line, "abc");
    ASSERT_TRUE(f.Next(line));
    EXPECT_EQ(line, "");
    EXPECT_FALSE(f.Next(line));
    EXPECT_EQ(f.Pending(), 2u);
    EXPECT_TRUE(f.Feed("f\n"));
    ASSERT_TRUE(f.Next(line));
    EXPECT_EQ(line, "def");
}

TEST(LineFramer, FaultsAtTheLimitWithoutHoldingMore) {
    struct Case {
        std::vector<std::string> chunks;
        bool ok;
    };
    const std::string fifteen(15, 'x');
    const Case cases[] = {
        {{fifteen + "\n"}, true},                        // 16 bytes with the line feed: at the limit
        {{fifteen.substr(0, 7), fifteen.substr(7) + "\n"}, true},
        {{fifteen + "y\n"}, false},                      // 17 in one chunk
        {{fifteen, "y"}, false},                         // 16 without a line feed can only grow past it
        {{"ok\n", fifteen + "yy"}, false},
        {{"ok\n" + fifteen + "\nok\n"}, true},
    };
    for (const Case& c : cases) {
        LineFramer f(16);
        bool ok = true;
        for (const std::string& chunk : c.chunks) ok = f.Feed(chunk) && ok;
        EXPECT_EQ(ok, c.ok) << c.chunks[0];
        EXPECT_EQ(f.Faulted(), !c.ok);
        if (!c.ok) {
            EXPECT_NE(f.Fault().find("over the 16 bytes limit"), std::string::npos) << f.Fault();
            EXPECT_LE(f.Pending(), 16u);
            EXPECT_FALSE(f.Feed("more\n"));  // a faulted framer takes nothing more
            std::string line;
            EXPECT_FALSE(f.Next(line));
        }
    }
}

TEST(LineFramer, AMessageOverEightMebibytesIsNamedBySize) {
    LineFramer f;
    const std::string big(9u << 20, 'x');
    EXPECT_FALSE(f.Feed(big + "\n"));
    EXPECT_EQ(f.Fault(), "message of 9,437,185 bytes is over the 8 MiB limit");
    LineFramer g;
    EXPECT_FALSE(g.Feed(big));
    EXPECT_EQ(g.Fault(), "message of more than 8 MiB is over the 8 MiB limit");
    EXPECT_EQ(g.Pending(), 0u);
}

Status SampleStatus() {
    Status s;
    s.state = SeatState::Running;
    s.day = "Day 1";
    s.time = "13:05";
    s.elapsed = "0:35";
    s.minute = 35;
    s.hectares = 3.4;
    s.cost = 5327;
    s.onSite = 3;
    s.message = "Arrive On Site";
    s.windSpeed = 16;
    s.windDirection = 270;
    s.hasPaint = true;
    s.paintFrom = 1200;
    s.paint = {{120, 88, 0x800000}, {-1, 600, 0xFFFFFF}};
    return s;
}

TEST(Messages, EverySeatMessageReadsBackAsBuilt) {
    Hello first{"K7P2QX", "Ana Ruiz", std::nullopt, 0, std::nullopt};
    Hello back{"K7P2QX", "Ana Ruiz", kDigest, 4, 3};  // with the number it had
    Applied applied{3, 41, {ExactPoint::FireStep, 12, 40, 7}, "done"};
    RecordMessage record{kDigest, R"({"version":1,"trainee":"Ana Ruiz","actions":[]})", {}};
    for (const SeatMessage& m : std::vector<SeatMessage>{first, back, SampleStatus(), applied, record}) {
        const std::string line = Line(m);
        ASSERT_FALSE(line.empty());
        ASSERT_EQ(line.back(), '\n');
        EXPECT_EQ(line.find('\n'), line.size() - 1);
        std::string error;
        auto read = ParseSeatMessage(std::string_view(line).substr(0, line.size() - 1), &error);
        ASSERT_TRUE(read) << line << error;
        EXPECT_EQ(Line(*read), line);
        // The console's parser never takes a seat's message.
        EXPECT_FALSE(ParseConsoleMessage(std::string_view(line).substr(0, line.size() - 1), &error));
        EXPECT_NE(error.find("is a seat's message"), std::string::npos) << error;
    }
    auto read = ParseSeatMessage(Line(SeatMessage(SampleStatus())), nullptr);
    ASSERT_TRUE(read);
    EXPECT_EQ(std::get<Status>(*read).paint, SampleStatus().paint);
}

TEST(Messages, EveryConsoleMessageReadsBackAsBuilt) {
    Welcome w{3, "01-grass-fire.fgl", std::string("SGVsbG8="), kDigest, 60.0, 0, ExerciseState::Waiting};
    Welcome back{3, "01-grass-fire.fgl", std::nullopt, kDigest, std::nullopt, 1200, ExerciseState::Paused};
    Inject spot;
    spot.kind = Inject::Spot;
    spot.x = 120;
    spot.y = 88;
    Inject wind;
    wind.kind = Inject::Wind;
    wind.windSpeed = 25;
    wind.windDirection = 270;
    Inject message;
    message.kind = Inject::Message;
    message.text = "Radio: \"Division A\" \u00e9";
    const std::vector<ConsoleMessage> all{w,
                                          back,
                                          Refuse{"Wrong code"},
                                          Start{},
                                          Pause{},
                                          Resume{},
                                          InjectMessage{1, spot},
                                          InjectMessage{2, wind},
                                          InjectMessage{3, message},
                                          RecordAck{kDigest},
                                          Bye{"Exercise ended"}};
    for (const ConsoleMessage& m : all) {
        const std::string line = Line(m);
        ASSERT_EQ(line.find('\n'), line.size() - 1) << line;
        std::string error;
        auto read = ParseConsoleMessage(std::string_view(line).substr(0, line.size() - 1), &error);
        ASSERT_TRUE(read) << line << error;
        EXPECT_EQ(Line(*read), line);
        EXPECT_FALSE(ParseSeatMessage(std::string_view(line).substr(0, line.size() - 1), &error));
        EXPECT_NE(error.find("is the console's message"), std::string::npos) << error;
    }
    auto read = ParseConsoleMessage(Line(ConsoleMessage(InjectMessage{2, wind})), nullptr);
    ASSERT_TRUE(read);
    EXPECT_EQ(std::get<InjectMessage>(*read).inject.id, 2u);
}

// Malformed lines: what the seat reads, then what the console reads, each with the reason it closes with.
struct Refusal {
    const char* line;
    const char* reason;  // a part of the one-line reason
};

TEST(Messages, ASeatRefusesMalformedConsoleMessages) {
    const std::string digest = "\"" + kDigest + "\"";
    const std::string welcome =
        R"({"v":1,"type":"welcome","seat":1,"lesson_name":"a.fgl","lesson_digest":)" + digest + R"(,"time_ratio":null,"paint_from":0,"state":"waiting")";
    const std::vector<std::pair<std::string, std::string>> cases{
        {"", "not valid JSON"},
        {"{\"v\":1,\"type\":\"start\"", "not valid JSON"},
        {"[1,2]", "not a JSON object"},
        {"{\"type\":\"start\"}", "without a protocol version"},
        {"{\"v\":2,\"type\":\"start\"}", "protocol version 2 is not 1"},
        {"{\"v\":\"1\",\"type\":\"start\"}", "protocol version \"1\" is not 1"},
        {"{\"v\":1}", "without a type"},
        {"{\"v\":1,\"type\":7}", "type 7 is not a text"},
        {"{\"v\":1,\"type\":\"launch\"}", "unknown message type \"launch\""},
        {"{\"v\":1,\"type\":\"inject\",\"id\":0,\"inject\":{\"kind\":\"end\"}}", "inject: id 0 is out of range"},
        {"{\"v\":1,\"type\":\"inject\",\"id\":1.5,\"inject\":{\"kind\":\"end\"}}", "inject: \"id\" is not a whole number"},
        {"{\"v\":1,\"type\":\"inject\",\"id\":1}", "inject: missing field \"inject\""},
        {"{\"v\":1,\"type\":\"inject\",\"id\":1,\"inject\":{\"kind\":\"wind\",\"speed\":900,\"direction\":0}}",
         "inject: \"speed\" must be a whole number from 0 to 200"},
        {"{\"v\":1,\"type\":\"inject\",\"id\":1,\"inject\":{\"kind\":[\"flood\"]}}", "inject: \"kind\" must be"},
        {"{\"v\":1,\"type\":\"record_ack\",\"digest\":\"ABC\"}", "record_ack: \"digest\" is not a SHA-256 digest"},
        {"{\"v\":1,\"type\":\"refuse\",\"reason\":\"\"}", "refuse: \"reason\" is empty"},
        {"{\"v\":1,\"type\":\"bye\",\"reason\":\"a\\nb\"}", "bye: \"reason\" holds a control character"},
        // A name or a message with a direction override could show other words than it holds.
        {"{\"v\":1,\"type\":\"inject\",\"id\":1,\"inject\":{\"kind\":\"message\",\"text\":\"Ana\\u202eZ\"}}",
         "inject: \"text\" must be a text of 1 to 500 bytes of UTF-8 without control characters"},
        {"{\"v\":1,\"type\":\"inject\",\"id\":1,\"inject\":{\"kind\":\"delay\",\"resource\":\"\\u2067D\",\"minutes\":5}}",
         "inject: \"resource\" must be a resource name of 1 to 40 bytes"},
        {"{\"v\":1,\"type\":\"refuse\",\"reason\":\"Wrong\\u202ecode\"}",
         "refuse: \"reason\" holds a bidirectional control character"},
        {welcome + "}", ""},
        {welcome + ",\"seat\":0}", "welcome: seat 0 is out of range"},
        {welcome + ",\"lesson\":\"not base64!\"}", "welcome: \"lesson\" is not base64"},
        {welcome + ",\"time_ratio\":0.5}", "welcome: time_ratio 0.5 is out of range 1.0..100000.0"},
        {welcome + ",\"state\":\"over\"}", "welcome: \"state\" \"over\" is none of the states"},
        {"{\"v\":1,\"type\":\"welcome\",\"seat\":1}", "welcome: missing field \"lesson_name\""},
        {"{\"v\":1,\"type\":\"start\",\"x\":" + std::string(40, '[') + std::string(40, ']') + "}", "nested deeper than 32"},
        // The wire's limit is 32 levels, the message's own object among them.
        {"{\"v\":1,\"type\":\"start\",\"x\":" + std::string(31, '[') + std::string(31, ']') + "}", ""},
        {"{\"v\":1,\"type\":\"start\",\"x\":" + std::string(32, '[') + std::string(32, ']') + "}", "nested deeper than 32"},
        {"{\"v\":1,\"type\":\"start\",\"x\":1e999}", "not valid JSON"},
        {"{\"v\":1,\"type\":\"pause\",\"x\":\"\xff\"}", "not valid JSON"},
    };
    for (const auto& [line, reason] : cases) {
        std::string error;
        auto m = ParseConsoleMessage(line, &error);
        if (reason.empty()) {
            // A later duplicate key wins in the reader; the plain welcome is good.
            EXPECT_TRUE(m) << line << ": " << error;
            continue;
        }
        EXPECT_FALSE(m) << line;
        EXPECT_NE(error.find(reason), std::string::npos) << line << "\n  gave: " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

TEST(Messages, TheConsoleRefusesMalformedSeatMessages) {
    const std::string hello = R"({"v":1,"type":"hello","code":"K7P2QX","name":"Ana","lesson_digest":null,"last_inject":0)";
    const std::string status =
        R"({"v":1,"type":"status","state":"running","day":"Day 1","time":"13:05","elapsed":"0:35","minute":35,)"
        R"("hectares":3.4,"cost":5327,"on_site":3,"overruns":0,"message":"","wind_speed":16,"wind_direction":270)";
    const std::vector<std::pair<std::string, std::string>> cases{
        {hello + "}", ""},
        {hello + ",\"code\":\"k7p2qx\"}", "hello: \"code\" is not 4 to 12 of A-Z and 2-9"},
        {hello + ",\"code\":\"K7P\"}", "hello: \"code\" is not 4 to 12"},
        {hello + ",\"code\":\"K7P2QX0\"}", "hello: \"code\" is not 4 to 12"},
        {hello + ",\"name\":\"   \"}", "hello: the name is empty"},
        {hello + ",\"name\":\"" + std::string(41, 'n') + "\"}", "longer than 40 characters"},
        {hello + ",\"name\":\"a\\u0007b\"}", "control character"},
        {hello + ",\"name\":\"a\\u0085b\"}", "control character"},
        {hello + ",\"name\":\"Ana\\u202eZ\"}", "hello: the name holds a bidirectional control character"},
        {hello + ",\"name\":\"\\u2066Ana\\u2069\"}", "hello: the name holds a bidirectional control character"},
        {hello + ",\"lesson_digest\":\"abc\"}", "hello: \"lesson_digest\" is not a SHA-256 digest"},
        {hello + ",\"last_inject\":-1}", "hello: last_inject -1 is out of range 0..4294967295"},
        {R"({"v":1,"type":"hello","code":"K7P2QX","name":"Ana","last_inject":0})", "missing field \"lesson_digest\""},
        {hello + ",\"seat\":3}", ""},
        {hello + ",\"seat\":0}", "hello: seat 0 is out of range 1..2147483647"},
        {hello + ",\"seat\":\"3\"}", "hello: \"seat\" is not a whole number"},
        {status + "}", ""},
        {status + ",\"state\":\"ended\"}", "status: \"state\" \"ended\" is none of the states"},
        {status + ",\"hectares\":-1}", "status: hectares -1 is out of range"},
        {status + ",\"wind_direction\":361}", "status: wind_direction 361 is out of range 0..360"},
        {status + ",\"wind_speed\":32767}", ""},  // the most a panel shows, whatever the lesson
        {status + ",\"wind_speed\":32768}", "status: wind_speed 32768 is out of range 0..32767"},
        {status + ",\"paint\":{\"from\":0,\"records\":[[1,2]]}}", "status paint: record 0 is not [x, y, colour]"},
        {status + ",\"paint\":{\"from\":0,\"records\":[[1,2,16777216]]}}", "record 0 is not [x, y, colour]"},
        {status + ",\"paint\":{\"from\":0,\"records\":[[40000,2,1]]}}", "record 0 is not [x, y, colour]"},
        {status + ",\"paint\":{\"from\":-3,\"records\":[]}}", "status paint: from -3 is out of range"},
        {status + ",\"paint\":{\"from\":0}}", "status paint: missing field \"records\""},
        {status + ",\"message\":\"Crew 1\\u2066 Overrun\"}", "status: \"message\" holds a bidirectional control character"},
        {status + ",\"day\":\"Day\\u00851\"}", "status: \"day\" holds a control character"},
        {R"({"v":1,"type":"applied","id":1,"minute":3,"point":{"after_step":4},"effect":"done"})", ""},
        {R"({"v":1,"type":"applied","id":1,"minute":3,"point":{},"effect":"done"})", "applied: \"point\" is not an exact point"},
        {R"({"v":1,"type":"applied","id":1,"minute":3,"point":{"after_step":4},"effect":""})", "applied: \"effect\" is empty"},
        {R"({"v":1,"type":"record","digest":")" + kDigest + R"(","record":[]})", "record: \"record\" is not an object"},
        {R"({"v":1,"type":"record","record":{}})", "record: missing field \"digest\""},
    };
    for (const auto& [line, reason] : cases) {
        std::string error;
        auto m = ParseSeatMessage(line, &error);
        if (reason.empty()) {
            EXPECT_TRUE(m) << line << ": " << error;
            continue;
        }
        EXPECT_FALSE(m) << line;
        EXPECT_NE(error.find(reason), std::string::npos) << line << "\n  gave: " << error;
    }
}

// The protocol grows by adding fields: a reader of version 1 takes a message with fields it does not
// know and reads what it knows, at any depth; a type it does not know still closes the connection.
TEST(Messages, FieldsAReaderDoesNotKnowAreIgnoredButTypesAreNot) {
    const std::string digest = "\"" + kDigest + "\"";
    const std::vector<std::pair<std::string, std::string>> console{
        {R"({"v":1,"type":"start","at_minute":30})", R"({"v":1,"type":"start"})"},
        {R"({"v":1,"type":"welcome","seat":1,"lesson_name":"a.fgl","lesson_digest":)" + digest +
             R"(,"time_ratio":null,"paint_from":0,"state":"waiting","theme":{"colour":[1,2]}})",
         R"({"v":1,"type":"welcome","seat":1,"lesson_name":"a.fgl","lesson_digest":)" + digest +
             R"(,"time_ratio":null,"paint_from":0,"state":"waiting"})"},
        {R"({"v":1,"type":"inject","id":1,"priority":"high","inject":{"kind":"spot","x":1,"y":2,"radius":3}})",
         R"({"v":1,"type":"inject","id":1,"inject":{"kind":"spot","x":1,"y":2}})"},
        {R"({"v":1,"type":"bye","reason":"Exercise ended","again":false})", R"({"v":1,"type":"bye","reason":"Exercise ended"})"},
    };
    for (const auto& [extra, known] : console) {
        std::string error;
        const auto read = ParseConsoleMessage(extra, &error);
        ASSERT_TRUE(read) << extra << ": " << error;
        EXPECT_EQ(Line(*read), Line(*ParseConsoleMessage(known, nullptr))) << extra;
    }
    const std::string status =
        R"({"v":1,"type":"status","state":"running","day":"Day 1","time":"13:05","elapsed":"0:35","minute":35,)"
        R"("hectares":3.4,"cost":5327,"on_site":3,"overruns":0,"message":"","wind_speed":16,"wind_direction":270)";
    const std::vector<std::pair<std::string, std::string>> seat{
        {R"({"v":1,"type":"hello","code":"K7P2QX","name":"Ana","lesson_digest":null,"last_inject":0,"client":"torvex 9"})",
         R"({"v":1,"type":"hello","code":"K7P2QX","name":"Ana","lesson_digest":null,"last_inject":0})"},
        {status + R"(,"gusts":40,"paint":{"from":0,"records":[[1,2,3]],"layer":"fire"}})",
         status + R"(,"paint":{"from":0,"records":[[1,2,3]]}})"},
    };
    for (const auto& [extra, known] : seat) {
        std::string error;
        const auto read = ParseSeatMessage(extra, &error);
        ASSERT_TRUE(read) << extra << ": " << error;
        EXPECT_EQ(Line(*read), Line(*ParseSeatMessage(known, nullptr))) << extra;
    }
    // What a field it knows holds is still checked, and an unknown type is refused.
    std::string error;
    EXPECT_FALSE(ParseConsoleMessage(R"({"v":1,"type":"launch","id":1})", &error));
    EXPECT_EQ(error, "unknown message type \"launch\"");
    EXPECT_FALSE(ParseSeatMessage(R"({"v":1,"type":"launch"})", &error));
    EXPECT_EQ(error, "unknown message type \"launch\"");
    // A newer kind of inject is read as such, for the seat to answer it refused; a kind that is not a
    // word is malformed.
    const auto flood = ParseConsoleMessage(R"({"v":1,"type":"inject","id":1,"inject":{"kind":"flood","x":1}})", &error);
    ASSERT_TRUE(flood) << error;
    EXPECT_EQ(std::get<InjectMessage>(*flood).unknownKind, "flood");
    // A resource named longer than an inject carries (a lesson may hold such a name) is read whole for
    // the seat to refuse, and goes out again as it came; its other values are still checked.
    auto delay = [](const std::string& resource, int minutes) {
        return R"({"v":1,"type":"inject","id":1,"inject":{"kind":"delay","resource":")" + resource +
               R"(","minutes":)" + std::to_string(minutes) + "}}";
    };
    for (const size_t bytes : {40u, 41u, 300u}) {
        const std::string line = delay(std::string(bytes, 'r'), 5);
        const auto read = ParseConsoleMessage(line, &error);
        ASSERT_TRUE(read) << error;
        const InjectMessage& m = std::get<InjectMessage>(*read);
        EXPECT_EQ(m.inject.resource, std::string(bytes, 'r'));
        EXPECT_EQ(m.refusal.empty(), bytes <= 40) << m.refusal;
        EXPECT_EQ(Line(*read), line + "\n");
    }
    EXPECT_FALSE(ParseConsoleMessage(delay(std::string(41, 'r'), 0), &error));
    EXPECT_EQ(error, "inject: \"minutes\" must be a whole number from 1 to 32766");
    EXPECT_FALSE(ParseConsoleMessage(delay(std::string(40, 'r') + "\\n", 5), &error));
    EXPECT_FALSE(ParseConsoleMessage(R"({"v":1,"type":"inject","id":1,"inject":{"kind":3}})", &error));
    EXPECT_EQ(error, "inject: \"kind\" must be spot, wind, failure, delay, message or end");
    EXPECT_FALSE(ParseSeatMessage(status + R"(,"gusts":40,"minute":-1})", &error));
    EXPECT_EQ(error, "status: minute -1 is out of range 0..2147483647");
}

TEST(Messages, SizeLimitsDependOnTheType) {
    // A status just over 1 MiB is refused; a record of the same size is taken.
    Status s = SampleStatus();
    s.message = std::string(1u << 20, 'm');
    std::string line = Line(SeatMessage(s));
    line.pop_back();
    std::string error;
    EXPECT_FALSE(ParseSeatMessage(line, &error));
    EXPECT_NE(error.find("status: message of"), std::string::npos) << error;
    EXPECT_NE(error.find("is over the 1 MiB limit"), std::string::npos) << error;

    RecordMessage r{kDigest, "{\"pad\":\"" + std::string(3u << 20, 'p') + "\"}", {}};
    line = Line(SeatMessage(r));
    line.pop_back();
    EXPECT_TRUE(ParseSeatMessage(line, &error)) << error;

    // A welcome carries the lesson: up to 8 MiB; a bye of 2 MiB is refused.
    Welcome w{1, "a.fgl", std::string(2u << 20, 'A'), kDigest, std::nullopt, 0, ExerciseState::Running};
    line = Line(ConsoleMessage(w));
    line.pop_back();
    EXPECT_TRUE(ParseConsoleMessage(line, &error)) << error;
    line = Line(ConsoleMessage(Bye{std::string(2u << 20, 'b')}));
    line.pop_back();
    EXPECT_FALSE(ParseConsoleMessage(line, &error));
    EXPECT_NE(error.find("bye: message of"), std::string::npos) << error;

    // Paint: 20,000 records in one status at most.
    s = SampleStatus();
    s.paint.assign(kMaxPaintRecords + 1, PaintDot{1, 1, 1});
    line = Line(SeatMessage(s));
    line.pop_back();
    EXPECT_FALSE(ParseSeatMessage(line, &error));
    EXPECT_NE(error.find("20001 records are over 20000"), std::string::npos) << error;
}

TEST(Messages, NamesLoseTheirBlanksAndCountCharacters) {
    EXPECT_EQ(CleanName("  Ana Ruiz \t"), "Ana Ruiz");
    EXPECT_EQ(CleanName(std::string(40, 'n')), std::string(40, 'n'));
    std::string accented;
    for (int i = 0; i < 40; ++i) accented += "\u00e9";  // 80 bytes, 40 characters
    EXPECT_EQ(CleanName(accented), accented);
    EXPECT_EQ(CleanName(accented + "e"), "");
    // The window's and the command line's names are held to the same rule as a hello's.
    std::string why;
    EXPECT_EQ(CleanName("Ana \xff", &why), "");
    EXPECT_EQ(why, "the name is not UTF-8");
    EXPECT_EQ(CleanName("Ana \u202eZ", &why), "");
    EXPECT_EQ(why, "the name holds a bidirectional control character");
    // Look-alike names would be two seats that show as one.
    EXPECT_EQ(CleanName("Ana\u200b", &why), "");
    EXPECT_EQ(why, "the name holds an invisible character");
    EXPECT_EQ(CleanName("\u00a0\u3000 ", &why), "");
    EXPECT_EQ(why, "the name is empty");
    EXPECT_EQ(CleanName("\u00a0Ana Ruiz\u2003"), "Ana Ruiz");
}

TEST(Colours, WireColoursHoldRedHighest) {
    EXPECT_EQ(WireColour(0x000080u), 0x800000u);  // the burning red, red 128
    EXPECT_EQ(PictureColour(0x800000u), 0x000080u);
    EXPECT_EQ(PictureColour(WireColour(0x00123456u)), 0x00123456u);
}

ConsoleMessage Injected(uint32_t id) {
    Inject end;
    end.kind = Inject::End;
    return InjectMessage{id, end};
}

TEST(Order, TheSeatTakesOnlyWelcomeFirstAndInjectsOnceInTurn) {
    SeatOrder o;
    o.Connected();
    std::string error;
    EXPECT_EQ(o.Judge(Start{}, &error), SeatOrder::Fault);
    EXPECT_EQ(error, "start before welcome");
    EXPECT_EQ(o.Judge(Injected(1), &error), SeatOrder::Fault);
    EXPECT_EQ(error, "inject before welcome");
    EXPECT_EQ(o.Judge(Refuse{"Wrong code"}, &error), SeatOrder::Take);

    o.Connected();
    EXPECT_EQ(o.Judge(Welcome{}, &error), SeatOrder::Take);
    EXPECT_EQ(o.Judge(Welcome{}, &error), SeatOrder::Fault);
    EXPECT_EQ(error, "welcome after welcome");
    EXPECT_EQ(o.Judge(Injected(2), &error), SeatOrder::Fault);
    EXPECT_EQ(error, "inject 2 skips ahead of 0");
    EXPECT_EQ(o.Judge(Injected(1), &error), SeatOrder::Take);
    o.Took(1);
    EXPECT_EQ(o.Judge(Injected(1), &error), SeatOrder::Repeat);
    EXPECT_EQ(o.Judge(Injected(2), &error), SeatOrder::Take);
    o.Took(2);

    // Ids taken stay taken over a new connection.
    o.Connected();
    EXPECT_EQ(o.Judge(Welcome{}, &error), SeatOrder::Take);
    EXPECT_EQ(o.Judge(Injected(2), &error), SeatOrder::Repeat);
    EXPECT_EQ(o.LastInject(), 2u);

    EXPECT_EQ(o.Judge(RecordAck{kDigest}, &error), SeatOrder::Fault);
    EXPECT_EQ(error, "record_ack for a record never sent");
    o.SentRecord(kDigest);
    EXPECT_EQ(o.Judge(RecordAck{std::string(64, 'b')}, &error), SeatOrder::Fault);
    EXPECT_EQ(o.Judge(RecordAck{kDigest}, &error), SeatOrder::Take);
}

TEST(Order, TheConsoleTakesHelloOnceAndPaintInTurn) {
    ConsoleOrder o;
    std::string error;
    EXPECT_FALSE(o.Judge(SampleStatus(), &error));
    EXPECT_EQ(error, "status before welcome");
    EXPECT_TRUE(o.Judge(Hello{"K7P2", "Ana", std::nullopt, 0, std::nullopt}, &error));
    EXPECT_FALSE(o.Judge(Applied{1, 0, {ExactPoint::BetweenPasses, 1, 0, 0}, "done"}, &error));
    EXPECT_EQ(error, "applied before welcome");
    EXPECT_FALSE(o.Judge(Hello{"K7P2", "Ana", std::nullopt, 0, std::nullopt}, &error));
    EXPECT_EQ(error, "a second hello");

    o.Welcomed(Welcome{1, "a.fgl", std::nullopt, kDigest, std::nullopt, 1200, ExerciseState::Running});
    EXPECT_TRUE(o.Judge(SampleStatus(), &error)) << error;  // from 1200, two records
    EXPECT_EQ(o.PaintHeld(), 1202);
    EXPECT_FALSE(o.Judge(SampleStatus(), &error));
    EXPECT_EQ(error, "paint from 1200 where 1202 are held");

    EXPECT_FALSE(o.Judge(Applied{1, 0, {ExactPoint::BetweenPasses, 1, 0, 0}, "done"}, &error));
    EXPECT_EQ(error, "applied 1 for an inject never sent");
    o.SentInject(1);
    EXPECT_TRUE(o.Judge(Applied{1, 0, {ExactPoint::BetweenPasses, 1, 0, 0}, "done"}, &error));
}

}  // namespace
}  // namespace torvex::exercise
