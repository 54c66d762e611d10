// The worker thread's life on the virtual clock: when it starts and stops, the
// snapshot's freshness, stopping it mid-task and at UnloadDll, a manager or an activation
// that never comes, and several callers at once each given their own answer.
// ::Sleep on the test's thread lets the virtual clock run on meanwhile.
#include "tests/media/media_fixture.h"

namespace {

using namespace expect;
using namespace media_fixture;

TEST_F(MediaSessions, AManagerThatNeverComesTimesOutOnceAndIsTriedAgainAMinuteLater) {
    AddSession(u"Spotify.exe", mediaStatusPlaying).title = u"Harbour Lights";
    Media().requestOperation.completion = FakeCompletion::Never;
    EXPECT_LE(MsTaken(GetMediaTitle), 2000);
    EXPECT_EQ("", std::string(buffer.data()));
    EXPECT_EQ(0, MsTaken(GetMediaTitle));  // at once from then on
    Media().requestOperation.completion = FakeCompletion::AtOnce;
    ::Sleep(30000);
    EXPECT_EQ("", Value(GetMediaTitle));
    ::Sleep(31000);
    EXPECT_EQ("Harbour Lights", Value(GetMediaTitle));
    EXPECT_EQ(2, Media().requestAsyncCalls);
}

TEST_F(MediaSessions, AControlThatGotNoAnswerIsNotRunByTheNextWorker) {
    AddSession(u"Spotify.exe", mediaStatusPlaying).title = u"Harbour Lights";
    Media().requestOperation.completion = FakeCompletion::Never;
    EXPECT_EQ("", Value(MediaNext));  // the worker gives up on the manager and ends
    Media().requestOperation.completion = FakeCompletion::AtOnce;
    ::Sleep(61000);
    EXPECT_EQ("Harbour Lights", Value(GetMediaTitle));
    EXPECT_TRUE(Media().requests.empty());
}

TEST_F(MediaSessions, ASnapshotUpTo250MsOldIsServedAtOnceElseAFreshOne) {
    FakeSession& player = AddSession(u"Spotify.exe", mediaStatusPlaying);
    player.title = u"One";
    EXPECT_EQ("One", Value(GetMediaTitle));
    player.title = u"Two";
    ::Sleep(250);
    EXPECT_EQ("One", Value(GetMediaTitle));
    ::Sleep(1);
    EXPECT_EQ("Two", Value(GetMediaTitle));
}

TEST_F(MediaSessions, TheWorkerStartsWithTheFirstMediaCallAndStopsAfterAMinuteWithout) {
    AddSession(u"Spotify.exe", mediaStatusPlaying);
    Value(GetTinderboltVersion);
    EXPECT_EQ(0, world.threadsStarted);
    EXPECT_EQ("Playing", Value(GetMediaStatus));
    EXPECT_EQ(1, world.threadsRunning);
    EXPECT_EQ(1, world.libraryReferences);  // the worker's own
    ::Sleep(59000);
    EXPECT_EQ("Spotify.exe", Value(GetMediaApp));  // a call: a minute from here
    ::Sleep(59000);
    EXPECT_EQ(1, world.threadsRunning);
    ::Sleep(1001);
    EXPECT_EQ(0, world.threadsRunning);
    EXPECT_EQ(1, world.libraryEndedThreads);
    EXPECT_EQ(0, world.libraryReferences);
    EXPECT_EQ(0, world.combaseReferences);
    EXPECT_EQ("Playing", Value(GetMediaStatus));  // a new worker
    EXPECT_EQ(2, world.threadsStarted);
    EXPECT_EQ(1, world.threadsRunning);
}

TEST_F(MediaSessions, StoppingEndsTheWorkerAndACallAfterwardsStartsAnother) {
    AddSession(u"Spotify.exe", mediaStatusPlaying);
    StopMediaWorker();  // none runs: nothing to do
    EXPECT_EQ("Playing", Value(GetMediaStatus));
    std::int64_t before = world.clockMs;
    StopMediaWorker();
    EXPECT_LE(world.clockMs - before, 2000);
    EXPECT_EQ(0, world.threadsRunning);
    EXPECT_EQ(0, world.libraryReferences);
    EXPECT_EQ("Playing", Value(GetMediaStatus));
    EXPECT_EQ(2, world.threadsStarted);
}

// A host thread of its own that reads the title once.
HANDLE StartTitleReader() {
    DWORD ignored;
    auto reader = [](void*) -> DWORD {
        DataBuffer own;
        Fill(own, "");
        CallProcedure(GetMediaTitle, nullptr, own);
        return 0;
    };
    return CreateThread(nullptr, 0, reader, nullptr, 0, &ignored);
}

TEST_F(MediaSessions, StoppingAWorkerInTheMiddleOfATask) {
    FakeSession& player = AddSession(u"Spotify.exe", mediaStatusPlaying);
    player.propertiesOperation.completion = FakeCompletion::Never;
    HANDLE thread = StartTitleReader();
    ASSERT_NE(nullptr, thread);
    ::Sleep(100);  // the worker waits on the title's operation meanwhile
    std::int64_t before = world.clockMs;
    StopMediaWorker();
    EXPECT_EQ(1, world.libraryEndedThreads);
    EXPECT_LE(world.clockMs - before, 2000);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 2000));
    CloseHandle(thread);
}

