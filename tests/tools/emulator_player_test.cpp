// The emulator model: the other player's Winamp-compatibility component, faults
// and all, on a clock that each test sets by hand.
#include "host/frame.h"
#include "platform/simulated/world.h"
#include "tools/player-standin/emulator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

constexpr std::uint32_t play = 40045, pause = 40046, stop = 40047, next = 40048;
constexpr std::uint32_t query = static_cast<std::uint32_t>(-666);

EmulatorReply Request(EmulatorPlayer& player, std::uint32_t code, std::uint32_t argument = 0) {
    return AnswerEmulatorRequest(player, argument, code, player.clockMs);
}

std::int32_t Ask(EmulatorPlayer& player, std::uint32_t code, std::uint32_t argument = 0) {
    EmulatorReply reply = Request(player, code, argument);
    EXPECT_EQ(nullptr, reply.text) << code;
    return reply.answer;
}

std::string Text(EmulatorPlayer& player, std::uint32_t code, std::uint32_t argument = 0) {
    EmulatorReply reply = Request(player, code, argument);
    EXPECT_NE(nullptr, reply.text) << code;
    return reply.text == nullptr ? "(no text)" : reply.text;
}

void Command(EmulatorPlayer& player, std::uint32_t id) {
    HandleEmulatorCommand(player, id, player.clockMs);
}

TEST(EmulatorPlayer, NamesItselfAndAnswersZeroToWhatItDoesNotKnow) {
    EmulatorPlayer player = NewEmulatorPlayer(0);
    EXPECT_EQ(0x2080, Ask(player, 0));
    EXPECT_EQ(1, Ask(player, 0xF00B));
    // Winamp's later requests, panning, restart and the sample rate in Hz are not among what it knows.
    struct Case {
        std::uint32_t code, argument;
    };
    const Case unknown[] = {{213, 0}, {214, 0}, {3031, 0}, {3034, 0}, {123, query},
                            {135, 0}, {126, 5}, {999, 0},  {1, 0}};
    Command(player, play);
    for (const Case& c : unknown) EXPECT_EQ(0, Ask(player, c.code, c.argument)) << c.code;
}

TEST(EmulatorPlayer, StatusTimesAndStreamFactsAsWinampGivesThem) {
    EmulatorPlayer player = NewEmulatorPlayer(0);
    EXPECT_EQ(EmulatorStopped, Ask(player, 104));
    EXPECT_EQ(7, Ask(player, 124));
    EXPECT_EQ(0, Ask(player, 126, 0));
    Command(player, play);
    AdvanceEmulatorClock(player, 61500);
    struct Case {
        std::uint32_t code, argument;
        std::int32_t answer;
    };
    const Case playing[] = {
        {104, 0, EmulatorPlaying},
        {105, 0, 61500},
        {105, 1, 245},
        {105, 2, 0},
        {125, 0, 0},
        {126, 0, 44},
        {126, 1, 192},
        {126, 2, 2},
        {122, query, 255},
    };
    for (const Case& c : playing) EXPECT_EQ(c.answer, Ask(player, c.code, c.argument)) << c.code << " " << c.argument;
    Command(player, pause);
    EXPECT_EQ(EmulatorPaused, Ask(player, 104));
    Ask(player, 122, 300);
    EXPECT_EQ(44, Ask(player, 122, query));
    Ask(player, 121, 4);
    Command(player, stop);
    EXPECT_EQ(-1, Ask(player, 105, 0));
    EXPECT_EQ(4, Ask(player, 125));
    // Stopped: the length of the entry at the position, the facts of the last one played.
    EXPECT_EQ(95, Ask(player, 105, 1));
    EXPECT_EQ(44, Ask(player, 126, 0));
}

TEST(EmulatorPlayer, SeekChecksTheLengthTheWrongWayRound) {
    EmulatorPlayer player = NewEmulatorPlayer(0);
    EXPECT_EQ(-1, Ask(player, 106, 60000));
    Command(player, play);
    // A number below the length in seconds (245) is refused with 1 and does not seek.
    EXPECT_EQ(1, Ask(player, 106, 100));
    EXPECT_EQ(0, Ask(player, 105, 0));
    EXPECT_EQ(0, Ask(player, 106, 60000));
    EXPECT_EQ(60000, Ask(player, 105, 0));
    EXPECT_EQ(0, Ask(player, 106, 245));
    EXPECT_EQ(245, Ask(player, 105, 0));
    // A stream cannot seek.
    Ask(player, 121, 3);
    Command(player, play);
    EXPECT_EQ(1, Ask(player, 106, 60000));
}

