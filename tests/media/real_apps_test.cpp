// The media-session procedures against sessions as real apps publish them (the fake's
// profiles, and variants of them): a timeline that is none, the album artist and Apple
// Music's merged artist, the names of the apps and the choice by them, and the controls
// that an app turns off. ::Sleep on the test's thread lets the virtual clock run on.
#include "tests/support/expect.h"

#include "media/media_snapshot.h"

#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace expect;

// Timeline values and file times count in units of 100 ns, so 10000 of them make a millisecond.
// The case tables below are written in milliseconds and multiplied by this when a session is
// filled in.
constexpr std::int64_t ticksPerMs = 10000;

// Each test puts sessions into the shared fake media world, calls the procedures as a host would
// and compares the returned text. The references handed out by Profile and AddSession point into
// the world's own session list, so editing one changes what the next fresh snapshot reads; a
// clear() or Replace() ends their life.
class RealApps : public Fixture {
protected:
    FakeMediaWorld& Media() { return sim::TheMedia(); }

    // The session is appended first and then filled in place, with the present virtual time passed
    // along for its stamp. An unknown profile name fails the test through EXPECT_TRUE but doesn't
    // stop it, hence the name in the message.
    FakeSession& Profile(const char* name) {
        Media().sessions.emplace_back();
        EXPECT_TRUE(FakeAppProfile(name, sim::NowFileTime(), &Media().sessions.back())) << name;
        return Media().sessions.back();
    }

    FakeSession& AddSession(const char16_t* app, std::int32_t status) {
        Media().sessions.emplace_back();
        FakeSession& session = Media().sessions.back();
        session.appId = app;
        session.status = status;
        return session;
    }

    // The sessions as they are now, past the snapshot's freshness.
    void Replace(const FakeSession& session) {
        // The list becomes exactly one copy of the session, so later changes to the caller's
        // object have no effect. The 300 ms that follow exceed the 250 ms for which a snapshot is
        // still served; without them the next call could answer from the session before.
        Media().sessions.assign(1, session);
        ::Sleep(300);
    }

    std::string Value(Procedure procedure, const std::string& text = "") { return ReturnedText(procedure, text); }

    // Runs after every test, also after one that a failed ASSERT cut short.
    void TearDown() override { CheckMediaReleasedOnceIdle(); }
};

// The bars keep empty fields visible: a session without times gives "|||", while one at 1:03 of
// 4:05 gives "1:03|4:05|3:02|25".
const char timesTemplate[] = "{pos}|{len}|{remain}|{percent}";

