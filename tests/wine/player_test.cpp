// The player procedures against the stand-in: what reaches the player's window,
// and what the user sees when there is none.
#include "tests/support/title_examples.h"
#include "tests/wine/harness/suite.h"

#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

namespace {

using wine_host::PlayerMessage;

// What each query leaves in the buffer with every answer 0 and the window titled
// "Winamp"; what is sent and returned comes from the procedure table.
struct ZeroAnswerText {
    const char* name;
    const char* text;
};
const ZeroAnswerText zeroAnswerTexts[] = {
    {"GetWinAmpVersion", "0"}, {"GetPlayStatus", "Stopped"}, {"GetNumTracks", "0"},   {"GetTrackNumber", "1"},
    {"GetSampleRate", "0"},    {"GetBitRate", "0"},          {"GetNumChannels", "0"}, {"GetTrackLength", "0:00"},
    {"GetTrackPos", "0:00"},   {"GetTrackName", "Winamp"},
};

// The player procedures that tell the user when there is no player; the quiet ones
// have tests of their own.
bool IsPlayerProcedure(const procedures::Procedure& row) {
    return procedures::TakesHostFrame(row) && row.looksUpPlayer && !procedures::IsQuiet(row);
}

// A number for the procedures that read one: RawCommand sends it as a command id,
// which the scripted stand-in takes and does nothing with.
const char numberText[] = "7";
constexpr std::int32_t number = 7;

TEST_F(PlayerPresent, EveryPlayerProcedureSendsItsMessagesAndNoBox) {
    for (const procedures::Procedure& row : procedures::all) {
        if (!IsPlayerProcedure(row)) continue;
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(wine_host::ControlStandin(standin, "clear"));
        wine_host::ClearBoxes();
        CallResult call = CallProcedure(row.name, numberText);
        EXPECT_EQ(static_cast<std::int32_t>(row.withPlayer), call.result);
        if (row.writesBuffer) {
            const char* text = nullptr;
            for (const ZeroAnswerText& zero : zeroAnswerTexts)
                if (std::strcmp(zero.name, row.name) == 0) text = zero.text;
            if (text == nullptr) ADD_FAILURE() << row.name << " has no text for answers of 0 in zeroAnswerTexts";
            else EXPECT_TRUE(Holds(call.buffer, text));
        } else {
            EXPECT_TRUE(Unchanged(call.buffer));
        }
        EXPECT_TRUE(LogIs(ExpectedLog(row, number), Log()));
        EXPECT_TRUE(ErrorBoxes(notRunningText, 0));
    }
}

TEST_F(PlayerAbsent, EveryPlayerProcedureShowsTheNotRunningBoxOncePerAttempt) {
    for (const procedures::Procedure& row : procedures::all) {
        if (!IsPlayerProcedure(row)) continue;
        SCOPED_TRACE(row.name);
        wine_host::ClearBoxes();
        // A text the parsing procedures would read, to show that nothing is read or sent.
        CallResult call = CallProcedure(row.name, numberText);
        EXPECT_EQ(static_cast<std::int32_t>(row.withoutPlayer), call.result);
        EXPECT_TRUE(Unchanged(call.buffer));
        EXPECT_TRUE(ErrorBoxes(notRunningText, static_cast<std::size_t>(row.notRunningBoxes)));
    }
}

TEST_F(PlayerAbsent, NotRunningTextIsByteForByte) {
    CallResult call = CallProcedure("Play");
    ASSERT_EQ(1u, wine_host::CapturedBoxes().size());
    const std::string& text = wine_host::CapturedBoxes()[0].text;
    // Wine, like Windows, keeps the bare line feeds of a box's text as they were given.
    EXPECT_EQ(123u, text.size());
    EXPECT_EQ(notRunningText, text);
    EXPECT_EQ(std::string::npos, text.find('\r'));
    EXPECT_EQ("Error", wine_host::CapturedBoxes()[0].caption);
}

// The data texts that reach the player as wParam.
struct TextToWParam {
    const char* procedure;
    const char* dataText;
    std::vector<PlayerMessage> sends;
};

TEST_F(PlayerPresent, DataTextsBecomeTheWParamThePlayerReceives) {
    const TextToWParam cases[] = {
        {"RawCommand", "40045", {Command(40045)}},
        {"RawCommand", "  40045 word", {Command(40045)}},
        {"RawCommand", "-1", {Command(0xFFFFFFFF)}},
        {"RawCommand", "131117", {Command(0x0002002D)}},  // upper bits kept, not cut to 16
        {"RawCommand", "4294967297", {Command(1)}},       // wraps in 32 bits
        {"SetVolume", "300", {Request(122, 300)}},
        {"SetVolume", "abc", {Request(122, 0)}},
        {"SetVolume", "99999999999", {Request(122, 1215752191)}},
        {"SetPanning", "-20", {Request(123, static_cast<std::uint32_t>(-20))}},
        {"SetPanning", "\t\n+12", {Request(123, 12)}},
        {"PlayTrack", "1", {Request(121, 0), Command(40045)}},
        {"PlayTrack", "12", {Request(121, 11), Command(40045)}},
        {"PlayTrack", "0", {Request(121, 0xFFFFFFFF), Command(40045)}},
        {"PlayTrack", "-2147483648", {Request(121, 0x7FFFFFFF), Command(40045)}},
    };
    for (const TextToWParam& c : cases) {
        SCOPED_TRACE(std::string(c.procedure) + " \"" + c.dataText + "\"");
        ASSERT_TRUE(wine_host::ControlStandin(standin, "clear"));
        CallResult call = CallProcedure(c.procedure, c.dataText);
        EXPECT_EQ(Continue, call.result);
        EXPECT_TRUE(Unchanged(call.buffer));
        EXPECT_TRUE(LogIs(c.sends, Log()));
    }
    EXPECT_TRUE(ErrorBoxes(notRunningText, 0));
}

TEST_F(PlayerPresent, RawCommandWithoutANumberShowsItsBoxAndSendsNothing) {
    for (const char* text : {"", "abc", "0", "-0", "0x1F"}) {
        SCOPED_TRACE(text);
        wine_host::ClearBoxes();
        CallResult call = CallProcedure("RawCommand", text);
        EXPECT_EQ(Continue, call.result);
        EXPECT_TRUE(Unchanged(call.buffer));
        EXPECT_TRUE(ErrorBoxes(rawCommandText, 1));
    }
    EXPECT_TRUE(LogIs({}, Log()));
}

TEST_F(PlayerAbsent, RawCommandLooksForThePlayerOnlyWithANumber) {
    CallResult call = CallProcedure("RawCommand", "letters");
    EXPECT_EQ(Continue, call.result);
    EXPECT_TRUE(Unchanged(call.buffer));
    EXPECT_TRUE(ErrorBoxes(rawCommandText, 1));
    wine_host::ClearBoxes();
    call = CallProcedure("RawCommand", "40045");
    EXPECT_EQ(Continue, call.result);
    EXPECT_TRUE(Unchanged(call.buffer));
    EXPECT_TRUE(ErrorBoxes(notRunningText, 1));
}

// Answers of the stand-in and the text that a script gets for them.
struct AnswerToText {
    const char* procedure;
    std::uint32_t code, argument;
    std::int32_t answer;
    const char* text;
};

TEST_F(PlayerPresent, QueriesTurnTheAnswersIntoText) {
    const AnswerToText cases[] = {
        {"GetPlayStatus", 104, 0, 1, "Playing"},    {"GetPlayStatus", 104, 0, 3, "Paused"},
        {"GetPlayStatus", 104, 0, 2, "Stopped"},    {"GetPlayStatus", 104, 0, -1, "Stopped"},
        {"GetWinAmpVersion", 0, 0, 0x2091, "2091"}, {"GetWinAmpVersion", 0, 0, -1, "ffffffff"},
        {"GetNumTracks", 124, 0, 12, "12"},         {"GetNumTracks", 124, 0, INT32_MIN, "-2147483648"},
        {"GetTrackNumber", 125, 0, 4, "5"},         {"GetTrackNumber", 125, 0, INT32_MAX, "-2147483648"},
        {"GetSampleRate", 126, 0, 44100, "44100"},  {"GetBitRate", 126, 1, 192, "192"},
        {"GetNumChannels", 126, 2, 2, "2"},         {"GetTrackLength", 105, 1, 245, "4:05"},
        {"GetTrackLength", 105, 1, -1, "0:0"},      {"GetTrackLength", 105, 1, 3600, "60:00"},
        {"GetTrackLength", 105, 1, -61, "-1:-1"},   {"GetTrackLength", 105, 1, INT32_MIN, "-35791394:-8"},
        {"GetTrackPos", 105, 0, 61999, "1:01"},     {"GetTrackPos", 105, 0, -1, "0:0"},
        {"GetTrackPos", 105, 0, -1000, "0:-1"},     {"GetTrackPos", 105, 0, INT32_MAX, "35791:23"},
    };
    for (const AnswerToText& c : cases) {
        SCOPED_TRACE(std::string(c.procedure) + " answered " + std::to_string(c.answer));
        ASSERT_TRUE(wine_host::ControlStandin(standin, "clear"));
        ASSERT_TRUE(wine_host::ControlStandin(
            standin,
            "answer " + std::to_string(c.code) + " " + std::to_string(c.argument) + " " + std::to_string(c.answer)));
        // The entry text is longer than most answers: none of it may survive after the terminator's place is taken.
        CallResult call = CallProcedure(c.procedure, "former text of the buffer");
        EXPECT_EQ(ReturnValue, call.result);
        EXPECT_TRUE(Holds(call.buffer, c.text));
        EXPECT_TRUE(LogIs({Request(c.code, c.argument)}, Log()));
    }
    EXPECT_TRUE(ErrorBoxes(notRunningText, 0));
}

TEST_F(PlayerAbsent, TinderboltVersionNeedsNoPlayerAndNoOwner) {
    CallResult call = CallProcedure("GetTinderboltVersion", "x", nullptr);
    EXPECT_EQ(ReturnValue, call.result);
    EXPECT_TRUE(Holds(call.buffer, "0.4.8.61"));
    EXPECT_TRUE(ErrorBoxes("", 0));
}

struct TitleCase {
    std::string windowTitle;
    std::string trackName;
    TitleCase(std::string window, std::string track) : windowTitle(std::move(window)), trackName(std::move(track)) {}
    TitleCase(const TitleExample& example) : TitleCase(example.windowTitle, example.trackTitle) {}
};

TEST_F(PlayerPresent, TrackNameComesFromTheRealWindowTitle) {
    const std::string longName(3000, 'a');
    // The worked examples, then a title longer than this host's buffer: without a
    // handshake the library counts on 900 bytes. (The 2047-character read is shown on
    // a host with a larger buffer, in the hosts' tests.)
    std::vector<TitleCase> cases(std::begin(titleExamples), std::end(titleExamples));
    const TitleCase longCases[] = {
        {"12. " + longName + " - Winamp", longName.substr(0, 899)},
    };
    cases.insert(cases.end(), std::begin(longCases), std::end(longCases));
    for (const TitleCase& c : cases) {
        SCOPED_TRACE("title of " + std::to_string(c.windowTitle.size()) +
                     " characters: " + c.windowTitle.substr(0, 40));
        ASSERT_TRUE(wine_host::ControlStandin(standin, "title " + c.windowTitle));
        CallResult call = CallProcedure("GetTrackName", "former");
        EXPECT_EQ(ReturnValue, call.result);
        EXPECT_TRUE(Holds(call.buffer, c.trackName));
    }
    ASSERT_TRUE(wine_host::ControlStandin(standin, "title Winamp"));
    EXPECT_TRUE(LogIs({}, Log()));
    EXPECT_TRUE(ErrorBoxes(notRunningText, 0));
}

// A station's title may hold CR LF; a script that sends it to a chat must not send a
// second command line. GetPlayingTitle: the scripted player answers 0, so the window title.
TEST_F(PlayerPresent, ControlCharactersInTheTitleArriveAsBlanks) {
    ASSERT_TRUE(wine_host::ControlStandin(standin, "title 1. Evil\r\n/quit bye\r\nPRIVMSG #x :pwn\t\x7F - Winamp"));
    for (const char* procedure : {"GetTrackName", "GetPlayingTitle"}) {
        CallResult call = CallProcedure(procedure, "former");
        EXPECT_EQ(ReturnValue, call.result) << procedure;
        EXPECT_TRUE(Holds(call.buffer, "Evil  /quit bye  PRIVMSG #x :pwn  ")) << procedure;
    }
    ASSERT_TRUE(wine_host::ControlStandin(standin, "title Winamp"));
    EXPECT_TRUE(ErrorBoxes(notRunningText, 0));
}

TEST_F(PlayerPresent, ShowAndHideChangeTheWindowsRealVisibility) {
    ShowWindow(standin.window, SW_HIDE);
    ASSERT_FALSE(IsWindowVisible(standin.window));
    EXPECT_EQ(Continue, CallProcedure("Show").result);
    EXPECT_TRUE(IsWindowVisible(standin.window));
    EXPECT_EQ(Continue, CallProcedure("Hide").result);
    EXPECT_FALSE(IsWindowVisible(standin.window));
    EXPECT_EQ(Continue, CallProcedure("Show").result);
    EXPECT_TRUE(IsWindowVisible(standin.window));
    EXPECT_EQ(Continue, CallProcedure("Hide").result);
    EXPECT_FALSE(IsWindowVisible(standin.window));
    EXPECT_TRUE(LogIs({}, Log()));
    EXPECT_TRUE(ErrorBoxes(notRunningText, 0));
}

// The user starts the player while the first not-running box of VolUp is open.
TEST_F(PlayerAbsent, PlayerStartedWhileTheFirstBoxIsOpenGetsTheRemainingAttempts) {
    wine_host::Standin standin;
    wine_host::BoxActions().push_back([&standin] { ASSERT_TRUE(wine_host::StartStandin(standin)); });
    CallResult call = CallProcedure("VolUp");
    EXPECT_EQ(Continue, call.result);
    EXPECT_TRUE(ErrorBoxes(notRunningText, 1));
    EXPECT_TRUE(LogIs(std::vector<PlayerMessage>(4, Command(40058)), wine_host::ReadPlayerLog(standin)));
    wine_host::StopStandin(standin);
}

// The player closes as it handles PlayTrack's request: the play command's own lookup
// misses it, and the user starts it again while that box is open.
TEST_F(PlayerAbsent, PlayerGoneBetweenPlayTracksRequestAndItsPlayCommand) {
    wine_host::Standin first, second;
    ASSERT_TRUE(wine_host::StartStandin(first));
    ASSERT_TRUE(wine_host::ControlStandin(first, "close-after 1"));
    wine_host::BoxActions().push_back([&second] {
        EXPECT_EQ(nullptr, wine_host::FindPlayerWindow());
        ASSERT_TRUE(wine_host::StartStandin(second));
    });
    CallResult call = CallProcedure("PlayTrack", "3");
    EXPECT_EQ(Continue, call.result);
    EXPECT_TRUE(Unchanged(call.buffer));
    EXPECT_TRUE(ErrorBoxes(notRunningText, 1));
    EXPECT_TRUE(LogIs({Request(121, 2)}, wine_host::ReadPlayerLog(first)));
    EXPECT_TRUE(LogIs({}, wine_host::ReadPlayerLog(second)));
    wine_host::StopStandin(first);
    wine_host::StopStandin(second);
}

// The user closes the player while the raw-command box is open: nothing is sent,
// and the next procedure sees that the player has gone.
TEST_F(PlayerAbsent, PlayerClosedWhileABoxIsOpenIsMissedByTheNextLookup) {
    wine_host::Standin standin;
    ASSERT_TRUE(wine_host::StartStandin(standin));
    wine_host::BoxActions().push_back([&standin] { ASSERT_TRUE(wine_host::ControlStandin(standin, "quit")); });
    EXPECT_EQ(Continue, CallProcedure("RawCommand", "").result);
    EXPECT_EQ(Continue, CallProcedure("Play").result);
    ASSERT_EQ(2u, wine_host::CapturedBoxes().size());
    EXPECT_EQ(rawCommandText, wine_host::CapturedBoxes()[0].text);
    EXPECT_EQ(notRunningText, wine_host::CapturedBoxes()[1].text);
    EXPECT_TRUE(LogIs({}, wine_host::ReadPlayerLog(standin)));
    wine_host::StopStandin(standin);
}

// A player that answers every message after 1.9 s, each within one message's 2 s:
// a call that asks it many things still returns after about 2 s in all, where one
// time-out per message made the whole line take 20 s and the default line 7.6 s. The
// bound is far from what a loaded machine needs and far below those sums.
class SlowPlayer : public StandinForUtf8Host {};

TEST_F(SlowPlayer, ACallOfManyRequestsReturnsWithinOneBudget) {
    ASSERT_NO_FATAL_FAILURE(Start("realistic"));
    Control("PlayTrack", "3");
    const char* const templates[] = {
        "{title}|{artist}|{song}|{album}|{status}|{source}|{bitrate}|{khz}|{channels}|{volume}|{index}|{count}|{len}|"
        "{pos}|{remain}|{percent}",
        "",  // the default line
    };
    for (const char* format : templates) {
        SCOPED_TRACE(format);
        // Within the second that the line gives the player's status: every request is
        // answered, late, and without one budget all of them would take about 14 s.
        ASSERT_TRUE(wine_host::ControlStandin(standin, "slow 900"));
        DWORD start = GetTickCount();
        CallProcedure("NowPlaying", format);
        DWORD tookMs = GetTickCount() - start;
        EXPECT_LT(tookMs, 5000u);
        // The player catches up with what it was still handling, then answers at once again.
        ASSERT_TRUE(wine_host::ControlStandin(standin, "slow 0"));
    }
    EXPECT_EQ("Dr. Octavia - Slow Tide", Value("GetPlayingTitle"));
}

}  // namespace