TEST(EmulatorPlayer, FileAndTitleOfTheCurrentEntryInUtf8WhateverTheIndex) {
    EmulatorPlayer player = NewEmulatorPlayer(0);
    for (std::uint32_t index : {0u, 3u, 99u, 0xFFFFFFFFu}) {
        EXPECT_EQ("C:\\Music\\Marla Quinn\\Harbour Lights.mp3", Text(player, 211, index)) << index;
        EXPECT_EQ("Marla Quinn - Harbour Lights", Text(player, 212, index)) << index;
    }
    Ask(player, 121, 5);
    EXPECT_EQ(
        "C:\\Music\\\xD0\x9C\xD0\xB8\xD1\x80\xD0\xB0 \xD0\xA1\xD0\xBE\xD0\xBA\xD0\xBE\xD0\xBB\xD0\xBE\xD0\xB2"
        "\xD0\xB0\\\xD0\x91\xD0\xB5\xD0\xBB\xD1\x8B\xD0\xB5 \xD0\xBD\xD0\xBE\xD1\x87\xD0\xB8.mp3",
        Text(player, 211, 0));
    // An address that is no file keeps its scheme.
    Ask(player, 121, 3);
    Command(player, play);
    EXPECT_EQ("http://radio.tinderbolt.example:8000/live", Text(player, 211, 0));
    EXPECT_EQ("Radio Tinderbolt 24/7", Text(player, 212, 6));
}

TEST(EmulatorPlayer, ShuffleAndRepeatAreOneOrderThatTheirRequestsOnlyTurnOn) {
    EmulatorPlayer player = NewEmulatorPlayer(0);
    EXPECT_EQ(0, Ask(player, 250));
    EXPECT_EQ(0, Ask(player, 251));
    Ask(player, 252, 0);  // "off", and it goes on
    EXPECT_EQ(1, Ask(player, 250));
    EXPECT_EQ(0, Ask(player, 251));
    Ask(player, 253, 0);  // repeat replaces shuffle in the one order
    EXPECT_EQ(0, Ask(player, 250));
    EXPECT_EQ(1, Ask(player, 251));
    player.order = OrderRepeatTrack;
    EXPECT_EQ(1, Ask(player, 251));
    player.order = OrderRandom;
    EXPECT_EQ(1, Ask(player, 250));
}

TEST(EmulatorPlayer, PlaybackOrderDecidesWhatComesAfterTheLastEntry) {
    struct Case {
        EmulatorOrder order;
        std::int32_t afterLast;
    };
    const Case cases[] = {{OrderDefault, -1}, {OrderRepeatPlaylist, 0}};
    for (const Case& c : cases) {
        EmulatorPlayer player = NewEmulatorPlayer(0);
        player.order = c.order;
        EXPECT_EQ(c.afterLast, EmulatorEntryAfter(player, emulatorPlaylistLength - 1, 1)) << c.order;
    }
    // Repeat-track plays the same entry again at its end; the default order stops after the last.
    EmulatorPlayer player = NewEmulatorPlayer(0);
    player.order = OrderRepeatTrack;
    Command(player, play);
    AdvanceEmulatorClock(player, 245000 + 10);
    EXPECT_EQ(0, Ask(player, 125));
    EXPECT_EQ(10, Ask(player, 105, 0));
    player.order = OrderDefault;
    Ask(player, 121, emulatorPlaylistLength - 1);
    Command(player, play);
    AdvanceEmulatorClock(player, player.clockMs + 233000);
    EXPECT_EQ(EmulatorStopped, Ask(player, 104));
    // Shuffled, Next walks every entry before it comes round again.
    player.order = OrderShuffleTracks;
    Command(player, play);
    std::uint32_t seen = 0;
    for (int i = 0; i < emulatorPlaylistLength; ++i) {
        seen |= 1u << Ask(player, 125);
        Command(player, next);
    }
    EXPECT_EQ((1u << emulatorPlaylistLength) - 1, seen);
}

TEST(EmulatorPlayer, WindowTitleIsNumberedInEveryState) {
    EmulatorPlayer player = NewEmulatorPlayer(0);
    EXPECT_EQ("1. Marla Quinn - Harbour Lights - Winamp", EmulatorWindowTitle(player, 0));
    Ask(player, 121, 2);
    EXPECT_EQ("3. Dr. Octavia - Slow Tide - Winamp", EmulatorWindowTitle(player, 0));
    Command(player, play);
    Command(player, pause);
    EXPECT_EQ("3. Dr. Octavia - Slow Tide - Winamp", EmulatorWindowTitle(player, 0));
    // What GetTrackName makes of it.
    sim::Reset();
    sim::StartPlayer(EmulatorWindowTitle(player, 0));
    char buffer[2048] = "";
    EXPECT_EQ(ReturnValue, GetTrackName(nullptr, 0, buffer, 0, 0, 0));
    EXPECT_STREQ("Dr. Octavia - Slow Tide", buffer);
}

}  // namespace