// An unusable timeline must give empty times rather than zeros, and a seek must answer "0" without
// a request reaching the app. The status is still expected to be "Playing", which shows that the
// session itself was read and that just its timeline was rejected.
TEST_F(RealApps, WithoutATimelineThereAreNoTimesAndNothingRunsOn) {
    struct Case {
        const char* name;
        const char* profile;
        // Applied to the profile after it is filled in; a lambda without captures converts to this
        // plain function pointer.
        void (*change)(FakeSession&);
    };
    const Case cases[] = {
        {"Firefox without position state: all zeros, freshly stamped", "firefox-no-position", [](FakeSession&) {}},
        {"TIDAL: a duration of 0 with a position", "tidal", [](FakeSession&) {}},
        {"an end before the start", "firefox-no-position",
         [](FakeSession& s) {
             // The start is at 10 s, the end at 5 s and the position at 7 s between them, so the
             // length would come out as -5 s.
             s.startTicks = 10000 * ticksPerMs;
             s.endTicks = 5000 * ticksPerMs;
             s.positionTicks = 7000 * ticksPerMs;
         }},
        {"a timeline that can't be read", "firefox-no-position",
         [](FakeSession& s) { s.timelineResult = winrtFailed; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing first leaves the new profile as the sole session, stamped at the time of this
        // case and not of an earlier one.
        Media().sessions.clear();
        c.change(Profile(c.profile));
        ::Sleep(30000);  // 30 s of playing since the stamp: none of it is a position
        EXPECT_EQ("", Value(GetMediaPosMs));
        EXPECT_EQ("", Value(GetMediaLengthMs));
        EXPECT_EQ("|||", Value(NowPlaying, timesTemplate));
        EXPECT_EQ("Playing", Value(GetMediaStatus));
        EXPECT_EQ("0", Value(MediaSeekTo, "1000"));
        EXPECT_TRUE(Media().requests.empty());
    }
}

// The expected position is the app's position less the start, plus the time since the stamp if
// playing, held between 0 and the length. In the first case 60000 + 3000 gives 63000 of 245000 ms:
// 1:03 played, 182000 ms or 3:02 left, and 25.7 percent cut to 25. With a start of 10 s, 70000
// becomes 60000 and the length 240000, which is exactly 25 percent.
TEST_F(RealApps, ARealTimelineRunsOnFromItsStampWithinItsEnds) {
    struct Case {
        const char* name;
        std::int64_t startMs, endMs, positionMs, stampedMsAgo;
        std::int32_t status;
        const char* positionAsOfNow;
        const char* times;
    };
    const Case cases[] = {
        {"playing, stamped 3 s ago", 0, 245000, 60000, 3000, mediaStatusPlaying, "63000", "1:03|4:05|3:02|25"},
        {"paused: as it stands", 0, 245000, 60000, 3000, mediaStatusPaused, "60000", "1:00|4:05|3:05|24"},
        {"stamped long ago: held at the end", 0, 245000, 60000, 600000, mediaStatusPlaying, "245000",
         "4:05|4:05|0:00|100"},
        {"a position before the start: held at 0", 0, 245000, -5000, 1000, mediaStatusPlaying, "0", "0:00|4:05|4:05|0"},
        {"from a start of 10 s", 10000, 250000, 70000, 0, mediaStatusPlaying, "60000", "1:00|4:00|3:00|25"},
        {"before a start of 10 s: held at 0", 10000, 250000, 4000, 0, mediaStatusPaused, "0", "0:00|4:00|4:00|0"},
    };
    FakeSession& player = AddSession(u"Spotify.exe", mediaStatusPlaying);
    player.albumTitle = u"Tidewater";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::Sleep(1000000);  // past the snapshot's freshness, and a clock well past any stamp
        player.status = c.status;
        player.startTicks = c.startMs * ticksPerMs;
        player.endTicks = c.endMs * ticksPerMs;
        player.positionTicks = c.positionMs * ticksPerMs;
        // Worked out after the sleep, so that the age is the case's own; a stamp set before it
        // would be 1000000 ms older and push every playing case to its end.
        player.lastUpdatedFileTime = sim::NowFileTime() - c.stampedMsAgo * ticksPerMs;
        EXPECT_EQ(c.positionAsOfNow, Value(GetMediaPosMs));
        EXPECT_EQ(c.times, Value(NowPlaying, timesTemplate));
    }
}

// The caller's milliseconds count from the track's start, whereas the request carries the app's
// own timeline. With a start of 10000, asking for 500000 means 510000, which is held at the end of
// 250000. A seek span narrows this further: 230000 within 15000 to 200000 becomes 200000. A span
// of 0 to 0 counts as none given, or else every seek would land on 0.
TEST_F(RealApps, ASeekIsHeldWithinTheTimelineAndTheSeekSpan) {
    struct Case {
        const char* name;
        std::int64_t startMs, endMs, minSeekMs, maxSeekMs;
        const char* askedMs;
        std::int64_t targetMs;  // as the app's timeline counts
    };
    const Case cases[] = {
        {"within the track", 0, 245000, 0, 0, "61000", 61000},
        {"past the end of a track without a seek span", 0, 245000, 0, 0, "500000", 245000},
        {"before the start", 0, 245000, 0, 0, "-5000", 0},
        {"from a start of 10 s", 10000, 250000, 0, 0, "500000", 250000},
        {"a seek span wider than the track", 0, 245000, 0, 900000, "500000", 245000},
        {"a seek span within the track", 0, 245000, 15000, 200000, "230000", 200000},
    };
    AddSession(u"Spotify.exe", mediaStatusPlaying);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSession& player = Media().sessions[0];
        player.startTicks = c.startMs * ticksPerMs;
        player.endTicks = c.endMs * ticksPerMs;
        player.minSeekTicks = c.minSeekMs * ticksPerMs;
        player.maxSeekTicks = c.maxSeekMs * ticksPerMs;
        ::Sleep(300);
        // Dropping the earlier cases' requests makes requests[0] below the one from this seek.
        Media().requests.clear();
        EXPECT_EQ("1", Value(MediaSeekTo, c.askedMs));
        // An ASSERT, because the next line indexes the list and must not run on an empty one.
        ASSERT_EQ(1u, Media().requests.size());
        EXPECT_EQ(c.targetMs * ticksPerMs, Media().requests[0].value);
    }
}

