// The media worker's session manager under Wine, against the fake provider: renewed
// after the media service restarts (the old manager and sessions answer 0x800706BA), and
// once about 30 s old, where a manager never shows a session started after it was made;
// and two sessions whose properties never come.
#include "tests/wine/harness/media_world.h"
#include "tests/wine/harness/suite.h"

#include <string>

namespace {

// A copy of the DLL under a name of its own, loaded for one test: no worker, manager or
// failure that earlier tests left. The suite's calls go to it while it lives.
class OwnLibrary {
public:
    OwnLibrary() : previous(tinderbolt) {
        static int copies = 0;
        char original[MAX_PATH] = {};
        GetModuleFileNameA(previous, original, MAX_PATH);
        path = wine_host::scratchDirectory + "\\Tinderbolt-manager-" + std::to_string(++copies) + ".dll";
        if (CopyFileA(original, path.c_str(), FALSE)) module = LoadLibraryA(path.c_str());
        if (module != nullptr) tinderbolt = module;
    }
    ~OwnLibrary() {
        tinderbolt = previous;
        if (module == nullptr) return;
        // The worker holds its own reference until it has released everything.
        FARPROC unload = wine_host::ExportByName(module, "UnloadDll");
        if (unload != nullptr) reinterpret_cast<int(WINAPI*)(int)>(reinterpret_cast<void*>(unload))(2);
        FreeLibrary(module);
    }
    OwnLibrary(const OwnLibrary&) = delete;
    OwnLibrary& operator=(const OwnLibrary&) = delete;

    HMODULE module = nullptr;

private:
    HMODULE previous;
    std::string path;
};

class MediaManager : public WineTest {
protected:
    void SetUp() override {
        WineTest::SetUp();
        library = new OwnLibrary;
        ASSERT_NE(nullptr, library->module) << "the library's copy did not load";
        HostHandshake(7, 85, DataBuffer::capacity);
    }
    void TearDown() override {
        delete library;
        EXPECT_TRUE(ErrorBoxes(notRunningText, 0)) << "a media procedure showed a box";
        WineTest::TearDown();
    }
    // A new world for the provider, and the snapshot older than the 250 ms it is served for.
    void Step(const std::string& script) {
        media_world::WriteScript(script);
        Sleep(300);
    }

    OwnLibrary* library = nullptr;
};

const char spotify[] = "session Spotify.exe\n  status Playing\n  title ";

// The service restarts: the call that meets the dead manager answers from a new one, and
// a control then reaches the new session.
TEST_F(MediaManager, AfterTheServiceRestartsTheNextCallAnswersFromANewManager) {
    Step(std::string(spotify) + "Harbour Lights\n");
    EXPECT_EQ("Harbour Lights", Value("GetMediaTitle"));
    Step(std::string("service-restarts 1\n") + spotify + "Paper Kites\n");
    const DWORD before = GetTickCount();
    EXPECT_EQ("Paper Kites", Value("GetMediaTitle"));
    EXPECT_LE(GetTickCount() - before, 10000u);  // the call's 2 s, with room for a loaded machine
    EXPECT_EQ("Playing", Value("GetMediaStatus"));
    Sleep(300);
    EXPECT_EQ("1", Value("MediaNext"));
    const std::vector<std::string> requests = media_world::Requests();
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ("Next 0 0 0", requests[0]);
}

// A manager that keeps the sessions it was made with: a session started after it is seen
// once the manager is about 30 s old, and not before, while a script calls every second.
TEST_F(MediaManager, ASessionTheOldManagerNeverShowsIsSeenWithinAbout30Seconds) {
    const std::string browser = "frozen-managers\nsession chrome\n  status Paused\n  title New Tab\n";
    Step(browser);
    const DWORD made = GetTickCount();
    EXPECT_EQ("chrome: Paused", Value("GetMediaSessions"));
    Step(browser + spotify + "Harbour Lights\n");
    DWORD seenAfter = 0;
    while (seenAfter == 0 && GetTickCount() - made < 60000) {
        Sleep(1000);
        if (Value("GetMediaSessions") == "chrome: Paused | Spotify.exe: Playing") seenAfter = GetTickCount() - made;
    }
    EXPECT_GE(seenAfter, 29000u) << "renewed before the manager was 30 s old";
    EXPECT_LE(seenAfter, 45000u);
    EXPECT_EQ("Harbour Lights", Value("GetMediaTitle"));
}

// Two sessions whose properties never come, the second slow to give its status too
// (1.6 s, past the worker's deadline for the read, so that the waits for the properties
// start after it; Wine's timed waits end on time, as the simulated ones do). Whatever
// the first call gets in its time, the worker must be free again for the next: once
// the apps answer, that call gets the title.
TEST_F(MediaManager, TwoSessionsWhosePropertiesNeverComeLeaveTheNextCallItsTime) {
    Step(
        "session chrome\n  status Paused\n  properties never\n"
        "session Spotify.exe\n  status Playing\n  title Harbour Lights\n  properties never\n"
        "  playback-info-stall-ms 1600\n");
    DWORD before = GetTickCount();
    Value("GetMediaSessions");
    EXPECT_LE(GetTickCount() - before, 10000u);  // the call's 2 s, with room for a loaded machine
    Step("session chrome\n  status Paused\nsession Spotify.exe\n  status Playing\n  title Harbour Lights\n");
    before = GetTickCount();
    EXPECT_EQ("Harbour Lights", Value("GetMediaTitle"));
    EXPECT_LE(GetTickCount() - before, 10000u);
}

// NowPlaying spends a second on a hung stand-in, then waits what is left of its 2 s on
// a worker still opening (an activation that takes 2.2 s): that call had not its whole
// time, so the next call still waits for the opening, and gets the title.
class SlowPlayerWhileOpening : public StandinForUtf8Host {
protected:
    void SetUp() override {
        StandinForUtf8Host::SetUp();
        library = new OwnLibrary;
        ASSERT_NE(nullptr, library->module) << "the library's copy did not load";
    }
    void TearDown() override {
        wine_host::ControlStandin(standin, "clear");  // waits out the hang
        delete library;
        media_world::WriteScript("");
        StandinForUtf8Host::TearDown();
    }

    OwnLibrary* library = nullptr;
};

TEST_F(SlowPlayerWhileOpening, TheNextCallStillWaitsForTheOpening) {
    ASSERT_NO_FATAL_FAILURE(Start("realistic"));
    media_world::WriteScript(std::string("activation-stall-ms 2200\n") + spotify + "Harbour Lights\n");
    ASSERT_TRUE(wine_host::ControlStandin(standin, "hang 5000"));
    EXPECT_EQ("", Value("NowPlaying", "{title}"));
    EXPECT_EQ("Harbour Lights", Value("GetMediaTitle"));
}

}  // namespace
