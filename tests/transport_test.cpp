// The transport commands: fixed command ids sent a fixed number of times, and RawCommand.
#include "expect.h"

#include <vector>

namespace {

using namespace expect;

struct Transport {
    const char* name;
    Procedure procedure;
    WPARAM commandId;
    int attempts;
};

// Written from the player's command table, not taken from the library's.
const Transport transports[] = {
    {"Play", Play, 40045, 1},
    {"Stop", Stop, 40047, 1},
    {"Pause", Pause, 40046, 1},
    {"Prev", Prev, 40044, 1},
    {"Next", Next, 40048, 1},
    {"VolUp", VolUp, 40058, 5},
    {"VolDown", VolDown, 40059, 5},
    {"FastForward", FastForward, 40148, 2},
    {"Rewind", Rewind, 40144, 2},
    {"FadeAndStop", FadeAndStop, 40147, 1},
    {"PlayCD", PlayCD, 40323, 1},
    {"CloseWinAmp", CloseWinAmp, 40001, 1},
    {"OpenLocation", OpenLocation, 40155, 1},
    {"OpenJumpToFile", OpenJumpToFile, 40194, 1},
    {"OpenJumpToTime", OpenJumpToTime, 40193, 1},
    {"OpenSkinSelector", OpenSkinSelector, 40219, 1},
};

// Appends the whole attempt each time, so {Lookup, Box} twice gives Lookup, Box, Lookup, Box. A
// count of zero or less gives no rows. No End row is added, unlike in the arrays further down.
std::vector<sim::LogRow> Repeated(std::initializer_list<sim::LogRow> attempt, int times) {
    std::vector<sim::LogRow> rows;
    for (int i = 0; i < times; ++i) rows.insert(rows.end(), attempt);
    return rows;
}

class TransportCommands : public Fixture {};

TEST_F(TransportCommands, EachAttemptLooksUpThenSendsItsCommandId) {
    for (const Transport& t : transports) {
        SCOPED_TRACE(t.name);
        sim::Reset();
        sim::StartPlayer();
        Fill(buffer, "40001");  // a number in the buffer is no command for these
        EXPECT_EQ(Continue, Invoke(t.procedure, owner, buffer));
        EXPECT_TRUE(LogIs(Repeated({Lookup, Command(t.commandId)}, t.attempts)));
        EXPECT_TRUE(world.boxes.empty());
        EXPECT_TRUE(Unchanged(buffer));
    }
}

TEST_F(TransportCommands, WithThePlayerAbsentEveryAttemptTellsTheUserAndSendsNothing) {
    for (const Transport& t : transports) {
        SCOPED_TRACE(t.name);
        sim::Reset();
        EXPECT_EQ(Continue, Invoke(t.procedure, owner, buffer));
        EXPECT_TRUE(LogIs(Repeated({Lookup, Box}, t.attempts)));
        EXPECT_TRUE(NotRunningBoxes(owner, static_cast<std::size_t>(t.attempts)));
        EXPECT_TRUE(Unchanged(buffer));
    }
}

TEST_F(TransportCommands, PlayerStartedWhileTheFirstMessageIsOpenGetsTheRemainingSteps) {
    world.userActions = {sim::UserAction::StartPlayer};
    EXPECT_EQ(Continue, Invoke(VolUp, owner, buffer));
    std::vector<sim::LogRow> expected = {Lookup, Box};
    for (sim::LogRow row : Repeated({Lookup, Command(40058)}, 4)) expected.push_back(row);
    EXPECT_TRUE(LogIs(expected));
    EXPECT_TRUE(NotRunningBoxes(owner, 1));
}

TEST_F(TransportCommands, PlayerClosingAfterTheFirstStepIsMissedFromTheNextLookupOn) {
    sim::StartPlayer();
    world.playerClosesAfterMessages = 1;
    EXPECT_EQ(Continue, Invoke(VolDown, owner, buffer));
    std::vector<sim::LogRow> expected = {Lookup, Command(40059)};
    for (sim::LogRow row : Repeated({Lookup, Box}, 4)) expected.push_back(row);
    EXPECT_TRUE(LogIs(expected));
    EXPECT_TRUE(NotRunningBoxes(owner, 4));
}

const char rawCommandText[] = "You have to actually give a raw command you fool. :)";

TEST_F(TransportCommands, RawCommandWithoutANumberTellsTheUserAndNeverLooksUp) {
    for (const char* text : {"", "play", "0", "-0", "  000 40045", "+ 5", "\xA0" "40045"}) {
        for (bool playerRunning : {false, true}) {
            SCOPED_TRACE(std::string("text \"") + text + (playerRunning ? "\", player running" : "\", player absent"));
            sim::Reset();
            if (playerRunning) sim::StartPlayer();
            Fill(buffer, text);
            EXPECT_EQ(Continue, Invoke(RawCommand, owner, buffer));
            const sim::LogRow expected[] = {Box, End};
            EXPECT_TRUE(LogIs(expected));
            EXPECT_TRUE(OneErrorBox(owner, rawCommandText));
            EXPECT_TRUE(Unchanged(buffer));
        }
    }
}

TEST_F(TransportCommands, RawCommandSendsTheWhole32BitValue) {
    const struct {
        const char* text;
        WPARAM commandId;
    } cases[] = {
        {"40045", 40045},
        {"  40045 word", 40045},
        {"\t40001", 40001},
        {"+7", 7},
        {"-1", 0xFFFFFFFFu},
        {"-40045", 0xFFFF6393u},
        {"65536", 0x10000u},
        {"305419896", 0x12345678u},
        {"4294967295", 0xFFFFFFFFu},
        {"4294967297", 1},
        {"-2147483648", 0x80000000u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("text \"") + c.text + "\"");
        sim::Reset();
        sim::StartPlayer();
        Fill(buffer, c.text);
        EXPECT_EQ(Continue, Invoke(RawCommand, owner, buffer));
        const sim::LogRow expected[] = {Lookup, Command(c.commandId), End};
        EXPECT_TRUE(LogIs(expected));
        EXPECT_TRUE(world.boxes.empty());
        EXPECT_TRUE(Unchanged(buffer));
    }
}

TEST_F(TransportCommands, RawCommandWithANumberAndThePlayerAbsentTellsTheUserOnce) {
    Fill(buffer, "40045");
    EXPECT_EQ(Continue, Invoke(RawCommand, owner, buffer));
    const sim::LogRow expected[] = {Lookup, Box, End};
    EXPECT_TRUE(LogIs(expected));
    EXPECT_TRUE(NotRunningBoxes(owner, 1));
    EXPECT_TRUE(Unchanged(buffer));
}

}  // namespace
