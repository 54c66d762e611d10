// NowPlaying on the real DLL, for a host that reads UTF-8: its sources in their order
// against the stand-in (realistic and emulator modes) and the fake media provider, and
// its template's fields, conditions and cuts.
#include "tests/wine/harness/media_world.h"
#include "tests/wine/harness/suite.h"

#include <cstring>
#include <string>

namespace {

// "Мира Соколова - Белые ночи", "青葉ミナ - 夏の雨" in UTF-8: entries 6 and 7.
const char cyrillicTitle[] =
    "\xD0\x9C\xD0\xB8\xD1\x80\xD0\xB0 \xD0\xA1\xD0\xBE\xD0\xBA\xD0\xBE\xD0\xBB\xD0\xBE\xD0\xB2"
    "\xD0\xB0 - \xD0\x91\xD0\xB5\xD0\xBB\xD1\x8B\xD0\xB5 \xD0\xBD\xD0\xBE\xD1\x87\xD0\xB8";
const char japaneseTitle[] = "\xE9\x9D\x92\xE8\x91\x89\xE3\x83\x9F\xE3\x83\x8A - \xE5\xA4\x8F\xE3\x81\xAE\xE9\x9B\xA8";

// Spotify's session, all but its status.
const std::string spotify =
    "session Spotify.exe\ntitle Harbour Lights\nartist Marla Quinn\nalbum Tides\nend-ms 245000\nposition-ms 61000\n";

std::wstring Widened(const std::string& utf8) {
    std::wstring wide(utf8.size(), L'\0');
    wide.resize(static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                                             &wide[0], static_cast<int>(wide.size()))));
    return wide;
}

class NowPlayingLine : public StandinForUtf8Host {
protected:
    void Start(const char* mode) {
        media_world::WriteScript("");  // no media session but where a test makes one
        StandinForUtf8Host::Start(mode);
    }

    // The provider's sessions from now on, past the library's snapshot of the last ones.
    void Sessions(const std::string& script) {
        media_world::WriteScript(script);
        Sleep(400);
    }

    void TearDown() override {
        Sessions("");
        StandinForUtf8Host::TearDown();
    }
};

TEST_F(NowPlayingLine, EveryFieldFromTheRealisticPlayer) {
    ASSERT_NO_FATAL_FAILURE(Start("realistic"));
    EXPECT_EQ("", Value("NowPlaying"));  // stopped, and no session: no line
    EXPECT_EQ("", Value("NowPlaying", "no fields"));
    Control("PlayTrack", "3");
    EXPECT_EQ(
        "Dr. Octavia - Slow Tide|Dr. Octavia|Slow Tide||Playing|Winamp|128|44|2|78|3|7|5:02|1|Winamp|"
        "Dr.%20Octavia%20Slow%20Tide",
        Value("NowPlaying",
              "{title}|{artist}|{song}|{album}|{status}|{source}|{bitrate}|{khz}|{channels}|{volume}|{index}|"
              "{count}|{len}|{playing}|{app}|{search}"));
    std::string times = Value("NowPlaying", "{pos} {remain} {percent}");
    EXPECT_EQ(0, std::strncmp(times.c_str(), "0:0", 3)) << times;
    EXPECT_EQ(" 5:0", times.substr(4, 4)) << times;
    EXPECT_EQ("{title}} {nope} {Title Winamp", Value("NowPlaying", "{{title}} {nope} {Title {source}"));
    Control("Pause");
    EXPECT_EQ("Paused ", Value("NowPlaying", "{status} {playing}"));
    // A line longer than the host's buffer: cut there, on a character.
    Control("Stop");
    Control("PlayTrack", "6");
    std::string many;
    for (int i = 0; i < 400; ++i) many += "{title}";
    std::string line = Value("NowPlaying", many);
    EXPECT_LE(line.size(), DataBuffer::capacity - 1);
    EXPECT_GT(line.size(), DataBuffer::capacity - 1 - 4);
    std::string repeated;
    while (repeated.size() < line.size()) repeated += cyrillicTitle;
    EXPECT_TRUE(repeated.compare(0, line.size(), line) == 0) << "not the title over and over";
    EXPECT_EQ(Narrowed(Widened(line), CP_UTF8), line);  // whole characters only
}

TEST_F(NowPlayingLine, NextIsTheTitleOfTheEntryThatPlaysNextWhileShuffleIsOff) {
    ASSERT_NO_FATAL_FAILURE(Start("realistic"));
    const char format[] = "{song}{?next:, then {next}}{!next:, the last}";
    Control("PlayTrack", "3");
    EXPECT_EQ("Slow Tide, then Radio Tinderbolt 24/7", Value("NowPlaying", format));
    Control("PlayTrack", "7");
    EXPECT_EQ("\xE5\xA4\x8F\xE3\x81\xAE\xE9\x9B\xA8, the last", Value("NowPlaying", format));  // repeat off
    Control("RepeatOn");
    EXPECT_EQ("\xE5\xA4\x8F\xE3\x81\xAE\xE9\x9B\xA8, then Marla Quinn - Harbour Lights", Value("NowPlaying", format));
    Control("ShuffleOn");
    EXPECT_NE("", Value("GetNextTrack"));  // the player names an entry, from its shuffle table
    EXPECT_EQ("\xE5\xA4\x8F\xE3\x81\xAE\xE9\x9B\xA8, the last", Value("NowPlaying", format));
    // A session's line, the player stopped: the player's next entry is none of it.
    Control("ShuffleOff");
    Control("Stop");
    Sessions(spotify + "status Playing\n");
    EXPECT_EQ("Harbour Lights, the last", Value("NowPlaying", format));
}

