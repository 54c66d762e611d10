// The media worker's deadlines where more than one thing is slow at once: several
// sessions whose properties never come, and a call that spent its time on the player
// while the worker was still opening. Each leaves the next call its own 2 s.
#include "tests/support/expect.h"

#include <string>

namespace {

using namespace expect;

class WorkerDeadlines : public Fixture {
protected:
    FakeSession& AddSession(const char16_t* app, std::int32_t status, const char16_t* title) {
        sim::TheMedia().sessions.emplace_back();
        FakeSession& session = sim::TheMedia().sessions.back();
        session.appId = app;
        session.status = status;
        session.title = title;
        return session;
    }

    // The text of procedure and the virtual ms the call took.
    std::string Timed(Procedure procedure, const std::string& text, std::int64_t* taken) {
        Fill(buffer, text);
        std::int64_t before = world.clockMs;
        EXPECT_EQ(ReturnValue, CallProcedure(procedure, owner, buffer));
        *taken = world.clockMs - before;
        return buffer.data();
    }

    void TearDown() override { CheckMediaReleasedOnceIdle(); }
};

// Two sessions whose properties never come: once the first wait has taken the worker's
// deadline, no later wait may take any time. The simulated waits end on the dot, where
// the system's end a little late; here the second app is slow to give its status too,
// so that every wait for the properties starts past the deadline. The call gets the
// statuses, and once the apps answer again the next call gets the titles, each within 2 s.
TEST_F(WorkerDeadlines, TwoSessionsWhosePropertiesNeverComeLeaveTheNextCallItsTime) {
    AddSession(u"chrome", mediaStatusPaused, u"New Tab").propertiesOperation.completion = FakeCompletion::Never;
    FakeSession& slow = AddSession(u"Spotify.exe", mediaStatusPlaying, u"Harbour Lights");
    slow.propertiesOperation.completion = FakeCompletion::Never;
    slow.playbackInfoStallMs = 1600;  // past the worker's own deadline, within the call's
    std::int64_t taken;
    EXPECT_EQ("chrome: Paused | Spotify.exe: Playing", Timed(GetMediaSessions, "", &taken));
    EXPECT_LE(taken, 2000);
    {
        FakeWorldLock lock(sim::TheMedia());
        for (FakeSession& session : sim::TheMedia().sessions) {
            session.propertiesOperation.completion = FakeCompletion::AtOnce;
            session.playbackInfoStallMs = 0;
        }
    }
    ::Sleep(300);
    EXPECT_EQ("Harbour Lights", Timed(GetMediaTitle, "", &taken));
    EXPECT_LE(taken, 2000);
}

// NowPlaying waits a second on a player that doesn't answer, then on a worker whose
// opening (an activation that takes 3 s) outlasts what is left: that call had not its
// whole time, so the next call still waits for the opening and gets the title.
TEST_F(WorkerDeadlines, ACallThatTimedOutOnThePlayerLeavesTheOpeningToTheNextCall) {
    sim::StartPlayer();
    world.playerHangs = true;
    AddSession(u"Spotify.exe", mediaStatusPlaying, u"Harbour Lights");
    sim::TheMedia().activationStallMs = 3000;
    std::int64_t taken;
    EXPECT_EQ("", Timed(NowPlaying, "{title}", &taken));
    EXPECT_LE(taken, 2000);
    EXPECT_EQ("Harbour Lights", Timed(GetMediaTitle, "", &taken));
    EXPECT_LE(taken, 2000);
}

}  // namespace
