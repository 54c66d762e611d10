// The realistic player model: the real player's answers, title and arithmetic, on a
// clock that each test sets by hand.
#include "host/exports.h"
#include "platform/simulated/world.h"
#include "tools/player-standin/realistic.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

constexpr std::uint32_t play = 40045, pause = 40046, stop = 40047, previous = 40044, next = 40048;
constexpr std::uint32_t volumeUp = 40058, volumeDown = 40059, rewind = 40144, fastForward = 40148;

// Each message arrives at the player's clock as it stands; AdvanceRealisticClock moves it on.
std::int32_t Ask(RealisticPlayer& player, std::uint32_t code, std::uint32_t argument = 0) {
    // The model takes the argument before the code, in the order of WPARAM and LPARAM, while Ask
    // takes the code first. Swapping two numbers here would still compile.
    return AnswerRealisticRequest(player, argument, code, player.clockMs).answer;
}

RealisticReply Command(RealisticPlayer& player, std::uint32_t id) {
    return HandleRealisticCommand(player, id, player.clockMs);
}

std::string Title(RealisticPlayer& player) {
    return RealisticWindowTitle(player, player.clockMs);
}

// What GetTrackName hands a script when the player's window carries this title.
std::string TrackNameSeen(const std::string& windowTitle) {
    // Clears earlier player windows, so that the lookup finds the one with this title.
    sim::Reset();
    sim::StartPlayer(windowTitle);
    char buffer[2048] = "";
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_EQ(ReturnValue, GetTrackName(nullptr, 0, buffer, 0, 0, 0));
    return buffer;
}

TEST(RealisticPlayer, StartsWithTheProgramNameUntilThePlayerFirstActs) {
    RealisticPlayer player = NewRealisticPlayer(0);
    EXPECT_EQ(std::string(realisticStartupTitle), Title(player));
    EXPECT_EQ(RealisticStopped, Ask(player, 104));
    EXPECT_EQ(-1, Ask(player, 105, 0));
    EXPECT_EQ(-1, Ask(player, 105, 1));
    // 121 is not one of the acts that replace the start-up title.
    Ask(player, 121, 2);
    EXPECT_EQ(std::string(realisticStartupTitle), Title(player));

    struct Case { std::uint32_t command; const char* title; };
    const Case firstActs[] = {
        {stop, "1. Marla Quinn - Harbour Lights - Winamp [Stopped]"},
        {next, "2. The Fenwicks - Paper Kites - Winamp [Stopped]"},
        {play, "1. Marla Quinn - Harbour Lights - Winamp"},
    };
    for (const Case& act : firstActs) {
        RealisticPlayer fresh = NewRealisticPlayer(0);
        Command(fresh, act.command);
        EXPECT_EQ(act.title, Title(fresh)) << act.command;
    }
}

TEST(RealisticPlayer, TitleAndStatusFollowPlayPauseAndStop) {
    RealisticPlayer player = NewRealisticPlayer(0);
    struct Step { std::uint32_t command; std::int32_t status; const char* title; };
    const Step steps[] = {
        {play, RealisticPlaying, "1. Marla Quinn - Harbour Lights - Winamp"},
        {pause, RealisticPaused, "1. Marla Quinn - Harbour Lights - Winamp [Paused]"},
        {pause, RealisticPlaying, "1. Marla Quinn - Harbour Lights - Winamp"},
        {stop, RealisticStopped, "1. Marla Quinn - Harbour Lights - Winamp [Stopped]"},
        {pause, RealisticStopped, "1. Marla Quinn - Harbour Lights - Winamp [Stopped]"},
        {next, RealisticStopped, "2. The Fenwicks - Paper Kites - Winamp [Stopped]"},
        {play, RealisticPlaying, "2. The Fenwicks - Paper Kites - Winamp"},
        {next, RealisticPlaying, "3. Dr. Octavia - Slow Tide - Winamp"},
        {pause, RealisticPaused, "3. Dr. Octavia - Slow Tide - Winamp [Paused]"},
        {previous, RealisticPlaying, "2. The Fenwicks - Paper Kites - Winamp"},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(0, Command(player, step.command).answer);
        EXPECT_EQ(step.status, Ask(player, 104)) << step.title;
        EXPECT_EQ(step.title, Title(player));
    }
}

