// The media-session procedures on the real DLL under Wine, against the fake provider
// (tools/media-provider) that the prefix registers as the system's media-session class.
// Tested here under Wine only: Wine has no media sessions of its own, and makes no
// apartment proxies, so apartment faults can't show here (they are tested natively).
#include "tests/wine/harness/media_world.h"
#include "tests/wine/harness/suite.h"

#include <objbase.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

const char* const mediaProcedures[] = {
    "GetMediaApp",      "GetMediaStatus",   "GetMediaTitle",  "GetMediaArtist", "GetMediaAlbum", "GetMediaPosMs",
    "GetMediaLengthMs", "GetMediaSessions", "SelectMediaApp", "MediaPlay",      "MediaPause",    "MediaPlayPause",
    "MediaStop",        "MediaNext",        "MediaPrev",      "MediaSeekTo",
};

// A copy of the DLL under a name of its own, loaded afresh: a module with none of the
// media state that earlier tests left (a worker, a snapshot, a failure held for a
// minute). The suite's calls go to it while it lives.
class FreshLibrary {
public:
    FreshLibrary() : previous(tinderbolt) {
        static int copies = 0;
        char original[MAX_PATH] = {};
        GetModuleFileNameA(previous, original, MAX_PATH);
        name = "Tinderbolt-media-" + std::to_string(++copies) + ".dll";
        path = wine_host::scratchDirectory + "\\" + name;
        if (CopyFileA(original, path.c_str(), FALSE)) module = LoadLibraryA(path.c_str());
        if (module != nullptr) tinderbolt = module;
    }
    ~FreshLibrary() {
        tinderbolt = previous;
        if (module != nullptr) FreeLibrary(module);
    }
    FreshLibrary(const FreshLibrary&) = delete;
    FreshLibrary& operator=(const FreshLibrary&) = delete;

    // Frees it as a host does, leaving the suite's library in charge.
    void Free() {
        tinderbolt = previous;
        FreeLibrary(module);
        module = nullptr;
    }
    void Reload() {
        module = LoadLibraryA(path.c_str());
        if (module != nullptr) tinderbolt = module;
    }
    bool Mapped() const { return GetModuleHandleA(name.c_str()) != nullptr; }
    // Waits up to timeoutMs for the module to be unmapped.
    bool UnmappedWithin(DWORD timeoutMs) const {
        const DWORD start = GetTickCount();
        while (Mapped() && GetTickCount() - start < timeoutMs) Sleep(10);
        return !Mapped();
    }

    HMODULE module = nullptr;

private:
    HMODULE previous;
    std::string name, path;
};

// UnloadDll(mTimeout), as a host calls it before it frees the library.
bool CallUnloadDll(int timeout, int* answer) {
    FARPROC unload = wine_host::ExportByName(tinderbolt, "UnloadDll");
    if (unload == nullptr) return false;
    *answer = reinterpret_cast<int(WINAPI*)(int)>(reinterpret_cast<void*>(unload))(timeout);
    return true;
}

// A host that reads UTF-8 (7.85) with the suite's buffer, in a fresh copy of the library.
class MediaSessions : public WineTest {
protected:
    void SetUp() override {
        WineTest::SetUp();
        library = new FreshLibrary;
        ASSERT_NE(nullptr, library->module) << "the library's copy did not load";
        HostHandshake(7, 85, DataBuffer::capacity);
    }
    void TearDown() override {
        int answer;
        CallUnloadDll(0, &answer);
        delete library;
        EXPECT_TRUE(ErrorBoxes(notRunningText, 0)) << "a media procedure showed a box";
        WineTest::TearDown();
    }
    // A new world for the provider; the next call then finds the snapshot older than
    // the 250 ms for which one is served as it stands.
    void Step(const std::string& script) {
        media_world::WriteScript(script);
        Sleep(300);
    }

    FreshLibrary* library = nullptr;
};

using media_world::playerAndBrowser;

