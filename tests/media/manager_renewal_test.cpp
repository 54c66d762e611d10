// The media worker's session manager, renewed: at once after a failure of a call whose
// server is gone (the manager's or a session's), and once it is about 30 s old, on the
// virtual clock; never more than a few a minute, and none while no call comes. The
// fixture's TearDown holds the leak accounting: every object an old manager gave is
// released once the worker has ended.
#include "tests/support/expect.h"

#include <string>

namespace {

using namespace expect;

class ManagerRenewal : public Fixture {
protected:
    FakeMediaWorld& Media() { return sim::TheMedia(); }

    FakeSession& AddSession(const char16_t* app, std::int32_t status, const char16_t* title) {
        Media().sessions.emplace_back();
        FakeSession& session = Media().sessions.back();
        session.appId = app;
        session.status = status;
        session.title = title;
        return session;
    }

    std::string Value(Procedure procedure, const std::string& text = "") {
        Fill(buffer, text);
        EXPECT_EQ(ReturnValue, CallProcedure(procedure, owner, buffer));
        return buffer.data();
    }

    // The text of a call made once the snapshot is stale, and the virtual ms it took.
    std::string FreshValue(Procedure procedure, std::int64_t* taken = nullptr) {
        ::Sleep(300);
        std::int64_t before = world.clockMs;
        std::string value = Value(procedure);
        if (taken != nullptr) *taken = world.clockMs - before;
        return value;
    }

    int Managers() {
        FakeWorldLock lock(Media());
        return Media().requestAsyncCalls;
    }

