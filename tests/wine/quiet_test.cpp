// The quiet procedures on the real DLL: what reaches the player, what the script
// reads, and that a missing or hung player costs no box and about 2 s at most.
#include "tests/support/procedures.h"
#include "tests/wine/harness/media_world.h"
#include "tests/wine/harness/suite.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using procedures::quietEntryNumber;
using procedures::quietEntryText;
using procedures::QuietRows;

TEST_F(PlayerPresent, QuietProceduresSendTheirRequestsAndShowNoBox) {
    for (const procedures::Procedure* p : QuietRows()) {
        SCOPED_TRACE(p->name);
        ASSERT_TRUE(wine_host::ControlStandin(standin, "clear"));
        CallResult call = CallProcedure(p->name, quietEntryText);
        EXPECT_EQ(ReturnValue, call.result);
        EXPECT_TRUE(LogIs(ExpectedLog(*p, quietEntryNumber), Log()));
    }
    EXPECT_TRUE(ErrorBoxes(notRunningText, 0));
}

struct QuietAnswer {
    const char* name;
    const char* entryText;
    std::vector<std::string> answers;  // control commands
    const char* text;
};

TEST_F(PlayerPresent, QuietProceduresGiveTheAnswersAsSignedDecimals) {
    const QuietAnswer cases[] = {
        {"IsPlayerRunning", "", {}, "1"},
        {"GetVolume", "", {"answer 122 -666 200"}, "200"},
        {"GetPanning", "", {"answer 123 -666 -127"}, "-127"},
        {"GetShuffle", "", {"answer 250 0 1"}, "1"},
        {"GetRepeat", "", {"answer 251 0 0"}, "0"},
        {"GetTrackPosMs", "", {"answer 105 0 187250"}, "187250"},
        {"GetTrackPosMs", "", {"answer 105 0 -1"}, ""},
        {"GetTrackLengthMs", "", {"answer 0 0 20626", "answer 105 2 245123"}, "245123"},  // 0x5092: ms
        {"GetTrackLengthMs", "", {"answer 0 0 20626", "answer 105 2 -1000"}, ""},         // a stream
        {"GetTrackLengthMs", "", {"answer 0 0 8320", "answer 105 1 245"}, "245000"},      // 0x2080: seconds
        {"SeekTo", "61000", {"answer 106 61000 0"}, "0"},
        {"SeekTo", "61000", {"answer 106 61000 -1"}, "-1"},
    };
    for (const QuietAnswer& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " -> \"" + c.text + "\"");
        ASSERT_TRUE(wine_host::ControlStandin(standin, "forget"));
        ASSERT_TRUE(wine_host::ControlStandin(standin, "default 77777"));  // a wrong request shows as this
        for (const std::string& answer : c.answers) ASSERT_TRUE(wine_host::ControlStandin(standin, answer));
        CallResult call = CallProcedure(c.name, std::string(c.entryText) + " and a former text");
        EXPECT_EQ(ReturnValue, call.result);
        EXPECT_TRUE(Holds(call.buffer, c.text));
    }
    EXPECT_TRUE(ErrorBoxes(notRunningText, 0));
}

TEST_F(PlayerAbsent, QuietProceduresGiveAnEmptyTextAndNoBox) {
    // No media session either, for NowPlaying; past the library's snapshot of the last one.
    media_world::WriteScript("");
    Sleep(400);
    for (const procedures::Procedure* p : QuietRows()) {
        SCOPED_TRACE(p->name);
        CallResult call = CallProcedure(p->name, quietEntryText);
        EXPECT_EQ(ReturnValue, call.result);
        EXPECT_TRUE(Holds(call.buffer, std::strcmp(p->name, "IsPlayerRunning") == 0 ? "0" : ""));
    }
    EXPECT_TRUE(ErrorBoxes(notRunningText, 0));
}

// A hung player: each quiet procedure that asks gives up after its one time-out.
// The bounds are loose on purpose: they tell a time-out from no wait and from a
// wait with no time-out (the whole hang), far from what a loaded machine needs.
TEST_F(PlayerPresent, AHungPlayerGivesTheEmptyTextWithinAboutTwoSeconds) {
    // Two requests: the version, then the length; the first gets no answer.
    // The hang outlasts the call's 2 s by far, so that a loaded machine's delays can't
    // be taken for a wait with no time-out, which would last the whole 9 s.
    ASSERT_TRUE(wine_host::ControlStandin(standin, "hang 9000"));
    DWORD before = GetTickCount();
    CallResult call = CallProcedure("GetTrackLengthMs");
    DWORD took = GetTickCount() - before;
    EXPECT_EQ(ReturnValue, call.result);
    EXPECT_TRUE(Holds(call.buffer, ""));
    EXPECT_GE(took, 1000u) << "returned before the player could have answered";
    EXPECT_LT(took, 8000u) << "waited " << took << " ms for a hung player";
    // A hung player still runs.
    EXPECT_TRUE(Holds(CallProcedure("IsPlayerRunning").buffer, "1"));
    // The control command waits out the rest of the hang.
    ASSERT_TRUE(wine_host::ControlStandin(standin, "clear"));
    EXPECT_TRUE(ErrorBoxes(notRunningText, 0));
}

}  // namespace