TEST_F(MediaSessions, APlayingAppComesBeforeTheCurrentPausedBrowser) {
    Step(std::string("current 0\n") + playerAndBrowser);
    EXPECT_EQ("Spotify.exe", Value("GetMediaApp"));
    EXPECT_EQ("Playing", Value("GetMediaStatus"));
    EXPECT_EQ("Harbour Lights", Value("GetMediaTitle"));
    EXPECT_EQ("Marla Quinn", Value("GetMediaArtist"));
    EXPECT_EQ("Tidewater", Value("GetMediaAlbum"));
    EXPECT_EQ("245000", Value("GetMediaLengthMs"));
    EXPECT_EQ("chrome: Paused | Spotify.exe: Playing", Value("GetMediaSessions"));

    // Named, case aside, by any part of its id: chosen while it exists.
    EXPECT_EQ("chrome", Value("SelectMediaApp", "HROM"));
    EXPECT_EQ("New Tab", Value("GetMediaTitle"));
    EXPECT_EQ("Paused", Value("GetMediaStatus"));
    EXPECT_EQ("", Value("GetMediaArtist")) << "no artist: the null string";
    EXPECT_EQ("Spotify.exe", Value("SelectMediaApp", "")) << "an empty text goes back to automatic";
    EXPECT_EQ("Harbour Lights", Value("GetMediaTitle"));
}

TEST_F(MediaSessions, TheSessionIsChosenByTheRulesInTurn) {
    const struct {
        const char* rule;
        const char* script;
        const char* app;
    } cases[] = {
        {"the current session while it plays", "current 1\nsession A\nstatus Playing\nsession B\nstatus Playing\n",
         "B"},
        {"else the first playing one",
         "current 0\nsession A\nstatus Paused\nsession B\nstatus Stopped\n"
         "session C\nstatus Playing\nsession D\nstatus Playing\n",
         "C"},
        {"else the current one", "current 1\nsession A\nstatus Paused\nsession B\nstatus Stopped\n", "B"},
        {"else the first one", "current none\nsession A\nstatus Stopped\nsession B\nstatus Paused\n", "A"},
        {"no session", "current none\n", ""},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.rule);
        Step(row.script);
        EXPECT_EQ(row.app, Value("GetMediaApp"));
    }
    // A named app that is gone: the rules again.
    Step("session A\nstatus Playing\nsession B\nstatus Paused\n");
    EXPECT_EQ("B", Value("SelectMediaApp", "b"));
    Step("session A\nstatus Playing\n");
    EXPECT_EQ("A", Value("GetMediaApp"));
}

TEST_F(MediaSessions, UnicodeTitlesArriveAndLineBreaksAreBlanked) {
    // "Café — 🎵" then CR LF and a command of the app's choosing, a tab in the artist.
    Step(
        "session Spotify.exe\n"
        "  status Playing\n"
        "  title Caf\xc3\xa9 \xe2\x80\x94 \xf0\x9f\x8e\xb5\\r\\n/quit bye\n"
        "  artist Marla\\tQuinn\\u007f\n"
        "  album \xd0\x91\xd0\xb5\xd0\xbb\xd1\x8b\xd0\xb5 \xd0\xbd\xd0\xbe\xd1\x87\xd0\xb8\n");
    EXPECT_EQ("Caf\xc3\xa9 \xe2\x80\x94 \xf0\x9f\x8e\xb5  /quit bye", Value("GetMediaTitle"));
    EXPECT_EQ("Marla Quinn ", Value("GetMediaArtist"));
    EXPECT_EQ("\xd0\x91\xd0\xb5\xd0\xbb\xd1\x8b\xd0\xb5 \xd0\xbd\xd0\xbe\xd1\x87\xd0\xb8", Value("GetMediaAlbum"));
    // A host without the handshake reads ANSI: still no line break.
    HostHandshake(6, 31);
    const std::string ansi = Value("GetMediaTitle");
    EXPECT_EQ(std::string::npos, ansi.find_first_of("\r\n")) << ansi;
    EXPECT_EQ(0u, ansi.find("Caf\xe9 ")) << ansi;
}

int MsOf(const std::string& text) {
    return std::atoi(text.c_str());
}