TEST_F(NowPlayingLine, FromTheEmulator) {
    ASSERT_NO_FATAL_FAILURE(Start("emulator"));
    EXPECT_EQ("", Value("NowPlaying", "{title} {index}/{count} {len} {status}"));  // stopped
    Control("PlayTrack", "7");
    std::string line = Value("NowPlaying");
    EXPECT_EQ(japaneseTitle + std::string(" [0:0"), line.substr(0, std::string(japaneseTitle).size() + 5));
    EXPECT_EQ("/3:53]", line.substr(line.size() - 6));
    EXPECT_EQ("\xE9\x9D\x92\xE8\x91\x89\xE3\x83\x9F\xE3\x83\x8A|\xE5\xA4\x8F\xE3\x81\xAE\xE9\x9B\xA8|7/7 Playing",
              Value("NowPlaying", "{artist}|{song}|{index}/{count} {status}"));
}

// The player while it plays, the session while it plays, the player paused, the session
// paused; a stopped, closed or absent source never gives a line.
TEST_F(NowPlayingLine, PlayingBeforePausedAndThePlayerFirstInEach) {
    ASSERT_NO_FATAL_FAILURE(Start("realistic"));
    const char line[] = "{app} {status} {playing}|{title} [{pos}/{len}]";
    Sessions(spotify + "status Paused\n");  // 4: a stopped player, a paused session
    EXPECT_EQ("Spotify Paused |Marla Quinn - Harbour Lights [1:01/4:05]", Value("NowPlaying", line));
    Control("PlayTrack", "2");
    Control("Pause");
    Sessions(spotify + "status Playing\n");  // 2: the session that plays over the paused player
    EXPECT_EQ("Spotify Playing 1|Marla Quinn - Harbour Lights",
              Value("NowPlaying", "{app} {status} {playing}|{title}"));
    Sessions(spotify + "status Paused\n");  // 3: the paused player over the paused session
    EXPECT_EQ("Winamp Paused |The Fenwicks - Paper Kites", Value("NowPlaying", "{app} {status} {playing}|{title}"));
    Control("Pause");
    Sessions(spotify + "status Playing\n");  // 1: the player that plays over the session that plays
    EXPECT_EQ("Winamp Playing 1|The Fenwicks - Paper Kites", Value("NowPlaying", "{app} {status} {playing}|{title}"));
    Control("Stop");
    for (const char* status : {"Stopped", "Closed", "Opened", "Changing"}) {
        Sessions(spotify + "status " + status + "\n");
        EXPECT_EQ("", Value("NowPlaying", line)) << status;
        EXPECT_EQ("", Value("NowPlaying", "no fields")) << status;
    }
    Sessions("");
    EXPECT_EQ("", Value("NowPlaying", line));
}

TEST_F(NowPlayingLine, AHungOrAbsentPlayerGivesNoLine) {
    ASSERT_NO_FATAL_FAILURE(Start("realistic"));
    Control("PlayTrack", "1");
    Sessions(spotify + "status Paused\n");
    ASSERT_TRUE(wine_host::ControlStandin(standin, "hang 5000"));
    EXPECT_EQ("Spotify Paused", Value("NowPlaying", "{app} {status}"));
    ASSERT_TRUE(wine_host::ControlStandin(standin, "clear"));  // waits out the hang
    Sessions("");
    ASSERT_TRUE(wine_host::ControlStandin(standin, "hang 5000"));
    EXPECT_EQ("", Value("NowPlaying", "{app} {status}"));
    ASSERT_TRUE(wine_host::ControlStandin(standin, "clear"));
    wine_host::StopStandin(standin);
    ASSERT_TRUE(wine_host::WaitForNoPlayerWindow(5000));
    Sessions(spotify + "status Playing\n");
    EXPECT_EQ("Spotify Playing", Value("NowPlaying", "{app} {status}"));
    Sessions("");
    EXPECT_EQ("", Value("NowPlaying", "{app} {status}"));
}

// One template for both sources, an app's name, and a cut at a surrogate pair.
TEST_F(NowPlayingLine, OneTemplateForEverySource) {
    ASSERT_NO_FATAL_FAILURE(Start("realistic"));
    const char format[] = "{?playing:Now: }{?artist:{artist} - }{song:9}{!album: (no album)} on {app}";
    Sessions(
        "session SpotifyAB.SpotifyMusic_zpdnekdrzrea0!Spotify\ntitle a\xF0\x9F\x98\x80"
        "bcdefghij\nstatus Paused\n");
    EXPECT_EQ(
        "a\xF0\x9F\x98\x80"
        "bcde... (no album) on Spotify",
        Value("NowPlaying", format));
    EXPECT_EQ("a%F0%9F%98%80bcdefghij|SpotifyAB.SpotifyMusic_zpdnekdrzrea0!Spotify",
              Value("NowPlaying", "{search}|{source}"));
    Sessions("session 308046B0AF4A39CB\ntitle Tide\nartist Marla Quinn\nalbum Tides\nstatus Playing\n");
    EXPECT_EQ("Now: Marla Quinn - Tide on Firefox", Value("NowPlaying", format));
    Sessions("session Foo.Bar_8wekyb3d8bbwe!App\ntitle Tide\nstatus Playing\n");
    EXPECT_EQ("Now: Tide (no album) on Bar", Value("NowPlaying", format));
    Control("PlayTrack", "3");
    EXPECT_EQ("Now: Dr. Octavia - Slow Tide (no album) on Winamp", Value("NowPlaying", format));
    EXPECT_EQ("{?artist:Dr. Octavia - ", Value("NowPlaying", "{?artist:{artist} - "));  // never closed
    EXPECT_EQ("https://www.youtube.com/results?search_query=Dr.%20Octavia%20Slow%20Tide",
              Value("NowPlaying", "https://www.youtube.com/results?search_query={search}"));
}

}  // namespace