TEST_F(MediaSessions, UnloadDllStopsTheWorkerAndKeepsTheLibraryWhileAMediaCallWaits) {
    FakeSession& player = AddSession(u"Spotify.exe", mediaStatusPlaying);
    EXPECT_EQ("Playing", Value(GetMediaStatus));
    EXPECT_EQ(1, UnloadDll(2));
    EXPECT_EQ(0, world.threadsRunning);
    EXPECT_EQ(0, world.libraryReferences);

    player.propertiesOperation.completion = FakeCompletion::Never;
    ::Sleep(300);  // the snapshot is stale: the next read waits for a fresh one
    HANDLE thread = StartTitleReader();
    ASSERT_NE(nullptr, thread);
    ::Sleep(100);  // the other thread's call waits for the title meanwhile
    EXPECT_EQ(0, UnloadDll(1));
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 2000));
    CloseHandle(thread);
    EXPECT_EQ(1, UnloadDll(1));
    EXPECT_EQ(0, world.threadsRunning);
}

TEST_F(MediaSessions, TwoCallersAtOnceEachGetTheirAnswer) {
    AddSession(u"Spotify.exe", mediaStatusPlaying).title = u"Harbour Lights";
    Media().sessions[0].controlOperation.completion = FakeCompletion::AfterTime;
    Media().sessions[0].controlOperation.delayMs = 100;
    std::string other;
    DWORD ignored;
    auto second = [](void* into) -> DWORD {
        DataBuffer own;
        Fill(own, "");
        CallProcedure(MediaNext, nullptr, own);
        *static_cast<std::string*>(into) = own.data();
        return 0;
    };
    HANDLE thread = CreateThread(nullptr, 0, second, &other, 0, &ignored);
    ASSERT_NE(nullptr, thread);
    EXPECT_EQ("1", Value(MediaPlay));
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 2000));
    CloseHandle(thread);
    EXPECT_EQ("1", other);
    EXPECT_EQ(2u, Media().requests.size());
}

// A synchronous call that an app holds (GetPlaybackInfo for 10 s) keeps the worker past
// its own budget; the call still answers within its 2 s, and leaves no wait counted.
TEST_F(MediaSessions, AStalledAppCostsACallItsTwoSecondsAndNoMore) {
    AddSession(u"Spotify.exe", mediaStatusPlaying).playbackInfoStallMs = 10000;
    std::int64_t taken = MsTaken(GetMediaStatus);
    EXPECT_EQ("", std::string(buffer.data()));
    EXPECT_GE(taken, 1900);
    EXPECT_LE(taken, 2000);
    EXPECT_EQ(1, UnloadDll(1));  // no call waits any more
}

