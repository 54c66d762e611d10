// The player procedures against the stand-in: what reaches the player's window,
// and what the user sees when there is none.
#include "tests/title_examples.h"
#include "tests/wine/suite.h"

#include <iterator>
#include <utility>
#include <vector>

namespace {

using wine_host::PlayerMessage;

// What each player procedure sends with the player present (answers all 0, the
// data buffer empty) and how many not-running boxes it shows with the player absent.
struct PlayerProcedure {
    const char* name;
    std::vector<PlayerMessage> sends;
    std::int32_t presentResult;
    const char* presentText;  // nullptr: the buffer stays as it was
    std::size_t notRunningBoxes;
};

const std::vector<PlayerProcedure> playerProcedures = {
    {"Play", {Command(40045)}, Continue, nullptr, 1},
    {"Stop", {Command(40047)}, Continue, nullptr, 1},
    {"Pause", {Command(40046)}, Continue, nullptr, 1},
    {"Prev", {Command(40044)}, Continue, nullptr, 1},
    {"Next", {Command(40048)}, Continue, nullptr, 1},
    {"VolUp", std::vector<PlayerMessage>(5, Command(40058)), Continue, nullptr, 5},
    {"VolDown", std::vector<PlayerMessage>(5, Command(40059)), Continue, nullptr, 5},
    {"FastForward", std::vector<PlayerMessage>(2, Command(40148)), Continue, nullptr, 2},
    {"Rewind", std::vector<PlayerMessage>(2, Command(40144)), Continue, nullptr, 2},
    {"FadeAndStop", {Command(40147)}, Continue, nullptr, 1},
    {"PlayCD", {Command(40323)}, Continue, nullptr, 1},
    {"CloseWinAmp", {Command(40001)}, Continue, nullptr, 1},
    {"OpenLocation", {Command(40155)}, Continue, nullptr, 1},
    {"OpenJumpToFile", {Command(40194)}, Continue, nullptr, 1},
    {"OpenJumpToTime", {Command(40193)}, Continue, nullptr, 1},
    {"OpenSkinSelector", {Command(40219)}, Continue, nullptr, 1},
    {"Restart", {Request(135, 0)}, Continue, nullptr, 1},
    {"SetVolume", {Request(122, 0)}, Continue, nullptr, 1},
    {"SetPanning", {Request(123, 0)}, Continue, nullptr, 1},
    {"PlayTrack", {Request(121, 0xFFFFFFFF), Command(40045)}, Continue, nullptr, 1},
    {"ShuffleOn", {Request(252, 1)}, Continue, nullptr, 1},
    {"ShuffleOff", {Request(252, 0)}, Continue, nullptr, 1},
    {"RepeatOn", {Request(253, 1)}, Continue, nullptr, 1},
    {"RepeatOff", {Request(253, 0)}, Continue, nullptr, 1},
    {"Show", {}, Continue, nullptr, 1},
    {"Hide", {}, Continue, nullptr, 1},
    {"GetWinAmpVersion", {Request(0, 0)}, ReturnValue, "0", 1},
    {"GetPlayStatus", {Request(104, 0)}, ReturnValue, "Stopped", 1},
    {"GetNumTracks", {Request(124, 0)}, ReturnValue, "0", 1},
    {"GetTrackNumber", {Request(125, 0)}, ReturnValue, "1", 1},
    {"GetSampleRate", {Request(126, 0)}, ReturnValue, "0", 1},
    {"GetBitRate", {Request(126, 1)}, ReturnValue, "0", 1},
    {"GetNumChannels", {Request(126, 2)}, ReturnValue, "0", 1},
    {"GetTrackLength", {Request(105, 1)}, ReturnValue, "0:00", 1},
    {"GetTrackPos", {Request(105, 0)}, ReturnValue, "0:00", 1},
    // The title is read with GetWindowTextA, which is no message of the player's interface.
    {"GetTrackName", {}, ReturnValue, "Winamp", 1},
};

TEST_F(PlayerPresent, EveryPlayerProcedureSendsItsMessagesAndNoBox) {
    for (const PlayerProcedure& procedure : playerProcedures) {
        SCOPED_TRACE(procedure.name);
        ASSERT_TRUE(wine_host::ControlStandin(standin, "clear"));
        wine_host::ClearBoxes();
        CallResult call = CallProcedure(procedure.name, "");
        EXPECT_EQ(call.result, procedure.presentResult);
        if (procedure.presentText == nullptr) {
            EXPECT_TRUE(Untouched(call.buffer));
        } else {
            EXPECT_TRUE(Holds(call.buffer, procedure.presentText));
        }
        EXPECT_TRUE(LogIs(Log(), procedure.sends));
        EXPECT_TRUE(ErrorBoxes(notRunningText, 0));
    }
}

TEST_F(PlayerAbsent, EveryPlayerProcedureShowsTheNotRunningBoxOncePerAttempt) {
    for (const PlayerProcedure& procedure : playerProcedures) {
        SCOPED_TRACE(procedure.name);
        wine_host::ClearBoxes();
        // A text the parsing procedures would read, to show that nothing is read or sent.
        CallResult call = CallProcedure(procedure.name, "7");
        EXPECT_EQ(call.result, Continue);
        EXPECT_TRUE(Untouched(call.buffer));
        EXPECT_TRUE(ErrorBoxes(notRunningText, procedure.notRunningBoxes));
    }
}

TEST_F(PlayerAbsent, NotRunningTextIsByteForByte) {
    CallResult call = CallProcedure("Play");
    ASSERT_EQ(wine_host::CapturedBoxes().size(), 1u);
    const std::string& text = wine_host::CapturedBoxes()[0].text;
    // Wine, like Windows, keeps the bare line feeds of a box's text as they were given.
    EXPECT_EQ(text.size(), 123u);
    EXPECT_EQ(text, notRunningText);
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_EQ(wine_host::CapturedBoxes()[0].caption, "Error");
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
        EXPECT_EQ(call.result, Continue);
        EXPECT_TRUE(Untouched(call.buffer));
        EXPECT_TRUE(LogIs(Log(), c.sends));
    }
    EXPECT_TRUE(ErrorBoxes(notRunningText, 0));
}

