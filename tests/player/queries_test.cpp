// The player queries: status and counters, the track's title and its times.
#include "tests/support/expect.h"
#include "tests/support/title_examples.h"

#include <climits>

namespace {

using namespace expect;

// Calls the player queries against a simulated player and compares what comes back: the return
// value, the text left in the buffer, the logged calls and the message boxes. SetUp starts a
// player for each test, and the number, status and time tests feed their tables through
// ExpectAnswerGives, which plants one answer and makes one call. The title tests plant a window
// title or a failing system call instead. The log, answers and boxes live in the shared world, so
// a test that loops must clear or reset them before the next row.
class Queries : public Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        sim::StartPlayer();
        world.defaultAnswer = 77777;  // an answer to the wrong request would show as this
    }
    // One query with the player answering answer to the request of its row: the text it wrote.
    void ExpectAnswerGives(const char* name, std::int32_t answer, const std::string& text) {
        SCOPED_TRACE(std::string(name) + " answered " + std::to_string(answer));
        const procedures::Procedure* row = procedures::Named(name);
        // A fatal assertion leaves just this helper, so a misspelt name fails its own row and the
        // caller's loop goes on. It also keeps the null row from being dereferenced below.
        ASSERT_NE(nullptr, row);
        const procedures::PlayerMessage& request = row->sends[0];
        ASSERT_EQ(procedures::Message::Request, request.kind);
        // Calls logged for an earlier row would spoil the exact log comparison, and its planted
        // answer could still be served.
        world.log.clear();
        world.answers.clear();
        sim::Answer(static_cast<LPARAM>(request.code), request.argument, answer);
        Fill(buffer, "former text, longer than any answer");
        EXPECT_EQ(ReturnValue, CallProcedure(ProcedureOf(*row), owner, buffer));
        EXPECT_TRUE(Holds(buffer, text));
        EXPECT_TRUE(LogIs(ExpectedLog(*row, true)));
        EXPECT_TRUE(world.boxes.empty());
    }
};

struct NumberQuery {
    const char* name;
    std::int32_t answer;
    const char* text;
};

// The version is written as unsigned hexadecimal without prefix or padding, so -1 gives
// "ffffffff"; the other numbers are signed decimals. GetTrackNumber adds one to an entry counted
// from 0: 0 gives "1", -1 gives "0", and INT32_MAX wraps to "-2147483648".
const NumberQuery numberQueries[] = {
    {"GetWinAmpVersion", 0, "0"},
    {"GetWinAmpVersion", 255, "ff"},
    {"GetWinAmpVersion", 256, "100"},
    {"GetWinAmpVersion", 0x5094, "5094"},
    {"GetWinAmpVersion", -1, "ffffffff"},
    {"GetNumTracks", 0, "0"},
    {"GetNumTracks", 12, "12"},
    {"GetNumTracks", -1, "-1"},
    {"GetNumTracks", INT32_MIN, "-2147483648"},
    {"GetTrackNumber", 0, "1"},
    {"GetTrackNumber", -1, "0"},
    {"GetTrackNumber", INT32_MAX, "-2147483648"},
    {"GetSampleRate", 44100, "44100"},
    {"GetBitRate", 128, "128"},
    {"GetNumChannels", 2, "2"},
    {"GetNumChannels", -3, "-3"},
};

TEST_F(Queries, NumbersAreOneRequestWrittenAsText) {
    for (const NumberQuery& q : numberQueries) {
        ExpectAnswerGives(q.name, q.answer, q.text);
    }
}

TEST_F(Queries, PlayStatusKnowsPlayingAndPausedAndCallsAllElseStopped) {
    // The answer is compared in full width: 257 has the low byte of 1 (playing) and must still
    // read "Stopped".
    const struct {
        std::int32_t answer;
        const char* text;
    } cases[] = {{1, "Playing"}, {3, "Paused"},   {0, "Stopped"},  {2, "Stopped"},
                 {4, "Stopped"}, {-1, "Stopped"}, {257, "Stopped"}};
    for (const auto& c : cases) ExpectAnswerGives("GetPlayStatus", c.answer, c.text);
}

TEST_F(Queries, TinderboltVersionNeedsNeitherPlayerNorOwner) {
    sim::ClosePlayer();
    EXPECT_EQ(ReturnValue, CallProcedure(GetTinderboltVersion, nullptr, buffer));
    EXPECT_TRUE(Holds(buffer, "0.4.8.61"));
    // A lookup is logged even when it finds no player, so an empty log shows that none was tried.
    EXPECT_TRUE(world.log.empty());
    EXPECT_TRUE(world.boxes.empty());
}

