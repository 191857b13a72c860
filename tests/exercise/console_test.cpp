// The console's book of seats: who may join, how a seat comes back (takeover, injects sent again,
// paint caught up), a console that restarted, and the faults that close a seat's connection.
#include "exercise/console.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace torvex::exercise {
namespace {

const std::string kDigest(64, 'a');

struct BookFixture : ::testing::Test {
    MapPicture lesson;
    ExerciseBook book{"K7P2QX", kDigest, lesson, 3};

    int Join(uint64_t connection, const std::string& name, std::optional<std::string> digest = std::nullopt,
             uint32_t last = 0) {
        const HelloAnswer a = book.Hello(connection, "127.0.0.1:4000", "K7P2QX", name, digest, last);
        EXPECT_EQ(a.refuse, "");
        return a.seat;
    }
    static Inject Message(const std::string& text) {
        Inject in;
        in.kind = Inject::Message;
        in.text = text;
        return in;
    }
    static Status Paint(int64_t from, int count, int32_t minute) {
        Status s;
        s.minute = minute;
        s.hasPaint = true;
        s.paintFrom = from;
        for (int i = 0; i < count; ++i) s.paint.push_back({static_cast<int16_t>(from + i), 7, 0xFF0000});
        return s;
    }
};

TEST_F(BookFixture, RefusesWhatTheProtocolRefuses) {
    Join(1, "Ana");
    Join(2, "Ben");
    Join(3, "Cy");
    struct Case {
        std::string code, name;
        std::optional<std::string> digest;
        ExerciseState stage;
        std::string refuse;
    };
    const Case cases[] = {
        {"K7P2QY", "Dee", std::nullopt, ExerciseState::Waiting, "Wrong code"},
        {"k7p2qx", "Ana", kDigest, ExerciseState::Waiting, "Wrong code"},  // compared exactly
        {"K7P2QX", "Ana", std::string(64, 'b'), ExerciseState::Waiting, "Different lesson"},
        {"K7P2QX", "Dee", std::nullopt, ExerciseState::Waiting, "Exercise full"},
        {"K7P2QX", "Dee", std::nullopt, ExerciseState::Ended, "Exercise ended"},
        {"K7P2QX", "Ana", kDigest, ExerciseState::Ended, ""},  // a known seat still comes back to send its record
    };
    for (const Case& c : cases) {
        book.SetStage(c.stage);
        const HelloAnswer a = book.Hello(9, "10.0.0.9:1", c.code, c.name, c.digest, 0);
        EXPECT_EQ(a.refuse, c.refuse) << c.code << " " << c.name;
    }
    EXPECT_EQ(book.Seats().size(), 3u);
}

TEST_F(BookFixture, AReturningSeatIsTakenOverAndGetsOnlyWhatItMissed) {
    const int ana = Join(1, "Ana");
    EXPECT_EQ(book.Seats()[ana].number, 1);
    for (const char* t : {"one", "two", "three"}) EXPECT_GT(book.AddInject(ana, Message(t)).id, 0u);
    bool fresh = false;
    ExactPoint at;
    at.place = ExactPoint::BetweenPasses;
    at.step = 3;
    std::string differs;
    ASSERT_TRUE(book.Applied(ana, 1, 4, at, "done", &fresh, &differs));
    EXPECT_TRUE(fresh);
    ASSERT_TRUE(book.Applied(ana, 1, 4, at, "done", &fresh, &differs));  // answered again after a drop
    EXPECT_FALSE(fresh);
    EXPECT_EQ(differs, "");
    // A run carries an inject out once: an answer again that differs is not taken, and is told.
    ExactPoint later = at;
    later.step = 9;
    ASSERT_TRUE(book.Applied(ana, 1, 6, later, "refused: no", &fresh, &differs));
    EXPECT_FALSE(fresh);
    EXPECT_EQ(differs, "a second answer for inject 1 says minute 6, " + DescribePoint(later) +
                           ": \"refused: no\"; the first (minute 4, " + DescribePoint(at) + ": \"done\") stands");
    EXPECT_EQ(book.Seats()[ana].injects[0].minute, 4);
    EXPECT_EQ(book.Seats()[ana].injects[0].effect, "done");
    ASSERT_TRUE(book.TakeStatus(ana, Paint(0, 5, 4), nullptr));

    // The same name from another connection (a dropped link coming back before the old one timed out).
    const HelloAnswer a = book.Hello(2, "127.0.0.1:4001", "K7P2QX", "Ana", kDigest, 1);
    EXPECT_EQ(a.refuse, "");
    EXPECT_EQ(a.seat, ana);
    EXPECT_EQ(a.replaced, 1u);
    EXPECT_FALSE(a.sendLesson);
    EXPECT_EQ(a.paintFrom, 5);
    ASSERT_EQ(a.resend.size(), 2u);
    EXPECT_EQ(a.resend[0].id, 2u);
    EXPECT_EQ(a.resend[1].text, "three");
    EXPECT_EQ(book.SeatOf(2), ana);
    EXPECT_EQ(book.SeatOf(1), -1);
    book.Dropped(1);  // the old connection's close no longer touches the seat
    EXPECT_EQ(book.Seats()[ana].connection, 2u);
    book.Dropped(2);
    EXPECT_EQ(book.Seats()[ana].connection, 0u);
    EXPECT_EQ(book.Seats().size(), 1u);
}

TEST_F(BookFixture, PaintMustFollowWhatIsHeldAndLandsOnTheSeatsMap) {
    const int ana = Join(1, "Ana");
    std::string error;
    ASSERT_TRUE(book.TakeStatus(ana, Paint(0, 3, 1), &error));
    EXPECT_EQ(book.Seats()[ana].map.Get(2, 7), Rgb(255, 0, 0));  // the wire's 0xRRGGBB as the picture's colour
    EXPECT_EQ(lesson.Get(2, 7), kBlack);                         // the lesson picture itself is untouched
    EXPECT_FALSE(book.TakeStatus(ana, Paint(2, 3, 2), &error));  // overlaps: out of order
    EXPECT_NE(error.find("held"), std::string::npos);
    EXPECT_FALSE(book.TakeStatus(ana, Paint(4, 1, 2), &error));  // skips one
    EXPECT_EQ(book.Seats()[ana].paintHeld, 3);
    EXPECT_EQ(book.Seats()[ana].mapMinute, 1);
    Status plain;  // no paint at all
    plain.minute = 3;
    plain.hectares = 1.5;
    ASSERT_TRUE(book.TakeStatus(ana, plain, &error));
    EXPECT_EQ(book.Seats()[ana].curve.back(), std::make_pair(3, 1.5));
    EXPECT_FALSE(book.Applied(ana, 1, 3, {}, "done", nullptr, &error));  // nothing was sent
}

TEST_F(BookFixture, ARestartedConsoleTakesSeatsBackAndNumbersOnFromWhatTheyTook) {
    // A seat that ran under an earlier console comes with our lesson and its last inject.
    const int ben = Join(5, "Ben", kDigest, 4);
    EXPECT_EQ(book.Seats()[ben].paintHeld, 0);
    bool fresh = true;
    EXPECT_TRUE(book.Applied(ben, 3, 10, {}, "done", &fresh, nullptr));  // an answer to the earlier console's inject
    EXPECT_FALSE(fresh);
    EXPECT_EQ(book.LastInjectId(ben), 4u);
    EXPECT_EQ(book.AddInject(ben, Message("next")).id, 5u);

    // The same name with a fresh program (no digest) starts its map and its inject numbers over.
    ASSERT_TRUE(book.TakeStatus(ben, Paint(0, 2, 1), nullptr));
    const HelloAnswer a = book.Hello(6, "127.0.0.1:4002", "K7P2QX", "Ben", std::nullopt, 0);
    EXPECT_TRUE(a.sendLesson);
    EXPECT_EQ(a.paintFrom, 0);
    EXPECT_TRUE(a.resend.empty());
    EXPECT_EQ(book.Seats()[ben].map.Get(0, 7), kBlack);
    EXPECT_EQ(book.AddInject(ben, Message("first again")).id, 1u);
}

TEST_F(BookFixture, AFreshProgramUnderAKnownNameBeginsANewRunOnlyWhileNoRecordIsIn) {
    struct Case {
        const char* what;
        int32_t minute;          // what the earlier run had reported; -1: nothing
        bool recorded;
        ExerciseState stage;
        std::string refuse;
        int32_t lostMinute;
    };
    const Case cases[] = {
        {"killed mid-run", 38, false, ExerciseState::Running, "", 38},
        {"restarted before the start", -1, false, ExerciseState::Waiting, "", -1},
        {"its run ended and was recorded", 60, true, ExerciseState::Running, kRefuseRecorded, 0},
        {"after the end of the exercise", 38, false, ExerciseState::Ended, "Exercise ended", 0},
        {"recorded, after the end", 60, true, ExerciseState::Ended, "Exercise ended", 0},
    };
    for (const Case& c : cases) {
        ExerciseBook b{"K7P2QX", kDigest, lesson, 3};
        const int cy = b.Hello(1, "10.0.0.3:1", "K7P2QX", "Cy", std::nullopt, 0).seat;
        if (c.minute >= 0) {
            Status st = Paint(0, 2, c.minute);
            st.state = SeatState::Running;
            ASSERT_TRUE(b.TakeStatus(cy, st, nullptr));
        }
        b.AddInject(cy, Message("sent to the earlier run"));
        if (c.recorded) b.Record(cy, "{}", kDigest);
        b.Dropped(1);
        b.SetStage(c.stage);

        const HelloAnswer a = b.Hello(2, "10.0.0.3:2", "K7P2QX", "Cy", std::nullopt, 0);
        EXPECT_EQ(a.refuse, c.refuse) << c.what;
        if (!c.refuse.empty()) {
            // Nothing of the seat changes: its record, its injects, its map.
            EXPECT_EQ(b.Seats()[cy].connection, 0u) << c.what;
            EXPECT_EQ(b.Seats()[cy].record.empty(), !c.recorded) << c.what;
            EXPECT_EQ(b.Seats()[cy].injects.size(), 1u) << c.what;
            continue;
        }
        EXPECT_TRUE(a.newRun && a.sendLesson) << c.what;
        EXPECT_EQ(a.lostMinute, c.lostMinute) << c.what;
        EXPECT_EQ(a.lostInjects, 1u) << c.what;
        EXPECT_TRUE(a.resend.empty()) << c.what;
        EXPECT_FALSE(b.Seats()[cy].reported) << c.what;
        EXPECT_EQ(b.Seats()[cy].number, 1) << c.what;
    }
}

TEST_F(BookFixture, ARecordSentAgainIsTheSameAndAnotherReplacesIt) {
    const int ana = Join(1, "Ana");
    using News = ExerciseBook::RecordNews;
    EXPECT_EQ(book.Record(ana, "{\"a\":1}", std::string(64, '1')), News::First);
    EXPECT_EQ(book.Record(ana, "{\"a\":1}", std::string(64, '1')), News::Again);
    EXPECT_EQ(book.Record(ana, "{\"a\":2}", std::string(64, '2')), News::Replaces);
    EXPECT_EQ(book.Seats()[ana].record, "{\"a\":2}");
}

// A record is taken only when it ends with a stop at the minute the seat's last status said it
// stopped; before such a status it is held; otherwise refused (never ranked or retold to the end).
TEST_F(BookFixture, ARecordMustStopWhereTheSeatsLastStatusStopped) {
    struct Case {
        const char* what;
        std::optional<SeatState> state;  // the seat's last status; none: no status yet
        int32_t minute;
        const char* actions;
        ExerciseBook::RecordVerdict verdict;
        const char* why;
        const char* who = R"("trainee":"Ana","lesson":"03-slash-fire.fgl")";  // the record's trainee and lesson
    };
    using V = ExerciseBook::RecordVerdict;
    const Case cases[] = {
        {"the end inject's stop", SeatState::Stopped, 97, R"([{"minute":3,"do":"stop"},{"minute":97,"note":"Simulation Terminated"}])", V::Take, ""},
        {"the trainee's stop", SeatState::Stopped, 40, R"([{"minute":40,"do":"stop"}])", V::Take, ""},
        {"the fire stopped", SeatState::Stopped, 210, R"([{"minute":210,"note":"Fire Stopped"}])", V::Take, ""},
        {"no stop", SeatState::Stopped, 1, R"([])", V::Refuse, "it does not end with its run's stop"},
        {"an action after the stop", SeatState::Stopped, 1,
         R"([{"minute":1,"note":"Simulation Stopped"},{"minute":2,"note":"Arrive On Site"}])", V::Refuse,
         "it does not end with its run's stop"},
        {"another minute", SeatState::Stopped, 1, R"([{"minute":5580,"note":"Fire Stopped"}])", V::Refuse,
         "it stops at minute 5580 (Fire Stopped), but the seat's last status says stopped at minute 1"},
        {"a seat still running", SeatState::Running, 1, R"([{"minute":1,"note":"Fire Stopped"}])", V::Hold,
         "its last status says running at minute 1"},
        {"no status yet (a return)", std::nullopt, 0, R"([{"minute":9,"note":"Fire Stopped"}])", V::Hold,
         "no status has come yet"},
        // Saved under this seat, it would be ranked as somebody else, or on a lesson it can never be ranked on;
        // refused before it is held, whatever the seat's status.
        {"another trainee", SeatState::Stopped, 40, R"([{"minute":40,"do":"stop"}])", V::Refuse,
         R"(it names the trainee "Somebody Else", not this seat's "Ana")",
         R"("trainee":"Somebody Else","lesson":"03-slash-fire.fgl")"},
        {"another trainee, held otherwise", SeatState::Running, 40, R"([{"minute":40,"do":"stop"}])", V::Refuse,
         R"(it names the trainee "Ana Ruiz", not this seat's "Ana")", R"("trainee":"Ana Ruiz","lesson":"03-slash-fire.fgl")"},
        {"the seat's name with blanks round it", SeatState::Stopped, 40, R"([{"minute":40,"do":"stop"}])", V::Take, "",
         R"("trainee":" Ana\t","lesson":"03-slash-fire.fgl")"},
        {"no trainee", SeatState::Stopped, 40, R"([{"minute":40,"do":"stop"}])", V::Refuse, "it names no trainee",
         R"("lesson":"03-slash-fire.fgl")"},
        {"another lesson", SeatState::Stopped, 40, R"([{"minute":40,"do":"stop"}])", V::Refuse,
         R"(it was recorded on lesson "01-grass-fire.fgl", not "03-slash-fire.fgl")",
         R"("trainee":"Ana","lesson":"01-grass-fire.fgl")"},
        {"no lesson", SeatState::Stopped, 40, R"([{"minute":40,"do":"stop"}])", V::Refuse, "it names no lesson",
         R"("trainee":"Ana","lesson":3)"},
        {"a name that would break the log", SeatState::Stopped, 40, R"([{"minute":40,"do":"stop"}])", V::Refuse,
         "it names the trainee \"Ana\xEF\xBF\xBD" "closed seat 2\", not this seat's \"Ana\"",
         R"("trainee":"Ana\nclosed seat 2","lesson":"03-slash-fire.fgl")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExerciseBook one{"K7P2QX", kDigest, lesson, 3};
        one.SetLessonName("03-slash-fire.fgl");
        const int seat = one.Hello(1, "127.0.0.1:4000", "K7P2QX", "Ana", std::nullopt, 0).seat;
        if (c.state) {
            Status st;
            st.state = *c.state;
            st.minute = c.minute;
            ASSERT_TRUE(one.TakeStatus(seat, st, nullptr));
        }
        RecordMessage r;
        r.record = nlohmann::ordered_json::parse(std::string(R"({"version":1,)") + c.who + R"(,"actions":)" +
                                                 c.actions + "}");
        std::string why;
        EXPECT_EQ(one.JudgeRecord(seat, r, &why), c.verdict);
        EXPECT_EQ(why, c.why);
        EXPECT_EQ(one.Seats()[seat].heldRecord.has_value(), c.verdict == V::Hold);
    }
}

// The records an end awaits are those of the seats whose runs were going then, not any N records.
TEST_F(BookFixture, TheEndAwaitsTheRecordsOfTheSeatsStillRunning) {
    const int ana = Join(1, "Ana"), ben = Join(2, "Ben"), cy = Join(3, "Cy");
    Status running;
    running.state = SeatState::Running;
    running.minute = 30;
    ASSERT_TRUE(book.TakeStatus(ana, running, nullptr));
    ASSERT_TRUE(book.TakeStatus(ben, running, nullptr));
    // Cy joined and never started; Ben handed a record in before the end.
    book.Record(ben, "{}", std::string(64, '1'));
    book.End();
    EXPECT_EQ(book.Stage(), ExerciseState::Ended);
    EXPECT_EQ(book.RecordsIn(), 1u);
    EXPECT_EQ(book.RecordsOwed(), 1u) << "Ana's record is awaited";
    EXPECT_FALSE(book.Seats()[cy].owesRecord);
    book.Record(ana, "{}", std::string(64, '2'));
    EXPECT_EQ(book.RecordsOwed(), 0u);
}

// A seat that joined and went (faulted, or left) can be taken off; one connected, or whose record is
// in, cannot. The seats after it move up and keep their numbers.
TEST_F(BookFixture, OnlyASeatThatHasGoneWithoutItsRecordIsRemoved) {
    const int ana = Join(1, "Ana"), ben = Join(2, "Ben"), cy = Join(3, "Cy");
    book.Dropped(1);
    book.Dropped(2);
    book.Record(ben, "{}", std::string(64, '1'));
    std::string why;
    EXPECT_FALSE(book.Remove(cy, &why));
    EXPECT_EQ(why, "seat 3 (Cy) is connected: only a seat that has gone can be removed");
    EXPECT_FALSE(book.Remove(ben, &why));
    EXPECT_EQ(why, "seat 2 (Ben) has its record in: it is part of the class");
    EXPECT_FALSE(book.Remove(7, &why));
    ASSERT_TRUE(book.Remove(ana, &why));
    ASSERT_EQ(book.Seats().size(), 2u);
    EXPECT_EQ(book.Seats()[0].name, "Ben");
    EXPECT_EQ(book.Seats()[1].number, 3);
    EXPECT_EQ(book.SeatOf(3), 1);
    // A newcomer takes a place in the class again, numbered above every number given.
    EXPECT_EQ(book.Seats()[Join(4, "Dee")].number, 4);
}

TEST(BookNumbers, SeatsBackAtARestartedConsoleKeepTheirNumbers) {
    MapPicture lesson;
    ExerciseBook book{"K7P2QX", kDigest, lesson, 10};
    struct Step {
        std::string name;
        std::optional<std::string> digest;  // none: a fresh program
        std::optional<int32_t> asks;
        int32_t number;
        int32_t taken;
    };
    const Step steps[] = {
        {"Cy", kDigest, 3, 3, 0},              // back first, with the number it had
        {"Ana", kDigest, 1, 1, 0},
        {"Dee", std::nullopt, std::nullopt, 4, 0},  // a newcomer: above every number given
        {"Eve", std::nullopt, 2, 5, 0},        // a fresh program has no number to keep
        {"Ben", kDigest, 3, 6, 3},             // its number is held: the next free one, and the log says so
        {"Fay", kDigest, 11, 7, 0},            // more than this console could have given
        {"Gus", kDigest, 2, 2, 0},
    };
    uint64_t connection = 1;
    for (const Step& s : steps) {
        const HelloAnswer a = book.Hello(connection++, "127.0.0.1:4000", "K7P2QX", s.name, s.digest, 0, s.asks);
        ASSERT_EQ(a.refuse, "") << s.name;
        EXPECT_EQ(book.Seats()[a.seat].number, s.number) << s.name;
        EXPECT_EQ(a.numberTaken, s.taken) << s.name;
    }
    // A known seat keeps the number the book gave it, whatever it asks.
    const HelloAnswer again = book.Hello(connection++, "127.0.0.1:4000", "K7P2QX", "Ben", kDigest, 0, 3);
    EXPECT_EQ(book.Seats()[again.seat].number, 6);
}

// A records folder that cannot be one is found before the exercise, not at every record saved.
TEST(RecordFolder, AFileOrAFolderUnderAFileCannotHoldTheRecords) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(::testing::TempDir()) / "record-folder-test";
    fs::remove_all(dir);
    fs::create_directories(dir / "kept");
    std::ofstream(dir / "plain.txt") << "x";
    const std::string d = dir.string();
    const struct {
        std::string path, fault;
    } cases[] = {
        {d + "/kept", ""},
        {d + "/kept/", ""},
        {d + "/new/deeper", ""},  // made when the first record comes
        {d + "/plain.txt", d + "/plain.txt is a file, not a folder"},
        {d + "/plain.txt/", d + "/plain.txt/ is a file, not a folder"},
        {d + "/plain.txt/records", "cannot make the folder " + d + "/plain.txt/records: " + d + "/plain.txt is a file"},
    };
    for (const auto& c : cases) EXPECT_EQ(RecordFolderFault(c.path), c.fault) << c.path;
    EXPECT_FALSE(fs::exists(dir / "new"));
    fs::remove_all(dir);
}

TEST_F(BookFixture, ARestartedConsoleLearnsFromItsSeatsThatTheExerciseHadStarted) {
    struct Case {
        ExerciseState before;
        SeatState seat;
        ExerciseState after;
    };
    const Case cases[] = {
        {ExerciseState::Waiting, SeatState::Waiting, ExerciseState::Waiting},
        {ExerciseState::Waiting, SeatState::Running, ExerciseState::Running},
        {ExerciseState::Waiting, SeatState::Paused, ExerciseState::Running},
        {ExerciseState::Waiting, SeatState::Stopped, ExerciseState::Running},
        {ExerciseState::Paused, SeatState::Running, ExerciseState::Paused},  // the instructor's pause stands
        {ExerciseState::Ended, SeatState::Running, ExerciseState::Ended},
    };
    const int ana = Join(1, "Ana", kDigest);
    for (const Case& c : cases) {
        book.SetStage(c.before);
        Status st;
        st.state = c.seat;
        ASSERT_TRUE(book.TakeStatus(ana, st, nullptr));
        EXPECT_EQ(book.Stage(), c.after) << StateWord(c.before) << " " << StateWord(c.seat);
    }
}

// A seat this console sent the lesson to cannot have started before the instructor pressed Start: its
// status saying so must not start the exercise for the seats that join after it.
TEST_F(BookFixture, ASeatThatJoinedFreshCannotStartTheExercise) {
    const int mallory = Join(1, "Mallory");
    // A known name coming back with the digest is still the seat this console sent the lesson to.
    const int back = Join(2, "Mallory", kDigest);
    EXPECT_EQ(back, mallory);
    // A seat that came back once and then joined as a fresh program is a fresh seat again.
    const int ana = Join(3, "Ana", kDigest);
    Join(4, "Ana");
    for (const SeatState state : {SeatState::Running, SeatState::Paused, SeatState::Stopped}) {
        Status st;
        st.state = state;
        ASSERT_TRUE(book.TakeStatus(mallory, st, nullptr));
        ASSERT_TRUE(book.TakeStatus(ana, st, nullptr));
        EXPECT_EQ(book.Stage(), ExerciseState::Waiting) << StateWord(state);
    }
    const HelloAnswer later = book.Hello(5, "127.0.0.1:4000", "K7P2QX", "Ben", std::nullopt, 0);
    EXPECT_EQ(later.refuse, "");
    EXPECT_EQ(book.Stage(), ExerciseState::Waiting);
}

}  // namespace
}  // namespace torvex::exercise