TEST_F(PlayerPresent, RawCommandWithoutANumberShowsItsBoxAndSendsNothing) {
    for (const char* text : {"", "abc", "0", "-0", "0x1F"}) {
        SCOPED_TRACE(text);
        wine_host::ClearBoxes();
        CallResult call = CallProcedure("RawCommand", text);
        EXPECT_EQ(call.result, Continue);
        EXPECT_TRUE(Untouched(call.buffer));
        EXPECT_TRUE(ErrorBoxes(rawCommandText, 1));
    }
    EXPECT_TRUE(LogIs(Log(), {}));
}

TEST_F(PlayerAbsent, RawCommandLooksForThePlayerOnlyWithANumber) {
    CallResult call = CallProcedure("RawCommand", "letters");
    EXPECT_EQ(call.result, Continue);
    EXPECT_TRUE(Untouched(call.buffer));
    EXPECT_TRUE(ErrorBoxes(rawCommandText, 1));
    wine_host::ClearBoxes();
    call = CallProcedure("RawCommand", "40045");
    EXPECT_EQ(call.result, Continue);
    EXPECT_TRUE(Untouched(call.buffer));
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
        {"GetPlayStatus", 104, 0, 1, "Playing"},
        {"GetPlayStatus", 104, 0, 3, "Paused"},
        {"GetPlayStatus", 104, 0, 2, "Stopped"},
        {"GetPlayStatus", 104, 0, -1, "Stopped"},
        {"GetWinAmpVersion", 0, 0, 0x2091, "2091"},
        {"GetWinAmpVersion", 0, 0, -1, "ffffffff"},
        {"GetNumTracks", 124, 0, 12, "12"},
        {"GetNumTracks", 124, 0, INT32_MIN, "-2147483648"},
        {"GetTrackNumber", 125, 0, 4, "5"},
        {"GetTrackNumber", 125, 0, INT32_MAX, "-2147483648"},
        {"GetSampleRate", 126, 0, 44100, "44100"},
        {"GetBitRate", 126, 1, 192, "192"},
        {"GetNumChannels", 126, 2, 2, "2"},
        {"GetTrackLength", 105, 1, 245, "4:05"},
        {"GetTrackLength", 105, 1, -1, "0:0"},
        {"GetTrackLength", 105, 1, 3600, "60:00"},
        {"GetTrackLength", 105, 1, -61, "-1:-1"},
        {"GetTrackLength", 105, 1, INT32_MIN, "-35791394:-8"},
        {"GetTrackPos", 105, 0, 61999, "1:01"},
        {"GetTrackPos", 105, 0, -1, "0:0"},
        {"GetTrackPos", 105, 0, -1000, "0:-1"},
        {"GetTrackPos", 105, 0, INT32_MAX, "35791:23"},
    };
    for (const AnswerToText& c : cases) {
        SCOPED_TRACE(std::string(c.procedure) + " answered " + std::to_string(c.answer));
        ASSERT_TRUE(wine_host::ControlStandin(standin, "clear"));
        ASSERT_TRUE(wine_host::ControlStandin(standin, "answer " + std::to_string(c.code) + " " +
                                                           std::to_string(c.argument) + " " + std::to_string(c.answer)));
        // The entry text is longer than most answers: none of it may survive after the terminator's place is taken.
        CallResult call = CallProcedure(c.procedure, "former text of the buffer");
        EXPECT_EQ(call.result, ReturnValue);
        EXPECT_TRUE(Holds(call.buffer, c.text));
        EXPECT_TRUE(LogIs(Log(), {Request(c.code, c.argument)}));
    }
    EXPECT_TRUE(ErrorBoxes(notRunningText, 0));
}