TEST_F(MediaSessions, ThePositionRunsOnFromTheLastUpdateWhilePlaying) {
    // Updated 3 s before the provider read the script: 60 s then, 63 s and however long
    // the step took (measured, with a tick to spare) now; at twice the rate, twice that.
    for (int rate : {1, 2}) {
        SCOPED_TRACE(rate);
        const DWORD before = GetTickCount();
        Step("session Spotify.exe\nstatus Playing\nend-ms 245000\nposition-ms 60000\nupdated-ms-ago 3000\nrate " +
             std::to_string(rate) + "\n");
        const int position = MsOf(Value("GetMediaPosMs"));
        const int took = static_cast<int>(GetTickCount() - before) + 32;
        EXPECT_GE(position, 60000 + 3000 * rate);
        EXPECT_LE(position, 60000 + (3000 + took) * rate);
    }

    const struct {
        const char* what;
        const char* script;
        const char* position;
        const char* length;
    } cases[] = {
        {"paused: as it stands", "status Paused\nend-ms 245000\nposition-ms 60000\nupdated-ms-ago 3000\n", "60000",
         "245000"},
        {"held at the end", "status Playing\nend-ms 245000\nposition-ms 244000\nupdated-ms-ago 5000\n", "245000",
         "245000"},
        {"an update time of 0 is now", "status Playing\nend-ms 245000\nposition-ms 60000\nupdated-filetime 0\n",
         "60000", "245000"},
        {"an update in the future is now", "status Playing\nend-ms 245000\nposition-ms 60000\nupdated-ms-ago -9000\n",
         "60000", "245000"},
        {"both from the start", "status Paused\nstart-ms 5000\nend-ms 245000\nposition-ms 60000\n", "55000", "240000"},
        {"no timeline where the end is not after the start", "status Paused\nend-ms 0\nposition-ms 60000\n", "", ""},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        Step(std::string("session Spotify.exe\n") + row.script);
        EXPECT_EQ(row.position, Value("GetMediaPosMs"));
        EXPECT_EQ(row.length, Value("GetMediaLengthMs"));
    }
}

TEST_F(MediaSessions, ControlsGoToTheChosenSessionAndAnswerAsTheAppDoes) {
    // A track long enough for the seek below.
    Step(std::string(playerAndBrowser) + "  refuse Next\n  end-ms 200000000\n");
    const struct {
        const char* name;
        const char* entryText;
        const char* answer;
    } cases[] = {
        {"MediaPlay", "", "1"},
        {"MediaNext", "", "0"},
        {"MediaPause", "", "1"},
        {"MediaPlayPause", "", "1"},
        {"MediaStop", "", "1"},
        {"MediaPrev", "", "1"},
        // 125099989 ms is 1250999890000 ticks: above 2^32, with both halves in use.
        {"MediaSeekTo", "125099989", "1"},
    };
    for (const auto& row : cases) EXPECT_EQ(row.answer, Value(row.name, row.entryText)) << row.name;
    // The chosen session is the playing one, the second; the seek's INT64 arrived whole.
    const std::vector<std::string> expected = {"Play 1 0 0",
                                               "Next 1 0 0",
                                               "Pause 1 0 0",
                                               "TogglePlayPause 1 0 0",
                                               "Stop 1 0 0",
                                               "Previous 1 0 0",
                                               "Position 1 1250999890000 0"};
    EXPECT_EQ(expected, media_world::Requests());

    Step("session Spotify.exe\nstatus Playing\nrefuse all\n");
    EXPECT_EQ("0", Value("MediaPlay"));
    EXPECT_EQ("0", Value("MediaSeekTo", "1000"));
    Step("current none\n");
    EXPECT_EQ("", Value("MediaPlay")) << "no session: nothing to ask";
}

