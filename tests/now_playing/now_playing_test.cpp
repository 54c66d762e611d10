// NowPlaying: the template and its fields, the facts asked for them, the line's cut,
// and the choice of the source.
#include "tests/support/expect.h"
#include "media/media_facts.h"
#include "platform/winrt_abi.h"
#include "now_playing/now_playing.h"

#include <map>
#include <vector>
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

    // The line of a template of any length, with room for all of it.
    std::u16string Made(const std::u16string& format) {
        std::vector<WCHAR> units(format.size() + 64);
        NowPlayingText line{units.data(), 0, units.size()};
        EXPECT_TRUE(MakeNowPlayingLine(reinterpret_cast<const WCHAR*>(format.c_str()), &line, nullptr));
        return std::u16string(reinterpret_cast<const char16_t*>(units.data()), line.length);
    }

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
    EXPECT_EQ(
        "Marla Quinn - Harbour Lights|Marla Quinn|Harbour Lights||1:01|1:02:03|1:01:02|1|Playing|Winamp|320|44|2|"
        "50|3|7|1|Winamp|Marla%20Quinn%20Harbour%20Lights",
        Line("{title}|{artist}|{song}|{album}|{pos}|{len}|{remain}|{percent}|{status}|{source}|{bitrate}|{khz}|"
             "{channels}|{volume}|{index}|{count}|{playing}|{app}|{search}"));
    for (const auto& asked : Asked()) EXPECT_EQ(1, asked.second) << asked.first.first << " " << asked.first.second;
}

TEST_F(NowPlayingLine, AnEmptyTemplateIsTitlePositionAndLength) {
    EXPECT_EQ("Marla Quinn - Harbour Lights [1:01/1:02:03]", Line(""));
}

TEST_F(NowPlayingLine, OnlyTheFactsThatTheTemplateUsesAreAskedForOnce) {
    // The status is asked first whatever the template: the choice of the source needs it.
    EXPECT_EQ("7", Line("{count}"));
    const sim::LogRow countOnly[] = {Lookup, QuietRequest(104, 0), QuietRequest(124, 0), End};
    EXPECT_TRUE(LogIs(countOnly));
    ClearLog();
    EXPECT_EQ("1:01 1:01 1:01:02 1%", Line("{pos} {pos} {remain} {percent}%"));
    std::map<std::pair<LPARAM, WPARAM>, int> expected = {
        {{-1, 0}, 1}, {{104, 0}, 1}, {{105, 0}, 1}, {{0, 0}, 1}, {{105, 2}, 1}};
    EXPECT_EQ(expected, Asked());
    ClearLog();
    EXPECT_EQ("no fields at all", Line("no fields at all"));
    const sim::LogRow statusAlone[] = {Lookup, QuietRequest(104, 0), End};
    EXPECT_TRUE(LogIs(statusAlone));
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
}

// m:ss below an hour, h:mm:ss from exactly one hour on.
TEST_F(NowPlayingLine, TheLengthTakesHoursFromExactlyOneHour) {
    const struct {
        std::int32_t lengthMs;
        const char* expected;
    } cases[] = {{3599999, "59:59"}, {3600000, "1:00:00"}, {3600999, "1:00:00"}, {3601000, "1:00:01"}};
    for (const auto& c : cases) {
        sim::Answer(105, 2, c.lengthMs);
        EXPECT_EQ(c.expected, Line("{len}")) << c.lengthMs;
    }
}