namespace {

class QuietAgainstAPlayer : public StandinForUtf8Host {};

// "Мира Соколова - Белые ночи" and "青葉ミナ - 夏の雨", with their files, in UTF-8.
const char cyrillicTitle[] =
    "\xD0\x9C\xD0\xB8\xD1\x80\xD0\xB0 \xD0\xA1\xD0\xBE\xD0\xBA\xD0\xBE\xD0\xBB\xD0\xBE\xD0\xB2"
    "\xD0\xB0 - \xD0\x91\xD0\xB5\xD0\xBB\xD1\x8B\xD0\xB5 \xD0\xBD\xD0\xBE\xD1\x87\xD0\xB8";
const char cyrillicFile[] =
    "C:\\Music\\\xD0\x9C\xD0\xB8\xD1\x80\xD0\xB0 \xD0\xA1\xD0\xBE\xD0\xBA\xD0\xBE\xD0\xBB\xD0\xBE"
    "\xD0\xB2\xD0\xB0\\\xD0\x91\xD0\xB5\xD0\xBB\xD1\x8B\xD0\xB5 \xD0\xBD\xD0\xBE\xD1\x87\xD0\xB8.mp3";
const char japaneseTitle[] = "\xE9\x9D\x92\xE8\x91\x89\xE3\x83\x9F\xE3\x83\x8A - \xE5\xA4\x8F\xE3\x81\xAE\xE9\x9B\xA8";
const char japaneseFile[] =
    "C:\\Music\\\xE9\x9D\x92\xE8\x91\x89\xE3\x83\x9F\xE3\x83\x8A\\\xE5\xA4\x8F\xE3\x81\xAE\xE9\x9B\xA8.flac";

TEST_F(QuietAgainstAPlayer, TheRealisticPlayerGivesItsStateTimesAndTexts) {
    ASSERT_NO_FATAL_FAILURE(Start("realistic"));
    EXPECT_EQ("1", Value("IsPlayerRunning"));
    Control("SetVolume", "180");
    Control("SetPanning", "-20");
    Control("ShuffleOn");
    Control("RepeatOff");
    EXPECT_EQ("180", Value("GetVolume"));
    EXPECT_EQ("-20", Value("GetPanning"));
    EXPECT_EQ("1", Value("GetShuffle"));
    EXPECT_EQ("0", Value("GetRepeat"));
    Control("ShuffleOff");
    // At start-up: no position, the length of the entry at the playlist position, and the
    // entry's own title although nothing plays yet.
    EXPECT_EQ("", Value("GetTrackPosMs"));
    EXPECT_EQ("245000", Value("GetTrackLengthMs"));
    EXPECT_EQ("Marla Quinn - Harbour Lights", Value("GetPlayingTitle"));
    EXPECT_EQ("C:\\Music\\Marla Quinn\\Harbour Lights.mp3", Value("GetPlayingFile"));
    EXPECT_EQ("-1", Value("SeekTo", "1000"));  // stopped

    Control("PlayTrack", "3");
    const DWORD sought = GetTickCount();
    EXPECT_EQ("0", Value("SeekTo", "61000"));
    int position = std::atoi(Value("GetTrackPosMs").c_str());
    // From the sought place on by what played since, however slow the machine.
    EXPECT_GE(position, 61000);
    EXPECT_LE(position, 61000 + static_cast<int>(GetTickCount() - sought) + 1000);
    EXPECT_EQ("302000", Value("GetTrackLengthMs"));
    // The playlist's title, whatever the window shows.
    ASSERT_TRUE(wine_host::ControlStandin(standin, "numbering off"));
    EXPECT_EQ("Octavia - Slow Tide", Value("GetTrackName"));
    EXPECT_EQ("Dr. Octavia - Slow Tide", Value("GetPlayingTitle"));
    ASSERT_TRUE(wine_host::ControlStandin(standin, "scrolling on"));
    Sleep(500);
    EXPECT_EQ("Dr. Octavia - Slow Tide", Value("GetPlayingTitle"));

    Control("PlayTrack", "4");  // a stream
    EXPECT_EQ("", Value("GetTrackLengthMs"));
    EXPECT_EQ("http://radio.tinderbolt.example:8000/live", Value("GetPlayingFile"));
    EXPECT_EQ("-1", Value("SeekTo", "1000"));
}

// Unicode titles and paths reach a UTF-8 host byte for byte, and an ANSI host as the
// ANSI text.
TEST_F(QuietAgainstAPlayer, UnicodeTitlesAndFilesReachTheHostInItsEncoding) {
    ASSERT_NO_FATAL_FAILURE(Start("realistic"));
    Control("PlayTrack", "6");
    EXPECT_EQ(cyrillicTitle, Value("GetPlayingTitle"));
    EXPECT_EQ(cyrillicFile, Value("GetPlayingFile"));
    Control("Stop");
    Control("Next");
    EXPECT_EQ(japaneseTitle, Value("GetPlayingTitle"));
    EXPECT_EQ(japaneseFile, Value("GetPlayingFile"));
    HostHandshake(6, 32);
    Control("Prev");
    EXPECT_EQ("???? ???????? - ????? ????", Value("GetPlayingTitle"));
}

// The emulator knows neither 3034 nor 213 and answers 0 to what it does not know; its
// 8-bit texts are UTF-8, which it says by answering 1 to 0xF00B.
TEST_F(QuietAgainstAPlayer, TheEmulatorsTextsComeFromItsEightBitAnswersInUtf8) {
    ASSERT_NO_FATAL_FAILURE(Start("emulator"));
    ASSERT_TRUE(wine_host::ControlStandin(standin, "clear"));
    EXPECT_EQ("Marla Quinn - Harbour Lights", Value("GetPlayingTitle"));
    EXPECT_TRUE(LogIs({Request(0, 0), Request(125, 0), Request(213, 0), Request(212, 0), Request(0xF00B, 0)},
                      wine_host::ReadPlayerLog(standin)));
    ASSERT_TRUE(wine_host::ControlStandin(standin, "clear"));
    EXPECT_EQ("C:\\Music\\Marla Quinn\\Harbour Lights.mp3", Value("GetPlayingFile"));
    EXPECT_TRUE(LogIs({Request(0, 0), Request(125, 0), Request(214, 0), Request(211, 0), Request(0xF00B, 0)},
                      wine_host::ReadPlayerLog(standin)));
    Control("PlayTrack", "6");
    EXPECT_EQ(cyrillicTitle, Value("GetPlayingTitle"));
    EXPECT_EQ(cyrillicFile, Value("GetPlayingFile"));
    Control("Next");
    EXPECT_EQ(japaneseTitle, Value("GetPlayingTitle"));
    EXPECT_EQ(japaneseFile, Value("GetPlayingFile"));
    HostHandshake(6, 32);
    Control("Prev");
    EXPECT_EQ("???? ???????? - ????? ????", Value("GetPlayingTitle"));
}

TEST_F(QuietAgainstAPlayer, TheEmulatorsNumbersTimesAndSeeks) {
    ASSERT_NO_FATAL_FAILURE(Start("emulator"));
    EXPECT_EQ("1", Value("IsPlayerRunning"));
    Control("SetVolume", "100");
    EXPECT_EQ("100", Value("GetVolume"));
    EXPECT_EQ("0", Value("GetPanning"));  // it does not know 123
    // Version 0x2080: the length in seconds, times 1000.
    ASSERT_TRUE(wine_host::ControlStandin(standin, "clear"));
    EXPECT_EQ("245000", Value("GetTrackLengthMs"));
    EXPECT_TRUE(LogIs({Request(0, 0), Request(105, 1)}, wine_host::ReadPlayerLog(standin)));
    EXPECT_EQ("", Value("GetTrackPosMs"));
    EXPECT_EQ("-1", Value("SeekTo", "61000"));  // stopped
    Control("Play");
    // Its own check is the wrong way round: a number below the length in seconds fails.
    EXPECT_EQ("1", Value("SeekTo", "100"));
    const DWORD sought = GetTickCount();
    EXPECT_EQ("0", Value("SeekTo", "61000"));
    int position = std::atoi(Value("GetTrackPosMs").c_str());
    // From the sought place on by what played since, however slow the machine.
    EXPECT_GE(position, 61000);
    EXPECT_LE(position, 61000 + static_cast<int>(GetTickCount() - sought) + 1000);
    Control("PlayTrack", "4");  // a stream
    EXPECT_EQ("", Value("GetTrackLengthMs"));
    EXPECT_EQ("http://radio.tinderbolt.example:8000/live", Value("GetPlayingFile"));
    // 252 and 253 turn the mode on whatever their argument.
    EXPECT_EQ("0", Value("GetShuffle"));
    EXPECT_EQ("0", Value("GetRepeat"));
    Control("ShuffleOff");
    EXPECT_EQ("1", Value("GetShuffle"));
    Control("RepeatOff");
    EXPECT_EQ("1", Value("GetRepeat"));
}

}  // namespace
