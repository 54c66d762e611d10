// What a script gets from the real DLL when the player behaves like the real one:
// the stand-in in its realistic mode, started afresh for every test so that each
// begins at the player's start-up.
#include "tests/wine/harness/suite.h"
#include "tools/player-standin/realistic.h"

#include <cstdio>

namespace {

class RealisticStandin : public OwnStandin {
protected:
    void SetUp() override {
        OwnStandin::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartStandin("realistic", false));
    }

    std::string WindowTitle() const {
        char title[2048] = {};
        GetWindowTextA(standin.window, title, sizeof title);
        return title;
    }

    static std::int32_t Inspect(RealisticInspection what) {
        HWND inspection = FindWindowA(realisticInspectionClass, nullptr);
        EXPECT_NE(nullptr, inspection);
        return static_cast<std::int32_t>(SendMessageA(inspection, WM_USER, what, 0));
    }
};

TEST_F(RealisticStandin, IsFoundUnderThePlayersOwnSpellingOfTheClass) {
    char className[64] = {};
    GetClassNameA(standin.window, className, sizeof className);
    EXPECT_STREQ("Winamp v1.x", className);
    EXPECT_EQ("5092", Value("GetWinAmpVersion"));
    EXPECT_EQ("7", Value("GetNumTracks"));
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
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.procedure == nullptr ? "start-up" : step.procedure);
        if (step.procedure != nullptr) Control(step.procedure);
        EXPECT_EQ(step.status, Value("GetPlayStatus"));
        EXPECT_EQ(step.windowTitle, WindowTitle());
        EXPECT_EQ(step.trackName, Value("GetTrackName"));
    }
    EXPECT_TRUE(ErrorBoxes(notRunningText, 0));
}

TEST_F(RealisticStandin, TrackNumberGivenToPlayTrackPlaysTheSameEntry) {
    Control("Play");
    Control("Next");
    Control("Next");
    std::string number = Value("GetTrackNumber");
    EXPECT_EQ("3", number);
    Control("Prev");
    EXPECT_EQ("The Fenwicks - Paper Kites", Value("GetTrackName"));
    Control("PlayTrack", number);
    EXPECT_EQ(Value("GetTrackNumber"), number);
    EXPECT_EQ("Dr. Octavia - Slow Tide", Value("GetTrackName"));
    EXPECT_EQ("Playing", Value("GetPlayStatus"));

    // The player clamps what PlayTrack sends into its playlist; the last entry's
    // title is Japanese, so only its number is compared here.
    struct Case {
        const char* text;
        const char* number;
        const char* trackName;  // nullptr: not compared
    };
    const Case cases[] = {
        {"0", "1", "Marla Quinn - Harbour Lights"},
        {"99", "7", nullptr},
        {"", "1", "Marla Quinn - Harbour Lights"},
        {"-2147483648", "7", nullptr},  // 1 less wraps to the largest entry
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Control("PlayTrack", c.text);
        EXPECT_EQ(c.number, Value("GetTrackNumber"));
        if (c.trackName != nullptr) {
            EXPECT_EQ(c.trackName, Value("GetTrackName"));
        }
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
        EXPECT_EQ(step.value, Inspect(step.what));
    }
}

TEST_F(RealisticStandin, StreamFactsInKilohertzAndKbpsOutlastAStop) {
    EXPECT_EQ("0", Value("GetSampleRate"));
    EXPECT_EQ("0", Value("GetBitRate"));
    EXPECT_EQ("0", Value("GetNumChannels"));
    // Stopped, even before the first play: the length of the entry at the playlist position.
    EXPECT_EQ("4:05", Value("GetTrackLength"));
    Control("Play");
    EXPECT_EQ("44", Value("GetSampleRate"));
    EXPECT_EQ("192", Value("GetBitRate"));
    EXPECT_EQ("2", Value("GetNumChannels"));
    EXPECT_EQ("4:05", Value("GetTrackLength"));
    Control("PlayTrack", "5");
    Control("Stop");
    EXPECT_EQ("22", Value("GetSampleRate"));
    EXPECT_EQ("64", Value("GetBitRate"));
    EXPECT_EQ("1", Value("GetNumChannels"));
    EXPECT_EQ("1:35", Value("GetTrackLength"));
    EXPECT_EQ("0:0", Value("GetTrackPos"));
    // A stream has no length.
    Control("PlayTrack", "4");
    EXPECT_EQ("0:0", Value("GetTrackLength"));
}

