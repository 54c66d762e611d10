// What a script gets from the real DLL when the window of the player's class belongs
// to another player's Winamp-compatibility component: the stand-in in its emulator
// mode, started afresh for every test.
#include "tests/wine/harness/suite.h"

#include <cstdio>

namespace {

class EmulatorStandin : public OwnStandin {
protected:
    void SetUp() override {
        OwnStandin::SetUp();
        // A fatal assertion inside StartStandin leaves only that helper. The macro carries the
        // failure up to here, so the test body does not run without a player.
        ASSERT_NO_FATAL_FAILURE(StartStandin("emulator", false));
    }

    std::wstring WideTitle() const {
        wchar_t title[512] = {};
        // The wide call keeps characters that the ANSI code page lacks. At most 511 characters and
        // a terminator fit; if the call fails, the zeroed array gives an empty text.
        GetWindowTextW(standin.window, title, 512);
        return title;
    }

    LRESULT Ask(std::uint32_t code, std::uint32_t argument = 0) const {
        // The request code travels in lParam and its argument in wParam, the reverse of this
        // method's parameter order. SendMessageA returns only when the window has answered, so a
        // change made by one request is visible to the next.
        return SendMessageA(standin.window, WM_USER, argument, code);
    }
};

TEST_F(EmulatorStandin, SameClassAnotherVersionAndAUnicodeNumberedTitle) {
    char className[64] = {};
    GetClassNameA(standin.window, className, sizeof className);
    EXPECT_STREQ("Winamp v1.x", className);
    EXPECT_TRUE(IsWindowUnicode(standin.window));
    EXPECT_EQ(L"1. Marla Quinn - Harbour Lights - Winamp", WideTitle());
    EXPECT_EQ("2080", Value("GetWinAmpVersion"));
    EXPECT_EQ(1, Ask(0xF00B));
    EXPECT_EQ(0, Ask(3034));  // unknown requests answer 0, not Winamp's 1
    // A count of zero: the DLL took this window for a running player and showed no "not running"
    // box.
    EXPECT_TRUE(ErrorBoxes(notRunningText, 0));
}

TEST_F(EmulatorStandin, QueriesGiveWhatThatPlayerAnswers) {
    struct Step {
        const char* control;  // nullptr: as the player started
        const char* status;
        const char* trackName;
        const char* number;
        const char* length;
        const char* sampleRate;
        const char* bitRate;
        const char* channels;
    };
    // Each row starts from the state the row before it left. After Stop on track 2, Next moves to
    // track 3 and its length 5:02, but nothing is played, so the rates stay at track 2's 48 and
    // 256.
    const Step steps[] = {
        {nullptr, "Stopped", "Marla Quinn - Harbour Lights", "1", "4:05", "0", "0", "0"},
        {"Play", "Playing", "Marla Quinn - Harbour Lights", "1", "4:05", "44", "192", "2"},
        {"Pause", "Paused", "Marla Quinn - Harbour Lights", "1", "4:05", "44", "192", "2"},
        {"Next", "Playing", "The Fenwicks - Paper Kites", "2", "3:07", "48", "256", "2"},
        // Stopped: the last played track's facts stay, as with Winamp.
        {"Stop", "Stopped", "The Fenwicks - Paper Kites", "2", "3:07", "48", "256", "2"},
        {"Next", "Stopped", "Dr. Octavia - Slow Tide", "3", "5:02", "48", "256", "2"},
        {"Prev", "Stopped", "The Fenwicks - Paper Kites", "2", "3:07", "48", "256", "2"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.control == nullptr ? "start-up" : step.control);
        if (step.control != nullptr) Control(step.control);
        EXPECT_EQ(step.status, Value("GetPlayStatus"));
        EXPECT_EQ(step.trackName, Value("GetTrackName"));
        EXPECT_EQ(step.number, Value("GetTrackNumber"));
        EXPECT_EQ(step.length, Value("GetTrackLength"));
        EXPECT_EQ(step.sampleRate, Value("GetSampleRate"));
        EXPECT_EQ(step.bitRate, Value("GetBitRate"));
        EXPECT_EQ(step.channels, Value("GetNumChannels"));
    }
    EXPECT_EQ("7", Value("GetNumTracks"));
    EXPECT_TRUE(ErrorBoxes(notRunningText, 0));
}

TEST_F(EmulatorStandin, TransportAndPlaylistControlsWork) {
    const DWORD started = GetTickCount();
    Control("PlayTrack", "5");
    EXPECT_EQ("Ada Blum - Mono Study", Value("GetTrackName"));
    EXPECT_EQ("Playing", Value("GetPlayStatus"));
    Control("FastForward");
    Control("Pause");
    const int played = static_cast<int>((GetTickCount() - started) / 1000);
    // Two steps of 5 s, and what played meanwhile, however slow the machine.
    int seconds = SecondsOf(Value("GetTrackPos"));
    EXPECT_GE(seconds, 10);
    EXPECT_LE(seconds, 10 + played + 1);
    Control("Rewind");
    EXPECT_EQ(SecondsOf(Value("GetTrackPos")), seconds - 10);
    // Its fade is a plain stop, at once.
    Control("Play");
    Control("FadeAndStop");
    EXPECT_EQ("Stopped", Value("GetPlayStatus"));

    struct Volume {
        const char* procedure;
        const char* text;
        LRESULT volume;
    };
    const Volume volumes[] = {{"VolDown", "", 235}, {"SetVolume", "300", 44}, {"VolUp", "", 64}};
    for (const Volume& v : volumes) {
        SCOPED_TRACE(v.procedure);
        Control(v.procedure, v.text);
        EXPECT_EQ(v.volume, Ask(122, static_cast<std::uint32_t>(-666)));
    }
    // Panning is nothing it knows: the call goes through and changes nothing.
    Control("SetPanning", "-50");
    EXPECT_EQ(0, Ask(123, static_cast<std::uint32_t>(-666)));
    EXPECT_TRUE(ErrorBoxes(notRunningText, 0));
}

TEST_F(EmulatorStandin, ShuffleOffAndRepeatOffTurnTheModeOn) {
    struct Step {
        const char* procedure;
        LRESULT shuffle, repeat;
    };
    const Step steps[] = {
        {"ShuffleOff", 1, 0},
        {"RepeatOff", 0, 1},  // one playback order: repeat takes shuffle's place
        {"ShuffleOn", 1, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.procedure);
        Control(step.procedure);
        EXPECT_EQ(step.shuffle, Ask(250));
        EXPECT_EQ(step.repeat, Ask(251));
    }
}

TEST_F(EmulatorStandin, DialogsRestartAndCdDoNothingAndReturnAtOnce) {
    Control("Play");
    for (const char* procedure :
         {"OpenLocation", "OpenJumpToFile", "OpenJumpToTime", "OpenSkinSelector", "PlayCD", "Restart"}) {
        SCOPED_TRACE(procedure);
        Control(procedure);
        EXPECT_TRUE(IsWindow(standin.window));
        EXPECT_EQ("Playing", Value("GetPlayStatus"));
    }
    Control("RawCommand", "40047");
    EXPECT_EQ("Stopped", Value("GetPlayStatus"));
    Control("CloseWinAmp");
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(standin.process.hProcess, wine_host::patienceMs));
    EXPECT_TRUE(ErrorBoxes(notRunningText, 0));
}

