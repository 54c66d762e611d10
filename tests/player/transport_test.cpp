// The transport commands: fixed command ids sent a fixed number of times, and RawCommand.
#include "tests/support/expect.h"

#include <vector>

namespace {

using namespace expect;

// The sixteen fixed-id commands: one command id, sent a fixed number of times.
bool IsFixedCommand(const procedures::Procedure& p) {
    return procedures::TakesHostFrame(p) && p.sends[0].kind == procedures::Message::Command &&
           p.sends[0].from == procedures::Argument::Fixed;
}

std::vector<sim::LogRow> Repeated(std::initializer_list<sim::LogRow> attempt, int times) {
    std::vector<sim::LogRow> rows;
    for (int i = 0; i < times; ++i) rows.insert(rows.end(), attempt);
    return rows;
}

const procedures::Procedure& volUp = *procedures::Named("VolUp");
const procedures::Procedure& volDown = *procedures::Named("VolDown");

class TransportCommands : public Fixture {};

TEST_F(TransportCommands, EachAttemptLooksUpThenSendsItsCommandId) {
    int fixedCommands = 0;
    for (const procedures::Procedure& p : procedures::all) {
        if (!IsFixedCommand(p)) continue;
        SCOPED_TRACE(p.name);
        ++fixedCommands;
        sim::Reset();
        sim::StartPlayer();
        Fill(buffer, "40001");  // a number in the buffer is no command for these
        EXPECT_EQ(Continue, CallProcedure(ProcedureOf(p), owner, buffer));
        EXPECT_TRUE(LogIs(ExpectedLog(p, true)));
        EXPECT_TRUE(world.boxes.empty());
        EXPECT_TRUE(Unchanged(buffer));
    }
    EXPECT_EQ(16, fixedCommands);
}

TEST_F(TransportCommands, WithThePlayerAbsentEveryAttemptTellsTheUserAndSendsNothing) {
    for (const procedures::Procedure& p : procedures::all) {
        if (!IsFixedCommand(p)) continue;
        SCOPED_TRACE(p.name);
        sim::Reset();
        EXPECT_EQ(Continue, CallProcedure(ProcedureOf(p), owner, buffer));
        EXPECT_TRUE(LogIs(ExpectedLog(p, false)));
        EXPECT_TRUE(ErrorBoxes(notRunningText, static_cast<std::size_t>(p.notRunningBoxes), owner));
        EXPECT_TRUE(Unchanged(buffer));
    }
}

TEST_F(TransportCommands, PlayerStartedWhileTheFirstMessageIsOpenGetsTheRemainingSteps) {
    world.userActions = {sim::UserAction::StartPlayer};
    EXPECT_EQ(Continue, CallProcedure(VolUp, owner, buffer));
    std::vector<sim::LogRow> expected = {Lookup, Box};
    for (sim::LogRow row : Repeated({Lookup, Command(volUp.sends[0].code)}, volUp.sends[0].repeats - 1))
        expected.push_back(row);
    EXPECT_TRUE(LogIs(expected));
    EXPECT_TRUE(ErrorBoxes(notRunningText, 1, owner));
}

TEST_F(TransportCommands, PlayerClosingAfterTheFirstStepIsMissedFromTheNextLookupOn) {
    sim::StartPlayer();
    world.playerClosesAfterMessages = 1;
    EXPECT_EQ(Continue, CallProcedure(VolDown, owner, buffer));
    std::vector<sim::LogRow> expected = {Lookup, Command(volDown.sends[0].code)};
    for (sim::LogRow row : Repeated({Lookup, Box}, volDown.sends[0].repeats - 1)) expected.push_back(row);
    EXPECT_TRUE(LogIs(expected));
    EXPECT_TRUE(ErrorBoxes(notRunningText, static_cast<std::size_t>(volDown.sends[0].repeats - 1), owner));
}

TEST_F(TransportCommands, RawCommandWithoutANumberTellsTheUserAndNeverLooksUp) {
    for (const char* text : {"", "play", "0", "-0", "  000 40045", "+ 5",
                             "\xA0"
                             "40045"}) {
        for (bool playerRunning : {false, true}) {
            SCOPED_TRACE(std::string("text \"") + text + (playerRunning ? "\", player running" : "\", player absent"));
            sim::Reset();
            if (playerRunning) sim::StartPlayer();
            Fill(buffer, text);
            EXPECT_EQ(Continue, CallProcedure(RawCommand, owner, buffer));
            const sim::LogRow expected[] = {Box, End};
            EXPECT_TRUE(LogIs(expected));
            EXPECT_TRUE(ErrorBoxes(rawCommandText, 1, owner));
            EXPECT_TRUE(Unchanged(buffer));
        }
    }
}

TEST_F(TransportCommands, RawCommandSendsTheWhole32BitValue) {
    const struct {
        const char* text;
        WPARAM commandId;
    } cases[] = {
        {"40045", 40045},    {"  40045 word", 40045},      {"\t40001", 40001},
        {"+7", 7},           {"-1", 0xFFFFFFFFu},          {"-40045", 0xFFFF6393u},
        {"65536", 0x10000u}, {"305419896", 0x12345678u},   {"4294967295", 0xFFFFFFFFu},
        {"4294967297", 1},   {"-2147483648", 0x80000000u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("text \"") + c.text + "\"");
        sim::Reset();
        sim::StartPlayer();
        Fill(buffer, c.text);
        EXPECT_EQ(Continue, CallProcedure(RawCommand, owner, buffer));
        const sim::LogRow expected[] = {Lookup, Command(c.commandId), End};
        EXPECT_TRUE(LogIs(expected));
        EXPECT_TRUE(world.boxes.empty());
        EXPECT_TRUE(Unchanged(buffer));
    }
}

TEST_F(TransportCommands, RawCommandWithANumberAndThePlayerAbsentTellsTheUserOnce) {
    Fill(buffer, "40045");
    EXPECT_EQ(Continue, CallProcedure(RawCommand, owner, buffer));
    const sim::LogRow expected[] = {Lookup, Box, End};
    EXPECT_TRUE(LogIs(expected));
    EXPECT_TRUE(ErrorBoxes(notRunningText, 1, owner));
    EXPECT_TRUE(Unchanged(buffer));
}

}  // namespace