TEST(RealisticPlayer, WhatGetTrackNameMakesOfEachTitle) {
    RealisticPlayer player = NewRealisticPlayer(0);
    // The start-up title has no track number, so its own first "." is taken for the end of one.
    // That "." and the character after it are dropped with what stands before them, which leaves a
    // piece of the version text.
    EXPECT_EQ(".2 Build 10042", TrackNameSeen(Title(player)));
    Ask(player, 121, 2);
    Command(player, play);
    EXPECT_EQ("Dr. Octavia - Slow Tide", TrackNameSeen(Title(player)));
    Command(player, pause);
    // Cutting at " - Winamp" also removes what follows it, so a script sees the same name with or
    // without " [Paused]".
    EXPECT_EQ("Dr. Octavia - Slow Tide", TrackNameSeen(Title(player)));
    // Without the number, the song's own "." is taken for the number's.
    player.numberedTitle = false;
    EXPECT_EQ("Dr. Octavia - Slow Tide - Winamp [Paused]", Title(player));
    EXPECT_EQ("Octavia - Slow Tide", TrackNameSeen(Title(player)));
    Command(player, previous);
    EXPECT_EQ("The Fenwicks - Paper Kites - Winamp", Title(player));
    // With no "." in the caption nothing is cut from the front, and the suffix alone goes.
    EXPECT_EQ("The Fenwicks - Paper Kites", TrackNameSeen(Title(player)));
}

TEST(RealisticPlayer, ScrollingTitleRotatesEveryTwoHundredMilliseconds) {
    RealisticPlayer player = NewRealisticPlayer(0);
    player.scrollTitle = true;
    Command(player, stop);
    const std::string ring = "1. Marla Quinn - Harbour Lights - Winamp [Stopped] *** ";
    EXPECT_EQ(ring, RealisticWindowTitle(player, 199));
    EXPECT_EQ(ring.substr(3) + ring.substr(0, 3), RealisticWindowTitle(player, 600));
    EXPECT_EQ(ring, RealisticWindowTitle(player, 200 * ring.size()));
}

TEST(RealisticPlayer, SetPlaylistPositionMovesOnlyThePosition) {
    RealisticPlayer player = NewRealisticPlayer(0);
    Command(player, play);
    AdvanceRealisticClock(player, 10000);
    Ask(player, 121, 3);
    EXPECT_EQ(3, Ask(player, 125));
    EXPECT_EQ(RealisticPlaying, Ask(player, 104));
    EXPECT_EQ(10000, Ask(player, 105, 0));
    EXPECT_EQ(245, Ask(player, 105, 1));
    EXPECT_EQ("1. Marla Quinn - Harbour Lights - Winamp", Title(player));
    // Play then starts the entry that 121 chose, as PlayTrack relies on.
    Command(player, play);
    EXPECT_EQ("4. Radio Tinderbolt 24/7 - Winamp", Title(player));
    EXPECT_EQ(3, Ask(player, 125));
    EXPECT_EQ(0, Ask(player, 105, 0));

    struct Case { std::int32_t entry; std::int32_t position; };
    const Case clamped[] = {{-1, 0}, {0, 0}, {4, 4}, {5, 4}, {INT32_MAX, 4}, {INT32_MIN, 0}};
    for (const Case& c : clamped) {
        Ask(player, 121, static_cast<std::uint32_t>(c.entry));
        EXPECT_EQ(c.position, Ask(player, 125)) << c.entry;
    }
}

TEST(RealisticPlayer, PrevAndNextStayPutAtTheEndsOfThePlaylist) {
    RealisticPlayer player = NewRealisticPlayer(0);
    Command(player, play);
    Command(player, previous);
    EXPECT_EQ(0, Ask(player, 125));
    for (int i = 0; i < realisticPlaylistLength + 2; ++i) Command(player, next);
    EXPECT_EQ(realisticPlaylistLength - 1, Ask(player, 125));
    EXPECT_EQ("5. Ada Blum - Mono Study - Winamp", Title(player));
}

TEST(RealisticPlayer, VolumeKeepsTheLowEightBitsAndStepsByFourWithinRange) {
    RealisticPlayer player = NewRealisticPlayer(0);
    struct Case { std::uint32_t sent; std::int32_t volume; };
    const Case cases[] = {{300, 44}, {static_cast<std::uint32_t>(-1), 255}, {255, 255}, {256, 0}, {0, 0}, {100, 100}};
    for (const Case& c : cases) {
        Ask(player, 122, c.sent);
        EXPECT_EQ(c.volume, player.volume) << c.sent;
    }
    Ask(player, 122, 253);
    Command(player, volumeUp);
    EXPECT_EQ(255, player.volume);
    Command(player, volumeDown);
    EXPECT_EQ(251, player.volume);
    Ask(player, 122, 6);
    Command(player, volumeDown);
    EXPECT_EQ(2, player.volume);
    Command(player, volumeDown);
    EXPECT_EQ(0, player.volume);
}

