// What a script gets from the real DLL when the player behaves like the real one:
// the stand-in in its realistic mode, started afresh for every test so that each
// begins at the player's start-up.
#include "tests/wine/suite.h"
#include "tools/player-standin/realistic.h"

#include <cstdio>

namespace {

class RealisticStandin : public WineTest {
protected:
    wine_host::Standin standin;

    void SetUp() override {
        WineTest::SetUp();
        ASSERT_TRUE(wine_host::WaitForNoPlayerWindow(5000)) << "a player window is left over";
        std::string commandLine = "\"" + wine_host::standinProgram + "\" --hidden --mode realistic";
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        ASSERT_TRUE(CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                   &standin.process));
        standin.window = wine_host::WaitForPlayerWindow(5000);
        ASSERT_NE(standin.window, nullptr) << "the realistic stand-in did not start";
        // A control command is handled only once the stand-in pumps messages, that
        // is once its window is set up.
        ASSERT_TRUE(wine_host::ControlStandin(standin, "clear"));
    }

    void TearDown() override {
        wine_host::StopStandin(standin);
        WineTest::TearDown();
    }

    std::string WindowTitle() const {
        char title[2048] = {};
        GetWindowTextA(standin.window, title, sizeof title);
        return title;
    }

    static std::int32_t Inspect(RealisticInspection what) {
        HWND inspection = FindWindowA(realisticInspectionClass, nullptr);
        EXPECT_NE(inspection, nullptr);
        return static_cast<std::int32_t>(SendMessageA(inspection, WM_USER, what, 0));
    }
};

// A control procedure: nothing to read, the buffer as it was.
void Control(const char* name, const std::string& text = "") {
    CallResult call = CallProcedure(name, text);
    EXPECT_EQ(call.result, Continue) << name;
    EXPECT_TRUE(Unchanged(call.buffer)) << name;
}

// A query: the text that the script receives.
std::string Value(const char* name) {
    CallResult call = CallProcedure(name);
    EXPECT_EQ(call.result, ReturnValue) << name;
    return TextOf(call.buffer);
}

TEST_F(RealisticStandin, IsFoundUnderThePlayersOwnSpellingOfTheClass) {
    char className[64] = {};
    GetClassNameA(standin.window, className, sizeof className);
    EXPECT_STREQ(className, "Winamp v1.x");
    EXPECT_EQ(Value("GetWinAmpVersion"), "5092");
    EXPECT_EQ(Value("GetNumTracks"), "5");
    EXPECT_TRUE(ErrorBoxes(notRunningText, 0));
}

TEST_F(RealisticStandin, TrackNameAtStartUpAndWhilePlayingPausedAndStopped) {
    struct Step {
        const char* procedure;  // nullptr: as the player started
        const char* status;
        const char* windowTitle;
        const char* trackName;
    };
    const Step steps[] = {
        {nullptr, "Stopped", "Winamp 5.9.2 Build 10042", ".2 Build 10042"},
        {"Play", "Playing", "1. Marla Quinn - Harbour Lights - Winamp", "Marla Quinn - Harbour Lights"},
        {"Pause", "Paused", "1. Marla Quinn - Harbour Lights - Winamp [Paused]", "Marla Quinn - Harbour Lights"},
        {"Stop", "Stopped", "1. Marla Quinn - Harbour Lights - Winamp [Stopped]", "Marla Quinn - Harbour Lights"},
        {"Next", "Stopped", "2. The Fenwicks - Paper Kites - Winamp [Stopped]", "The Fenwicks - Paper Kites"},
        {"Next", "Stopped", "3. Dr. Octavia - Slow Tide - Winamp [Stopped]", "Dr. Octavia - Slow Tide"},
        {"Play", "Playing", "3. Dr. Octavia - Slow Tide - Winamp", "Dr. Octavia - Slow Tide"},
        {"Restart", "Stopped", "Winamp 5.9.2 Build 10042", ".2 Build 10042"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.procedure == nullptr ? "start-up" : step.procedure);
        if (step.procedure != nullptr) Control(step.procedure);
        EXPECT_EQ(Value("GetPlayStatus"), step.status);
        EXPECT_EQ(WindowTitle(), step.windowTitle);
        EXPECT_EQ(Value("GetTrackName"), step.trackName);
    }
    EXPECT_TRUE(ErrorBoxes(notRunningText, 0));
}

TEST_F(RealisticStandin, TrackNumberGivenToPlayTrackPlaysTheSameEntry) {
    Control("Play");
    Control("Next");
    Control("Next");
    std::string number = Value("GetTrackNumber");
    EXPECT_EQ(number, "3");
    Control("Prev");
    EXPECT_EQ(Value("GetTrackName"), "The Fenwicks - Paper Kites");
    Control("PlayTrack", number);
    EXPECT_EQ(Value("GetTrackNumber"), number);
    EXPECT_EQ(Value("GetTrackName"), "Dr. Octavia - Slow Tide");
    EXPECT_EQ(Value("GetPlayStatus"), "Playing");

    // The player clamps what PlayTrack sends into its playlist.
    struct Case {
        const char* text;
        const char* number;
        const char* trackName;
    };
    const Case cases[] = {
        {"0", "1", "Marla Quinn - Harbour Lights"},
        {"99", "5", "Ada Blum - Mono Study"},
        {"", "1", "Marla Quinn - Harbour Lights"},
        {"-2147483648", "5", "Ada Blum - Mono Study"},  // 1 less wraps to the largest entry
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Control("PlayTrack", c.text);
        EXPECT_EQ(Value("GetTrackNumber"), c.number);
        EXPECT_EQ(Value("GetTrackName"), c.trackName);
    }
}

