// The media-session procedures against the fake sessions of the simulated platform:
// the texts, the chosen session, the position as of now, the list, the controls, every
// case that gives the empty text, and the worker thread's life on the virtual clock.
// ::Sleep on the test's thread lets the virtual clock run on meanwhile.
#include "tests/support/expect.h"

#include "media/media_facts.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace expect;

constexpr std::int64_t ticksPerMs = 10000;
constexpr std::int64_t ticksPerSecond = 10000000;

class MediaSessions : public Fixture {
protected:
    FakeMediaWorld& Media() { return sim::TheMedia(); }

    FakeSession& AddSession(const char16_t* app, std::int32_t status) {
        Media().sessions.emplace_back();
        FakeSession& session = Media().sessions.back();
        session.appId = app;
        session.status = status;
        return session;
    }

    // The text that procedure leaves for the script, after checking that it answers
    // ReturnValue and writes nothing past its terminator.
    std::string Value(Procedure procedure, const std::string& text = "") {
        Fill(buffer, text);
        EXPECT_EQ(ReturnValue, CallProcedure(procedure, owner, buffer));
        std::string value = buffer.data();
        EXPECT_TRUE(Holds(buffer, value));
        return value;
    }

    // Virtual ms that one call took.
    std::int64_t MsTaken(Procedure procedure, const std::string& text = "") {
        std::int64_t before = world.clockMs;
        Value(procedure, text);
        return world.clockMs - before;
    }

    // Spotify.exe's "Harbour Lights" by Marla Quinn from Tides: 245 s long, 61.5 s in as of now.
    FakeSession& AddHarbourLights(std::int32_t status) {
        FakeSession& player = AddSession(u"Spotify.exe", status);
        player.title = u"Harbour Lights";
        player.artist = u"Marla Quinn";
        player.albumTitle = u"Tides";
        player.endTicks = 245 * ticksPerSecond;
        player.positionTicks = 61500 * ticksPerMs;
        player.lastUpdatedFileTime = sim::NowFileTime();
        return player;
    }

    void TearDown() override { CheckMediaReleasedOnceIdle(); }
};

const Procedure textProcedures[] = {GetMediaApp,   GetMediaStatus,   GetMediaTitle,    GetMediaArtist,
                                    GetMediaAlbum, GetMediaPosMs,    GetMediaLengthMs, GetMediaSessions,
                                    SelectMediaApp, MediaPlay,       MediaPause,       MediaPlayPause,
                                    MediaStop,     MediaNext,        MediaPrev,        MediaSeekTo};

TEST_F(MediaSessions, TheChosenSessionsTextsStatusAndTimes) {
    AddHarbourLights(mediaStatusPaused);
    EXPECT_EQ("Spotify.exe", Value(GetMediaApp));
    EXPECT_EQ("Paused", Value(GetMediaStatus));
    EXPECT_EQ("Harbour Lights", Value(GetMediaTitle));
    EXPECT_EQ("Marla Quinn", Value(GetMediaArtist));
    EXPECT_EQ("Tides", Value(GetMediaAlbum));
    EXPECT_EQ("61500", Value(GetMediaPosMs));
    EXPECT_EQ("245000", Value(GetMediaLengthMs));
}

TEST_F(MediaSessions, EveryStatusByItsName) {
    // 6 is the first past the names; -1 and 9 are no status of the system's either.
    const char* const names[] = {"", "Closed", "Opened", "Changing", "Stopped", "Playing", "Paused", "", "", "", ""};
    FakeSession& player = AddSession(u"Spotify.exe", 0);
    for (std::int32_t status = -1; status <= 9; ++status) {
        SCOPED_TRACE(status);
        player.status = status;
        ::Sleep(300);  // past the snapshot's freshness
        EXPECT_EQ(names[status + 1], Value(GetMediaStatus));
        EXPECT_EQ(std::string("Spotify.exe: ") + (names[status + 1][0] != '\0' ? names[status + 1] : "?"),
                  Value(GetMediaSessions));
    }
}

