// The quiet procedures: what each sends, what the script gets, and that they never
// show a box or wait on a player that does not answer.
#include "tests/support/expect.h"
#include "tests/support/procedures.h"

#include <climits>
#include <cstring>

namespace {

using namespace expect;

using procedures::quietEntryNumber;
using procedures::quietEntryText;
using procedures::QuietRows;

// Each send waited for the player about 2 s at most (the line's status 1 s), and gave up
// on a hung one.
::testing::AssertionResult EverySendTimed(const sim::World& world, const procedures::Procedure& row) {
    const unsigned shortestMs = procedures::ShortestTimeOutMs(row) * 3 / 4;
    for (std::size_t i = 0; i < world.timedSends.size(); ++i) {
        const sim::World::TimedSend& send = world.timedSends[i];
        if (send.flags != (SMTO_BLOCK | SMTO_ABORTIFHUNG) || send.timeoutMs < shortestMs || send.timeoutMs > 2500)
            return ::testing::AssertionFailure() << "send " << i << ": flags 0x" << std::hex << send.flags << std::dec
                                                 << ", time-out " << send.timeoutMs << " ms";
    }
    return ::testing::AssertionSuccess();
}

class Quiet : public Fixture {};

TEST_F(Quiet, EachSendsItsRequestsWithATimeOutAndShowsNoBox) {
    for (const procedures::Procedure* p : QuietRows()) {
        SCOPED_TRACE(p->name);
        sim::Reset();
        sim::StartPlayer();
        Fill(buffer, quietEntryText);
        EXPECT_EQ(ReturnValue, CallProcedure(ProcedureOf(*p), owner, buffer));
        EXPECT_TRUE(LogIs(ExpectedLog(*p, true, quietEntryNumber)));
        EXPECT_TRUE(EverySendTimed(world, *p));
        EXPECT_TRUE(world.boxes.empty());
    }
}

TEST_F(Quiet, WithoutAPlayerTheScriptGetsAnEmptyTextAndNoBox) {
    for (const procedures::Procedure* p : QuietRows()) {
        SCOPED_TRACE(p->name);
        sim::Reset();
        Fill(buffer, quietEntryText);
        EXPECT_EQ(ReturnValue, CallProcedure(ProcedureOf(*p), owner, buffer));
        EXPECT_TRUE(Holds(buffer, std::strcmp(p->name, "IsPlayerRunning") == 0 ? "0" : ""));
        EXPECT_TRUE(LogIs(ExpectedLog(*p, false)));
        EXPECT_TRUE(world.boxes.empty());
    }
}

// A hung player: the first send runs out its time, and the procedure gives up there. A
// search says so with 0 (ask again later), as its empty text would mean "no match".
TEST_F(Quiet, APlayerThatNeverAnswersGivesAnEmptyTextAfterOneSend) {
    for (const procedures::Procedure* p : QuietRows()) {
        if (p->sends[0].kind == procedures::Message::None) continue;
        SCOPED_TRACE(p->name);
        sim::Reset();
        sim::StartPlayer();
        world.playerHangs = true;
        Fill(buffer, quietEntryText);
        EXPECT_EQ(ReturnValue, CallProcedure(ProcedureOf(*p), owner, buffer));
        EXPECT_TRUE(Holds(buffer, std::strncmp(p->name, "Find", 4) == 0 ? "0" : ""));
        std::vector<sim::LogRow> firstSend = ExpectedLog(*p, true, quietEntryNumber);
        firstSend.resize(2);
        EXPECT_TRUE(LogIs(firstSend));
        EXPECT_TRUE(EverySendTimed(world, *p));
        EXPECT_TRUE(world.boxes.empty());
    }
}

TEST_F(Quiet, IsPlayerRunningFindsAHiddenPlayerAndMissesAClosedOne) {
    sim::StartPlayer("Winamp", false);
    EXPECT_EQ(ReturnValue, CallProcedure(IsPlayerRunning, owner, buffer));
    EXPECT_TRUE(Holds(buffer, "1"));
    sim::ClosePlayer();
    Fill(buffer, "former");
    EXPECT_EQ(ReturnValue, CallProcedure(IsPlayerRunning, owner, buffer));
    EXPECT_TRUE(Holds(buffer, "0"));
    EXPECT_EQ("WinAmp v1.x", world.lookedUpClass);
    EXPECT_TRUE(world.boxes.empty());
}

// The player's answers and the texts that a script reads.
struct QuietAnswer {
    const char* name;
    const char* entryText;
    std::vector<std::pair<std::pair<LPARAM, WPARAM>, std::int32_t>> answers;
    const char* text;
};

constexpr WPARAM currentValue = 0xFFFFFD66u;  // -666 as 32 bits

TEST_F(Quiet, AnswersBecomeSignedDecimalsOrTheEmptyText) {
    const QuietAnswer cases[] = {
        {"GetVolume", "", {{{122, currentValue}, 200}}, "200"},
        {"GetVolume", "", {{{122, currentValue}, 0}}, "0"},
        {"GetPanning", "", {{{123, currentValue}, -127}}, "-127"},
        {"GetPanning", "", {{{123, currentValue}, 127}}, "127"},
        {"GetShuffle", "", {{{250, 0}, 1}}, "1"},
        {"GetShuffle", "", {{{250, 0}, 0}}, "0"},
        {"GetRepeat", "", {{{251, 0}, 1}}, "1"},
        {"GetRepeat", "", {{{251, 0}, 0}}, "0"},
        {"GetTrackPosMs", "", {{{105, 0}, 187250}}, "187250"},
        {"GetTrackPosMs", "", {{{105, 0}, 0}}, "0"},
        {"GetTrackPosMs", "", {{{105, 0}, -1}}, ""},
        {"GetTrackPosMs", "", {{{105, 0}, INT32_MAX}}, "2147483647"},
        // Players from 0x5000 on give the length in ms; older ones in seconds.
        {"GetTrackLengthMs", "", {{{0, 0}, 0x5092}, {{105, 2}, 245123}}, "245123"},
        {"GetTrackLengthMs", "", {{{0, 0}, 0x5000}, {{105, 2}, 1}}, "1"},
        {"GetTrackLengthMs", "", {{{0, 0}, 0x5092}, {{105, 2}, -1000}}, ""},
        {"GetTrackLengthMs", "", {{{0, 0}, 0x5092}, {{105, 2}, -1}}, ""},
        {"GetTrackLengthMs", "", {{{0, 0}, 0x4FFF}, {{105, 1}, 245}}, "245000"},
        {"GetTrackLengthMs", "", {{{0, 0}, 0x2080}, {{105, 1}, -1}}, ""},
        {"GetTrackLengthMs", "", {{{0, 0}, 0x2080}, {{105, 1}, 0}}, "0"},
        {"GetTrackLengthMs", "", {{{0, 0}, 0x2080}, {{105, 1}, INT32_MAX}}, "2147483647000"},
        {"SeekTo", "30000", {{{106, 30000}, 0}}, "0"},
        {"SeekTo", "30000", {{{106, 30000}, -1}}, "-1"},
        {"SeekTo", "999999", {{{106, 999999}, 1}}, "1"},
        {"SeekTo", "-5", {{{106, 0xFFFFFFFBu}, 0}}, "0"},
        {"SeekTo", "no number", {{{106, 0}, 0}}, "0"},
    };
    for (const QuietAnswer& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " \"" + c.entryText + "\" -> \"" + c.text + "\"");
        sim::Reset();
        sim::StartPlayer();
        world.defaultAnswer = 77777;  // an answer to the wrong request would show as this
        std::vector<sim::LogRow> expected;
        for (const auto& answer : c.answers) {
            sim::Answer(answer.first.first, answer.first.second, answer.second);
            expected.push_back(Lookup);
            expected.push_back(QuietRequest(answer.first.first, answer.first.second));
        }
        Fill(buffer, std::string(c.entryText) + " and a former text longer than any answer");
        EXPECT_EQ(ReturnValue, CallProcedure(ProcedureOf(*procedures::Named(c.name)), owner, buffer));
        EXPECT_TRUE(Holds(buffer, c.text));
        EXPECT_TRUE(LogIs(expected));
        EXPECT_TRUE(world.boxes.empty());
    }
}

// The player goes between two requests of one call: the next lookup misses it.
TEST_F(Quiet, APlayerGoneAfterTheVersionGivesAnEmptyLength) {
    sim::StartPlayer();
    world.playerClosesAfterMessages = 1;
    sim::Answer(0, 0, 0x5092);
    EXPECT_EQ(ReturnValue, CallProcedure(GetTrackLengthMs, owner, buffer));
    EXPECT_TRUE(Holds(buffer, ""));
    const sim::LogRow expected[] = {Lookup, QuietRequest(0, 0), Lookup, End};
    EXPECT_TRUE(LogIs(expected));
    EXPECT_TRUE(world.boxes.empty());
}

}  // namespace
