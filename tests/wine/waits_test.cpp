// WaitForChange, StopWaiting and NowPlayingIfChanged on the real DLL, called as a host's
// asynchronous call calls: on a new thread, with the host's main window (this thread's)
// as the owner and a real parameters buffer. Every time limit here is far from the one
// the library keeps (a change reported 1 to 2 s after it happened, a stop within 0.2 s),
// so that a loaded machine does not fail them; the exact bounds are shown natively.
#include "tests/wine/harness/media_world.h"
#include "tests/wine/harness/suite.h"

#include <memory>
#include <thread>

namespace {

typedef std::int32_t(WINAPI* HostProcedure)(HWND, HWND, char*, char*, BOOL, BOOL);

struct AsyncWait {
    FARPROC procedure;
    DataBuffer data;
    DataBuffer parameters;
    std::int32_t result = 0;
    DWORD endedAt = 0;
    HANDLE thread = nullptr;
};

DWORD WINAPI RunAsyncWait(void* parameter) {
    AsyncWait& wait = *static_cast<AsyncWait*>(parameter);
    HostProcedure procedure = reinterpret_cast<HostProcedure>(reinterpret_cast<void*>(wait.procedure));
    wait.result = procedure(ownerWindow, nullptr, wait.data.data(), wait.parameters.data(), FALSE, FALSE);
    wait.endedAt = GetTickCount();
    return 0;
}

// True when the thread ended within waitMs; this thread answers what is sent to it meanwhile.
bool Ended(HANDLE thread, DWORD waitMs) {
    DWORD start = GetTickCount();
    for (;;) {
        DWORD waited = GetTickCount() - start;
        if (waited >= waitMs) return WaitForSingleObject(thread, 0) == WAIT_OBJECT_0;
        if (MsgWaitForMultipleObjects(1, &thread, FALSE, waitMs - waited, QS_ALLINPUT) == WAIT_OBJECT_0) return true;
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    }
}

int AskUnload(int timeout) {
    FARPROC unload = wine_host::ExportByName(tinderbolt, "UnloadDll");
    return reinterpret_cast<int(WINAPI*)(int)>(reinterpret_cast<void*>(unload))(timeout);
}

std::string HostConsole() {
    std::string program = wine_host::standinProgram;
    program.erase(program.find_last_of('\\') + 1);
    return "\"" + program + "tinderbolt-host.exe\"";
}

class Waits : public StandinForUtf8Host {
protected:
    void SetUp() override {
        StandinForUtf8Host::SetUp();
        media_world::WriteScript("");  // no media session but where a test makes one
        ASSERT_NO_FATAL_FAILURE(StandinForUtf8Host::Start("realistic"));
        Control("PlayTrack", "1");
        ASSERT_EQ("Playing", Value("GetPlayStatus"));
    }

    void TearDown() override {
        Control("StopWaiting");
        for (auto& wait : waits) {
            EXPECT_TRUE(Ended(wait->thread, 10000)) << "a wait did not end";
            CloseHandle(wait->thread);
        }
        StandinForUtf8Host::TearDown();
    }

    AsyncWait& Wait(const std::string& data) {
        waits.push_back(std::make_unique<AsyncWait>());
        AsyncWait& wait = *waits.back();
        wait.procedure = wine_host::ExportByName(tinderbolt, "WaitForChange");
        Fill(wait.data, data);
        Fill(wait.parameters, "");
        wait.thread = CreateThread(nullptr, 0, RunAsyncWait, &wait, 0, nullptr);
        EXPECT_NE(nullptr, wait.thread);
        return wait;
    }

    // A report: RunCommand, the alias's command line, and the line in the parameters.
    void ExpectReport(AsyncWait& wait, const std::string& line, DWORD changedAt) {
        ASSERT_TRUE(Ended(wait.thread, 20000)) << "no report";
        EXPECT_EQ(RunCommand, wait.result);
        EXPECT_TRUE(Holds(wait.data, "np.changed $1-"));
        EXPECT_TRUE(Holds(wait.parameters, line));
        EXPECT_GE(wait.endedAt - changedAt, 900u);  // never before the new state held for a second
        EXPECT_LE(wait.endedAt - changedAt, 10000u);
    }

    void ExpectNoReport(AsyncWait& wait, DWORD withinMs) {
        ASSERT_TRUE(Ended(wait.thread, withinMs));
        EXPECT_EQ(Continue, wait.result);
        EXPECT_TRUE(Unchanged(wait.data));
        EXPECT_TRUE(Unchanged(wait.parameters));
    }

