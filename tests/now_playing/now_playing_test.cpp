// NowPlaying: the template and its fields, the facts asked for them, the line's cut,
// and the choice of the source.
#include "tests/support/expect.h"
#include "media/media_facts.h"
#include "platform/winrt_abi.h"
#include "now_playing/now_playing.h"

#include <map>
#include <string>

namespace {

using namespace expect;

constexpr std::uint32_t titleAddress = 0x00421000;

class NowPlayingLine : public Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        sim::StartUnicodePlayer(u"3. Window Title - Winamp");
        world.defaultAnswer = 1;
        sim::Answer(0, 0, 0x5092);
        sim::Answer(104, 0, 1);
        sim::Answer(105, 0, 61000);
        sim::Answer(105, 2, 3723000);  // 1:02:03
        sim::Answer(126, 0, 44);
        sim::Answer(126, 1, 320);
        sim::Answer(126, 2, 2);
        sim::Answer(122, 0xFFFFFD66, 128);
        sim::Answer(125, 0, 2);
        sim::Answer(124, 0, 7);
        PlayingTitle(u"Marla Quinn - Harbour Lights");
        HostHandshake(7, 85, 10240);
    }

    void PlayingTitle(const std::u16string& title) {
        sim::Answer(3034, 0, titleAddress);
        sim::PutPlayerMemory(titleAddress, (title + u'\0').data(), (title.size() + 1) * 2);
    }

    std::string Line(const std::string& format) { return ReturnedText(NowPlaying, format); }

    // How often each request was sent, and the lookups.
    std::map<std::pair<LPARAM, WPARAM>, int> Asked() const {
        std::map<std::pair<LPARAM, WPARAM>, int> asked;
        for (const sim::LogRow& row : world.log)
            ++asked[row.call == sim::Call::FindWindow ? std::make_pair(LPARAM{-1}, WPARAM{0})
                                                      : std::make_pair(row.lParam, row.wParam)];
        return asked;
    }
};

TEST_F(NowPlayingLine, EveryFieldFromThePlayer) {
    EXPECT_EQ("Marla Quinn - Harbour Lights||Marla Quinn - Harbour Lights||1:01|1:02:03|1:01:02|1|Playing|Winamp|320|44|2|"
              "50|3|7",
              Line("{title}|{artist}|{song}|{album}|{pos}|{len}|{remain}|{percent}|{status}|{source}|{bitrate}|{khz}|"
                   "{channels}|{volume}|{index}|{count}"));
    for (const auto& asked : Asked()) EXPECT_EQ(1, asked.second) << asked.first.first << " " << asked.first.second;
}

TEST_F(NowPlayingLine, AnEmptyTemplateIsTitlePositionAndLength) {
    EXPECT_EQ("Marla Quinn - Harbour Lights [1:01/1:02:03]", Line(""));
}

TEST_F(NowPlayingLine, OnlyTheFactsThatTheTemplateUsesAreAskedForOnce) {
    // The status is asked once the template has a field: the choice of the source needs it.
    EXPECT_EQ("7", Line("{count}"));
    const sim::LogRow countOnly[] = {Lookup, QuietRequest(104, 0), QuietRequest(124, 0), End};
    EXPECT_TRUE(LogIs(countOnly));
    ClearLog();
    EXPECT_EQ("1:01 1:01 1:01:02 1%", Line("{pos} {pos} {remain} {percent}%"));
    // Without {status} the position tells whether the player plays: no 104.
    std::map<std::pair<LPARAM, WPARAM>, int> expected = {{{-1, 0}, 1}, {{105, 0}, 1}, {{0, 0}, 1}, {{105, 2}, 1}};
    EXPECT_EQ(expected, Asked());
    ClearLog();
    EXPECT_EQ("no fields at all", Line("no fields at all"));
    const sim::LogRow lookupAlone[] = {Lookup, End};
    EXPECT_TRUE(LogIs(lookupAlone));
}

TEST_F(NowPlayingLine, UnknownFieldsStayAndDoubleBracesGiveOne) {
    EXPECT_EQ("{title}} {nope} {Title} {title {} Winamp", Line("{{title}} {nope} {Title} {title {} {source}"));
    EXPECT_EQ("{", Line("{{"));
    EXPECT_EQ("{", Line("{"));
}