TEST(RealisticPlayer, PanningTakesASignedByteClampedToPlusMinus127) {
    RealisticPlayer player = NewRealisticPlayer(0);
    struct Case { std::int32_t sent; std::int32_t panning; };
    const Case cases[] = {{200, -56}, {-20, -20}, {127, 127}, {128, -127}, {-128, -127}, {-127, -127}, {383, 127}, {0, 0}};
    for (const Case& c : cases) {
        Ask(player, 123, static_cast<std::uint32_t>(c.sent));
        EXPECT_EQ(c.panning, player.panning) << c.sent;
    }
}

TEST(RealisticPlayer, PositionRunsWhilePlayingAndStopsCounting) {
    RealisticPlayer player = NewRealisticPlayer(1000);
    Command(player, play);
    AdvanceRealisticClock(player, 4500);
    EXPECT_EQ(3500, Ask(player, 105, 0));
    Command(player, pause);
    AdvanceRealisticClock(player, 60000);
    EXPECT_EQ(3500, Ask(player, 105, 0));
    Command(player, pause);
    AdvanceRealisticClock(player, 61000);
    EXPECT_EQ(4500, Ask(player, 105, 0));
    Command(player, stop);
    AdvanceRealisticClock(player, 62000);
    EXPECT_EQ(-1, Ask(player, 105, 0));
    EXPECT_EQ(245, Ask(player, 105, 1));
}

TEST(RealisticPlayer, TrackEndMovesToTheNextEntryAndTheLastOneStops) {
    RealisticPlayer player = NewRealisticPlayer(0);
    Command(player, play);
    AdvanceRealisticClock(player, 245000 - 1);
    EXPECT_EQ(0, Ask(player, 125));
    AdvanceRealisticClock(player, 245000 + 1500);
    EXPECT_EQ(1500, Ask(player, 105, 0));
    EXPECT_EQ(1, Ask(player, 125));
    EXPECT_EQ(48, Ask(player, 126, 0));
    EXPECT_EQ("2. The Fenwicks - Paper Kites - Winamp", Title(player));

    Ask(player, 121, 4);
    Command(player, play);
    EXPECT_EQ(RealisticPlaying, AnswerRealisticRequest(player, 0, 104, player.clockMs + 95000 - 1).answer);
    EXPECT_EQ(RealisticStopped, AnswerRealisticRequest(player, 0, 104, player.clockMs + 1).answer);
    EXPECT_EQ("5. Ada Blum - Mono Study - Winamp [Stopped]", Title(player));
}

TEST(RealisticPlayer, ClockMayWrapAround) {
    // 1000 ms before the 32-bit clock returns to 0. At 2000 the unsigned difference is 1000 + 2000
    // = 3000, while a signed comparison of the two times would see the clock go backwards.
    RealisticPlayer player = NewRealisticPlayer(UINT32_MAX - 999);
    Command(player, play);
    AdvanceRealisticClock(player, 2000);
    EXPECT_EQ(3000, Ask(player, 105, 0));
}

TEST(RealisticPlayer, SeekingStepsFiveSecondsOnlyWhileASeekableTrackPlays) {
    RealisticPlayer player = NewRealisticPlayer(0);
    Command(player, fastForward);
    EXPECT_EQ(-1, Ask(player, 105, 0));
    Command(player, play);
    Command(player, fastForward);
    Command(player, fastForward);
    EXPECT_EQ(10000, Ask(player, 105, 0));
    for (int i = 0; i < 3; ++i) Command(player, rewind);
    EXPECT_EQ(0, Ask(player, 105, 0));
    Command(player, pause);
    Command(player, fastForward);
    EXPECT_EQ(0, Ask(player, 105, 0));

    Ask(player, 121, 3);
    Command(player, play);
    EXPECT_EQ(-1, Ask(player, 105, 1));
    Command(player, fastForward);
    EXPECT_EQ(0, Ask(player, 105, 0));
}

TEST(RealisticPlayer, TrackInfoInKilohertzAndKbpsKeptAfterAStop) {
    RealisticPlayer player = NewRealisticPlayer(0);
    for (std::uint32_t argument : {0u, 1u, 2u}) EXPECT_EQ(0, Ask(player, 126, argument)) << argument;
    Command(player, play);
    EXPECT_EQ(44, Ask(player, 126, 0));
    EXPECT_EQ(192, Ask(player, 126, 1));
    EXPECT_EQ(2, Ask(player, 126, 2));
    Ask(player, 121, 4);
    Command(player, play);
    Command(player, stop);
    EXPECT_EQ(22, Ask(player, 126, 0));
    EXPECT_EQ(64, Ask(player, 126, 1));
    EXPECT_EQ(1, Ask(player, 126, 2));
}

