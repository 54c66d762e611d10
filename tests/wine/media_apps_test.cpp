// The media-session procedures and NowPlaying on the real DLL under Wine, against the
// fake provider playing real apps (its profiles, and variants of them): a timeline that
// is none, the album artist and Apple Music's merged artist, the apps' names and the
// choice by them, Spotify's ads, and the controls that an app turns off.
#include "tests/wine/harness/media_world.h"
#include "tests/wine/harness/suite.h"

#include <string>
#include <vector>

namespace {

// A host that reads UTF-8, and the automatic choice again after each test.
class MediaApps : public WineTest {
protected:
    void SetUp() override {
        WineTest::SetUp();
        HostHandshake(7, 85, DataBuffer::capacity);
    }
    void TearDown() override {
        Step("");
        Value("SelectMediaApp", "");
        HostHandshake(6, 31);
        EXPECT_TRUE(ErrorBoxes(notRunningText, 0)) << "a media procedure showed a box";
        WineTest::TearDown();
    }
    // The provider's sessions from now on, past the snapshot of the last ones.
    void Step(const std::string& script) {
        media_world::WriteScript(script);
        Sleep(300);
    }
};

const char timesTemplate[] = "{pos}|{len}|{remain}|{percent}";

TEST_F(MediaApps, AnAppWithoutATimelineGivesNoTimes) {
    for (const char* script : {"profile firefox-no-position\n", "profile tidal\n",
                               "session Spotify.exe\nalbum Tidewater\nstatus Playing\nstart-ms 9000\nend-ms 5000\n"
                               "position-ms 7000\nupdated-ms-ago 1000\n"}) {
        SCOPED_TRACE(script);
        Step(script);
        Sleep(1000);  // a second of playing since the stamp, which is no position
        EXPECT_EQ("", Value("GetMediaPosMs"));
        EXPECT_EQ("", Value("GetMediaLengthMs"));
        EXPECT_EQ("|||", Value("NowPlaying", timesTemplate));
        EXPECT_EQ("Playing", Value("GetMediaStatus"));
        EXPECT_EQ("0", Value("MediaSeekTo", "1000"));
        EXPECT_TRUE(media_world::Requests().empty());
    }
}

TEST_F(MediaApps, ARealTimelineStaysWithinItsEndsAndSoDoesASeek) {
    const std::string track = "session Spotify.exe\nalbum Tidewater\nstatus Playing\nend-ms 245000\n";
    Step(track + "position-ms 244000\nupdated-ms-ago 5000\n");
    EXPECT_EQ("245000", Value("GetMediaPosMs"));
    EXPECT_EQ("4:05|4:05|0:00|100", Value("NowPlaying", timesTemplate));
    Step(track + "position-ms -60000\nupdated-ms-ago 1000\n");
    EXPECT_EQ("0", Value("GetMediaPosMs"));
    EXPECT_EQ("0:00|4:05|4:05|0", Value("NowPlaying", timesTemplate));
    // 500 s asked of a 245 s track without a seek span: its end.
    EXPECT_EQ("1", Value("MediaSeekTo", "500000"));
    EXPECT_EQ("1", Value("MediaSeekTo", "-1000"));
    const std::vector<std::string> expected = {"Position 0 2450000000 0", "Position 0 0 0"};
    EXPECT_EQ(expected, media_world::Requests());
}

TEST_F(MediaApps, TheArtistAndTheAlbum) {
    const struct {
        const char* what;
        const char* script;
        const char* artist;
        const char* album;
    } cases[] = {
        {"Apple Music's merged artist", "profile apple-music\n", "Avicii",
         "AV\xC4\xAA"
         "CI (01)"},
        {"Apple Music's merged album artist",
         "profile apple-music\nartist\nalbum-artist Avicii \xE2\x80\x94 AV\xC4\xAA"
         "CI (01)\n",
         "Avicii",
         "AV\xC4\xAA"
         "CI (01)"},
        {"Apple Music with an album", "profile apple-music\nalbum Stories\n",
         "Avicii \xE2\x80\x94 AV\xC4\xAA"
         "CI (01)",
         "Stories"},
        {"only an album artist", "profile album-artist-only\n", "Marla Quinn", "Tidewater"},
        {"another app's dash", "session Spotify.exe\nstatus Paused\nartist Avicii \xE2\x80\x94 Stories\n",
         "Avicii \xE2\x80\x94 Stories", ""},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        Step(row.script);
        EXPECT_EQ(row.artist, Value("GetMediaArtist"));
        EXPECT_EQ(row.album, Value("GetMediaAlbum"));
        EXPECT_EQ(std::string(row.artist) + "|" + row.album, Value("NowPlaying", "{artist}|{album}"));
    }
    Step("profile album-artist-only\n");
    EXPECT_EQ("Marla Quinn - Slow Tide", Value("NowPlaying", "{title}"));
}

TEST_F(MediaApps, TheAppsNamesAndTheChoiceByThem) {
    const struct {
        const char* id;
        const char* name;
    } names[] = {
        {"OperaSoftware.OperaWebBrowser.1234567890", "Opera"},
        {"Foo.Bar.20240101", "Bar"},
        {"6F193CCC56814779", "Firefox"},
        {"308046b0af4a39cb", "Firefox"},
    };
    for (const auto& row : names) {
        Step(std::string("session ") + row.id + "\nstatus Paused\ntitle Tide\n");
        EXPECT_EQ(row.name, Value("NowPlaying", "{app}")) << row.id;
    }

    Step(
        "session 308046B0AF4A39CB\nstatus Playing\n"
        "session Microsoft.ZuneMusic_8wekyb3d8bbwe!Microsoft.ZuneMusic\nstatus Paused\n"
        "session Spotify.exe\nstatus Paused\n");
    const struct {
        const char* selection;
        const char* chosen;
    } choices[] = {
        {"firefox", "308046B0AF4A39CB"},
        {"media player", "Microsoft.ZuneMusic_8wekyb3d8bbwe!Microsoft.ZuneMusic"},
        {"Media Player,*", "Microsoft.ZuneMusic_8wekyb3d8bbwe!Microsoft.ZuneMusic"},
        {"-firefox", "Microsoft.ZuneMusic_8wekyb3d8bbwe!Microsoft.ZuneMusic"},
        {"-firefox,-media player", "Spotify.exe"},
        {"spotify", "Spotify.exe"},  // part of the id, as before
    };
    for (const auto& row : choices) EXPECT_EQ(row.chosen, Value("SelectMediaApp", row.selection)) << row.selection;
}

TEST_F(MediaApps, ASpotifyAdIsNoTrack) {
    Step("profile spotify-ad\n");
    EXPECT_EQ("", Value("NowPlaying", "{title}"));
    EXPECT_EQ("Advertisement", Value("GetMediaTitle"));
    EXPECT_EQ("Spotify", Value("GetMediaArtist"));
    EXPECT_EQ("Playing", Value("GetMediaStatus"));
    Step("profile spotify-ad\ntrack-number 1\n");  // a single: a track number, no album
    EXPECT_EQ("Spotify - Advertisement", Value("NowPlaying", "{title}"));

    // Said once per track, and never for the ad between them.
    const char line[] = "{title} (said once)";
    Step("profile spotify-ad\ntitle Harbour Lights\nartist Marla Quinn\nalbum Tidewater\n");
    EXPECT_EQ("Marla Quinn - Harbour Lights (said once)", Value("NowPlayingIfChanged", line));
    Step("profile spotify-ad\n");
    EXPECT_EQ("", Value("NowPlayingIfChanged", line));
    Step("profile spotify-ad\ntitle Slow Tide\nartist Marla Quinn\nalbum Tidewater\n");
    EXPECT_EQ("Marla Quinn - Slow Tide (said once)", Value("NowPlayingIfChanged", line));
}

TEST_F(MediaApps, AControlThatTheAppTurnsOffIsRefusedUnasked) {
    const struct {
        const char* procedure;
        const char* control;  // the fake's name of its Is*Enabled
        const char* text;
    } cases[] = {
        {"MediaPlay", "Play", ""},           {"MediaPause", "Pause", ""}, {"MediaPlayPause", "TogglePlayPause", ""},
        {"MediaStop", "Stop", ""},           {"MediaNext", "Next", ""},   {"MediaPrev", "Previous", ""},
        {"MediaSeekTo", "Position", "1000"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.procedure);
        Step(std::string("session Spotify.exe\nstatus Playing\nend-ms 245000\ndisable ") + row.control + "\n");
        EXPECT_EQ("0", Value(row.procedure, row.text));
        EXPECT_TRUE(media_world::Requests().empty());
        for (const auto& other : cases) {
            if (&other == &row) continue;
            EXPECT_EQ("1", Value(other.procedure, other.text)) << other.procedure;
        }
        EXPECT_EQ(6u, media_world::Requests().size());
    }
    // A tab without page metadata: its site as the artist, as the browser gives it; no previous or next.
    Step("profile chrome-no-metadata\n");
    EXPECT_EQ("video.example.com - Harbour Lights - live at the pier", Value("NowPlaying", "{title}"));
    EXPECT_EQ("0", Value("MediaNext"));
    EXPECT_EQ("0", Value("MediaPrev"));
    EXPECT_EQ("1", Value("MediaPause"));
    EXPECT_EQ(std::vector<std::string>{"Pause 0 0 0"}, media_world::Requests());
}

// The host console's --media-report shows what the app gives for these cases: the
// album artist, the track number and the controls, raw.
TEST_F(MediaApps, TheMediaReportShowsTheAlbumArtistTheTrackNumberAndTheControls) {
    std::string console = wine_host::standinProgram;
    console.erase(console.find_last_of('\\') + 1);
    console = "\"" + console + "tinderbolt-host.exe\" --media-report";
    Step("profile apple-music\nalbum-artist Avicii\nprofile chrome-no-metadata\n");
    wine_host::ProgramRun run = wine_host::RunProgram(console);
    EXPECT_EQ(0u, run.exitCode) << run.output;
    const char* const lines[] = {
        "    artist         Avicii \xE2\x80\x94 AV\xC4\xAA"
        "CI (01)\n    album          \n"
        "    album artist   Avicii\n    track number   2\n",
        "    app id         Chrome\n",
        "    disabled       Next Previous\n",
    };
    for (const char* line : lines)
        EXPECT_NE(std::string::npos, run.output.find(line)) << line << "\nin:\n" << run.output;
}

// Beside the player stand-in: an ad leaves the line to the player that is paused.
class MediaAppsBesideThePlayer : public StandinForUtf8Host {
protected:
    void TearDown() override {
        media_world::WriteScript("");
        Sleep(300);
        StandinForUtf8Host::TearDown();
    }
};

TEST_F(MediaAppsBesideThePlayer, AnAdLeavesTheLineToTheNextSource) {
    media_world::WriteScript("");
    ASSERT_NO_FATAL_FAILURE(Start("realistic"));
    Control("PlayTrack", "2");
    Control("Pause");
    media_world::WriteScript("profile spotify-ad\n");
    Sleep(300);
    EXPECT_EQ("Winamp Paused", Value("NowPlaying", "{app} {status}"));
    media_world::WriteScript("profile spotify-ad\nalbum Tidewater\n");  // a track that plays over the paused player
    Sleep(300);
    EXPECT_EQ("Spotify Playing", Value("NowPlaying", "{app} {status}"));
}

}  // namespace
