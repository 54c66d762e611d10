// One time budget for a whole call: a player that answers every message late holds the
// host's thread about 2 s per call, not 2 s per message. All on the world's clock.
#include "tests/support/expect.h"

#include <string>

namespace {

using namespace expect;

// About 2 s for a whole call.
constexpr std::int64_t callLimitMs = 2000;
// Every answer of the slow player comes this late: within one message's time-out, but
// two of them are not within one call's.
constexpr DWORD slowAnswerMs = 1900;

class CallBudgetOfACall : public Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        sim::StartPlayer();
        world.defaultAnswer = 1;  // playing, and what the real player answers to what it does not know
        world.playlistKept = true;
        world.playlist = {{u"Marla Quinn - Harbour Lights", u"C:\\Music\\a.mp3"},
                          {u"The Fenwicks - Paper Kites", u"C:\\Music\\b.mp3"}};
        world.files = {"C:\\Music\\a.mp3"};
        world.drives = {{"C:\\", DRIVE_FIXED, true, 0, 0, 0}};
        sim::Answer(0, 0, 0x5092);
        sim::Answer(213, 0, 0);
        sim::Answer(214, 1, 0);
        HostHandshake(7, 85, 10240);
    }

    // The longest a call may take: its budget, and past it the one timed wait that ran
    // out of time there, which returns a little late as the system's timers do.
    std::int64_t CallLimitMs() const { return callLimitMs + world.timedSendOvershootMs; }

    // The world's time that one call took, with the player answering slowAnswerMs late.
    std::int64_t SlowCallMs(Procedure procedure, const std::string& text, BOOL nopause, DWORD answerMs = slowAnswerMs) {
        world.msPerTimedSend = answerMs;
        Fill(buffer, text);
        std::int64_t start = world.clockMs;
        world.timedSends.clear();
        procedure(owner, nullptr, buffer.data(), nullptr, FALSE, nopause);
        return world.clockMs - start;
    }
};