TEST_F(Queries, TrackLengthIsWholeSecondsAsMinutesAndSeconds) {
    // Minutes are answer / 60 and seconds answer % 60, both rounded toward zero, with seconds
    // padded to two places. So -61 gives "-1:-1", and INT32_MAX gives 35791394 minutes and 7
    // seconds. The answer -1 is a case of its own, "0:0" with a single zero, where the arithmetic
    // would give "0:-1".
    const struct {
        std::int32_t answer;
        const char* text;
    } cases[] = {
        {-1, "0:0"},
        {0, "0:00"},
        {9, "0:09"},
        {59, "0:59"},
        {60, "1:00"},
        {61, "1:01"},
        {3599, "59:59"},
        {3600, "60:00"},
        {36000, "600:00"},
        {-2, "0:-2"},
        {-10, "0:-10"},
        {-60, "-1:00"},
        {-61, "-1:-1"},
        {INT32_MAX, "35791394:07"},
        {INT32_MIN, "-35791394:-8"},
    };
    for (const auto& c : cases) ExpectAnswerGives("GetTrackLength", c.answer, c.text);
}

TEST_F(Queries, TrackPositionIsMillisecondsAsMinutesAndWholeSeconds) {
    // Milliseconds are first cut to whole seconds, then split as for the length: 61999 becomes 61,
    // "1:01". The special "0:0" depends on the raw answer -1, before the division: -2 becomes 0
    // seconds and "0:00", while -1000 becomes -1 second and "0:-1".
    const struct {
        std::int32_t answer;
        const char* text;
    } cases[] = {
        {-1, "0:0"},     {0, "0:00"},       {999, "0:00"},      {1000, "0:01"},          {59999, "0:59"},
        {60000, "1:00"}, {61999, "1:01"},   {3599999, "59:59"}, {3600000, "60:00"},      {-2, "0:00"},
        {-1000, "0:-1"}, {-60000, "-1:00"}, {-61999, "-1:-1"},  {INT32_MAX, "35791:23"}, {INT32_MIN, "-35791:-23"},
    };
    for (const auto& c : cases) ExpectAnswerGives("GetTrackPos", c.answer, c.text);
}


TEST_F(Queries, TrackNameIsTheWindowTitleCutAtTheSuffixFromPastTheFirstDot) {
    for (const TitleExample& c : titleExamples) {
        SCOPED_TRACE(std::string("window title \"") + c.windowTitle + "\"");
        // This drops the player that SetUp started and the previous row's state, so the player
        // must be started again with the row's title.
        sim::Reset();
        sim::StartPlayer(c.windowTitle);
        Fill(buffer, "former text");
        EXPECT_EQ(ReturnValue, CallProcedure(GetTrackName, owner, buffer));
        EXPECT_TRUE(Holds(buffer, c.trackTitle));
        EXPECT_TRUE(LogIs(ExpectedLog(*procedures::Named("GetTrackName"), true)));
        EXPECT_TRUE(world.boxes.empty());
        // The scratch buffer has one fixed size, whatever the length of the title.
        EXPECT_EQ(static_cast<std::size_t>(procedures::titleCapacity), world.allocatedBytes);
        EXPECT_EQ(0, world.liveAllocations);
    }
}