    void TearDown() override { CheckMediaReleasedOnceIdle(); }
};

// Every failure of the four kinds, from the manager or from a session, asks for a new
// manager at once; another failure (an app's own E_FAIL) does not.
TEST_F(ManagerRenewal, EachFailureOfAGoneServerAsksForANewManager) {
    struct Case {
        const char* name;
        HRESULT failure;
        HRESULT FakeMediaWorld::*ofManager;  // or, when null, the session's app id fails
        int managers;                        // after the call that meets it
    };
    const Case cases[] = {
        {"RPC_S_SERVER_UNAVAILABLE from GetSessions", rpcServerUnavailable, &FakeMediaWorld::sessionsResult, 2},
        {"RPC_S_CALL_FAILED from GetCurrentSession", rpcCallFailed, &FakeMediaWorld::currentSessionResult, 2},
        {"RPC_E_DISCONNECTED from a session", rpcDisconnected, nullptr, 2},
        {"RPC_E_SERVER_DIED_DNE from a session", rpcServerDied, nullptr, 2},
        {"E_FAIL from GetSessions", winrtFailed, &FakeMediaWorld::sessionsResult, 1},
        {"E_FAIL from a session", winrtFailed, nullptr, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::Reset();
        ForgetMediaState();
        AddSession(u"Spotify.exe", mediaStatusPlaying, u"Harbour Lights");
        EXPECT_EQ("Harbour Lights", FreshValue(GetMediaTitle));
        EXPECT_EQ(1, Managers());
        {
            FakeWorldLock lock(Media());
            if (c.ofManager != nullptr) Media().*c.ofManager = c.failure;
            else Media().sessions[0].appIdResult = c.failure;
        }
        FreshValue(GetMediaTitle);
        EXPECT_EQ(c.managers, Managers());
        TearDown();
    }
}

// The service restarts: the manager and its session answer RPC_S_SERVER_UNAVAILABLE. The
// call that meets it answers from a new manager within its 2 s, controls go to the new
// session, and the old objects are released at once.
TEST_F(ManagerRenewal, AfterTheServiceRestartsTheCallAnswersFromANewManager) {
    AddSession(u"Spotify.exe", mediaStatusPlaying, u"Harbour Lights");
    EXPECT_EQ("Harbour Lights", FreshValue(GetMediaTitle));
    const int heldWhileServing = Media().liveObjects.load();  // the manager and its session
    {
        FakeWorldLock lock(Media());
        Media().serviceRestarts = 1;
        Media().sessions[0].title = u"Paper Kites";
    }
    std::int64_t taken;
    EXPECT_EQ("Paper Kites", FreshValue(GetMediaTitle, &taken));
    EXPECT_LE(taken, 2000);
    EXPECT_EQ(2, Managers());
    EXPECT_EQ(heldWhileServing, Media().liveObjects.load()) << "the old manager and session are released";
    EXPECT_EQ("1", FreshValue(MediaNext));
    ASSERT_EQ(1u, Media().requests.size());
    EXPECT_EQ(FakeControl::Next, Media().requests[0].control);
}

// A service that stays down (every manager's GetSessions fails so) while a script calls
// four times a second: a new manager at most once in ten seconds, not one a call.
TEST_F(ManagerRenewal, WhileTheServiceStaysDownAFewManagersAMinute) {
    AddSession(u"Spotify.exe", mediaStatusPlaying, u"Harbour Lights");
    EXPECT_EQ("Harbour Lights", FreshValue(GetMediaTitle));
    Media().sessionsResult = rpcServerUnavailable;
    const std::int64_t start = world.clockMs;
    while (world.clockMs - start < 60000) EXPECT_EQ("", FreshValue(GetMediaTitle));
    EXPECT_GE(Managers() - 1, 2);
    EXPECT_LE(Managers() - 1, 7);
    Media().sessionsResult = winrtOk;  // back up: seen within the next ten seconds
    ::Sleep(10000);
    EXPECT_EQ("Harbour Lights", FreshValue(GetMediaTitle));
}

// A manager that never shows a session started after it was made (C++/WinRT issue
// 1310): a call a second sees the new session once the manager is about 30 s old; the
// manager is renewed about twice a minute while calls come, and never without them.
TEST_F(ManagerRenewal, AManagerAbout30SecondsOldIsReplacedAtTheNextRefresh) {
    Media().managersFrozen = true;
    AddSession(u"chrome", mediaStatusPaused, u"New Tab");
    const std::int64_t made = world.clockMs;
    EXPECT_EQ("chrome: Paused", FreshValue(GetMediaSessions));
    {
        FakeWorldLock lock(Media());
        AddSession(u"Spotify.exe", mediaStatusPlaying, u"Harbour Lights");
    }
    std::int64_t seenAfter = -1;
    while (world.clockMs - made < 95000) {
        ::Sleep(700);
        std::string sessions = FreshValue(GetMediaSessions);
        if (seenAfter < 0 && sessions == "chrome: Paused | Spotify.exe: Playing") seenAfter = world.clockMs - made;
    }
    EXPECT_GE(seenAfter, 29000);
    EXPECT_LE(seenAfter, 32000);
    EXPECT_EQ("Harbour Lights", FreshValue(GetMediaTitle));
    EXPECT_GE(Managers(), 3);
    EXPECT_LE(Managers(), 5);
    const int whileCalling = Managers();
    ::Sleep(120000);  // no call: the worker ends, and asks for nothing meanwhile
    EXPECT_EQ(whileCalling, Managers());
}

// A renewal on age whose request fails keeps the old manager serving, and is tried
// again only once that one is another 30 s older.
TEST_F(ManagerRenewal, AnOldManagerThatCantBeReplacedServesOn) {
    AddSession(u"Spotify.exe", mediaStatusPlaying, u"Harbour Lights");
    EXPECT_EQ("Harbour Lights", FreshValue(GetMediaTitle));
    Media().requestOperation.completion = FakeCompletion::WithError;
    for (int call = 0; call < 20; ++call) {  // 20 s of calls past the manager's 30 s
        ::Sleep(call == 0 ? 30000 : 700);
        EXPECT_EQ("Harbour Lights", FreshValue(GetMediaTitle));
    }
    EXPECT_EQ(2, Managers());
}

}  // namespace