// The bounds are loose on purpose: they tell a deadline from no wait and from none, on
// a machine however loaded (the lower one is the library's own timer).
TEST_F(MediaSessions, AnOperationThatNeverCompletesGivesTheEmptyTextWithinAboutTwoSeconds) {
    const struct {
        const char* what;
        const char* script;
        const char* procedure;
    } cases[] = {
        {"the media properties", "session Spotify.exe\nstatus Playing\ntitle Harbour Lights\nproperties never\n",
         "GetMediaTitle"},
        {"a control", "session Spotify.exe\nstatus Playing\ncontrols never\n", "MediaPlay"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        Step(row.script);
        const DWORD before = GetTickCount();
        EXPECT_EQ("", Value(row.procedure));
        const DWORD took = GetTickCount() - before;
        EXPECT_GE(took, 1000u);
        EXPECT_LE(took, 10000u);
    }
}

TEST_F(MediaSessions, AManagerThatNeverComesGivesTheEmptyTextAndIsNotAwaitedAgainAtOnce) {
    Step("request never\nsession Spotify.exe\nstatus Playing\n");
    DWORD before = GetTickCount();
    EXPECT_EQ("", Value("GetMediaApp"));
    const DWORD took = GetTickCount() - before;
    EXPECT_GE(took, 1000u);
    EXPECT_LE(took, 10000u);
    // Media sessions that could not be had are not tried again at once: five calls
    // take far less than the 10 s that five waits would.
    before = GetTickCount();
    for (int i = 0; i < 5; ++i) EXPECT_EQ("", Value("GetMediaTitle"));
    EXPECT_LE(GetTickCount() - before, 5000u);
}

TEST_F(MediaSessions, WithNoProviderRegisteredEveryMediaProcedureAnswersEmptyAndTheRestWorks) {
    const media_world::Registration registration = media_world::Registered();
    media_world::WriteScript(playerAndBrowser);
    media_world::Unregister();
    const DWORD before = GetTickCount();
    for (const char* name : mediaProcedures) {
        SCOPED_TRACE(name);
        CallResult call = CallProcedure(name, "5000");
        EXPECT_EQ(ReturnValue, call.result);
        EXPECT_TRUE(Holds(call.buffer, ""));
    }
    // At once: far less than the 2 s that a wait of each would take.
    EXPECT_LE(GetTickCount() - before, 16000u);
    media_world::Register(registration);
    EXPECT_EQ("0", Value("IsPlayerRunning"));
    EXPECT_FALSE(Value("GetTinderboltVersion").empty());
    EXPECT_EQ(media_world::Registered().path32, registration.path32);
}

// The host's UI thread is in a single-threaded apartment; the calls must work there and
// leave it so. (Under Wine a wait on such a thread can't deadlock the way it can on
// Windows, so this shows the calls and the apartment, not the absence of a deadlock.)
struct ApartmentCalls {
    std::string title, play;
    HRESULT enteredSta = winrtFailed;
    HRESULT mtaAfterwards = winrtOk;
};

void CallFromTheHostsThread(void* context) {
    ApartmentCalls* calls = static_cast<ApartmentCalls*>(context);
    DataBuffer title;
    Fill(title, "");
    wine_host::CallLikeHost(wine_host::ExportByName(tinderbolt, "GetMediaTitle"), ownerWindow, title.bytes.data());
    calls->title = TextOf(title);
    DataBuffer play;
    Fill(play, "");
    wine_host::CallLikeHost(wine_host::ExportByName(tinderbolt, "MediaPlay"), ownerWindow, play.bytes.data());
    calls->play = TextOf(play);
    // Still single-threaded: entering the MTA now is refused.
    calls->mtaAfterwards = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    if (SUCCEEDED(calls->mtaAfterwards)) CoUninitialize();
}

DWORD WINAPI EnterStaAndCall(void* context) {
    ApartmentCalls* calls = static_cast<ApartmentCalls*>(context);
    calls->enteredSta = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    CallFromTheHostsThread(context);
    if (SUCCEEDED(calls->enteredSta)) CoUninitialize();
    return 0;
}

TEST_F(MediaSessions, CallsFromASingleThreadedApartmentWorkAndLeaveItSo) {
    Step(playerAndBrowser);
    ApartmentCalls calls;
    HANDLE thread = CreateThread(nullptr, 0, EnterStaAndCall, &calls, 0, nullptr);
    ASSERT_NE(nullptr, thread);
    WaitForSingleObject(thread, 10000);
    CloseHandle(thread);
    EXPECT_EQ(S_OK, calls.enteredSta);
    EXPECT_EQ("Harbour Lights", calls.title);
    EXPECT_EQ("1", calls.play);
    EXPECT_EQ(RPC_E_CHANGED_MODE, calls.mtaAfterwards) << "the library changed the host thread's apartment";
}

TEST_F(MediaSessions, UnloadDllStopsTheWorkerAndTheLibraryIsFreed) {
    Step(playerAndBrowser);
    EXPECT_EQ("Harbour Lights", Value("GetMediaTitle"));  // the worker runs
    int answer = -1;
    const DWORD before = GetTickCount();
    ASSERT_TRUE(CallUnloadDll(0, &answer)) << "no UnloadDll export";
    EXPECT_LE(GetTickCount() - before, 10000u);  // the worker's 2 s at most, with room for a loaded machine
    EXPECT_EQ(1, answer);
    library->Free();
    EXPECT_TRUE(library->UnmappedWithin(3000)) << "the worker still holds the library";
}

// A host that frees the library without UnloadDll while the worker runs: the worker's
// own reference keeps the code mapped until it leaves, and nothing crashes meanwhile.
TEST_F(MediaSessions, FreedWithoutUnloadDllWhileTheWorkerRunsTheProcessGoesOn) {
    Step(playerAndBrowser);
    EXPECT_EQ("Harbour Lights", Value("GetMediaTitle"));
    HMODULE module = library->module;
    library->Free();
    Sleep(500);
    EXPECT_TRUE(library->Mapped()) << "the worker let the library go while it runs";
    // Loaded again it is the same module, and its worker still answers.
    library->Reload();
    EXPECT_EQ(module, library->module);
    EXPECT_EQ("Harbour Lights", Value("GetMediaTitle"));
}


TEST_F(MediaSessions, TheTimelineCountsFromItsStartAndASeekStaysInTheSeekSpan) {
    Step(
        "session Spotify.exe\nstatus Paused\nstart-ms 10000\nend-ms 250000\nposition-ms 70000\n"
        "min-seek-ms 15000\nmax-seek-ms 200000\n");
    EXPECT_EQ("60000", Value("GetMediaPosMs"));
    EXPECT_EQ("240000", Value("GetMediaLengthMs"));
    for (const char* ms : {"100000", "1000", "500000"}) EXPECT_EQ("1", Value("MediaSeekTo", ms)) << ms;
    const std::vector<std::string> expected = {"Position 0 1100000000 0", "Position 0 150000000 0",
                                               "Position 0 2000000000 0"};
    EXPECT_EQ(expected, media_world::Requests());
}

TEST_F(MediaSessions, APriorityListOfApps) {
    const char* const three =
        "session Spotify.exe\nstatus Paused\nsession chrome\nstatus Playing\n"
        "session MSEdge\nstatus Playing\n";
    Step(three);
    EXPECT_EQ("Spotify.exe", Value("SelectMediaApp", "Spotify,*,-chrome"));
    Step("session chrome\nstatus Playing\nsession MSEdge\nstatus Playing\n");
    EXPECT_EQ("MSEdge", Value("GetMediaApp")) << "no Spotify: any other, never chrome";
    Step("session chrome\nstatus Playing\n");
    EXPECT_EQ("", Value("GetMediaApp"));
    EXPECT_EQ("", Value("MediaPlay"));
    EXPECT_TRUE(media_world::Requests().empty()) << "chrome was asked";
    Step(three);
    EXPECT_EQ("chrome", Value("SelectMediaApp", "")) << "automatic again";
}

TEST_F(MediaSessions, BeyondSixteenSessionsTheCurrentAndThePlayingAreKept) {
    std::string script = "current 20\n", expected;
    for (int i = 0; i < 21; ++i) {
        const std::string app = std::string("Tab") + static_cast<char>('A' + i);
        script += "session " + app + "\nstatus " + (i == 18 ? "Playing" : "Paused") + "\n";
        if (i < 14 || i == 18 || i == 20)
            expected += (expected.empty() ? "" : " | ") + app + (i == 18 ? ": Playing" : ": Paused");
    }
    Step(script);
    EXPECT_EQ(expected, Value("GetMediaSessions"));
    EXPECT_EQ("TabS", Value("GetMediaApp"));
}

// Eight host threads asking for controls at once: every call gets its own answer, and
// every request reached the app once.
struct ControlCalls {
    int index;
    std::vector<std::string> answers;
};
constexpr int controlCallsEach = 25;

DWORD WINAPI CallControls(void* context) {
    ControlCalls* calls = static_cast<ControlCalls*>(context);
    for (int i = 0; i < controlCallsEach; ++i) {
        DataBuffer buffer;
        Fill(buffer, "");
        const char* name = (calls->index + i) % 2 == 0 ? "MediaNext" : "MediaPause";
        // Called directly: the harness's checked call keeps its registers in one place for all threads.
        typedef int(WINAPI * Procedure)(HWND, HWND, char*, char*, BOOL, BOOL);
        reinterpret_cast<Procedure>(reinterpret_cast<void*>(wine_host::ExportByName(tinderbolt, name)))(
            ownerWindow, nullptr, buffer.bytes.data(), nullptr, FALSE, FALSE);
        calls->answers.push_back(TextOf(buffer));
    }
    return 0;
}

TEST_F(MediaSessions, EightThreadsOfControlsEachGetTheirAnswer) {
    Step("session Spotify.exe\nstatus Playing\ncontrols ms 2\nrefuse Pause\n");
    ControlCalls calls[8];
    HANDLE threads[8];
    for (int i = 0; i < 8; ++i) {
        calls[i].index = i;
        threads[i] = CreateThread(nullptr, 0, CallControls, &calls[i], 0, nullptr);
        ASSERT_NE(nullptr, threads[i]);
    }
    EXPECT_EQ(WAIT_OBJECT_0, WaitForMultipleObjects(8, threads, TRUE, 600000));
    for (HANDLE thread : threads) CloseHandle(thread);
    for (const ControlCalls& c : calls)
        for (int i = 0; i < controlCallsEach; ++i)
            EXPECT_EQ((c.index + i) % 2 == 0 ? "1" : "0", c.answers[i]) << "thread " << c.index << ", call " << i;
    EXPECT_EQ(8u * controlCallsEach, media_world::Requests().size());
}

// The host console's --media-report: every raw field and a time for each step, as a
// user on Windows would send it to us; and the first failure where there is no class.
TEST_F(MediaSessions, TheHostConsolesMediaReportPrintsEveryRawField) {
    std::string console = wine_host::standinProgram;
    console.erase(console.find_last_of('\\') + 1);
    console = "\"" + console + "tinderbolt-host.exe\" --media-report";
    Step(
        "current 1\nsession chrome\n  status Paused\n  title New Tab\n"
        "session Spotify.exe\n  title Caf\xc3\xa9\\r\n  artist Marla Quinn\n  album Tidewater\n  status Playing\n"
        "  start-ms 5000\n  end-ms 250000\n  position-ms 65000\n  min-seek-ms 5000\n  max-seek-ms 240000\n"
        "  updated-filetime 133000000000000000\n  rate 1.5\n  disable Next Record\n  properties ms 30\n");
    wine_host::ProgramRun run = wine_host::RunProgram(console);
    EXPECT_EQ(0u, run.exitCode) << run.output;
    const char* const lines[] = {
        "activation             ok in ",
        "RequestAsync           ok in ",
        "GetCurrentSession      ok in ",
        "current session        Spotify.exe\n",
        "GetSessions            ok in ",
        "sessions               2\n",
        "session 1 of 2 (read in ",
        "    app id         chrome\n    status         5 (Paused)\n    title          New Tab\n",
        "    rate           none given\n",
        "session 2 of 2 (read in ",
        "    app id         Spotify.exe\n    status         4 (Playing)\n    title          Caf\xc3\xa9\\u000D\n"
        "    artist         Marla Quinn\n    album          Tidewater\n    album artist   \n    track number   0\n"
        "    start          50000000 ticks (5.000 s)\n    end            2500000000 ticks (250.000 s)\n"
        "    position       650000000 ticks (65.000 s)\n    last updated   133000000000000000 (FILETIME; ",
        "    min seek       50000000 ticks (5.000 s)\n    max seek       2400000000 ticks (240.000 s)\n"
        "    rate           1.5\n"
        "    enabled        Play Pause Stop FastForward Rewind Previous ChannelUp ChannelDown PlayPauseToggle "
        "Shuffle Repeat PlaybackRate PlaybackPosition\n    disabled       Record Next\n",
    };
    for (const char* line : lines)
        EXPECT_NE(std::string::npos, run.output.find(line)) << line << "\nin:\n" << run.output;

    const media_world::Registration registration = media_world::Registered();
    media_world::Unregister();
    run = wine_host::RunProgram(console);
    media_world::Register(registration);
    EXPECT_EQ(1u, run.exitCode) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("activation             failed with 0x80040154 after ")) << run.output;
}