TEST_F(RealisticStandin, VolumeAndPanningKeepTheirLowByte) {
    struct Step {
        const char* procedure;
        const char* text;
        RealisticInspection what;
        std::int32_t value;
    };
    const Step steps[] = {
        {"SetVolume", "300", InspectVolume, 44},
        {"VolUp", "", InspectVolume, 64},
        {"SetVolume", "-1", InspectVolume, 255},
        {"VolUp", "", InspectVolume, 255},
        {"SetVolume", "256", InspectVolume, 0},
        {"SetVolume", "12", InspectVolume, 12},
        {"VolDown", "", InspectVolume, 0},
        {"SetPanning", "200", InspectPanning, -56},
        {"SetPanning", "-128", InspectPanning, -127},
        {"SetPanning", "-20", InspectPanning, -20},
        {"ShuffleOn", "", InspectShuffle, 1},
        {"RepeatOn", "", InspectRepeat, 1},
        {"RepeatOff", "", InspectRepeat, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.procedure) + " " + step.text);
        Control(step.procedure, step.text);
        EXPECT_EQ(Inspect(step.what), step.value);
    }
}

TEST_F(RealisticStandin, StreamFactsInKilohertzAndKbpsOutlastAStop) {
    EXPECT_EQ(Value("GetSampleRate"), "0");
    EXPECT_EQ(Value("GetBitRate"), "0");
    EXPECT_EQ(Value("GetNumChannels"), "0");
    EXPECT_EQ(Value("GetTrackLength"), "0:0");
    Control("Play");
    EXPECT_EQ(Value("GetSampleRate"), "44");
    EXPECT_EQ(Value("GetBitRate"), "192");
    EXPECT_EQ(Value("GetNumChannels"), "2");
    EXPECT_EQ(Value("GetTrackLength"), "4:05");
    Control("PlayTrack", "5");
    Control("Stop");
    EXPECT_EQ(Value("GetSampleRate"), "22");
    EXPECT_EQ(Value("GetBitRate"), "64");
    EXPECT_EQ(Value("GetNumChannels"), "1");
    EXPECT_EQ(Value("GetTrackLength"), "1:35");
    EXPECT_EQ(Value("GetTrackPos"), "0:0");
    // A stream has no length.
    Control("PlayTrack", "4");
    EXPECT_EQ(Value("GetTrackLength"), "0:0");
}

TEST_F(RealisticStandin, SeekingMovesThePositionOnlyWhilePlaying) {
    Control("FastForward");
    EXPECT_EQ(Value("GetTrackPos"), "0:0");
    Control("Play");
    Control("FastForward");
    Control("Pause");
    int minutes = -1, seconds = -1;
    std::string position = Value("GetTrackPos");
    ASSERT_EQ(std::sscanf(position.c_str(), "%d:%d", &minutes, &seconds), 2) << position;
    // Two steps of 5 s, and whatever time passed between Play and Pause.
    EXPECT_EQ(minutes, 0);
    EXPECT_GE(seconds, 10);
    EXPECT_LT(seconds, 15);
    Control("Rewind");
    EXPECT_EQ(Value("GetTrackPos"), position);
}

TEST_F(RealisticStandin, FadeAndStopReturnsOnlyAfterTheFade) {
    Control("Play");
    DWORD before = GetTickCount();
    Control("FadeAndStop");
    DWORD waited = GetTickCount() - before;
    EXPECT_GE(waited, 1000u) << "FadeAndStop returned after " << waited << " ms";
    EXPECT_EQ(Value("GetPlayStatus"), "Stopped");
    EXPECT_EQ(Value("GetTrackName"), "Marla Quinn - Harbour Lights");
}

TEST_F(RealisticStandin, OpenLocationWaitsForItsDialogToClose) {
    DWORD before = GetTickCount();
    Control("OpenLocation");
    DWORD waited = GetTickCount() - before;
    // The stand-in's dialog closes itself after a second.
    EXPECT_GE(waited, 500u) << "OpenLocation returned after " << waited << " ms";
    EXPECT_EQ(Value("GetPlayStatus"), "Stopped");
}

TEST_F(RealisticStandin, CloseWinAmpEndsThePlayer) {
    Control("CloseWinAmp");
    EXPECT_EQ(WaitForSingleObject(standin.process.hProcess, 5000), WAIT_OBJECT_0);
    CallResult call = CallProcedure("GetPlayStatus", "kept");
    EXPECT_EQ(call.result, Continue);
    EXPECT_TRUE(Unchanged(call.buffer));
    EXPECT_TRUE(ErrorBoxes(notRunningText, 1));
}

}  // namespace