TEST(RealisticPlayer, FixedAnswers) {
    RealisticPlayer player = NewRealisticPlayer(0);
    struct Case { std::uint32_t code, argument; std::int32_t answer; };
    const Case cases[] = {
        {0, 0, 0x5092}, {124, 0, realisticPlaylistLength}, {252, 1, 1}, {252, 0, 1},
        {253, 1, 1}, {253, 0, 1}, {999, 0, 1}, {1, 0, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(c.answer, Ask(player, c.code, c.argument)) << c.code;
    Ask(player, 252, 1);
    Ask(player, 253, 1);
    EXPECT_TRUE(player.shuffle);
    EXPECT_TRUE(player.repeat);
    Ask(player, 252, 0);
    EXPECT_FALSE(player.shuffle);
}

TEST(RealisticPlayer, UnknownCommandsAnswerZeroAndChangeNothing) {
    RealisticPlayer player = NewRealisticPlayer(0);
    Command(player, play);
    const std::string title = Title(player);
    // 40323 is a known id, but does nothing while no CD drive is known.
    for (std::uint32_t id : {0u, 1u, 40002u, 65535u, 0xFFFFFFFFu, 40323u}) {
        RealisticReply reply = Command(player, id);
        EXPECT_EQ(0, reply.answer) << id;
        EXPECT_EQ(EffectNone, reply.effect) << id;
    }
    EXPECT_EQ(title, Title(player));
    EXPECT_EQ(RealisticPlaying, Ask(player, 104));
    EXPECT_EQ(200, player.volume);
    EXPECT_EQ(realisticPlaylistLength, Ask(player, 124));
}

TEST(RealisticPlayer, FadeHoldsTheSenderAboutTwoSecondsThenStops) {
    RealisticPlayer player = NewRealisticPlayer(0);
    Command(player, play);
    RealisticReply reply = Command(player, 40147);
    EXPECT_EQ(0, reply.answer);
    EXPECT_EQ(EffectWait, reply.effect);
    EXPECT_GE(reply.waitMs, 2000u);
    EXPECT_LE(reply.waitMs, 4000u);
    EXPECT_EQ(RealisticStopped, Ask(player, 104));
    EXPECT_EQ("1. Marla Quinn - Harbour Lights - Winamp [Stopped]", Title(player));
    EXPECT_EQ(200, player.volume);
}

TEST(RealisticPlayer, DialogsAndClosingAreLeftToTheCaller) {
    RealisticPlayer player = NewRealisticPlayer(0);
    EXPECT_EQ(EffectOpenLocationDialog, Command(player, 40155).effect);
    EXPECT_EQ(EffectClose, Command(player, 40001).effect);
    EXPECT_EQ(EffectNone, Command(player, play).effect);

    player.playlistLength = 0;
    Command(player, stop);
    EXPECT_EQ(EffectOpenFileDialog, Command(player, play).effect);
    EXPECT_EQ(RealisticStopped, Ask(player, 104));
}

TEST(RealisticPlayer, PlayCdReplacesThePlaylistOnceADriveIsKnown) {
    RealisticPlayer player = NewRealisticPlayer(0);
    player.cdDriveKnown = true;
    // Moves away from the first entry, so that the position of 0 below shows that the new playlist
    // starts from its beginning.
    Ask(player, 121, 3);
    Command(player, 40323);
    EXPECT_EQ(realisticCdPlaylistLength, Ask(player, 124));
    EXPECT_EQ(0, Ask(player, 125));
    EXPECT_EQ(RealisticPlaying, Ask(player, 104));
    EXPECT_EQ("1. Track 1 - Winamp", Title(player));
    // CD audio has 44100 samples of 16 bits a second on 2 channels, or 1,411,200 bits, which is
    // 1411 in whole kbps.
    EXPECT_EQ(1411, Ask(player, 126, 1));
}

TEST(RealisticPlayer, RestartComesBackAsAtStartUpWithItsSavedSettings) {
    RealisticPlayer player = NewRealisticPlayer(0);
    player.numberedTitle = false;
    Ask(player, 121, 1);
    Command(player, play);
    Ask(player, 122, 50);
    Ask(player, 252, 1);
    EXPECT_EQ(0, Ask(player, 135));
    EXPECT_EQ(std::string(realisticStartupTitle), Title(player));
    EXPECT_EQ(RealisticStopped, Ask(player, 104));
    EXPECT_EQ(-1, Ask(player, 105, 0));
    EXPECT_EQ(0, Ask(player, 126, 0));
    EXPECT_EQ(1, Ask(player, 125));
    EXPECT_EQ(50, player.volume);
    EXPECT_TRUE(player.shuffle);
    Command(player, play);
    EXPECT_EQ("The Fenwicks - Paper Kites - Winamp", Title(player));
}

}  // namespace