TEST_F(NowPlayingLine, TimesAndPercentWhereTheyAreUnknownOrOdd) {
    sim::Answer(105, 0, -1);  // stopped: no position
    EXPECT_EQ("[/1:02:03] % Playing", Line("[{pos}/{len}] {percent}% {status}"));
    sim::Answer(105, 0, 5000);
    sim::Answer(105, 2, -1000);  // a stream
    EXPECT_EQ("[0:05/] %", Line("[{pos}/{len}] {percent}%"));
    sim::Answer(105, 2, 4000);  // past the end
    EXPECT_EQ("0:00 100", Line("{remain} {percent}"));
    sim::Answer(0, 0, 0x2095);  // an older player: the length in seconds
    sim::Answer(105, 1, 245);
    EXPECT_EQ("4:05", Line("{len}"));
    sim::Answer(104, 0, 3);
    EXPECT_EQ("Paused", Line("{status}"));
    sim::Answer(104, 0, 0);
    EXPECT_EQ("Stopped", Line("{status}"));
    for (const auto& volume : {std::make_pair(0, "0"), std::make_pair(255, "100"), std::make_pair(1, "0")}) {
        sim::Answer(122, 0xFFFFFD66, volume.first);
        EXPECT_EQ(volume.second, Line("{volume}"));
    }
}

TEST_F(NowPlayingLine, TheTitleFallsBackAsGetPlayingTitlesDoes) {
    sim::Answer(3034, 0, 0);
    sim::Answer(213, 2, 0);
    sim::Answer(212, 2, 0);
    EXPECT_EQ("Window Title (3)", Line("{title} ({index})"));
    // The version and the position are asked once for the title and the other fields.
    for (const auto& asked : Asked()) EXPECT_EQ(1, asked.second) << asked.first.first << " " << asked.first.second;
}

TEST_F(NowPlayingLine, ALineLongerThanTheHostsBufferIsCutOnACharacter) {
    PlayingTitle(std::u16string(3000, u'\u00E9'));
    HostHandshake(7, 85, 1000);  // 999 bytes of text: 499 two-byte characters, not 499.5
    EXPECT_EQ(sim::ToUtf8(std::u16string(499, u'\u00E9')), Line("{title}"));
    ForgetHostHandshake();  // 900 bytes of ANSI
    EXPECT_EQ(std::string(899, '\xE9'), Line("{title} and more"));
    EXPECT_EQ(std::string(899, 'x'), Line(std::string(899, 'x')));
}

// An older player's 8-bit title is cut at the line's end as a UTF-16 one is, not dropped.
TEST_F(NowPlayingLine, AnEightBitTitleLongerThanTheRoomLeftIsCut) {
    sim::Answer(0, 0, 0x2000);
    sim::Answer(213, 2, 1);
    sim::Answer(0xF00B, 0, 0);
    std::string title(1500, 'x');
    sim::Answer(212, 2, titleAddress);
    sim::PutPlayerMemory(titleAddress, title.c_str(), title.size() + 1);
    HostHandshake(7, 85, 1000);  // 999 bytes of text
    EXPECT_EQ("ab " + std::string(996, 'x'), Line("ab {title}"));
}

TEST_F(NowPlayingLine, ControlCharactersFromThePlayerAreBlanked) {
    PlayingTitle(u"Evil\r\n/quit bye\x01");
    EXPECT_EQ("Evil  /quit bye  Playing", Line("{title} {status}"));
}

TEST_F(NowPlayingLine, APlayerThatStopsAnsweringLeavesItsFieldsEmpty) {
    world.playerHangs = true;
    EXPECT_EQ("[/] Winamp", Line("[{pos}/{len}] {source}"));
}

TEST_F(NowPlayingLine, WithoutAPlayerOrMediaSessionTheLineIsEmpty) {
    sim::ClosePlayer();
    EXPECT_EQ("", Line("now playing: {title}"));
    const sim::LogRow lookupAlone[] = {Lookup, End};
    EXPECT_TRUE(LogIs(lookupAlone));
}

// A media session beside the player: which of the two the line comes from.
class NowPlayingWithMedia : public NowPlayingLine {
protected:
    FakeSession& Session(const char16_t* app, std::int32_t status) {
        sim::TheMedia().sessions.emplace_back();
        FakeSession& session = sim::TheMedia().sessions.back();
        session.appId = app;
        session.status = status;
        session.title = u"Paper Kites";
        session.artist = u"The Fenwicks";
        session.albumTitle = u"Kites";
        session.positionTicks = 61000 * 10000LL;
        session.endTicks = 187000 * 10000LL;
        return session;
    }

    void TearDown() override {
        sim::FinishThreads();
        NowPlayingLine::TearDown();
    }
};

const char everyField[] = "{title}|{artist}|{song}|{album}|{pos}|{len}|{remain}|{percent}|{status}|{source}|"
                          "{bitrate}|{khz}|{channels}|{volume}|{index}|{count}";

