// The media-session procedures themselves: the texts in the host's encoding, the list,
// the controls and the seek, a null data buffer, and the plain facts for NowPlaying.
// ::Sleep on the test's thread lets the virtual clock run on meanwhile.
#include "tests/media/media_fixture.h"

namespace {

using namespace expect;
using namespace media_fixture;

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

TEST_F(MediaSessions, TheSelectionIsReadWithinTheHostsCapacity) {
    AddSession(u"Spotify.exe", mediaStatusPaused);
    AddSession(u"MSEdge", mediaStatusPlaying);
    // Exactly the host's 900 bytes with no terminator (the sanitizers see a read past them).
    std::vector<char> exact(900, 'x');
    std::memcpy(exact.data(), "Spotify", 7);
    EXPECT_EQ(ReturnValue, SelectMediaApp(owner, 0, exact.data(), 0, 0, 0));
    EXPECT_EQ("MSEdge", std::string(exact.data()));  // "Spotifyxxx..." names no app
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
    const Case cases[] = {{MediaPlay, FakeControl::Play},
                          {MediaPause, FakeControl::Pause},
                          {MediaPlayPause, FakeControl::TogglePlayPause},
                          {MediaStop, FakeControl::Stop},
                          {MediaNext, FakeControl::Next},
                          {MediaPrev, FakeControl::Previous}};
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
    AddSession(u"Spotify.exe", mediaStatusPlaying).endTicks =
        std::int64_t{INT32_MAX} * ticksPerMs;  // past any number read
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

}  // namespace