// Each of these asks several timed requests, which one budget must share.
TEST_F(CallBudgetOfACall, ACallOfManyRequestsTakesAbout2SecondsInAll) {
    // NowPlaying gives the player a second for its status, which must then come sooner.
    constexpr DWORD statusInTimeMs = 900;
    const struct {
        Procedure procedure;
        const char* text;
        DWORD answerMs;
    } cases[] = {
        {NowPlaying,
         "{title}|{artist}|{song}|{album}|{status}|{source}|{bitrate}|{khz}|{channels}|{volume}|{index}|"
         "{count}|{len}|{pos}|{remain}|{percent}",
         statusInTimeMs},
        {NowPlaying, "", statusInTimeMs},  // the default line
        {GetPlayingTitle, "", slowAnswerMs},
        {GetPlayingFile, "", slowAnswerMs},
        {GetNextTrack, "", slowAnswerMs},
        {GetTrackLengthMs, "", slowAnswerMs},
        {GetSampleRateHz, "", slowAnswerMs},
        {GetPlaylistTitle, "1", slowAnswerMs},  // no UTF-16 text there (see SetUp): the 8-bit one asked next
        {GetPlaylistFile, "2", slowAnswerMs},
        {FindTrack, "no such words", slowAnswerMs},
        {EnqueueFile, "C:\\Music\\a.mp3", slowAnswerMs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::int64_t tookMs = SlowCallMs(c.procedure, c.text, FALSE, c.answerMs);
        EXPECT_LE(tookMs, CallLimitMs());
        // Not one request alone: the later ones came, were given what was left, and ran out.
        EXPECT_GE(world.timedSends.size(), 2u);
        EXPECT_LE(world.timedSends.back().timeoutMs, callLimitMs - c.answerMs);
    }
}

// A player that gives NowPlaying no status within a second counts as hung: the session
// that is paused meanwhile gives the line, within the call's 2 s.
TEST_F(CallBudgetOfACall, NowPlayingLeavesASecondForAMediaSessionWhenThePlayerIsLate) {
    sim::TheMedia().sessions.emplace_back();
    FakeSession& session = sim::TheMedia().sessions.back();
    session.appId = u"Spotify.exe";
    session.status = 5;  // paused
    session.title = u"Paper Kites";
    std::int64_t tookMs = SlowCallMs(NowPlaying, "{title} {status}", FALSE, slowAnswerMs);
    EXPECT_TRUE(Holds(buffer, "Paper Kites Paused"));
    EXPECT_LE(tookMs, CallLimitMs());
    ASSERT_FALSE(world.timedSends.empty());
    EXPECT_LE(world.timedSends.front().timeoutMs, 1000u);
    sim::FinishThreads();
}

// Every procedure that asks the player, with and without nopause (whose requests are
// timed too), within one budget; a plain SendMessageA takes no time on this clock.
TEST_F(CallBudgetOfACall, EveryProcedureThatAsksThePlayerStaysWithinOneBudget) {
    for (const procedures::Procedure& row : procedures::all) {
        if (!row.looksUpPlayer || !procedures::TakesHostFrame(row)) continue;
        Procedure procedure = ProcedureOf(row);
        for (BOOL nopause : {FALSE, TRUE}) {
            SCOPED_TRACE(std::string(row.name) + (nopause ? " nopause" : ""));
            EXPECT_LE(SlowCallMs(procedure, "1", nopause), CallLimitMs());
            EXPECT_TRUE(world.boxes.empty());
        }
    }
}

// The budget ends with its call: the next call on the thread has a whole one of its own.
TEST_F(CallBudgetOfACall, TheNextCallHasABudgetOfItsOwn) {
    EXPECT_LE(SlowCallMs(NowPlaying, "{title} {len} {volume}", FALSE), CallLimitMs());
    world.msPerTimedSend = slowAnswerMs;
    sim::Answer(122, static_cast<WPARAM>(static_cast<std::uint32_t>(-666)), 200);
    EXPECT_EQ("200", ReturnedText(GetVolume, ""));
    world.msPerTimedSend = 1;
    sim::Answer(0, 0, 0x5000);
    sim::Answer(105, 2, 245000);
    EXPECT_EQ("245000", ReturnedText(GetTrackLengthMs, ""));
}

// What another thread's call draws on is its own budget, not the one this thread spent.
DWORD WINAPI TimeLeftOnAnotherThread(void* left) {
    DWORD* results = static_cast<DWORD*>(left);
    results[0] = TimeLeftOfCall(1500);
    CallBudget budget;
    results[1] = TimeLeftOfCall(5000);
    return 0;
}

TEST_F(CallBudgetOfACall, EachThreadHasItsOwnBudgetAndANestedOneSharesTheOuter) {
    EXPECT_EQ(1500u, TimeLeftOfCall(1500));  // no budget: the wait's own time
    {
        CallBudget outer;
        world.clockMs += 1200;
        EXPECT_EQ(800u, TimeLeftOfCall(1500));
        {
            CallBudget nested;
            EXPECT_EQ(800u, TimeLeftOfCall(1500));
        }
        EXPECT_EQ(800u, TimeLeftOfCall(1500));
        world.clockMs += 800;
        EXPECT_EQ(0u, TimeLeftOfCall(1500));
        DWORD left[2] = {0, 0};
        HANDLE thread = CreateThread(nullptr, 0, TimeLeftOnAnotherThread, left, 0, nullptr);
        ASSERT_NE(nullptr, thread);
        EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, INFINITE));
        CloseHandle(thread);
        EXPECT_EQ(1500u, left[0]);
        EXPECT_EQ(2000u, left[1]);
        EXPECT_EQ(0u, TimeLeftOfCall(1500));
    }
    EXPECT_EQ(1500u, TimeLeftOfCall(1500));
}

}  // namespace