TEST_F(MediaSessions, TextsAreBlankedOfControlCharactersAndMissingOnesAreEmpty) {
    FakeSession& browser = AddSession(u"MSEdge", mediaStatusPlaying);
    browser.title = u"Evil\r\n/quit bye\x7F\tx";
    browser.artist = u"";  // handed out as the null string
    EXPECT_EQ("Evil  /quit bye  x", Value(GetMediaTitle));
    EXPECT_EQ("", Value(GetMediaArtist));
    EXPECT_EQ("", Value(GetMediaAlbum));
}

TEST_F(MediaSessions, WithoutMediaPropertiesTheTextsAreEmptyAndTheRestStands) {
    FakeSession& player = AddSession(u"Spotify.exe", mediaStatusPlaying);
    player.hasProperties = false;
    EXPECT_EQ("", Value(GetMediaTitle));
    EXPECT_EQ("Playing", Value(GetMediaStatus));
}

TEST_F(MediaSessions, TextsInTheHostsEncodingCutOnACharacterBoundary) {
    FakeSession& player = AddSession(u"Spotify.exe", mediaStatusPlaying);
    player.artist = u"Bj\u00F6rk";
    player.title = std::u16string(300, u'\u20AC');  // three bytes each in UTF-8
    // 254 units and a pair that the copy of 255 units would split.
    player.albumTitle = std::u16string(254, u'a') + u"\U0001F3B5";
    EXPECT_EQ("Bj\xF6rk", Value(GetMediaArtist));  // an ANSI host
    EXPECT_EQ(std::string(254, 'a'), Value(GetMediaAlbum));
    HostHandshake(7, 85, 900);
    EXPECT_EQ("Bj\xC3\xB6rk", Value(GetMediaArtist));
    std::string euros;
    for (int i = 0; i < 299; ++i) euros += "\xE2\x82\xAC";  // 897 bytes: the 300th doesn't fit in 899
    EXPECT_EQ(euros, Value(GetMediaTitle));
}

struct ChoiceCase {
    const char* name;
    std::vector<std::int32_t> statuses;  // of sessions "App0", "App1", ...
    int current;
    const char* selection;
    const char* chosen;
};

TEST_F(MediaSessions, TheChosenSession) {
    const std::int32_t playing = mediaStatusPlaying, paused = mediaStatusPaused, stopped = mediaStatusStopped;
    const ChoiceCase cases[] = {
        {"the current one when it plays", {playing, playing}, 1, "", "App1"},
        {"else the first that plays", {paused, stopped, playing, playing}, 1, "", "App2"},
        {"else the current one", {paused, stopped}, 1, "", "App1"},
        {"else the first", {paused, stopped}, -1, "", "App0"},
        {"a stale browser session gives way to a playing app", {paused, playing}, 0, "", "App1"},
        {"the one selected, whatever plays", {playing, paused}, 0, "app1", "App1"},
        {"a selection that no app id contains is automatic", {paused, playing}, 0, "Spotify", "App1"},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.name);
        Media().sessions.clear();
        for (std::size_t i = 0; i < c.statuses.size(); ++i) {
            std::u16string app = u"App" + std::u16string(1, static_cast<char16_t>(u'0' + i));
            AddSession(app.c_str(), c.statuses[i]).title = app;
        }
        Media().currentSession = c.current;
        ::Sleep(300);
        EXPECT_EQ(c.chosen, Value(SelectMediaApp, c.selection));
        EXPECT_EQ(c.chosen, Value(GetMediaTitle));
    }
    EXPECT_EQ("App1", Value(SelectMediaApp, ""));  // back to automatic: the one that plays
}

TEST_F(MediaSessions, ASelectionHoldsWhileItsSessionExistsAndIgnoresCase) {
    AddSession(u"Spotify.exe", mediaStatusPlaying);
    AddSession(u"Microsoft.ZuneMusic_8wekyb3d8bbwe!Microsoft.ZuneMusic", mediaStatusPaused);
    EXPECT_EQ("Microsoft.ZuneMusic_8wekyb3d8bbwe!Microsoft.ZuneMusic", Value(SelectMediaApp, "zunemusic"));
    EXPECT_EQ("Paused", Value(GetMediaStatus));
    Media().sessions.pop_back();  // the app closes: automatic while it is gone
    ::Sleep(300);
    EXPECT_EQ("Spotify.exe", Value(GetMediaApp));
    AddSession(u"Microsoft.ZuneMusic_8wekyb3d8bbwe!Microsoft.ZuneMusic", mediaStatusStopped);
    ::Sleep(300);
    EXPECT_EQ("Stopped", Value(GetMediaStatus));
}

