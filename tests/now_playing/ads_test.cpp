// A Spotify ad, for the now-playing line and the calls that say it once: no source, so
// the next source in the order gives the line; the media procedures still give what the
// app publishes.
#include "tests/support/expect.h"

#include <string>

namespace {

using namespace expect;

constexpr std::uint32_t titleAddress = 0x00421000;

class Ads : public Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        HostHandshake(7, 85, 900);
    }

    // The reference points into the simulated world's own session list, so a test changes what the
    // app publishes by writing to it between reads.
    FakeSession& Ad() {
        sim::TheMedia().sessions.emplace_back();
        EXPECT_TRUE(FakeAppProfile("spotify-ad", sim::NowFileTime(), &sim::TheMedia().sessions.back()));
        return sim::TheMedia().sessions.back();
    }

    // The player, paused in "Marla Quinn - Harbour Lights".
    void PausedPlayer() {
        sim::StartUnicodePlayer(u"1. Marla Quinn - Harbour Lights - Winamp");
        sim::Answer(0, 0, 0x5092);
        // The answer 3 makes the player paused; 1 would be playing.
        sim::Answer(104, 0, 3);
        const std::u16string title = u"Marla Quinn - Harbour Lights";
        sim::Answer(3034, 0, titleAddress);
        // The length is in bytes and takes in the terminating null: 28 UTF-16 units and the null
        // make 29 * 2 = 58.
        sim::PutPlayerMemory(titleAddress, (title + u'\0').data(), (title.size() + 1) * 2);
    }

    std::string Value(Procedure procedure, const std::string& text = "") { return ReturnedText(procedure, text); }

    void TearDown() override { CheckMediaReleasedOnceIdle(); }
};

// Three things together make the ad: a Spotify app, an empty album and track number 0. Each of the
// last three cases changes just one of them, and the line comes back.
TEST_F(Ads, ASpotifySessionPlayingWithoutAlbumOrTrackNumberIsNoSource) {
    struct Case {
        const char* name;
        const char16_t* app;
        const char16_t* album;
        std::int32_t trackNumber;
        const char* line;
    };
    const Case cases[] = {
        {"an ad", u"Spotify.exe", u"", 0, ""},
        {"an ad in the Store app", u"SpotifyAB.SpotifyMusic_zpdnekdrzrea0!Spotify", u"", 0, ""},
        {"a single: a track number, no album", u"Spotify.exe", u"", 1, "Spotify: Spotify - Advertisement"},
        {"an album, track number 0", u"Spotify.exe", u"Tidewater", 0, "Spotify: Spotify - Advertisement"},
        {"another app", u"TIDAL.exe", u"", 0, "TIDAL: Spotify - Advertisement"},
    };
    FakeSession& session = Ad();
    // One session is rewritten for each case, so the sleep must outlast the media snapshot, which
    // may be a quarter second old; without it a case could read the one before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session.appId = c.app;
        session.albumTitle = c.album;
        session.trackNumber = c.trackNumber;
        ::Sleep(300);
        EXPECT_EQ(c.line, Value(NowPlaying, "{app}: {title}"));
        // What the app publishes stands for the media procedures.
        EXPECT_EQ("Advertisement", Value(GetMediaTitle));
        EXPECT_EQ("Spotify", Value(GetMediaArtist));
        EXPECT_EQ("Playing", Value(GetMediaStatus));
    }
}

// The ad is playing and the player only paused, yet the line is the player's.
TEST_F(Ads, TheNextSourceInTheOrderGivesTheLine) {
    PausedPlayer();
    Ad();
    EXPECT_EQ("Winamp Paused: Marla Quinn - Harbour Lights", Value(NowPlaying, "{app} {status}: {title}"));
}

TEST_F(Ads, AnAdIsNotSaidAsATrack) {
    FakeSession& session = Ad();
    session.title = u"Harbour Lights";
    session.artist = u"Marla Quinn";
    session.albumTitle = u"Tidewater";
    EXPECT_EQ("Marla Quinn - Harbour Lights", Value(NowPlayingIfChanged, "{title}"));
    // The profile is written over the same session, so the track turns into an ad in place.
    FakeAppProfile("spotify-ad", sim::NowFileTime(), &session);
    ::Sleep(300);
    EXPECT_EQ("", Value(NowPlayingIfChanged, "{title}"));
    session.title = u"Slow Tide";
    session.artist = u"Marla Quinn";
    // The album has to be set again: with the ad's empty one this title would still count as an ad
    // and give no line.
    session.albumTitle = u"Tidewater";
    ::Sleep(300);
    EXPECT_EQ("Marla Quinn - Slow Tide", Value(NowPlayingIfChanged, "{title}"));
}

}  // namespace