TEST_F(PlayerAbsent, TinderboltVersionNeedsNoPlayerAndNoOwner) {
    CallResult call = CallProcedure("GetTinderboltVersion", "x", nullptr);
    EXPECT_EQ(call.result, ReturnValue);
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
        SCOPED_TRACE("title of " + std::to_string(c.windowTitle.size()) + " characters: " + c.windowTitle.substr(0, 40));
        ASSERT_TRUE(wine_host::ControlStandin(standin, "title " + c.windowTitle));
        CallResult call = CallProcedure("GetTrackName", "former");
        EXPECT_EQ(call.result, ReturnValue);
        EXPECT_TRUE(Holds(call.buffer, c.trackName));
    }
    ASSERT_TRUE(wine_host::ControlStandin(standin, "title Winamp"));
    EXPECT_TRUE(LogIs(Log(), {}));
    EXPECT_TRUE(ErrorBoxes(notRunningText, 0));
}

TEST_F(PlayerPresent, ShowAndHideChangeTheWindowsRealVisibility) {
    ShowWindow(standin.window, SW_HIDE);
    ASSERT_FALSE(IsWindowVisible(standin.window));
    EXPECT_EQ(CallProcedure("Show").result, Continue);
    EXPECT_TRUE(IsWindowVisible(standin.window));
    EXPECT_EQ(CallProcedure("Hide").result, Continue);
    EXPECT_FALSE(IsWindowVisible(standin.window));
    EXPECT_EQ(CallProcedure("Show").result, Continue);
    EXPECT_TRUE(IsWindowVisible(standin.window));
    EXPECT_EQ(CallProcedure("Hide").result, Continue);
    EXPECT_FALSE(IsWindowVisible(standin.window));
    EXPECT_TRUE(LogIs(Log(), {}));
    EXPECT_TRUE(ErrorBoxes(notRunningText, 0));
}

// The user starts the player while the first not-running box of VolUp is open.
TEST_F(PlayerAbsent, PlayerStartedWhileTheFirstBoxIsOpenGetsTheRemainingAttempts) {
    wine_host::Standin standin;
    wine_host::BoxActions().push_back([&standin] { ASSERT_TRUE(wine_host::StartStandin(standin)); });
    CallResult call = CallProcedure("VolUp");
    EXPECT_EQ(call.result, Continue);
    EXPECT_TRUE(ErrorBoxes(notRunningText, 1));
    EXPECT_TRUE(LogIs(wine_host::ReadPlayerLog(standin), std::vector<PlayerMessage>(4, Command(40058))));
    wine_host::StopStandin(standin);
}

// The player closes as it handles PlayTrack's request: the play command's own lookup
// misses it, and the user starts it again while that box is open.
TEST_F(PlayerAbsent, PlayerGoneBetweenPlayTracksRequestAndItsPlayCommand) {
    wine_host::Standin first, second;
    ASSERT_TRUE(wine_host::StartStandin(first));
    ASSERT_TRUE(wine_host::ControlStandin(first, "close-after 1"));
    wine_host::BoxActions().push_back([&second] {
        EXPECT_EQ(wine_host::FindPlayerWindow(), nullptr);
        ASSERT_TRUE(wine_host::StartStandin(second));
    });
    CallResult call = CallProcedure("PlayTrack", "3");
    EXPECT_EQ(call.result, Continue);
    EXPECT_TRUE(Untouched(call.buffer));
    EXPECT_TRUE(ErrorBoxes(notRunningText, 1));
    EXPECT_TRUE(LogIs(wine_host::ReadPlayerLog(first), {Request(121, 2)}));
    EXPECT_TRUE(LogIs(wine_host::ReadPlayerLog(second), {}));
    wine_host::StopStandin(first);
    wine_host::StopStandin(second);
}

// The user closes the player while the raw-command box is open: nothing is sent,
// and the next procedure sees that the player has gone.
TEST_F(PlayerAbsent, PlayerClosedWhileABoxIsOpenIsMissedByTheNextLookup) {
    wine_host::Standin standin;
    ASSERT_TRUE(wine_host::StartStandin(standin));
    wine_host::BoxActions().push_back([&standin] { ASSERT_TRUE(wine_host::ControlStandin(standin, "quit")); });
    EXPECT_EQ(CallProcedure("RawCommand", "").result, Continue);
    EXPECT_EQ(CallProcedure("Play").result, Continue);
    ASSERT_EQ(wine_host::CapturedBoxes().size(), 2u);
    EXPECT_EQ(wine_host::CapturedBoxes()[0].text, rawCommandText);
    EXPECT_EQ(wine_host::CapturedBoxes()[1].text, notRunningText);
    EXPECT_TRUE(LogIs(wine_host::ReadPlayerLog(standin), {}));
    wine_host::StopStandin(standin);
}

}  // namespace