TEST_F(RealisticStandin, SeekingMovesThePositionWhilePlayingOrPaused) {
    Control("FastForward");
    EXPECT_EQ("0:0", Value("GetTrackPos"));
    DWORD started = GetTickCount();
    Control("Play");
    Control("FastForward");
    Control("Pause");
    const int played = static_cast<int>((GetTickCount() - started) / 1000);
    // Two steps of 5 s, and whatever time passed between Play and Pause.
    int seconds = SecondsOf(Value("GetTrackPos"));
    EXPECT_GE(seconds, 10);
    EXPECT_LE(seconds, 10 + played + 1);
    Control("Rewind");
    EXPECT_EQ(SecondsOf(Value("GetTrackPos")), seconds - 10);
    EXPECT_EQ("Paused", Value("GetPlayStatus"));
    // Play resumes the pause where it was.
    started = GetTickCount();
    Control("Play");
    EXPECT_EQ("Playing", Value("GetPlayStatus"));
    const int resumed = SecondsOf(Value("GetTrackPos")) - (seconds - 10);
    EXPECT_GE(resumed, 0);
    EXPECT_LE(resumed, static_cast<int>((GetTickCount() - started) / 1000) + 1);
}

TEST_F(RealisticStandin, FadeAndStopReturnsOnlyAfterTheFadeAndOnlyFadesWhilePlaying) {
    // Stopped: nothing happens, not even the start-up title goes.
    Control("FadeAndStop");
    EXPECT_EQ("Winamp 5.9.2 Build 10042", WindowTitle());
    Control("Play");
    DWORD before = GetTickCount();
    Control("FadeAndStop");
    DWORD waited = GetTickCount() - before;
    // 256 sleeps of 8 ms and one of 100 ms; less one tick of the clock that measures.
    EXPECT_GE(waited, 2148u - 16) << "FadeAndStop returned after " << waited << " ms";
    EXPECT_EQ("Stopped", Value("GetPlayStatus"));
    EXPECT_EQ("Marla Quinn - Harbour Lights", Value("GetTrackName"));
}

// A host in a routine that must not be held up passes nopause: the command is posted, and
// the call returns while the player still fades (2,148 ms); the fade happens all the same.
TEST_F(RealisticStandin, FadeAndStopWithNopauseReturnsLongBeforeTheFadeEnds) {
    Control("Play");
    DataBuffer buffer;
    Fill(buffer, "");
    DWORD before = GetTickCount();
    wine_host::CallOutcome outcome = wine_host::CallWithNopause(wine_host::ExportByName(tinderbolt, "FadeAndStop"),
                                                                ownerWindow, buffer.bytes.data());
    DWORD took = GetTickCount() - before;
    EXPECT_EQ(Continue, outcome.result);
    EXPECT_EQ(0, outcome.stackOffset);
    EXPECT_TRUE(Unchanged(buffer));
    // The fade alone holds the player's thread for at least 2,148 ms, and a sent command
    // would have held this thread for all of it: a bound of the player's, not the machine's.
    EXPECT_LT(took, 2148u - 16) << "FadeAndStop with nopause held the host for " << took << " ms";
    // The posted command is carried out all the same. A request sent now may come before
    // it (the player takes sent messages before posted ones), so ask until it has stopped.
    std::string status;
    wine_host::WaitUntil([&] { return (status = Value("GetPlayStatus")) == "Stopped"; });
    EXPECT_EQ("Stopped", status);
}

TEST_F(RealisticStandin, RestartTakesTheWindowAwayDuringTheCallAndANewOneComesUp) {
    HWND before = standin.window;
    Control("Play");
    Control("Restart");
    EXPECT_FALSE(IsWindow(before));
    standin.window = wine_host::WaitForPlayerWindow(wine_host::patienceMs);
    ASSERT_NE(nullptr, standin.window) << "no window came back";
    EXPECT_NE(standin.window, before);
    // The new window exists a moment before the player gives it its title.
    wine_host::WaitUntil([&] { return !WindowTitle().empty(); });
    EXPECT_EQ("Winamp 5.9.2 Build 10042", WindowTitle());
    EXPECT_EQ("Stopped", Value("GetPlayStatus"));
    EXPECT_EQ(".2 Build 10042", Value("GetTrackName"));
    EXPECT_TRUE(ErrorBoxes(notRunningText, 0));
}

TEST_F(RealisticStandin, RawCommandIdsCountByTheirLowSixteenBits) {
    Control("RawCommand", "105581");  // 0x19C6D: Play in the low word
    EXPECT_EQ("Playing", Value("GetPlayStatus"));
}

// A window of the stand-in's process with this title, other than its main window.
bool StandinHasWindow(const wine_host::Standin& standin, const char* title) {
    for (HWND window = FindWindowExA(nullptr, nullptr, nullptr, title); window != nullptr;
         window = FindWindowExA(nullptr, window, nullptr, title)) {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        if (process == standin.process.dwProcessId && window != standin.window) return true;
    }
    return false;
}