TEST_F(MediaSessions, TheSelectionIsReadWithinTheHostsCapacity) {
    AddSession(u"Spotify.exe", mediaStatusPaused);
    AddSession(u"MSEdge", mediaStatusPlaying);
    // Exactly the host's 900 bytes with no terminator (the sanitizers see a read past them).
    std::vector<char> exact(900, 'x');
    std::memcpy(exact.data(), "Spotify", 7);
    EXPECT_EQ(ReturnValue, SelectMediaApp(owner, 0, exact.data(), 0, 0, 0));
    EXPECT_EQ("MSEdge", std::string(exact.data()));  // "Spotifyxxx..." names no app
}

TEST_F(MediaSessions, ThePositionAsOfNow) {
    struct Case {
        const char* name;
        std::int32_t status;
        std::int64_t updatedMsAgo;  // 0: never stamped; negative: in the future
        bool hasRate;
        double rate;
        std::int64_t endMs;
        const char* positionMs;  // from 60000 at the stamp
    };
    const Case cases[] = {
        {"playing, updated 3 s ago", mediaStatusPlaying, 3000, false, 1.0, 245000, "63000"},
        {"at twice the rate", mediaStatusPlaying, 3000, true, 2.0, 245000, "66000"},
        {"at half the rate", mediaStatusPlaying, 3000, true, 0.5, 245000, "61500"},
        {"paused: as it stands", mediaStatusPaused, 3000, false, 1.0, 245000, "60000"},
        {"never stamped counts as now", mediaStatusPlaying, 0, false, 1.0, 245000, "60000"},
        {"stamped in the future counts as now", mediaStatusPlaying, -5000, false, 1.0, 245000, "60000"},
        {"held at the end", mediaStatusPlaying, 600000, false, 1.0, 245000, "245000"},
        {"no end: no timeline, no position", mediaStatusPlaying, 600000, false, 1.0, 0, ""},
    };
    FakeSession& player = AddSession(u"Spotify.exe", mediaStatusPlaying);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::Sleep(1000000);  // past the snapshot's freshness, and a clock well past any stamp
        player.status = c.status;
        player.positionTicks = 60000 * ticksPerMs;
        player.endTicks = c.endMs * ticksPerMs;
        player.hasRate = c.hasRate;
        player.rate = c.rate;
        player.lastUpdatedFileTime = c.updatedMsAgo == 0 ? 0 : sim::NowFileTime() - c.updatedMsAgo * ticksPerMs;
        EXPECT_EQ(c.positionMs, Value(GetMediaPosMs));
    }
    // Read again 500 ms later from the same snapshot: the clock goes on.
    player.status = mediaStatusPlaying;
    player.endTicks = 245000 * ticksPerMs;
    player.hasRate = false;
    ::Sleep(300);
    player.lastUpdatedFileTime = sim::NowFileTime();
    EXPECT_EQ("60000", Value(GetMediaPosMs));
    ::Sleep(200);
    EXPECT_EQ("60200", Value(GetMediaPosMs));
}

// The sanitizers see any overflow; the results stay numbers within the timeline.
TEST_F(MediaSessions, TimesAHostileAppHandsOutNeitherOverflowNorLeaveTheTimeline) {
    FakeSession& player = AddSession(u"Spotify.exe", mediaStatusPlaying);
    player.startTicks = INT64_MIN;
    player.endTicks = INT64_MAX;
    player.positionTicks = INT64_MAX;
    player.lastUpdatedFileTime = INT64_MIN + 1;
    for (double rate : {std::nan(""), 1e300, -1e300, -2.0}) {
        SCOPED_TRACE(rate);
        player.hasRate = true;
        player.rate = rate;
        ::Sleep(300);
        std::int64_t length = std::stoll(Value(GetMediaLengthMs));
        std::int64_t position = std::stoll(Value(GetMediaPosMs));
        EXPECT_GT(length, 0);
        EXPECT_LE(position, length);
        EXPECT_GE(position, -length);
    }
}