TEST_F(NowPlayingWithMedia, EveryFieldFromAMediaSession) {
    sim::ClosePlayer();
    Session(u"Spotify.exe", mediaStatusPaused);
    EXPECT_EQ("The Fenwicks - Paper Kites|The Fenwicks|Paper Kites|Kites|1:01|3:07|2:06|32|Paused|Spotify.exe||||||",
              Line(everyField));
    EXPECT_EQ("The Fenwicks - Paper Kites [1:01/3:07]", Line(""));
}

// Hours beyond what 32 bits of seconds would need to be exact in ms, and a percent of them.
TEST_F(NowPlayingWithMedia, TimesOfALongTimelineFromAMediaSession) {
    sim::ClosePlayer();
    FakeSession& session = Session(u"Radio.exe", mediaStatusPaused);
    session.positionTicks = ((12345 * 60 + 6) * 60 + 7) * 10000000LL;
    session.endTicks = 30000 * 3600 * 10000000LL;
    EXPECT_EQ("12345:06:07/30000:00:00 -17654:53:53 41%", Line("{pos}/{len} -{remain} {percent}%"));
}

// A timeline that starts before zero (stale sessions give such times): a position before
// zero shows as 0:00, never as negative minutes and seconds.
TEST_F(NowPlayingWithMedia, APositionBeforeZeroShowsAsTheStart) {
    sim::ClosePlayer();
    FakeSession& session = Session(u"Radio.exe", mediaStatusPaused);
    session.startTicks = -10000 * 10000LL;
    session.positionTicks = -15000 * 10000LL;  // before the start, which is where the timeline counts from
    session.endTicks = 180000 * 10000LL;
    EXPECT_EQ("0:00/3:10 -3:10 0%", Line("{pos}/{len} -{remain} {percent}%"));
}

TEST_F(NowPlayingWithMedia, ThePlayerWhilePlayingThenAPlayingSessionThenThePlayerThenAnySession) {
    FakeSession& session = Session(u"Spotify.exe", mediaStatusPlaying);
    const struct {
        std::int32_t playerStatus;  // 104's answer; -1: no player
        std::int32_t sessionStatus;
        const char* expected;
    } cases[] = {
        {1, mediaStatusPlaying, "Winamp Playing"},        // 1: the player plays
        {3, mediaStatusPlaying, "Winamp Paused"},
        {0, mediaStatusPlaying, "Spotify.exe Playing"},   // 2: else the session that plays
        {0, mediaStatusPaused, "Spotify.exe Paused"},
        {0, mediaStatusStopped, "Winamp Stopped"},        // 3: else the player
        {-1, mediaStatusStopped, "Spotify.exe Stopped"},  // 4: else the session
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        ::Sleep(1000);  // past the snapshot's freshness
        session.status = c.sessionStatus;
        if (c.playerStatus < 0) sim::ClosePlayer();
        sim::Answer(104, 0, c.playerStatus);
        EXPECT_EQ(c.expected, Line("{source} {status}"));
    }
    sim::TheMedia().sessions.clear();
    ::Sleep(1000);
    EXPECT_EQ("", Line("{source} {status}"));  // 5: nothing
}

TEST_F(NowPlayingWithMedia, AMediaSessionsControlCharactersAreBlanked) {
    sim::ClosePlayer();
    Session(u"Spotify.exe", mediaStatusPlaying).title = u"Evil\r\n/quit";
    EXPECT_EQ("Evil  /quit", Line("{song}"));
}

TEST(NowPlayingSourceChoice, PlayingOrPausedComesFirstThenWhateverRuns) {
    using S = NowPlayingSource;
    const struct {
        bool playerRuns, playerPlaying, sessionFound, sessionPlaying;
        S expected;
    } cases[] = {
        {true, true, true, true, S::Player},          // 1: the player plays
        {true, true, false, false, S::Player},
        {true, false, true, true, S::MediaSession},   // 2: else a session that plays
        {false, false, true, true, S::MediaSession},
        {true, false, true, false, S::Player},        // 3: else the player, if it runs
        {true, false, false, false, S::Player},
        {false, false, true, false, S::MediaSession}, // 4: else the session
        {false, false, false, false, S::None},        // 5: else nothing
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, ChooseNowPlayingSource(c.playerRuns, c.playerPlaying, c.sessionFound, c.sessionPlaying))
            << c.playerRuns << c.playerPlaying << c.sessionFound << c.sessionPlaying;
}

}  // namespace