// Last: the provider's activation holds its thread for 12 s, and the worker stays in it
// after the test. The first call waits its 2 s; the calls while the worker still opens
// answer at once; UnloadDll(2) waits for it at most its 2 s.
TEST_F(MediaSessions, AnActivationThatHangsCostsOneCallItsTwoSeconds) {
    Step("activation-stall-ms 12000\nsession Spotify.exe\nstatus Playing\ntitle Harbour Lights\n");
    DWORD before = GetTickCount();
    EXPECT_EQ("", Value("GetMediaTitle"));
    EXPECT_GE(GetTickCount() - before, 1900u);
    before = GetTickCount();
    for (const char* name : {"GetMediaTitle", "GetMediaApp", "MediaPlay", "GetMediaSessions", "GetMediaStatus"})
        EXPECT_EQ("", Value(name)) << name;
    EXPECT_LE(GetTickCount() - before, 5000u) << "five calls would have waited 10 s";
    int answer = -1;
    before = GetTickCount();
    ASSERT_TRUE(CallUnloadDll(2, &answer));
    EXPECT_EQ(1, answer);
    EXPECT_LE(GetTickCount() - before, 8000u) << "UnloadDll waited for the stuck worker";
    media_world::WriteScript("session Spotify.exe\nstatus Playing\n");  // for what comes after
}

}  // namespace