TEST_F(MediaSessions, TheLengthIsEndMinusStartWhenPositive) {
    FakeSession& player = AddSession(u"Spotify.exe", mediaStatusPlaying);
    player.startTicks = 10 * ticksPerSecond;
    player.endTicks = 250 * ticksPerSecond;
    EXPECT_EQ("240000", Value(GetMediaLengthMs));
    player.endTicks = 0;  // TIDAL's and musicfox's
    ::Sleep(300);
    EXPECT_EQ("", Value(GetMediaLengthMs));
    player.timelineResult = winrtFailed;
    ::Sleep(300);
    EXPECT_EQ("", Value(GetMediaPosMs));
    EXPECT_EQ("Playing", Value(GetMediaStatus));
}

TEST_F(MediaSessions, TheSessionsInTheSystemsOrderWholeEntriesOnly) {
    AddSession(u"Spotify.exe", mediaStatusPlaying);
    AddSession(u"MSEdge", mediaStatusPaused);
    AddSession(u"Line\nBreak", mediaStatusStopped);
    EXPECT_EQ("Spotify.exe: Playing | MSEdge: Paused | Line Break: Stopped", Value(GetMediaSessions));
    Media().sessions.clear();
    for (char16_t letter : {u'A', u'B', u'C', u'D'}) AddSession(std::u16string(250, letter).c_str(), mediaStatusPaused);
    AddSession(u"E", mediaStatusPaused);  // would fit after the third: never shown after one left out
    ::Sleep(300);
    // 258 bytes each: the fourth would end at byte 1041 of a buffer of 900.
    std::string expected = std::string(250, 'A') + ": Paused | " + std::string(250, 'B') + ": Paused | " +
                           std::string(250, 'C') + ": Paused";
    EXPECT_EQ(expected, Value(GetMediaSessions));
}

TEST_F(MediaSessions, AnEntryThatFillsTheBufferExactlyIsWhole) {
    for (std::size_t lastApp : {108u, 109u}) {
        SCOPED_TRACE(lastApp);
        Media().sessions.clear();
        for (char16_t letter : {u'A', u'B', u'C'}) AddSession(std::u16string(250, letter).c_str(), mediaStatusPaused);
        AddSession(std::u16string(lastApp, u'D').c_str(), mediaStatusPaused);
        ::Sleep(300);
        // 3 * (258 + 3) + 108 + 8 = 899 bytes, and the terminator: the whole buffer of 900.
        std::string expected = std::string(250, 'A') + ": Paused | " + std::string(250, 'B') + ": Paused | " +
                               std::string(250, 'C') + ": Paused";
        if (lastApp == 108) expected += " | " + std::string(108, 'D') + ": Paused";
        EXPECT_EQ(expected, Value(GetMediaSessions));
    }
}

TEST_F(MediaSessions, TheControlsAskTheChosenSessionAndAnswerWhetherItAccepted) {
    struct Case {
        Procedure procedure;
        FakeControl control;
    };
    const Case cases[] = {{MediaPlay, FakeControl::Play},          {MediaPause, FakeControl::Pause},
                          {MediaPlayPause, FakeControl::TogglePlayPause}, {MediaStop, FakeControl::Stop},
                          {MediaNext, FakeControl::Next},          {MediaPrev, FakeControl::Previous}};
    AddSession(u"MSEdge", mediaStatusPaused);
    AddSession(u"Spotify.exe", mediaStatusPlaying);
    for (const Case& c : cases) {
        SCOPED_TRACE(FakeControlName(c.control));
        Media().requests.clear();
        Media().sessions[1].accepts[static_cast<int>(c.control)] = true;
        EXPECT_EQ("1", Value(c.procedure));
        ASSERT_EQ(1u, Media().requests.size());
        EXPECT_EQ(1, Media().requests[0].session);
        EXPECT_EQ(c.control, Media().requests[0].control);
        Media().sessions[1].accepts[static_cast<int>(c.control)] = false;
        EXPECT_EQ("0", Value(c.procedure));
    }
}