// A merged artist is split in two when three things hold: the app is Apple Music, the album is
// empty, and an em dash stands between blanks. The cut is at the first such dash, so "A — B — C"
// gives artist "A" and album "B — C". The last cases each break one condition and expect the text
// whole.
TEST_F(RealApps, TheArtistAndTheAlbum) {
    const char16_t* const apple = u"AppleInc.AppleMusicWin_nzyj5cx40ttqa!App";
    struct Case {
        const char* name;
        const char16_t* app;
        const char16_t* artist;
        const char16_t* albumArtist;
        const char16_t* album;
        const char* expectedArtist;
        const char* expectedAlbum;
    };
    // The expected UTF-8 strings are broken off after \xAA because a hex escape takes in every hex
    // digit that follows, and the next letter, C, is one.
    const Case cases[] = {
        {"an empty artist takes the album artist", u"Tideplayer.exe", u"", u"Marla Quinn", u"Tidewater", "Marla Quinn",
         "Tidewater"},
        {"an artist given stands", u"Tideplayer.exe", u"Marla Quinn", u"Various Artists", u"Tidewater", "Marla Quinn",
         "Tidewater"},
        {"Apple Music's merged artist", apple, u"Avicii \u2014 AV\u012aCI (01)", u"", u"", "Avicii",
         "AV\xC4\xAA"
         "CI (01)"},
        {"Apple Music's merged album artist", apple, u"", u"Avicii \u2014 AV\u012aCI (01)", u"", "Avicii",
         "AV\xC4\xAA"
         "CI (01)"},
        {"at the first dash of the two", apple, u"A \u2014 B \u2014 C", u"", u"", "A", "B \xE2\x80\x94 C"},
        {"Apple Music with an album: whole", apple, u"Avicii \u2014 AV\u012aCI (01)", u"", u"Stories",
         "Avicii \xE2\x80\x94 AV\xC4\xAA"
         "CI (01)",
         "Stories"},
        {"a dash without blanks: whole", apple, u"Avicii\u2014Stories", u"", u"", "Avicii\xE2\x80\x94Stories", ""},
        {"a hyphen: whole", apple, u"Avicii - Stories", u"", u"", "Avicii - Stories", ""},
        {"another app's dash: whole", u"Spotify.exe", u"Avicii \u2014 Stories", u"", u"", "Avicii \xE2\x80\x94 Stories",
         ""},
    };
    HostHandshake(7, 85, 900);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new session for each case, so that no field is carried over from the one before.
        FakeSession session;
        session.appId = c.app;
        session.status = mediaStatusPaused;
        session.title = u"Waiting For Love";
        session.artist = c.artist;
        session.albumArtist = c.albumArtist;
        session.albumTitle = c.album;
        Replace(session);
        EXPECT_EQ(c.expectedArtist, Value(GetMediaArtist));
        EXPECT_EQ(c.expectedAlbum, Value(GetMediaAlbum));
        // {title} puts the artist before the title, so this checks that NowPlaying uses the same
        // split artist and album as the two single procedures.
        EXPECT_EQ(std::string(c.expectedArtist) + " - Waiting For Love|" + c.expectedAlbum,
                  Value(NowPlaying, "{title}|{album}"));
    }
}