TEST_F(RealisticStandin, JumpAndSkinWindowsOpenWithoutHoldingTheCall) {
    Control("OpenJumpToFile");
    EXPECT_TRUE(StandinHasWindow(standin, "Jump to file"));
    Control("OpenSkinSelector");
    EXPECT_TRUE(StandinHasWindow(standin, "Skin selector"));
    // Jump-to-time only while a seekable track plays.
    Control("OpenJumpToTime");
    EXPECT_FALSE(StandinHasWindow(standin, "Jump to time"));
    Control("Play");
    Control("OpenJumpToTime");
    EXPECT_TRUE(StandinHasWindow(standin, "Jump to time"));
}

// "effects off", as the benchmark sets it: the player answers and its state changes as
// ever, but it holds no sender through a fade, opens no window, and neither restarts
// nor closes.
TEST_F(RealisticStandin, WithEffectsOffKeepsItsStateButStaysAndOpensNothing) {
    ASSERT_TRUE(wine_host::ControlStandin(standin, "effects off"));
    EXPECT_FALSE(wine_host::ControlStandin(standin, "effects maybe"));
    HWND before = standin.window;
    Control("Play");
    Control("FadeAndStop");
    EXPECT_EQ("Stopped", Value("GetPlayStatus"));
    Control("Play");
    Control("Restart");
    EXPECT_EQ(before, wine_host::FindPlayerWindow());
    EXPECT_EQ("Stopped", Value("GetPlayStatus"));  // the player went through its restart
    Control("OpenJumpToFile");
    EXPECT_FALSE(StandinHasWindow(standin, "Jump to file"));
    Control("CloseWinAmp");
    EXPECT_TRUE(IsWindow(before));
    EXPECT_EQ("5092", Value("GetWinAmpVersion"));
    EXPECT_TRUE(ErrorBoxes(notRunningText, 0));
}

DWORD WINAPI OpenLocationFromAnotherThread(LPVOID window) {
    SendMessageA(static_cast<HWND>(window), WM_COMMAND, 40155, 0);
    return 0;
}

int CountOpenDialogs(DWORD processId) {
    int count = 0;
    for (HWND dialog = FindWindowExA(nullptr, nullptr, "#32770", nullptr); dialog != nullptr;
         dialog = FindWindowExA(nullptr, dialog, "#32770", nullptr)) {
        DWORD process = 0;
        GetWindowThreadProcessId(dialog, &process);
        if (process == processId) ++count;
    }
    return count;
}

TEST_F(RealisticStandin, OpenLocationOpensNoSecondDialogWhileOneIsOpen) {
    // Open far longer than a loaded machine needs between the two requests.
    ASSERT_TRUE(wine_host::ControlStandin(standin, "dialogs 20000"));
    HANDLE first = CreateThread(nullptr, 0, OpenLocationFromAnotherThread, standin.window, 0, nullptr);
    ASSERT_NE(nullptr, first);
    wine_host::WaitUntil([&] { return CountOpenDialogs(standin.process.dwProcessId) != 0; });
    ASSERT_EQ(1, CountOpenDialogs(standin.process.dwProcessId));
    // The second request comes back while the first dialog still holds its sender.
    Control("OpenLocation");
    EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(first, 0));
    EXPECT_EQ(1, CountOpenDialogs(standin.process.dwProcessId));
    // The test closes the dialog as a user would, and the first request comes back.
    PostMessageA(FindWindowA("#32770", "Winamp stand-in dialog"), WM_COMMAND, IDOK, 0);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(first, wine_host::patienceMs));
    CloseHandle(first);
}

TEST_F(RealisticStandin, TitleOptionsAsTheUserSetsThem) {
    Control("Play");
    ASSERT_TRUE(wine_host::ControlStandin(standin, "numbering off"));
    EXPECT_EQ("Marla Quinn - Harbour Lights - Winamp", WindowTitle());
    ASSERT_TRUE(wine_host::ControlStandin(standin, "numbering on"));
    ASSERT_TRUE(wine_host::ControlStandin(standin, "scrolling on"));
    const std::string caption = "1. Marla Quinn - Harbour Lights - Winamp";
    const std::string scrolled = WindowTitle();
    ASSERT_GE(scrolled.size(), caption.size() + 5) << scrolled;
    EXPECT_EQ(" *** " + caption, scrolled.substr(scrolled.size() - caption.size() - 5));
    ASSERT_TRUE(wine_host::ControlStandin(standin, "scrolling off"));
    EXPECT_EQ(caption, WindowTitle());
    EXPECT_FALSE(wine_host::ControlStandin(standin, "scrolling sideways"));
}

TEST_F(RealisticStandin, OpenLocationWaitsForItsDialogToClose) {
    DWORD before = GetTickCount();
    Control("OpenLocation");
    DWORD waited = GetTickCount() - before;
    // The stand-in's dialog closes itself after a second.
    EXPECT_GE(waited, 500u) << "OpenLocation returned after " << waited << " ms";
    EXPECT_EQ("Stopped", Value("GetPlayStatus"));
}