TEST_F(MediaSessions, SeekToAsksForTheNumbersMsInTicks) {
    AddSession(u"Spotify.exe", mediaStatusPlaying).endTicks = std::int64_t{INT32_MAX} * ticksPerMs;  // past any number read
    EXPECT_EQ("1", Value(MediaSeekTo, "  61000 ms"));
    ASSERT_EQ(1u, Media().requests.size());
    EXPECT_EQ(FakeControl::Position, Media().requests[0].control);
    EXPECT_EQ(61000 * ticksPerMs, Media().requests[0].value);
    Media().sessions[0].accepts[static_cast<int>(FakeControl::Position)] = false;
    EXPECT_EQ("0", Value(MediaSeekTo, "0"));
    // A number that fills the host's 900 bytes, with no terminator: read up to there and no further.
    std::vector<char> exact(900, '7');
    std::uint32_t number = 0;
    for (int i = 0; i < 900; ++i) number = number * 10u + 7u;  // modulo 2^32, as the number is read
    Media().requests.clear();
    MediaSeekTo(owner, nullptr, exact.data(), nullptr, 0, 0);
    ASSERT_EQ(1u, Media().requests.size());
    EXPECT_EQ(std::int64_t{static_cast<std::int32_t>(number)} * ticksPerMs, Media().requests[0].value);
}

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
        {"the manager's operation fails", [](sim::World&) {
             sim::TheMedia().requestOperation.completion = FakeCompletion::WithError;
         }},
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

TEST_F(MediaSessions, ANullDataBufferGivesContinueAndStartsNothing) {
    AddSession(u"Spotify.exe", mediaStatusPlaying);
    for (Procedure procedure : textProcedures) EXPECT_EQ(Continue, procedure(owner, nullptr, nullptr, nullptr, 0, 0));
    EXPECT_EQ(0, world.threadsStarted);
    EXPECT_TRUE(Media().requests.empty());
}

TEST_F(MediaSessions, EmptyWithoutASession) {
    for (Procedure procedure : textProcedures) EXPECT_EQ("", Value(procedure, "61000"));
    EXPECT_TRUE(Media().requests.empty());
}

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