TEST_F(RealApps, TheProfilesOfTheArtists) {
    Profile("apple-music");
    HostHandshake(7, 85, 900);
    EXPECT_EQ(
        "Avicii - Waiting For Love (AV\xC4\xAA"
        "CI (01))",
        Value(NowPlaying, "{title} ({album})"));
    // The second profile must stand alone, and the wait below lets the snapshot of the first one
    // go stale.
    Media().sessions.clear();
    Profile("album-artist-only");
    ::Sleep(300);
    EXPECT_EQ("Marla Quinn - Slow Tide", Value(NowPlaying, "{title}"));
}

// The name comes from the app's id alone; no session is needed. A last part made of digits alone
// is passed over, so "Foo.Bar.20240101" gives "Bar", but an id with nothing before the number
// keeps it.
TEST_F(RealApps, TheNameOfAnApp) {
    struct Case {
        const char16_t* id;
        const char* name;
    };
    const Case cases[] = {
        {u"OperaSoftware.OperaWebBrowser.1234567890", "Opera"},  // a build number is skipped
        {u"OperaSoftware.OperaGXWebBrowser.1234567890", "Opera GX"},
        {u"Foo.Bar.20240101", "Bar"},
        {u"Foo.Bar.2024a", "2024a"},  // not only digits: the id's own part
        {u"20240101", "20240101"},    // no part before it
        {u"308046B0AF4A39CB", "Firefox"},
        {u"308046b0af4a39cb", "Firefox"},  // ids ignoring case
        {u"6F193CCC56814779", "Firefox"},  // Nightly's
        {u"SPOTIFY.EXE", "Spotify"},
        {u"spotifyab.spotifymusic_zpdnekdrzrea0!Spotify", "Spotify"},
        {u"AppleInc.AppleMusicWin_nzyj5cx40ttqa!App", "Apple Music"},
        {u"Microsoft.ZuneMusic_8wekyb3d8bbwe!Microsoft.ZuneMusic", "Media Player"},
    };
    for (const Case& c : cases) {
        WCHAR name[mediaAppUnits];
        std::size_t units = MediaAppName(reinterpret_cast<const WCHAR*>(c.id), name);
        // The text is built from the returned length, not up to the terminator. The next check
        // then shows that the length leaves the terminator out and that one was written right
        // behind the text.
        EXPECT_EQ(c.name, sim::ToUtf8(std::u16string(reinterpret_cast<char16_t*>(name), units))) << sim::ToUtf8(c.id);
        EXPECT_EQ(0, name[units]);
    }
}