// The player's volume of 0 to 255 as the nearest whole percent.
TEST_F(NowPlayingLine, TheVolumeIsTheNearestWholePercent) {
    const struct {
        std::int32_t volume;
        const char* expected;
    } cases[] = {{0, "0"}, {1, "0"}, {2, "1"}, {127, "50"}, {128, "50"}, {254, "100"}, {255, "100"}};
    for (const auto& c : cases) {
        sim::Answer(122, 0xFFFFFD66, c.volume);
        EXPECT_EQ(c.expected, Line("{volume}")) << c.volume;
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
    const char eightBit[] = "Bj\xF6rk - J\xF3ga";
    sim::PutPlayerMemory(titleAddress, eightBit, sizeof eightBit);
    EXPECT_EQ("Bj\xC3\xB6rk|J\xC3\xB3ga|Bj%C3%B6rk%20J%C3%B3ga", Line("{artist}|{song}|{search}"));
}

TEST_F(NowPlayingLine, ControlCharactersFromThePlayerAreBlanked) {
    PlayingTitle(u"Evil\r\n/quit bye\x01");
    EXPECT_EQ("Evil  /quit bye  Playing", Line("{title} {status}"));
}

TEST_F(NowPlayingLine, AStoppedOrHungPlayerGivesNoLine) {
    for (std::int32_t status : {0, 2, -1}) {
        sim::Answer(104, 0, status);
        EXPECT_EQ("", Line("now playing: {title}")) << status;
        EXPECT_EQ("", Line("no fields")) << status;
    }
    sim::Answer(104, 0, 1);
    world.playerHangs = true;
    EXPECT_EQ("", Line("[{pos}/{len}] {source}"));
}

TEST_F(NowPlayingLine, WithoutAPlayerOrMediaSessionTheLineIsEmpty) {
    sim::ClosePlayer();
    EXPECT_EQ("", Line("now playing: {title}"));
    const sim::LogRow lookupAlone[] = {Lookup, End};
    EXPECT_TRUE(LogIs(lookupAlone));
}

// The player's title split at its first " - ", and the search text made of the two.
// {next}: the title of the entry that GetNextTrack names, while shuffle leaves it known.
TEST_F(NowPlayingLine, NextIsTheTitleOfTheEntryThatPlaysNext) {
    world.playlistKept = true;
    world.playlist = {
        {u"One - First", u"C:\\1.mp3"}, {u"Two - Second", u"C:\\2.mp3"}, {u"Three - \u0422\u0440\u0438", u"C:\\3.mp3"}};
    sim::Answer(124, 0, 3);
    const struct {
        std::int32_t version, shuffle, next;
        const char* expected;
        const char* why;
    } cases[] = {
        {0x5092, 0, 2, "Three - \xD0\xA2\xD1\x80\xD0\xB8", "the next entry"},
        {0x5061, 0, 0, "One - First", "the first player that names it; the first entry again (repeat on)"},
        {0x5060, 0, 2, "", "a player that cannot name it"},
        {0x5092, 1, 2, "", "shuffle on: its table may name any entry"},
        {0x5092, 0, -1, "", "the last entry played, repeat off"},
        {0x5092, 0, 5, "", "no such entry"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        sim::Answer(0, 0, c.version);
        sim::Answer(250, 0, c.shuffle);
        sim::Answer(136, 0, c.next);
        EXPECT_EQ(c.expected, Line("{next}"));
    }
    // Asked once for a line that names it twice, in a condition too.
    sim::Answer(136, 0, 1);
    ClearLog();
    EXPECT_EQ("next: Two - Second|Two - Second", Line("{?next:next: {next}}|{next}"));
    for (std::pair<LPARAM, WPARAM> request :
         {std::make_pair(LPARAM{250}, WPARAM{0}), std::make_pair(LPARAM{136}, WPARAM{0}),
          std::make_pair(LPARAM{213}, WPARAM{1})})
        EXPECT_EQ(1, Asked()[request]) << request.first;
    // With repeat on, the player names the first entry of an empty playlist too.
    world.playlist.clear();
    sim::Answer(124, 0, 0);
    sim::Answer(136, 0, 0);
    EXPECT_EQ("[]", Line("[{next}]"));
}

TEST_F(NowPlayingLine, ThePlayersTitleGivesArtistSongAndSearch) {
    const struct {
        std::u16string title;
        const char* expected;  // {artist}|{song}|{search}
    } cases[] = {
        {u"Marla Quinn - Harbour Lights", "Marla Quinn|Harbour Lights|Marla%20Quinn%20Harbour%20Lights"},
        {u"Harbour Lights", "|Harbour Lights|Harbour%20Lights"},
        {u"A - B - C", "A|B - C|A%20B%20-%20C"},
        {u"Jay-Z - 99", "Jay-Z|99|Jay-Z%2099"},
        {u" - Intro", "|Intro|Intro"},
        {u"AC/DC - T.N.T. ~ _x", "AC/DC|T.N.T. ~ _x|AC%2FDC%20T.N.T.%20~%20_x"},
        {u"a&b=c?d#e+f%g", "|a&b=c?d#e+f%g|a%26b%3Dc%3Fd%23e%2Bf%25g"},
        {u"Bj\u00F6rk - J\u00F3ga", "Bj\xC3\xB6rk|J\xC3\xB3ga|Bj%C3%B6rk%20J%C3%B3ga"},
        {u"\u590F - \U0001F600", "\xE5\xA4\x8F|\xF0\x9F\x98\x80|%E5%A4%8F%20%F0%9F%98%80"},
        {std::u16string(u"x") + char16_t(0xD800) + u"y", "|x\xEF\xBF\xBDy|x%EF%BF%BDy"},
    };
    for (const auto& c : cases) {
        PlayingTitle(c.title);
        EXPECT_EQ(c.expected, Line("{artist}|{song}|{search}")) << sim::ToUtf8(c.title);
    }
}

// Conditions, cuts and what stays as written, against the player playing "Marla Quinn -
// Harbour Lights" (no album).
TEST_F(NowPlayingLine, TheTemplatesConditionsAndCuts) {
    const struct {
        const char* format;
        const char* expected;
    } cases[] = {
        {"{?artist:{artist} - }{song}", "Marla Quinn - Harbour Lights"},
        {"{!album:no album}|{?album:[{album}]}", "no album|"},
        {"{!artist:x}{?playing:>}{!playing:paused}", ">"},
        {"{?artist:{?album:{album} by }{artist:6}: }{song}", "Mar...: Harbour Lights"},
        {"{?artist:{!album:{?song:[{song:7}]}}}", "[Harb...]"},
        {"{?artist:a}}", "a}"},
        {"{?artist:{{x}", "{x"},
        {"{?artist:{nope}!}", "{nope}!"},
        {"{?artist:{title {}|}", "{title {}|"},
        // Cuts: at most N characters, "..." among them.
        {"{song:14}|{song:13}|{song:4}|{song:3}|{song:1}|{song:999}|{song:007}",
         "Harbour Lights|Harbour Li...|H...|Har|H|Harbour Lights|Harb..."},
        {"[{album:5}]", "[]"},
        // As written: unclosed, unknown names, numbers out of range.
        {"{?artist:{artist} - ", "{?artist:Marla Quinn - "},
        {"{?artist:...", "{?artist:..."},
        {"x {!album:", "x {!album:"},
        {"{?artist:{?song:[{song}]}", "{?artist:[Harbour Lights]"},
        {"{?nope:x} {?Artist:x} {?artist} {?artist x} {?:x}", "{?nope:x} {?Artist:x} {?artist} {?artist x} {?:x}"},
        {"{song:0} {song:1000} {song:} {song:x} {song:12", "{song:0} {song:1000} {song:} {song:x} {song:12"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.expected, Line(c.format)) << c.format;
    sim::Answer(104, 0, 3);
    EXPECT_EQ("paused", Line("{?playing:>}{!playing:paused}"));
}

// A cut counts characters as a reader sees them: a surrogate pair is one, never split.
TEST_F(NowPlayingLine, ACutCountsASurrogatePairAsOneCharacter) {
    PlayingTitle(u"\U0001F600\U0001F600\U0001F600");
    EXPECT_EQ("\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80", Line("{song:3}"));
    PlayingTitle(u"a\U0001F600bcdef");
    EXPECT_EQ("a\xF0\x9F\x98\x80...|a...|a\xF0\x9F\x98\x80|a", Line("{song:5}|{song:4}|{song:2}|{song:1}"));
    PlayingTitle(u"\u00E9t\u00E9 \u00E0 Paris");
    EXPECT_EQ("\xC3\xA9t\xC3\xA9 \xC3\xA0...", Line("{song:8}"));
}

// Templates far beyond what a host's buffer of 8 KB holds, nested or not closing.
TEST_F(NowPlayingLine, ALongNestedOrUnclosedTemplateIsReadWhole) {
    std::u16string nested, unclosed, braces;
    for (int i = 0; i < 20000; ++i) nested += u"{?artist:";
    nested += u"x";
    for (int i = 0; i < 20000; ++i) nested += u"}";
    for (int i = 0; i < 20000; ++i) unclosed += u"{?song:{a";
    for (int i = 0; i < 50000; ++i) braces += u"{a";
    EXPECT_EQ(u"x", Made(nested));
    EXPECT_EQ(unclosed, Made(unclosed));
    EXPECT_EQ(braces + u"Harbour Lights", Made(braces + u"{song}"));
}

TEST_F(NowPlayingLine, TheChangeKeyLeavesOutTheTimesAlone) {
    WCHAR lineUnits[100], keyUnits[100];
    NowPlayingText line{lineUnits, 0, 100}, key{keyUnits, 0, 100};
    ASSERT_TRUE(MakeNowPlayingLine(reinterpret_cast<const WCHAR*>(u"{song:9} {pos}/{len} {?pos:at }{?playing:>}"),
                                   &line, &key));
    EXPECT_EQ(u"Harbou... 1:01/1:02:03 at >", std::u16string(reinterpret_cast<char16_t*>(lineUnits), line.length));
    EXPECT_EQ(u"Harbou... /1:02:03 >", std::u16string(reinterpret_cast<char16_t*>(keyUnits), key.length));
}

// The app table, one row each, and ids it does not hold.
TEST(NowPlayingAppName, KnownAppsByTheirNameAndOthersByTheirIdsLastPart) {
    const struct {
        const char16_t* id;
        const char* expected;
    } cases[] = {
        {u"Spotify.exe", "Spotify"},
        {u"SpotifyAB.SpotifyMusic_zpdnekdrzrea0!Spotify", "Spotify"},
        {u"Chrome", "Chrome"},
        {u"chrome.exe", "Chrome"},
        {u"MSEdge", "Edge"},
        {u"msedge.exe", "Edge"},
        {u"308046B0AF4A39CB", "Firefox"},
        {u"firefox.exe", "Firefox"},
        {u"opera.exe", "Opera"},
        {u"Brave", "Brave"},
        {u"Microsoft.ZuneMusic_8wekyb3d8bbwe!Microsoft.ZuneMusic", "Media Player"},
        {u"Microsoft.ZuneVideo_8wekyb3d8bbwe!Microsoft.ZuneVideo", "Movies & TV"},
        {u"AppleInc.AppleMusicWin_nzyj5cx40ttqa!App", "Apple Music"},
        {u"iTunes.exe", "iTunes"},
        {u"AppleInc.iTunes_nzyj5cx40ttqa!iTunes", "iTunes"},
        {u"foobar2000.exe", "foobar2000"},
        {u"MusicBee.exe", "MusicBee"},
        {u"AIMP.exe", "AIMP"},
        {u"vlc.exe", "VLC"},
        {u"TIDAL.exe", "TIDAL"},
        {u"Deezer.exe", "Deezer"},
        {u"winamp.exe", "Winamp"},
        // Not in the table: the id's own last part.
        {u"Foo.Bar_8wekyb3d8bbwe!App", "Bar"},
        {u"foo.exe", "foo"},
        {u"Foo.EXE", "Foo"},
        {u"a.b.c", "c"},
        {u"Radio", "Radio"},
        {u"under_score", "under_score"},
        {u"Foo_abc!App.x", "Foo"},
        {u"SpotifyX.exe", "SpotifyX"},
        {u"Chrom", "Chrom"},
        {u"Caf\u00E9.exe", "Caf\xC3\xA9"},
        {u"", ""},
    };
    for (const auto& c : cases) {
        WCHAR units[64];
        NowPlayingText line{units, 0, 64};
        AppendAppName(line, reinterpret_cast<const WCHAR*>(c.id));
        EXPECT_EQ(c.expected, sim::ToUtf8(std::u16string(reinterpret_cast<char16_t*>(units), line.length)))
            << sim::ToUtf8(c.id);
    }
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

const char everyField[] =
    "{title}|{artist}|{song}|{album}|{pos}|{len}|{remain}|{percent}|{status}|{source}|"
    "{bitrate}|{khz}|{channels}|{volume}|{index}|{count}|{playing}|{app}|{search}";

TEST_F(NowPlayingWithMedia, EveryFieldFromAMediaSession) {
    sim::ClosePlayer();
    Session(u"Spotify.exe", mediaStatusPaused);
    EXPECT_EQ(
        "The Fenwicks - Paper Kites|The Fenwicks|Paper Kites|Kites|1:01|3:07|2:06|32|Paused|Spotify.exe|||||||"
        "|Spotify|The%20Fenwicks%20Paper%20Kites",
        Line(everyField));
    EXPECT_EQ("The Fenwicks - Paper Kites [1:01/3:07]", Line(""));
}

// The player's next entry is no part of a session's line, even with the player there, stopped.
TEST_F(NowPlayingWithMedia, ASessionsLineHasNoNextEntry) {
    world.playlistKept = true;
    world.playlist = {{u"One - First", u"C:\\1.mp3"}, {u"Two - Second", u"C:\\2.mp3"}};
    sim::Answer(250, 0, 0);
    sim::Answer(136, 0, 1);
    EXPECT_EQ("Marla Quinn - Harbour Lights|Two - Second", Line("{title}|{next}"));  // the player plays
    sim::Answer(104, 0, 0);
    Session(u"Spotify.exe", mediaStatusPlaying);
    EXPECT_EQ("Paper Kites|", Line("{song}|{next}"));
}

TEST_F(NowPlayingWithMedia, OneTemplateServesASessionWithoutArtistOrAlbum) {
    sim::ClosePlayer();
    FakeSession& session = Session(u"SpotifyAB.SpotifyMusic_zpdnekdrzrea0!Spotify", mediaStatusPlaying);
    const char format[] = "{?playing:Now: }{?artist:{artist} - }{song}{?album: ({album:8})} on {app}|{search}";
    EXPECT_EQ("Now: The Fenwicks - Paper Kites (Kites) on Spotify|The%20Fenwicks%20Paper%20Kites", Line(format));
    ::Sleep(1000);  // past the snapshot's freshness
    session.artist.clear();
    session.albumTitle = u"Songs for a Long Winter";
    session.status = mediaStatusPaused;
    EXPECT_EQ("Paper Kites (Songs...) on Spotify|Paper%20Kites", Line(format));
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

// The player while it plays, the session while it plays, the player paused, the session
// paused; a stopped, closed, hung or absent source never gives a line.
TEST_F(NowPlayingWithMedia, PlayingBeforePausedAndThePlayerFirstInEach) {
    constexpr std::int32_t absent = -1, hung = -2;
    const struct {
        std::int32_t playerStatus;   // 104's answer, or absent or hung
        std::int32_t sessionStatus;  // or absent
        const char* expected;
    } cases[] = {
        {1, mediaStatusPlaying, "Winamp Playing 1"},  // 1: the player plays
        {1, mediaStatusPaused, "Winamp Playing 1"},
        {1, absent, "Winamp Playing 1"},
        {3, mediaStatusPlaying, "Spotify.exe Playing 1"},  // 2: else the session that plays
        {0, mediaStatusPlaying, "Spotify.exe Playing 1"},
        {absent, mediaStatusPlaying, "Spotify.exe Playing 1"},
        {hung, mediaStatusPlaying, "Spotify.exe Playing 1"},
        {3, mediaStatusPaused, "Winamp Paused "},  // 3: else the player paused
        {3, mediaStatusStopped, "Winamp Paused "},
        {3, mediaStatusClosed, "Winamp Paused "},
        {3, absent, "Winamp Paused "},
        {0, mediaStatusPaused, "Spotify.exe Paused "},  // 4: else the session paused
        {absent, mediaStatusPaused, "Spotify.exe Paused "},
        {hung, mediaStatusPaused, "Spotify.exe Paused "},
        {0, mediaStatusStopped, ""},  // else nothing
        {0, mediaStatusClosed, ""},
        {0, mediaStatusOpened, ""},
        {0, mediaStatusChanging, ""},
        {2, absent, ""},
        {hung, mediaStatusStopped, ""},
        {absent, absent, ""},
        {hung, absent, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.playerStatus) + " " + std::to_string(c.sessionStatus));
        ::Sleep(1000);  // past the snapshot's freshness
        sim::TheMedia().sessions.clear();
        if (c.sessionStatus != absent) Session(u"Spotify.exe", c.sessionStatus);
        sim::ClosePlayer();
        world.playerHangs = false;
        if (c.playerStatus != absent) sim::StartUnicodePlayer(u"3. Window Title - Winamp");
        world.playerHangs = c.playerStatus == hung;
        sim::Answer(104, 0, c.playerStatus);
        EXPECT_EQ(c.expected, Line("{source} {status} {playing}"));
        EXPECT_EQ(*c.expected == '\0' ? "" : "-", Line("-"));  // whatever the template
    }
}

// A template of the player's fields alone asks nothing of the media sessions while the player plays.
TEST_F(NowPlayingWithMedia, AMediaSessionIsReadOnlyWhenThePlayerDoesNotPlay) {
    static int reads;
    reads = 0;
    sim::TheMedia().beforeRead = [](FakeMediaWorld*) { ++reads; };
    Session(u"Spotify.exe", mediaStatusPlaying);
    EXPECT_EQ("Harbour Lights 3/7", Line("{song} {index}/{count}"));
    EXPECT_EQ(0, reads);
    EXPECT_EQ(0, sim::TheMedia().requestAsyncCalls);
    sim::Answer(104, 0, 3);
    EXPECT_EQ("Paper Kites /", Line("{song} {index}/{count}"));
    EXPECT_LT(0, reads);
    sim::TheMedia().beforeRead = nullptr;
}

// A media session that never answers is no source: the paused player, else nothing.
TEST_F(NowPlayingWithMedia, AHungMediaSessionGivesNoLine) {
    Session(u"Spotify.exe", mediaStatusPlaying);
    sim::TheMedia().requestOperation.completion = FakeCompletion::Never;
    sim::Answer(104, 0, 3);
    EXPECT_EQ("Winamp Paused", Line("{source} {status}"));
    sim::ClosePlayer();
    EXPECT_EQ("", Line("{source} {status}"));
}

// The line's one budget covers both sources: a player that answers late, and then a
// media session whose app holds its read, cost the call about 2 s in all, not 2 s each.
TEST_F(NowPlayingWithMedia, ASlowPlayerAndAStalledSessionShareTheCallsTwoSeconds) {
    Session(u"Spotify.exe", mediaStatusPlaying).playbackInfoStallMs = 10000;
    sim::Answer(104, 0, 0);  // stopped: the session is asked next
    world.msPerTimedSend = 1500;
    std::int64_t start = world.clockMs;
    EXPECT_EQ("", Line("{title}"));
    EXPECT_LE(world.clockMs - start, 2000);
    EXPECT_GE(world.clockMs - start, 1900) << "the session had what the player left";
    world.msPerTimedSend = 0;
}

TEST_F(NowPlayingWithMedia, AMediaSessionsControlCharactersAreBlanked) {
    sim::ClosePlayer();
    Session(u"Spotify.exe", mediaStatusPlaying).title = u"Evil\r\n/quit";
    EXPECT_EQ("Evil  /quit", Line("{song}"));
}

TEST(NowPlayingSourceChoice, PlayingBeforePausedAndThePlayerFirstInEach) {
    using S = NowPlayingSource;
    using State = SourceState;
    const struct {
        State player, session;
        S expected;
    } cases[] = {
        {State::Playing, State::Playing, S::Player},  // 1: the player plays
        {State::Playing, State::Paused, S::Player},
        {State::Playing, State::Silent, S::Player},
        {State::Paused, State::Playing, S::MediaSession},  // 2: else the session that plays
        {State::Silent, State::Playing, S::MediaSession},
        {State::Paused, State::Paused, S::Player},  // 3: else the player paused
        {State::Paused, State::Silent, S::Player},
        {State::Silent, State::Paused, S::MediaSession},  // 4: else the session paused
        {State::Silent, State::Silent, S::None},          // else nothing
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, ChooseNowPlayingSource(c.player, c.session))
            << static_cast<int>(c.player) << " " << static_cast<int>(c.session);
}

}  // namespace