    std::vector<std::unique_ptr<AsyncWait>> waits;
};

TEST_F(Waits, TheStandinChangesTrackAndTheWaitAnswersWithTheLine) {
    AsyncWait& wait = Wait("600 np.changed {title} ({status})");
    EXPECT_FALSE(Ended(wait.thread, 1500));
    // Every other procedure works while the wait runs.
    EXPECT_EQ("Marla Quinn - Harbour Lights", Value("NowPlaying", "{title}"));
    DWORD changedAt = GetTickCount();
    Control("PlayTrack", "3");
    ExpectReport(wait, "Dr. Octavia - Slow Tide (Playing)", changedAt);
}

// The player restarts while a wait polls on its thread and the host calls on its own:
// each call works on the window that it found, the host's calls on the new player's,
// and the wait reports the new player's line. Stopped, absent and stopped again are one
// state (no line), so the restart itself is no change.
TEST_F(Waits, APlayerRestartedWhileAWaitPollsAndTheHostCalls) {
    Control("Stop");
    ASSERT_EQ("Stopped", Value("GetPlayStatus"));
    // A template of its own: no earlier wait's report of it is remembered.
    AsyncWait& wait = Wait("600 np.changed {title} - {status}");
    EXPECT_FALSE(Ended(wait.thread, 1500));
    wine_host::StopStandin(standin);
    EXPECT_EQ("0", Value("IsPlayerRunning"));
    ASSERT_NO_FATAL_FAILURE(StartStandin("realistic"));
    EXPECT_EQ("Stopped", Value("GetPlayStatus"));
    EXPECT_FALSE(Ended(wait.thread, 1500)) << "the restart itself was reported";
    DWORD changedAt = GetTickCount();
    Control("PlayTrack", "3");
    ExpectReport(wait, "Dr. Octavia - Slow Tide - Playing", changedAt);
    EXPECT_EQ("Playing", Value("GetPlayStatus"));
    EXPECT_FALSE(wine_host::ReadPlayerLog(standin).empty()) << "the host's calls went elsewhere than to the new player";
}

TEST_F(Waits, TheFakeProvidersSessionChangesTitle) {
    Control("Stop");
    ASSERT_EQ("Stopped", Value("GetPlayStatus"));
    media_world::WriteScript(
        "session Spotify.exe\ntitle Harbour Lights\nartist Marla Quinn\nalbum Tidewater\nstatus Playing\n");
    Sleep(400);  // past the snapshot of an earlier script
    AsyncWait& wait = Wait("600 np.changed {title} via {source}");
    EXPECT_FALSE(Ended(wait.thread, 1500));
    DWORD changedAt = GetTickCount();
    media_world::WriteScript("session Spotify.exe\ntitle Tides\nartist Marla Quinn\nalbum Tidewater\nstatus Playing\n");
    ExpectReport(wait, "Marla Quinn - Tides via Spotify.exe", changedAt);
}

TEST_F(Waits, StopWaitingFromTheHostsThreadEndsAWaitOnAnother) {
    AsyncWait& wait = Wait("600 np.changed {title}");
    EXPECT_FALSE(Ended(wait.thread, 1000));
    DWORD stoppedAt = GetTickCount();
    Control("StopWaiting");
    ExpectNoReport(wait, 5000);
    EXPECT_LE(wait.endedAt - stoppedAt, 2000u);
    // On the host's own thread a wait would hold the host: it answers at once.
    CallResult own = CallProcedure("WaitForChange", "600 np.changed {title}");
    EXPECT_EQ(Continue, own.result);
    EXPECT_TRUE(Unchanged(own.buffer));
}

TEST_F(Waits, UnloadDllKeepsTheLibraryForAWaitOrEndsItFirst) {
    AsyncWait& kept = Wait("600 np.changed {title}");
    EXPECT_FALSE(Ended(kept.thread, 1000));
    EXPECT_EQ(0, AskUnload(1));
    EXPECT_EQ(1, AskUnload(0));
    ExpectNoReport(kept, 2000);
    AsyncWait& ended = Wait("600 np.changed {title}");
    EXPECT_FALSE(Ended(ended.thread, 1000));
    EXPECT_EQ(1, AskUnload(2));
    ExpectNoReport(ended, 2000);
    EXPECT_EQ(1, AskUnload(1));
}

TEST_F(Waits, NowPlayingIfChangedAnswersOncePerTrack) {
    const char format[] = "{title} [{pos}]";
    std::string first = Value("NowPlayingIfChanged", format);
    EXPECT_EQ(0u, first.find("Marla Quinn - Harbour Lights [0:")) << first;
    Sleep(1100);  // the position moves on: no change
    EXPECT_EQ("", Value("NowPlayingIfChanged", format));
    Control("PlayTrack", "2");
    EXPECT_EQ(0u, Value("NowPlayingIfChanged", format).find("The Fenwicks - Paper Kites [0:"));
    EXPECT_EQ("", Value("NowPlayingIfChanged", format));
}

// The console's --async: the call on a thread of its own, and the command line as the
// host runs it, $1- replaced by the parameters' text.
TEST_F(Waits, TheHostConsoleCallsAsTheAsynchronousCallDoes) {
    const std::string console = HostConsole() + " --host-version 7.85 --host-bytes 8192 --async WaitForChange ";
    wine_host::ProgramRun timedOut = wine_host::RunProgram(console + "\"1 np.changed {title}\"");
    EXPECT_EQ(0u, timedOut.exitCode) << timedOut.output;
    EXPECT_EQ("(asynchronous) WaitForChange \"1 np.changed {title}\" -> Continue \"1 np.changed {title}\"\n",
              timedOut.output);

    wine_host::ProgramRun reported;
    std::thread run([&] { reported = wine_host::RunProgram(console + "\"30 np.changed {title} ($1-)\""); });
    Sleep(5000);  // the console has started and its wait has the state it compares with
    Control("PlayTrack", "2");
    run.join();
    EXPECT_EQ(0u, reported.exitCode) << reported.output;
    EXPECT_EQ(
        "(asynchronous) WaitForChange \"30 np.changed {title} ($1-)\" -> RunCommand "
        "\"np.changed The Fenwicks - Paper Kites ($1-)\"\n",
        reported.output);
}

}  // namespace