// Entries are separated by commas, trimmed and compared ignoring case. An id matches by a part of
// it, a name as a whole: "opera" is found in the id, whereas "player" doesn't match "Media
// Player". An entry that matches decides even against the playing session, which is why "media
// player" picks a paused app. A leading minus leaves an app out.
TEST_F(RealApps, ASelectionNamesAnAppByItsIdOrItsName) {
    AddSession(u"308046B0AF4A39CB", mediaStatusPlaying);
    AddSession(u"Microsoft.ZuneMusic_8wekyb3d8bbwe!Microsoft.ZuneMusic", mediaStatusPaused);
    AddSession(u"OperaSoftware.OperaWebBrowser.1234567890", mediaStatusPaused);
    const char* const firefox = "308046B0AF4A39CB";
    const char* const mediaPlayer = "Microsoft.ZuneMusic_8wekyb3d8bbwe!Microsoft.ZuneMusic";
    const char* const opera = "OperaSoftware.OperaWebBrowser.1234567890";
    struct Case {
        const char* selection;
        const char* chosen;
    };
    const Case cases[] = {
        {"opera", opera},      // part of the id, as before
        {"firefox", firefox},  // the name alone
        {"FireFox", firefox},
        {"media player", mediaPlayer},
        {"Media Player,*", mediaPlayer},
        {"  media player , firefox", mediaPlayer},
        {"-firefox", mediaPlayer},  // left out: the first of the others
        {"-firefox,-media player", opera},
        {"fire", firefox},  // neither part of the id nor the name: automatic, the one that plays
        {"-fire", firefox},
        {"player", firefox},
    };
    // The sessions don't change between the cases, so no wait for a fresh snapshot is needed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selection);
        EXPECT_EQ(c.chosen, Value(SelectMediaApp, c.selection));
    }
}

TEST_F(RealApps, AControlThatTheAppTurnsOffIsRefusedUnasked) {
    struct Case {
        Procedure procedure;
        FakeControl control;  // its Is*Enabled
        const char* text;
    };
    const Case cases[] = {
        {MediaPlay, FakeControl::Play, ""},
        {MediaPause, FakeControl::Pause, ""},
        {MediaPlayPause, FakeControl::TogglePlayPause, ""},
        {MediaStop, FakeControl::Stop, ""},
        {MediaNext, FakeControl::Next, ""},
        {MediaPrev, FakeControl::Previous, ""},
        {MediaSeekTo, FakeControl::Position, "1000"},
    };
    FakeSession& player = AddSession(u"Spotify.exe", mediaStatusPlaying);
    // A seek needs a timeline with a length; without this end it would be refused for that reason
    // and not for its switch.
    player.endTicks = 245000 * ticksPerMs;
    for (const Case& c : cases) {
        SCOPED_TRACE(FakeControlName(c.control));
        // Turns the previous case's control back on, so that exactly one is off.
        for (bool& enabled : player.enabled) enabled = true;
        player.enabled[static_cast<int>(c.control)] = false;
        ::Sleep(300);
        Media().requests.clear();
        EXPECT_EQ("0", Value(c.procedure, c.text));
        EXPECT_TRUE(Media().requests.empty());
        // Every other control is still asked.
        for (const Case& other : cases) {
            if (other.procedure == c.procedure) continue;
            EXPECT_EQ("1", Value(other.procedure, other.text)) << FakeControlName(other.control);
        }
        // Seven controls less the refused one: six requests, which also shows that the refused
        // call was never passed on later.
        EXPECT_EQ(std::size(cases) - 1, Media().requests.size());
    }
}

TEST_F(RealApps, ABrowserTabWithoutMetadata) {
    Profile("chrome-no-metadata");
    // The page's site as its artist is left as the app gives it.
    EXPECT_EQ("video.example.com - Harbour Lights - live at the pier", Value(NowPlaying, "{title}"));
    EXPECT_EQ("0", Value(MediaNext));
    EXPECT_EQ("0", Value(MediaPrev));
    // Checked before the Pause below, whose accepted request would fill the list. That Pause shows
    // the session still takes controls and refuses just the two above.
    EXPECT_TRUE(Media().requests.empty());
    EXPECT_EQ("1", Value(MediaPause));
}

TEST_F(RealApps, AControlWhoseSwitchCantBeReadIsAsked) {
    // Only an app that says no refuses: controls that aren't given count as on.
    FakeSession& player = AddSession(u"Spotify.exe", mediaStatusPlaying);
    // The read of the playback info, with its switches, fails from here on. The request counted
    // below proves that the app was really asked and that the "1" isn't merely assumed.
    player.playbackInfoResult = winrtFailed;
    EXPECT_EQ("1", Value(MediaNext));
    EXPECT_EQ(1u, Media().requests.size());
}

}  // namespace
