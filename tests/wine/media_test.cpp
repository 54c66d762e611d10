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
    "GetMediaApp",    "GetMediaStatus", "GetMediaTitle",  "GetMediaArtist", "GetMediaAlbum", "GetMediaPosMs",
    "GetMediaLengthMs", "GetMediaSessions", "SelectMediaApp", "MediaPlay",    "MediaPause",    "MediaPlayPause",
    "MediaStop",      "MediaNext",      "MediaPrev",      "MediaSeekTo",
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
        {"the current session while it plays", "current 1\nsession A\nstatus Playing\nsession B\nstatus Playing\n", "B"},
        {"else the first playing one", "current 0\nsession A\nstatus Paused\nsession B\nstatus Stopped\n"
                                       "session C\nstatus Playing\nsession D\nstatus Playing\n", "C"},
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
    Step("session Spotify.exe\n"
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

int MsOf(const std::string& text) { return std::atoi(text.c_str()); }

TEST_F(MediaSessions, ThePositionRunsOnFromTheLastUpdateWhilePlaying) {
    // Updated 3 s before the provider read the script: 60 s then, about 63 s now. The
    // margin above is the time the calls take under Wine.
    Step("session Spotify.exe\nstatus Playing\nend-ms 245000\nposition-ms 60000\nupdated-ms-ago 3000\n");
    int position = MsOf(Value("GetMediaPosMs"));
    EXPECT_GE(position, 63000);
    EXPECT_LE(position, 64500);
    // At twice the rate.
    Step("session Spotify.exe\nstatus Playing\nend-ms 245000\nposition-ms 60000\nupdated-ms-ago 3000\nrate 2\n");
    position = MsOf(Value("GetMediaPosMs"));
    EXPECT_GE(position, 66000);
    EXPECT_LE(position, 69000);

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
        {"the length is end minus start", "status Paused\nstart-ms 5000\nend-ms 245000\nposition-ms 60000\n", "60000",
         "240000"},
        {"no length that is not positive", "status Paused\nend-ms 0\nposition-ms 60000\n", "60000", ""},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        Step(std::string("session Spotify.exe\n") + row.script);
        EXPECT_EQ(row.position, Value("GetMediaPosMs"));
        EXPECT_EQ(row.length, Value("GetMediaLengthMs"));
    }
}

TEST_F(MediaSessions, ControlsGoToTheChosenSessionAndAnswerAsTheAppDoes) {
    Step(std::string(playerAndBrowser) + "  refuse Next\n");
    const struct {
        const char* name;
        const char* entryText;
        const char* answer;
    } cases[] = {
        {"MediaPlay", "", "1"},      {"MediaNext", "", "0"},  {"MediaPause", "", "1"}, {"MediaPlayPause", "", "1"},
        {"MediaStop", "", "1"},      {"MediaPrev", "", "1"},
        // 125099989 ms is 1250999890000 ticks: above 2^32, with both halves in use.
        {"MediaSeekTo", "125099989", "1"},
    };
    for (const auto& row : cases) EXPECT_EQ(row.answer, Value(row.name, row.entryText)) << row.name;
    // The chosen session is the playing one, the second; the seek's INT64 arrived whole.
    const std::vector<std::string> expected = {"Play 1 0 0",   "Next 1 0 0",     "Pause 1 0 0",
                                               "TogglePlayPause 1 0 0", "Stop 1 0 0", "Previous 1 0 0",
                                               "Position 1 1250999890000 0"};
    EXPECT_EQ(expected, media_world::Requests());

    Step("session Spotify.exe\nstatus Playing\nrefuse all\n");
    EXPECT_EQ("0", Value("MediaPlay"));
    EXPECT_EQ("0", Value("MediaSeekTo", "1000"));
    Step("current none\n");
    EXPECT_EQ("", Value("MediaPlay")) << "no session: nothing to ask";
}

// The bounds are loose on purpose: they tell a deadline from no wait and from none.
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
        EXPECT_LE(took, 3000u);
    }
}

TEST_F(MediaSessions, AManagerThatNeverComesGivesTheEmptyTextAndIsNotAwaitedAgainAtOnce) {
    Step("request never\nsession Spotify.exe\nstatus Playing\n");
    DWORD before = GetTickCount();
    EXPECT_EQ("", Value("GetMediaApp"));
    const DWORD took = GetTickCount() - before;
    EXPECT_GE(took, 1000u);
    EXPECT_LE(took, 3000u);
    // Media sessions that could not be had are not tried again at once.
    before = GetTickCount();
    EXPECT_EQ("", Value("GetMediaTitle"));
    EXPECT_LE(GetTickCount() - before, 500u);
}

TEST_F(MediaSessions, WithNoProviderRegisteredEveryMediaProcedureAnswersEmptyAndTheRestWorks) {
    const media_world::Registration registration = media_world::Registered();
    media_world::WriteScript(playerAndBrowser);
    media_world::Unregister();
    for (const char* name : mediaProcedures) {
        SCOPED_TRACE(name);
        const DWORD before = GetTickCount();
        CallResult call = CallProcedure(name, "5000");
        EXPECT_EQ(ReturnValue, call.result);
        EXPECT_TRUE(Holds(call.buffer, ""));
        EXPECT_LE(GetTickCount() - before, 1000u);
    }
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
    EXPECT_LE(GetTickCount() - before, 2500u);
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

}  // namespace
