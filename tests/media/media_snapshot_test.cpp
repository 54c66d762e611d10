// The snapshot's rules: which session is chosen (automatically, by a selection or a
// priority list), the position as of now, the length and the timeline, the seek's target.
// ::Sleep on the test's thread lets the virtual clock run on meanwhile.
#include "tests/media/media_fixture.h"

namespace {

using namespace expect;
using namespace media_fixture;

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
        {"Spotify", {u"chrome", u"MSEdge"}, "chrome"},         // one name, no session of it: automatic
        {"-chrome", {u"chrome", u"MSEdge"}, "MSEdge"},         // only left out: automatic among the rest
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
        {0, 0, "60000", 70000},  // no span given: start plus the offset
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

}  // namespace