TEST_F(MediaSessions, ReadChosenMediaSessionCopiesThePlainFacts) {
    FakeSession& player = AddHarbourLights(mediaStatusPlaying);
    player.title = u"Harbour\r\nLights";
    MediaFacts facts;
    ASSERT_TRUE(ReadChosenMediaSession(&facts));
    EXPECT_EQ(mediaStatusPlaying, facts.status);
    EXPECT_TRUE(facts.positionKnown);
    EXPECT_EQ(61500, facts.positionMs);
    EXPECT_TRUE(facts.lengthKnown);
    EXPECT_EQ(245000, facts.lengthMs);
    EXPECT_EQ(u"Spotify.exe", std::u16string(facts.app));
    EXPECT_EQ(u"Harbour\r\nLights", std::u16string(facts.title));  // the host's writer blanks them
    EXPECT_EQ(u"Marla Quinn", std::u16string(facts.artist));
    EXPECT_EQ(u"Tides", std::u16string(facts.album));
    player.endTicks = 0;
    ::Sleep(300);
    ASSERT_TRUE(ReadChosenMediaSession(&facts));
    EXPECT_FALSE(facts.lengthKnown);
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


TEST_F(MediaSessions, APriorityListOfApps) {
    struct Case {
        const char* list;
        std::vector<const char16_t*> apps;  // Spotify.exe paused, chrome playing, MSEdge playing, as named
        const char* chosen;
    };
    const Case cases[] = {
        {"Spotify,*,-chrome", {u"Spotify.exe", u"chrome", u"MSEdge"}, "Spotify.exe"},
        {"Spotify,*,-chrome", {u"chrome", u"MSEdge"}, "MSEdge"},
        {"Spotify,*,-chrome", {u"chrome"}, ""},
        {" spotify , * ", {u"chrome", u"Spotify.exe"}, "Spotify.exe"},
        {"Tidal,MSEdge,Spotify", {u"Spotify.exe", u"chrome", u"MSEdge"}, "MSEdge"},
        {"Spotify", {u"chrome", u"MSEdge"}, "chrome"},   // one name, no session of it: automatic
        {"-chrome", {u"chrome", u"MSEdge"}, "MSEdge"},  // only left out: automatic among the rest
        {"*,Spotify", {u"Spotify.exe", u"chrome"}, "chrome"},  // any comes first: the one that plays
        {",,", {u"Spotify.exe", u"chrome"}, "chrome"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        Media().sessions.clear();
        for (const char16_t* app : c.apps)
            AddSession(app, app[0] == u'S' ? mediaStatusPaused : mediaStatusPlaying).title = app;
        ::Sleep(300);
        EXPECT_EQ(c.chosen, Value(SelectMediaApp, c.list));
        EXPECT_EQ(c.chosen, Value(GetMediaTitle));
    }
}

// The timeline counts from StartTime: the position, the length and a seek alike.
TEST_F(MediaSessions, TheTimelineFromAStartThatIsNotZero) {
    FakeSession& player = AddSession(u"Spotify.exe", mediaStatusPaused);
    player.startTicks = 10 * ticksPerSecond;
    player.endTicks = 250 * ticksPerSecond;
    struct Case {
        std::int64_t positionMs;
        const char* fromStart;
    };
    for (const Case& c : {Case{70000, "60000"}, Case{10000, "0"}, Case{5000, "0"}, Case{300000, "240000"}}) {
        SCOPED_TRACE(c.positionMs);
        player.positionTicks = c.positionMs * ticksPerMs;
        ::Sleep(300);
        EXPECT_EQ(c.fromStart, Value(GetMediaPosMs));
        EXPECT_EQ("240000", Value(GetMediaLengthMs));
    }
    player.positionTicks = 70 * ticksPerSecond;
    ::Sleep(300);
    MediaFacts facts;
    ASSERT_TRUE(ReadChosenMediaSession(&facts));
    EXPECT_EQ(60000, facts.positionMs);
    EXPECT_EQ(240000, facts.lengthMs);
}

TEST_F(MediaSessions, SeekToCountsFromTheStartWithinTheSeekSpan) {
    FakeSession& player = AddSession(u"Spotify.exe", mediaStatusPlaying);
    player.startTicks = 10 * ticksPerSecond;
    player.endTicks = 250 * ticksPerSecond;
    struct Case {
        std::int64_t minSeekMs, maxSeekMs;
        const char* askedMs;
        std::int64_t targetMs;  // as the app's timeline counts
    };
    const Case cases[] = {
        {0, 0, "60000", 70000},          // no span given: start plus the offset
        {15000, 200000, "60000", 70000},
        {15000, 200000, "1000", 15000},  // held at the span's ends
        {15000, 200000, "-5000", 15000},
        {15000, 200000, "500000", 200000},
        {200000, 15000, "500000", 250000},  // a span that ends before it begins is none: held at the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.askedMs);
        player.minSeekTicks = c.minSeekMs * ticksPerMs;
        player.maxSeekTicks = c.maxSeekMs * ticksPerMs;
        Media().requests.clear();
        EXPECT_EQ("1", Value(MediaSeekTo, c.askedMs));
        ASSERT_EQ(1u, Media().requests.size());
        EXPECT_EQ(c.targetMs * ticksPerMs, Media().requests[0].value);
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

TEST(SimulatedPlatform, GetModuleHandleExHonoursItsFlags) {
    sim::Reset();
    const sim::World& world = sim::TheWorld();
    static int inTheLibrary;
    const WCHAR* address = reinterpret_cast<const WCHAR*>(&inTheLibrary);
    HMODULE module = nullptr;
    EXPECT_FALSE(GetModuleHandleExW(0, nullptr, &module)) << "by name: no module of this world has one";
    EXPECT_FALSE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, nullptr, &module));
    EXPECT_FALSE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN |
                                        GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                    address, &module));
    EXPECT_EQ(nullptr, module);
    EXPECT_EQ(0, world.libraryReferences);
    ASSERT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, address, &module));
    EXPECT_EQ(sim::LibraryModule(), module);
    EXPECT_EQ(1, world.libraryReferences);
    ASSERT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                   address, &module));
    EXPECT_EQ(1, world.libraryReferences);
    EXPECT_FALSE(world.libraryPinned);
    ASSERT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN, address,
                                   &module));
    EXPECT_TRUE(world.libraryPinned);
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_EQ(0, world.libraryReferences);
    sim::Reset();
}

}  // namespace