// An activation that doesn't return for 20 s: the first call waits its 2 s, the calls
// while the worker still opens answer at once, and UnloadDll(2) waits its 2 s at most.
TEST_F(MediaSessions, AnActivationThatHangsCostsOneCallItsTwoSeconds) {
    AddSession(u"Spotify.exe", mediaStatusPlaying).title = u"Harbour Lights";
    Media().activationStallMs = 20000;
    EXPECT_EQ(2000, MsTaken(GetMediaTitle));
    EXPECT_EQ("", std::string(buffer.data()));
    for (Procedure procedure : {GetMediaTitle, GetMediaApp, MediaPlay}) {
        EXPECT_EQ(0, MsTaken(procedure));
        EXPECT_EQ("", std::string(buffer.data()));
    }
    std::int64_t before = world.clockMs;
    EXPECT_EQ(1, UnloadDll(2));
    EXPECT_LE(world.clockMs - before, 2000);
    Media().activationStallMs = 0;
    ::Sleep(20000);  // the stuck worker gets out and ends, as it was told to
    EXPECT_EQ(0, world.threadsRunning);
    EXPECT_EQ("Harbour Lights", Value(GetMediaTitle));
    EXPECT_TRUE(Media().requests.empty());
}

// Callers on several threads at once, each asking for controls that complete on the
// system's threads: every one gets its own answer (a wake-up lost to another waiting
// call would leave one empty after its 2 s).
TEST_F(MediaSessions, ManyCallersAtOnceEachGetTheirAnswer) {
    FakeSession& player = AddSession(u"Spotify.exe", mediaStatusPlaying);
    player.controlOperation.completion = FakeCompletion::AfterTime;
    player.controlOperation.delayMs = 10;
    player.accepts[static_cast<int>(FakeControl::Pause)] = false;
    constexpr int callers = 8, callsEach = 6;
    struct Caller {
        int index;
        std::vector<std::string> answers;
    } all[callers];
    auto call = [](void* context) -> DWORD {
        Caller* caller = static_cast<Caller*>(context);
        for (int i = 0; i < callsEach; ++i) {
            DataBuffer own;
            Fill(own, "");
            CallProcedure((caller->index + i) % 2 == 0 ? MediaNext : MediaPause, nullptr, own);
            caller->answers.push_back(own.data());
            if (i % 3 == 2) ::Sleep(300);  // now and then a pause, so that the calls meet in other orders
        }
        return 0;
    };
    HANDLE threads[callers];
    for (int c = 0; c < callers; ++c) {
        all[c].index = c;
        DWORD ignored;
        threads[c] = CreateThread(nullptr, 0, call, &all[c], 0, &ignored);
        ASSERT_NE(nullptr, threads[c]);
    }
    for (HANDLE thread : threads) {
        EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, INFINITE));
        CloseHandle(thread);
    }
    for (const Caller& caller : all)
        for (int i = 0; i < callsEach; ++i)
            EXPECT_EQ((caller.index + i) % 2 == 0 ? "1" : "0", caller.answers[i]) << caller.index << " call " << i;
    EXPECT_EQ(static_cast<std::size_t>(callers * callsEach), Media().requests.size());
}

// The order that lost an answer: B's control is answered while A waits for its turn; A
// runs first (it comes first after the worker), takes the turn and waits for its own
// answer. B's answer must still reach B, and A's must not stand in for it.
TEST_F(MediaSessions, AnAnswerReachesItsCallWhenAnotherTakesTheNextTurnFirst) {
    FakeSession& player = AddSession(u"Spotify.exe", mediaStatusPlaying);
    player.accepts[static_cast<int>(FakeControl::Pause)] = false;
    EXPECT_EQ("Playing", Value(GetMediaStatus));  // the worker: the thread after the test's own
    player.controlOperation.completion = FakeCompletion::AfterTime;
    player.controlOperation.delayMs = 10;
    struct Caller {
        Procedure procedure;
        DWORD delayMs;
        std::string answer;
    } first{MediaPause, 1, ""}, second{MediaNext, 0, ""};
    auto call = [](void* context) -> DWORD {
        Caller* caller = static_cast<Caller*>(context);
        if (caller->delayMs > 0) ::Sleep(caller->delayMs);  // while the other's control runs
        DataBuffer own;
        Fill(own, "");
        CallProcedure(caller->procedure, nullptr, own);
        caller->answer = own.data();
        return 0;
    };
    DWORD ignored;
    HANDLE a = CreateThread(nullptr, 0, call, &first, 0, &ignored);
    HANDLE b = CreateThread(nullptr, 0, call, &second, 0, &ignored);
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(a, INFINITE));
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(b, INFINITE));
    CloseHandle(a);
    CloseHandle(b);
    EXPECT_EQ("0", first.answer);   // Pause, refused
    EXPECT_EQ("1", second.answer);  // Next, accepted
}

}  // namespace