TEST_F(Queries, TrackNameExaminesOnlyTheFirst2047CharactersOfTheTitle) {
    const std::string a2047(2047, 'a');
    // The cut at 2047 comes before the title is trimmed. "1. " takes 3 of those characters,
    // leaving 2044 of the b's. With 2040 x's the 9-character suffix ends at 2049, so its last two
    // letters are lost and the rest stays as title text; with 2038 it ends at exactly 2047 and is
    // removed.
    const struct {
        std::string windowTitle;
        std::string trackTitle;
    } cases[] = {
        {"1. " + std::string(3000, 'b'), std::string(2044, 'b')},
        {a2047, a2047},
        {a2047 + ". later", a2047},  // the "." lies beyond what was read
        {std::string(2040, 'x') + " - Winamp", std::string(2040, 'x') + " - Wina"},  // the suffix is cut off
        {std::string(2038, 'x') + " - Winamp", std::string(2038, 'x')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("window title of " + std::to_string(c.windowTitle.size()) + " characters");
        sim::Reset();
        HostHandshake(6, 32);  // an ANSI host with room for all of it (4,151 bytes)
        sim::StartPlayer(c.windowTitle);
        Fill(buffer, "");
        EXPECT_EQ(ReturnValue, CallProcedure(GetTrackName, owner, buffer));
        EXPECT_TRUE(Holds(buffer, c.trackTitle));
        EXPECT_EQ(0, world.liveAllocations);
    }
}

TEST_F(Queries, TrackNameFromAWindowThatOverstatesItsTitleIsWhatTheWindowWrote) {
    sim::Reset();
    HWND player = sim::StartPlayer("1. Song");
    // The title has 7 characters but the window claims 13; the result must end where the written
    // text ends, not at the claimed length.
    sim::FindOpenWindow(player)->titleLengthOverstatedBy = 6;
    Fill(buffer, "former text");
    EXPECT_EQ(ReturnValue, CallProcedure(GetTrackName, owner, buffer));
    EXPECT_TRUE(Holds(buffer, "Song"));
    EXPECT_EQ(0, world.liveAllocations);
}

TEST_F(Queries, TrackNameWithoutMemoryForTheTitleTellsTheUser) {
    world.failingCall = sim::Call::HeapAlloc;
    EXPECT_EQ(Continue, CallProcedure(GetTrackName, owner, buffer));
    EXPECT_TRUE(ErrorBoxes("Not enough memory to read the WinAmp window title", 1, owner));
    // The player is looked up before the memory is requested, so running out of memory is reported
    // only once a player has been found.
    const sim::LogRow expected[] = {Lookup, Box, End};
    EXPECT_TRUE(LogIs(expected));
    EXPECT_TRUE(Unchanged(buffer));
    EXPECT_EQ(0, world.liveAllocations);
}

TEST_F(Queries, TrackNameOfAFailedTitleReadIsEmpty) {
    // Whether or not the failed read ended the scratch text: what it did not hand over
    // (the heap's marker bytes) is never taken for a title.
    for (bool readWritesNothing : {false, true}) {
        SCOPED_TRACE(readWritesNothing ? "read writes nothing" : "read ends the text");
        // There is no sim::Reset in this loop, so the count starts again here for the check below
        // to cover one pass.
        world.faultsInjected = 0;
        world.failingCall = sim::Call::GetWindowText;
        world.failedTitleReadWritesNothing = readWritesNothing;
        Fill(buffer, "former text");
        EXPECT_EQ(ReturnValue, CallProcedure(GetTrackName, owner, buffer));
        EXPECT_TRUE(Holds(buffer, ""));
        EXPECT_TRUE(world.boxes.empty());
        // Exactly one fault shows that the failing read was reached and not tried again.
        EXPECT_EQ(1, world.faultsInjected);
        EXPECT_EQ(0, world.liveAllocations);
    }
}

TEST_F(Queries, WithThePlayerAbsentEachTellsTheUserAndLeavesTheBuffer) {
    sim::ClosePlayer();
    world.failingCall = sim::Call::HeapAlloc;  // so that an allocation attempt would show
    int queries = 0;
    for (const procedures::Procedure& row : procedures::all) {
        // Picks the queries by their table properties, so a new one is covered without being named
        // here. Settings drop out because they return Continue even with a player, and the quiet
        // procedures because they return ReturnValue even without one.
        if (!procedures::TakesHostFrame(row) || !row.looksUpPlayer || row.withPlayer != procedures::ReturnValue ||
            row.withoutPlayer != procedures::Continue)
            continue;
        SCOPED_TRACE(row.name);
        ++queries;
        world.log.clear();
        world.boxes.clear();
        Fill(buffer, "former text");
        EXPECT_EQ(Continue, CallProcedure(ProcedureOf(row), owner, buffer));
        EXPECT_TRUE(LogIs(ExpectedLog(row, false)));
        EXPECT_TRUE(ErrorBoxes(notRunningText, 1, owner));
        EXPECT_TRUE(Unchanged(buffer));
    }
    // Without this count a filter that matched nothing would pass. It must change when a query of
    // this kind is added or removed.
    EXPECT_EQ(10, queries);
    // No fault means that no query asked for heap memory before finding the player absent.
    EXPECT_EQ(0, world.faultsInjected);
}

}  // namespace