// An 8-bit text that the player answered as a pointer into its memory.
std::string ReadPlayerText(const wine_host::Standin& standin, LRESULT pointer) {
    std::string text;
    // Reads byte by byte, since a larger read could run past the text into unreadable memory and
    // fail as a whole. The limit ends the loop when no terminator turns up.
    for (std::size_t i = 0; i < 4096; ++i) {
        char character = 0;
        SIZE_T read = 0;
        // The address means something only in the player's process. A failed read ends the text
        // with what was gathered so far, so a null answer gives an empty string.
        if (!ReadProcessMemory(standin.process.hProcess, reinterpret_cast<const char*>(pointer) + i, &character, 1,
                               &read) ||
            character == 0)
            break;
        text.push_back(character);
    }
    return text;
}

TEST_F(EmulatorStandin, FileAndTitleOfTheCurrentEntryInUtf8) {
    Control("PlayTrack", "7");
    const std::string japaneseTitle =
        "\xE9\x9D\x92\xE8\x91\x89\xE3\x83\x9F\xE3\x83\x8A - \xE5\xA4\x8F\xE3\x81\xAE\xE9\x9B\xA8";
    for (std::uint32_t index : {0u, 6u, 1000u}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(
            "C:\\Music\\\xE9\x9D\x92\xE8\x91\x89\xE3\x83\x9F\xE3\x83\x8A\\\xE5\xA4\x8F\xE3\x81\xAE\xE9\x9B\xA8.flac",
            ReadPlayerText(standin, Ask(211, index)));
        EXPECT_EQ(japaneseTitle, ReadPlayerText(standin, Ask(212, index)));
    }
    EXPECT_EQ(L"7. \x9752\x8449\x30DF\x30CA - \x590F\x306E\x96E8 - Winamp", WideTitle());
    // 106: refused below the length in seconds, done at or above it.
    EXPECT_EQ(1, Ask(106, 100));
    EXPECT_EQ(0, Ask(106, 60000));
    EXPECT_EQ(60, SecondsOf(Value("GetTrackPos")));
    EXPECT_EQ(0, Ask(105, 2));
}

}  // namespace
