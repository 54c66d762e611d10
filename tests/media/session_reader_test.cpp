// The WinRT reader of sessions: combase.dll and the class loaded at run time, the
// apartment, operations that complete late, with an error or never (cancelled and closed),
// a refresh of many sessions at once, and the sixteen kept of many.
// ::Sleep on the test's thread lets the virtual clock run on meanwhile.
#include "tests/media/media_fixture.h"

namespace {

using namespace expect;
using namespace media_fixture;

TEST_F(MediaSessions, OperationsThatCompleteLaterOrWithAnError) {
    FakeSession& player = AddSession(u"Spotify.exe", mediaStatusPlaying);
    player.title = u"Harbour Lights";
    Media().requestOperation.completion = FakeCompletion::AfterTime;
    Media().requestOperation.delayMs = 400;
    player.propertiesOperation.completion = FakeCompletion::AfterTime;
    player.propertiesOperation.delayMs = 200;
    player.controlOperation.completion = FakeCompletion::AfterTime;
    player.controlOperation.delayMs = 300;
    EXPECT_EQ("Harbour Lights", Value(GetMediaTitle));
    EXPECT_EQ("1", Value(MediaNext));
    player.controlOperation.completion = FakeCompletion::WithError;
    EXPECT_EQ("", Value(MediaNext));
    player.propertiesOperation.completion = FakeCompletion::WithError;
    ::Sleep(300);
    EXPECT_EQ("", Value(GetMediaTitle));
    EXPECT_EQ("Playing", Value(GetMediaStatus));
}

TEST_F(MediaSessions, AnOperationThatNeverCompletesGivesTheEmptyTextWithinTwoSeconds) {
    FakeSession& player = AddSession(u"Spotify.exe", mediaStatusPlaying);
    player.title = u"Harbour Lights";
    player.propertiesOperation.completion = FakeCompletion::Never;
    player.controlOperation.completion = FakeCompletion::Never;
    std::int64_t taken = MsTaken(GetMediaTitle);
    EXPECT_EQ("", std::string(buffer.data()));
    EXPECT_GE(taken, 1000);  // it did wait for the title
    EXPECT_LE(taken, 2000);
    EXPECT_EQ("Playing", Value(GetMediaStatus));
    taken = MsTaken(MediaPlay);
    EXPECT_EQ("", std::string(buffer.data()));
    EXPECT_LE(taken, 2000);
}

TEST_F(MediaSessions, EmptyAtOnceWhereMediaSessionsCantBeHad) {
    struct Case {
        const char* name;
        void (*setUp)(sim::World&);
    };
    const Case cases[] = {
        {"no combase.dll (before Windows 8)", [](sim::World& w) { w.combaseInstalled = false; }},
        {"combase.dll without a function", [](sim::World& w) { w.combaseMissingFunction = "RoGetActivationFactory"; }},
        {"no class (before 10 1809, Wine without a provider)", [](sim::World& w) { w.mediaClassRegistered = false; }},
        {"the thread can't enter the apartment", [](sim::World& w) { w.apartmentAnswer = winrtFailed; }},
        {"RequestAsync fails", [](sim::World&) { sim::TheMedia().requestResult = winrtFailed; }},
        {"the manager's operation fails",
         [](sim::World&) { sim::TheMedia().requestOperation.completion = FakeCompletion::WithError; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::Reset();
        ForgetMediaState();
        AddSession(u"Spotify.exe", mediaStatusPlaying).title = u"Harbour Lights";
        c.setUp(world);
        for (Procedure procedure : textProcedures) {
            EXPECT_EQ(0, MsTaken(procedure, "61000"));
            EXPECT_EQ("", std::string(buffer.data()));
        }
        EXPECT_EQ(1, world.threadsStarted);  // one try: no worker for each call
        MediaFacts facts;
        facts.status = 77;
        EXPECT_FALSE(ReadChosenMediaSession(&facts));
        EXPECT_EQ(77, facts.status);
        TearDown();
    }
}

TEST_F(MediaSessions, TheWorkerEntersTheMultithreadedApartmentAndLeavesItAsItEntered) {
    for (HRESULT answer : {winrtOk, winrtFalse, winrtChangedMode}) {
        SCOPED_TRACE(answer);
        sim::Reset();
        ForgetMediaState();
        AddSession(u"Spotify.exe", mediaStatusPlaying);
        world.apartmentAnswer = answer;
        EXPECT_EQ("Playing", Value(GetMediaStatus));
        ASSERT_EQ(1u, world.apartmentsAsked.size());
        EXPECT_EQ(winrtMultiThreaded, world.apartmentsAsked[0]);
        TearDown();  // a failed RoInitialize is not balanced: apartmentsEntered stays 0
    }
}

// A browser with many media tabs: 16 sessions are kept, the current one and the ones
// that play among them, in the system's order.
TEST_F(MediaSessions, BeyondSixteenSessionsTheCurrentAndThePlayingAreKept) {
    for (int i = 0; i < 21; ++i) {
        std::u16string app = u"Tab" + std::u16string(1, static_cast<char16_t>(u'A' + i));
        AddSession(app.c_str(), i == 18 ? mediaStatusPlaying : mediaStatusPaused).title = app;
    }
    Media().currentSession = 20;
    std::string expected;
    for (int i = 0; i < 14; ++i) expected += std::string("Tab") + static_cast<char>('A' + i) + ": Paused | ";
    expected += "TabS: Playing | TabU: Paused";
    EXPECT_EQ(expected, Value(GetMediaSessions));
    EXPECT_EQ("TabS", Value(GetMediaTitle));
    Media().sessions[18].status = mediaStatusPaused;
    ::Sleep(300);
    EXPECT_EQ("TabU", Value(GetMediaTitle));  // none plays: the current one
}

// Every session's media properties are asked for before any is awaited, so that a
// refresh of many costs what the slowest does, and none is left out for the time.
TEST_F(MediaSessions, ARefreshWaitsForAllItsSessionsAtOnce) {
    for (int i = 0; i < 16; ++i) {
        std::u16string app = u"App" + std::u16string(1, static_cast<char16_t>(u'A' + i));
        FakeSession& session = AddSession(app.c_str(), mediaStatusPaused);
        session.title = app;
        session.propertiesOperation.completion = FakeCompletion::AfterTime;
        session.propertiesOperation.delayMs = 400;  // four of them in turn would take the worker's whole budget
    }
    EXPECT_EQ("AppA", Value(GetMediaTitle));
    EXPECT_LT(MsTaken(SelectMediaApp, "AppP"), 2 * 400 + 1);
    EXPECT_EQ("AppP", Value(GetMediaTitle));
    EXPECT_EQ(0, Media().handlersNotAgile.load()) << "the system calls them on its own threads";
}

TEST_F(MediaSessions, AnOperationThatTimesOutIsCancelledAndEveryOneIsClosed) {
    FakeSession& player = AddSession(u"Spotify.exe", mediaStatusPlaying);
    player.propertiesOperation.completion = FakeCompletion::Never;
    EXPECT_EQ("", Value(GetMediaTitle));
    player.controlOperation.completion = FakeCompletion::Never;
    EXPECT_EQ("", Value(MediaPlay));
    sim::FinishThreads();
    EXPECT_EQ(3, Media().cancels);  // the title's twice (one read for the control), the control's
    EXPECT_EQ(4, Media().closes);   // and the manager's, which completed
}

}  // namespace