TEST_F(RealisticStandin, CloseWinAmpEndsThePlayer) {
    Control("CloseWinAmp");
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(standin.process.hProcess, wine_host::patienceMs));
    CallResult call = CallProcedure("GetPlayStatus", "kept");
    EXPECT_EQ(Continue, call.result);
    EXPECT_TRUE(Unchanged(call.buffer));
    EXPECT_TRUE(ErrorBoxes(notRunningText, 1));
}

}  // namespace

namespace {

// Reads a text that the player answered as a pointer into its memory, a character at
// a time up to the terminator, as another process has to.
template <typename Character>
std::basic_string<Character> ReadPlayerText(const wine_host::Standin& standin, LRESULT pointer) {
    std::basic_string<Character> text;
    for (std::size_t i = 0; i < 4096; ++i) {
        Character character = 0;
        SIZE_T read = 0;
        const auto* at = reinterpret_cast<const Character*>(pointer) + i;
        if (!ReadProcessMemory(standin.process.hProcess, at, &character, sizeof character, &read) || character == 0)
            break;
        text.push_back(character);
    }
    return text;
}

LRESULT Ask(const wine_host::Standin& standin, std::uint32_t code, std::uint32_t argument = 0) {
    return SendMessageA(standin.window, WM_USER, argument, code);
}

const wchar_t cyrillicTitle[] =
    L"\x041C\x0438\x0440\x0430 \x0421\x043E\x043A\x043E\x043B\x043E\x0432\x0430 - "
    L"\x0411\x0435\x043B\x044B\x0435 \x043D\x043E\x0447\x0438";
const wchar_t japaneseFile[] = L"C:\\Music\\\x9752\x8449\x30DF\x30CA\\\x590F\x306E\x96E8.flac";

}  // namespace

TEST_F(RealisticStandin, TitlesAndFilesAnswerAsPointersIntoThePlayersMemory) {
    EXPECT_EQ(cyrillicTitle, ReadPlayerText<wchar_t>(standin, Ask(standin, 213, 5)));
    EXPECT_EQ(japaneseFile, ReadPlayerText<wchar_t>(standin, Ask(standin, 214, 6)));
    EXPECT_EQ("C:\\Music\\Marla Quinn\\Harbour Lights.mp3", ReadPlayerText<char>(standin, Ask(standin, 211, 0)));
    EXPECT_EQ("Dr. Octavia - Slow Tide", ReadPlayerText<char>(standin, Ask(standin, 212, 2)));
    // 8-bit: what the ANSI code page makes of a Cyrillic title.
    char ansi[128] = {};
    WideCharToMultiByte(CP_ACP, 0, cyrillicTitle, -1, ansi, sizeof ansi, nullptr, nullptr);
    EXPECT_EQ(ansi, ReadPlayerText<char>(standin, Ask(standin, 212, 5)));
    for (std::uint32_t code : {211u, 212u, 213u, 214u}) EXPECT_EQ(0, Ask(standin, code, 7)) << code;

    // The current entry: before the first play, the one at the playlist position.
    EXPECT_EQ(L"Marla Quinn - Harbour Lights", ReadPlayerText<wchar_t>(standin, Ask(standin, 3034)));
    Control("PlayTrack", "6");
    EXPECT_EQ(cyrillicTitle, ReadPlayerText<wchar_t>(standin, Ask(standin, 3034)));
    Control("PlayTrack", "7");
    EXPECT_EQ(japaneseFile, ReadPlayerText<wchar_t>(standin, Ask(standin, 3031)));
    EXPECT_TRUE(ErrorBoxes(notRunningText, 0));
}

TEST_F(RealisticStandin, AnswersTheQueriesThatScriptsOnTimersUse) {
    struct Case {
        std::uint32_t code, argument;
        LRESULT answer;
    };
    const Case startup[] = {
        {122, static_cast<std::uint32_t>(-666), 200},
        {123, static_cast<std::uint32_t>(-666), 0},
        {250, 0, 0},
        {251, 0, 0},
        {105, 2, 245000},
        {106, 1000, -1},
        {126, 5, 0},
        {3035, 0, 1},
    };
    for (const Case& c : startup) EXPECT_EQ(c.answer, Ask(standin, c.code, c.argument)) << c.code;
    Control("Play");
    Control("ShuffleOn");
    Control("SetVolume", "77");
    const Case playing[] = {
        {122, static_cast<std::uint32_t>(-666), 77},
        {250, 0, 1},
        {106, 60000, 0},
        {126, 5, 44100},
    };
    for (const Case& c : playing) EXPECT_EQ(c.answer, Ask(standin, c.code, c.argument)) << c.code;
    EXPECT_EQ(60, SecondsOf(Value("GetTrackPos")));
}
