// The realistic player model: the real player's answers, title and arithmetic, on a
// clock that each test sets by hand.
#include "host/frame.h"
#include "platform/simulated/world.h"
#include "tools/player-standin/realistic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Command ids, sent through Command. The request codes further down, such as 104, 105 and 121, are
// a separate set of numbers that goes through Ask.
constexpr std::uint32_t play = 40045, pause = 40046, stop = 40047, previous = 40044, next = 40048;
constexpr std::uint32_t volumeUp = 40058, volumeDown = 40059, rewind = 40144, fastForward = 40148;
constexpr std::uint32_t fadeAndStop = 40147, openLocation = 40155, jumpToTime = 40193, jumpToFile = 40194,
                        skinSelector = 40219;
// Sent as the argument of 122 or 123, this value reads the volume or the panning instead of
// setting it. It has to be recognised before the argument is cut to a byte: its low eight bits are
// 102, which would otherwise be a valid volume.
constexpr std::uint32_t query = static_cast<std::uint32_t>(-666);

// UTF-8, where each character on either side of the " - " takes three bytes.
// ScrollingStepsByWholeCharacters counts on that width.
const char japaneseTitle[] = "\xE9\x9D\x92\xE8\x91\x89\xE3\x83\x9F\xE3\x83\x8A - \xE5\xA4\x8F\xE3\x81\xAE\xE9\x9B\xA8";

// Each message arrives at the player's clock as it stands; AdvanceRealisticClock moves it on.
std::int32_t Ask(RealisticPlayer& player, std::uint32_t code, std::uint32_t argument = 0) {
    // AnswerRealisticRequest takes the argument before the code, the reverse of Ask. Both are
    // std::uint32_t, so a swap would compile. Only the number is kept here; a test that needs the
    // effect, text or encoding calls the model directly or goes through TextAnswer.
    return AnswerRealisticRequest(player, argument, code, player.clockMs).answer;
}

// Gives back the whole reply, because most commands answer 0 and what the caller has to carry out
// shows in the effect.
RealisticReply Command(RealisticPlayer& player, std::uint32_t id) {
    return HandleRealisticCommand(player, id, player.clockMs);
}

// Reads the title at the player's current clock, so a scrolling title does not move between two
// calls unless the clock does. The scrolling tests call RealisticWindowTitle with their own times
// instead.
std::string Title(RealisticPlayer& player) {
    return RealisticWindowTitle(player, player.clockMs);
}

// What GetTrackName hands a script when the player's window carries this title.
std::string TrackNameSeen(const std::string& windowTitle) {
    // The reset comes first so that the window started next is the one GetTrackName finds,
    // whatever an earlier call left behind. The buffer starts empty, so a call that writes nothing
    // yields "" and not stray bytes.
    sim::Reset();
    sim::StartPlayer(windowTitle);
    char buffer[2048] = "";
    EXPECT_EQ(ReturnValue, GetTrackName(nullptr, 0, buffer, 0, 0, 0));
    return buffer;
}

// Before the first play the model has no loaded entry: status is stopped and the position is -1,
// yet the length requests already answer for the entry at the playlist position.
TEST(RealisticPlayer, StartsWithTheProgramNameUntilThePlayerFirstActs) {
    RealisticPlayer player = NewRealisticPlayer(0);
    EXPECT_EQ(std::string(realisticStartupTitle), Title(player));
    EXPECT_EQ(RealisticStopped, Ask(player, 104));
    EXPECT_EQ(-1, Ask(player, 105, 0));
    // Stopped, the lengths are those of the entry at the playlist position, played or not.
    EXPECT_EQ(245, Ask(player, 105, 1));
    EXPECT_EQ(245000, Ask(player, 105, 2));
    // 121 is not one of the acts that replace the start-up title.
    Ask(player, 121, 2);
    // The length follows the position to entry 2 (302 seconds), while the title below still shows
    // the start-up text.
    EXPECT_EQ(302, Ask(player, 105, 1));
    EXPECT_EQ(std::string(realisticStartupTitle), Title(player));

    struct Case {
        std::uint32_t command;
        const char* title;
    };
    const Case firstActs[] = {
        // Stop and the fade act only on something that plays.
        {stop, realisticStartupTitle},
        {fadeAndStop, realisticStartupTitle},
        {next, "2. The Fenwicks - Paper Kites - Winamp [Stopped]"},
        {play, "1. Marla Quinn - Harbour Lights - Winamp"},
    };
    // Each act gets a fresh player, since the first one that counts replaces the start-up title
    // for good and would spoil the rows after it.
    for (const Case& act : firstActs) {
        RealisticPlayer fresh = NewRealisticPlayer(0);
        EXPECT_EQ(EffectNone, Command(fresh, act.command).effect) << act.command;
        EXPECT_EQ(act.title, Title(fresh)) << act.command;
    }
}

// The rows form one continuous session, so each expectation depends on the state the rows before
// it left; inserting or moving a row changes the later ones. Pause toggles but does nothing when
// stopped, Next while stopped moves the title without starting play, and Previous from a pause
// starts playing.
TEST(RealisticPlayer, TitleAndStatusFollowPlayPauseAndStop) {
    RealisticPlayer player = NewRealisticPlayer(0);
    struct Step {
        std::uint32_t command;
        std::int32_t status;
        const char* title;
    };
    const Step steps[] = {
        {play, RealisticPlaying, "1. Marla Quinn - Harbour Lights - Winamp"},
        {pause, RealisticPaused, "1. Marla Quinn - Harbour Lights - Winamp [Paused]"},
        {pause, RealisticPlaying, "1. Marla Quinn - Harbour Lights - Winamp"},
        {pause, RealisticPaused, "1. Marla Quinn - Harbour Lights - Winamp [Paused]"},
        {play, RealisticPlaying, "1. Marla Quinn - Harbour Lights - Winamp"},
        {stop, RealisticStopped, "1. Marla Quinn - Harbour Lights - Winamp [Stopped]"},
        {pause, RealisticStopped, "1. Marla Quinn - Harbour Lights - Winamp [Stopped]"},
        {next, RealisticStopped, "2. The Fenwicks - Paper Kites - Winamp [Stopped]"},
        {play, RealisticPlaying, "2. The Fenwicks - Paper Kites - Winamp"},
        {next, RealisticPlaying, "3. Dr. Octavia - Slow Tide - Winamp"},
        {pause, RealisticPaused, "3. Dr. Octavia - Slow Tide - Winamp [Paused]"},
        {previous, RealisticPlaying, "2. The Fenwicks - Paper Kites - Winamp"},
        {pause, RealisticPaused, "2. The Fenwicks - Paper Kites - Winamp [Paused]"},
        {stop, RealisticStopped, "2. The Fenwicks - Paper Kites - Winamp [Stopped]"},
    };
    for (const Step& step : steps) {
        // The commands answer 0 even when they change nothing, as pause does after stop, so the
        // answer alone can't tell whether a command took effect.
        EXPECT_EQ(0, Command(player, step.command).answer);
        EXPECT_EQ(step.status, Ask(player, 104)) << step.title;
        EXPECT_EQ(step.title, Title(player));
    }
}

// 0x19C6D is 65536 + 40045, so it must act as play. The second id sets all the upper bits and must
// still act as stop.
TEST(RealisticPlayer, CommandIdsCountByTheirLowSixteenBits) {
    RealisticPlayer player = NewRealisticPlayer(0);
    Command(player, 0x19C6D);  // 40045 in the low word
    EXPECT_EQ(RealisticPlaying, Ask(player, 104));
    Command(player, 0xFFFF0000u | stop);
    EXPECT_EQ(RealisticStopped, Ask(player, 104));
}

// GetTrackName starts two characters after the first "." in the title, or at the beginning if
// there is none, and leaves off " - Winamp" and what follows it. From "3. Dr. Octavia - Slow Tide
// - Winamp" that gives the full song, because the first "." belongs to the number.
TEST(RealisticPlayer, WhatGetTrackNameMakesOfEachTitle) {
    RealisticPlayer player = NewRealisticPlayer(0);
    // The start-up title names no song, so a script gets a piece of the program's version text
    // instead of an empty name.
    EXPECT_EQ(".2 Build 10042", TrackNameSeen(Title(player)));
    Ask(player, 121, 2);
    Command(player, play);
    EXPECT_EQ("Dr. Octavia - Slow Tide", TrackNameSeen(Title(player)));
    Command(player, pause);
    EXPECT_EQ("Dr. Octavia - Slow Tide", TrackNameSeen(Title(player)));
    // Without the number, the song's own "." is taken for the number's.
    player.numberedTitle = false;
    // With numbering off the first "." is the one in "Dr.", and the two skipped characters are
    // that "." and the space, which leaves "Octavia - Slow Tide". The next title has no "." at all
    // and comes through whole.
    EXPECT_EQ("Dr. Octavia - Slow Tide - Winamp [Paused]", Title(player));
    EXPECT_EQ("Octavia - Slow Tide", TrackNameSeen(Title(player)));
    Command(player, previous);
    EXPECT_EQ("The Fenwicks - Paper Kites - Winamp", Title(player));
    EXPECT_EQ("The Fenwicks - Paper Kites", TrackNameSeen(Title(player)));
}

// A scrolling title is the rest of the caption from the current step on, then " *** ", then the
// whole caption again. The step is the time since the caption first appeared divided by 200,
// wrapped at the number of places.
TEST(RealisticPlayer, ScrollingTitleStepsEveryTwoHundredMillisecondsAndRestartsWithANewCaption) {
    RealisticPlayer player = NewRealisticPlayer(0);
    player.scrollTitle = true;
    Command(player, play);
    const std::string caption = "1. Marla Quinn - Harbour Lights - Winamp";
    // The separator is five characters long but counts for three places. This caption has 40
    // characters, so a round is 43 steps or 8600 ms; steps 40, 41 and 42 show the same text, and
    // step 43 is back at the start.
    const std::uint32_t places = caption.size() + 3;
    struct Case {
        std::uint32_t atMs;
        std::string title;
    };
    const Case cases[] = {
        {0, caption + " *** " + caption},
        {199, caption + " *** " + caption},
        {600, caption.substr(3) + " *** " + caption},
        {200 * (places - 3), " *** " + caption},
        {200 * (places - 1), " *** " + caption},
        {200 * places, caption + " *** " + caption},
        {200 * places + 200, caption.substr(1) + " *** " + caption},
    };
    // The times must rise from row to row, because the model's clock runs forward. They stay far
    // below the track's 245000 ms, so the caption does not change under the test.
    for (const Case& c : cases) EXPECT_EQ(c.title, RealisticWindowTitle(player, c.atMs)) << c.atMs;

    // A new caption starts at its first step, whenever it comes.
    const std::uint32_t pausedAt = 200 * places + 500;
    HandleRealisticCommand(player, pause, pausedAt);
    const std::string paused = caption + " [Paused]";
    EXPECT_EQ(paused + " *** " + paused, RealisticWindowTitle(player, pausedAt));
    EXPECT_EQ(paused.substr(2) + " *** " + paused, RealisticWindowTitle(player, pausedAt + 400));
}

TEST(RealisticPlayer, ScrollingStepsByWholeCharacters) {
    RealisticPlayer player = NewRealisticPlayer(0);
    player.scrollTitle = true;
    Ask(player, 121, 6);
    Command(player, play);
    const std::string caption = std::string("7. ") + japaneseTitle + " - Winamp";
    // The text itself is not needed. This read shows the caption at time 0, so that the reads at
    // 600 and 800 ms are three and four steps later.
    RealisticWindowTitle(player, 0);
    // Three characters in: "7. " is gone and the next step takes one 3-byte character.
    EXPECT_EQ(caption.substr(3) + " *** " + caption, RealisticWindowTitle(player, 600));
    // Four steps have removed six bytes: three of one byte each and one character of three.
    // Stepping by bytes would cut into that character and leave a title that is not valid UTF-8.
    EXPECT_EQ(caption.substr(6) + " *** " + caption, RealisticWindowTitle(player, 800));
}

// The playlist position and the loaded entry are two separate things. 121 changes the position
// that 125 reads, while status, elapsed time, length and title stay with the loaded entry until
// the next play.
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

    const std::int32_t last = realisticPlaylistLength - 1;
    struct Case {
        std::int32_t entry;
        std::int32_t position;
    };
    // The argument travels as unsigned but is read as signed before it is clamped. So -1, sent as
    // 0xFFFFFFFF, must end at the first entry and not at the last.
    const Case clamped[] = {{-1, 0}, {0, 0}, {last, last}, {last + 1, last}, {INT32_MAX, last}, {INT32_MIN, 0}};
    for (const Case& c : clamped) {
        Ask(player, 121, static_cast<std::uint32_t>(c.entry));
        EXPECT_EQ(c.position, Ask(player, 125)) << c.entry;
    }
}

TEST(RealisticPlayer, PrevAndNextStayPutAtTheEndsOfThePlaylistWithoutRepeat) {
    RealisticPlayer player = NewRealisticPlayer(0);
    Command(player, play);
    Command(player, previous);
    EXPECT_EQ(0, Ask(player, 125));
    // Six presses are enough to go from the first of the seven entries to the last. The three
    // extra ones must leave the position there and must not stop play.
    for (int i = 0; i < realisticPlaylistLength + 2; ++i) Command(player, next);
    EXPECT_EQ(realisticPlaylistLength - 1, Ask(player, 125));
    EXPECT_EQ(std::string("7. ") + japaneseTitle + " - Winamp", Title(player));
}

TEST(RealisticPlayer, RepeatWrapsPrevNextAndTheEndOfTheLastEntry) {
    RealisticPlayer player = NewRealisticPlayer(0);
    // 253 sets repeat and 251 reads it back; 252 and 250 do the same for shuffle.
    Ask(player, 253, 1);
    EXPECT_EQ(1, Ask(player, 251));
    Command(player, play);
    Command(player, previous);
    EXPECT_EQ(realisticPlaylistLength - 1, Ask(player, 125));
    Command(player, next);
    EXPECT_EQ(0, Ask(player, 125));
    EXPECT_EQ(RealisticPlaying, Ask(player, 104));

    // Past the last entry's end, play goes on from the first.
    Ask(player, 121, realisticPlaylistLength - 1);
    Command(player, play);
    // AdvanceRealisticClock takes an absolute time, hence the sum with clockMs. The last entry
    // runs 233000 ms, and the 700 ms left over must count as time already played in the first
    // entry.
    AdvanceRealisticClock(player, player.clockMs + 233000 + 700);
    EXPECT_EQ(0, Ask(player, 125));
    EXPECT_EQ(RealisticPlaying, Ask(player, 104));
    EXPECT_EQ(700, Ask(player, 105, 0));
}

// The entries that Next visits from the first, with shuffle on.
std::vector<std::int32_t> ShuffledRound(RealisticPlayer& player) {
    // The position is noted before each Next, so the list begins with the entry the player stands
    // on and the last Next leads out of the round. It needs repeat as well as shuffle to go round:
    // without repeat the player would stay at the end of the order and that entry would be listed
    // again and again.
    std::vector<std::int32_t> visited;
    for (int i = 0; i < realisticPlaylistLength; ++i) {
        visited.push_back(Ask(player, 125));
        Command(player, next);
    }
    return visited;
}

TEST(RealisticPlayer, ShufflePlaysEveryEntryOnceInAnotherOrderEveryTimeTheSame) {
    RealisticPlayer player = NewRealisticPlayer(0);
    Ask(player, 252, 1);
    Ask(player, 253, 1);
    EXPECT_EQ(1, Ask(player, 250));
    Command(player, play);
    // Sorted, the visited positions must be exactly 0 to 6, which proves that none is missed or
    // met twice. Unsorted, they must differ from that plain sequence.
    std::vector<std::int32_t> round = ShuffledRound(player);
    std::vector<std::int32_t> sorted = round;
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::int32_t> plain(realisticPlaylistLength);
    for (std::int32_t i = 0; i < realisticPlaylistLength; ++i) plain[i] = i;
    EXPECT_EQ(plain, sorted);
    EXPECT_NE(plain, round);
    // With repeat the order starts again, and Prev retraces it.
    EXPECT_EQ(round.front(), Ask(player, 125));
    // Going back from the first entry of the round has to land on its last one, so Prev wraps
    // within the shuffled order and not within the plain playlist.
    Command(player, previous);
    EXPECT_EQ(round.back(), Ask(player, 125));
    EXPECT_EQ(RealisticPlaying, Ask(player, 104));

    // The same order in another player; without repeat its end stays put.
    RealisticPlayer again = NewRealisticPlayer(0);
    Ask(again, 252, 1);
    Command(again, play);
    std::int32_t last = -1;
    // Twice the playlist length is enough presses to reach the end of the order from any start and
    // then press on. Each move is checked against the successor noted in the first player's round,
    // which may itself have to wrap, because that round was recorded from where play stood and not
    // necessarily from the start of the order.
    for (int i = 0; i < 2 * realisticPlaylistLength; ++i) {
        std::int32_t before = Ask(again, 125);
        Command(again, next);
        std::int32_t after = Ask(again, 125);
        auto at = std::find(round.begin(), round.end(), before);
        // A Next that does not move marks the end of the order. As no position is negative, a
        // value of -1 after the loop means that the end was never reached.
        if (after == before) last = before;
        else EXPECT_EQ(*(at + 1 == round.end() ? round.begin() : at + 1), after);
    }
    EXPECT_NE(-1, last);
}

TEST(RealisticPlayer, VolumeKeepsTheLowEightBitsAndStepsByFourWithinRange) {
    RealisticPlayer player = NewRealisticPlayer(0);
    EXPECT_EQ(200, Ask(player, 122, query));
    struct Case {
        std::uint32_t sent;
        std::int32_t volume;
    };
    // The volume sent is cut to its low byte, not clamped: 300 becomes 300 - 256 = 44 and 256
    // becomes 0, while -1 becomes 255.
    const Case cases[] = {{300, 44}, {static_cast<std::uint32_t>(-1), 255}, {255, 255}, {256, 0}, {0, 0}, {100, 100}};
    for (const Case& c : cases) {
        EXPECT_EQ(0, Ask(player, 122, c.sent));
        EXPECT_EQ(c.volume, Ask(player, 122, query)) << c.sent;
    }
    // The volume commands do clamp, unlike 122: 253 + 4 stops at 255, then 255 - 4 = 251. Lower
    // down, 6 goes to 2 and then to 0. Wrapping there would turn a nearly silent player fully
    // loud.
    Ask(player, 122, 253);
    Command(player, volumeUp);
    EXPECT_EQ(255, player.volume);
    Command(player, volumeDown);
    EXPECT_EQ(251, Ask(player, 122, query));
    Ask(player, 122, 6);
    Command(player, volumeDown);
    EXPECT_EQ(2, player.volume);
    Command(player, volumeDown);
    EXPECT_EQ(0, Ask(player, 122, query));
}

TEST(RealisticPlayer, PanningTakesASignedByteClampedToPlusMinus127) {
    RealisticPlayer player = NewRealisticPlayer(0);
    EXPECT_EQ(0, Ask(player, 123, query));
    struct Case {
        std::int32_t sent;
        std::int32_t panning;
    };
    // The low byte is read as signed and then kept to at least -127. 200 becomes 200 - 256 = -56,
    // 128 becomes -128 and so -127, and 383 is 256 + 127 and gives 127.
    const Case cases[] = {{200, -56},   {-20, -20},   {127, 127}, {128, -127},
                          {-128, -127}, {-127, -127}, {383, 127}, {0, 0}};
    for (const Case& c : cases) {
        Ask(player, 123, static_cast<std::uint32_t>(c.sent));
        EXPECT_EQ(c.panning, Ask(player, 123, query)) << c.sent;
    }
}

// The elapsed time counts playing time only: 3500 ms up to the pause, nothing for the 55500 ms
// spent paused, then 1000 ms more. The start clock of 1000 shows that the count begins at play and
// not at clock zero.
TEST(RealisticPlayer, PositionRunsWhilePlayingAndPlayResumesAPause) {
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
    Command(player, pause);
    // Play on a paused track goes on from 4500 ms and does not start the track again. Other tests
    // must therefore send stop first when play is to load a newly chosen entry from a pause.
    Command(player, play);
    EXPECT_EQ(RealisticPlaying, Ask(player, 104));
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
    // 1500 ms past the end of the first entry is 1500 ms into the second. The track information
    // moves along with it: 48 belongs to the second entry, where the first answers 44.
    AdvanceRealisticClock(player, 245000 + 1500);
    EXPECT_EQ(1500, Ask(player, 105, 0));
    EXPECT_EQ(1, Ask(player, 125));
    EXPECT_EQ(48, Ask(player, 126, 0));
    EXPECT_EQ("2. The Fenwicks - Paper Kites - Winamp", Title(player));

    Ask(player, 121, realisticPlaylistLength - 1);
    Command(player, play);
    // A request made with a later time moves the player's clock before it is answered, so the
    // clockMs in the next line already includes this step. One millisecond more makes exactly
    // 233000, and a track counts as over at its full length, not just beyond it.
    EXPECT_EQ(RealisticPlaying, AnswerRealisticRequest(player, 0, 104, player.clockMs + 233000 - 1).answer);
    EXPECT_EQ(RealisticStopped, AnswerRealisticRequest(player, 0, 104, player.clockMs + 1).answer);
    EXPECT_EQ(std::string("7. ") + japaneseTitle + " - Winamp [Stopped]", Title(player));
}

TEST(RealisticPlayer, ClockMayWrapAround) {
    // The clock starts 1000 ms before it wraps to 0 and then runs to 2000, which makes 3000 ms of
    // play. The elapsed time has to come from unsigned subtraction; comparing the two clock values
    // would take the later one for the earlier.
    RealisticPlayer player = NewRealisticPlayer(UINT32_MAX - 999);
    Command(player, play);
    AdvanceRealisticClock(player, 2000);
    EXPECT_EQ(3000, Ask(player, 105, 0));
}

TEST(RealisticPlayer, TrackTimesInEachUnit) {
    RealisticPlayer player = NewRealisticPlayer(0);
    Command(player, play);
    AdvanceRealisticClock(player, 1234);
    struct Case {
        std::uint32_t mode;
        std::int32_t answer;
    };
    // Mode 0 is the elapsed time in milliseconds, 1 the length in seconds and 2 the length in
    // milliseconds. Other modes answer 0, even 0xFFFFFFFF, which would be -1 if read as signed.
    const Case playing[] = {{0, 1234}, {1, 245}, {2, 245000}, {3, 0}, {0xFFFFFFFF, 0}};
    for (const Case& c : playing) EXPECT_EQ(c.answer, Ask(player, 105, c.mode)) << c.mode;
    // A stream's length is unknown, playing or stopped.
    Ask(player, 121, 3);
    Command(player, play);
    EXPECT_EQ(-1, Ask(player, 105, 1));
    // The unknown length of -1 is multiplied like a real one, so the answer in milliseconds is
    // -1000 and not -1. A caller that tests for -1 alone would miss it.
    EXPECT_EQ(-1000, Ask(player, 105, 2));
    Command(player, stop);
    EXPECT_EQ(-1, Ask(player, 105, 0));
    EXPECT_EQ(-1000, Ask(player, 105, 2));
}

TEST(RealisticPlayer, SeekStepsFiveSecondsWhileASeekableTrackPlaysOrIsPaused) {
    RealisticPlayer player = NewRealisticPlayer(0);
    Command(player, fastForward);
    EXPECT_EQ(-1, Ask(player, 105, 0));
    Command(player, play);
    Command(player, fastForward);
    Command(player, fastForward);
    EXPECT_EQ(10000, Ask(player, 105, 0));
    // Two steps forward gave 10000 ms, so the third rewind would reach -5000 and has to stay at 0.
    for (int i = 0; i < 3; ++i) Command(player, rewind);
    EXPECT_EQ(0, Ask(player, 105, 0));
    Command(player, pause);
    Command(player, fastForward);
    EXPECT_EQ(5000, Ask(player, 105, 0));
    EXPECT_EQ(RealisticPaused, Ask(player, 104));

    // The player is paused here, and play alone would resume the old track. The stop is what lets
    // play load entry 3, a stream, on which fast forward has no effect.
    Ask(player, 121, 3);
    Command(player, stop);
    Command(player, play);
    Command(player, fastForward);
    EXPECT_EQ(0, Ask(player, 105, 0));
}

// 106 answers 0 for a seek that was carried out and -1 when there is nothing to seek in: a stopped
// player or a stream. A negative target counts as 0.
TEST(RealisticPlayer, SeekToAnswersZeroWhenDoneAndMinusOneWhenNotEverOne) {
    RealisticPlayer player = NewRealisticPlayer(0);
    EXPECT_EQ(-1, Ask(player, 106, 1000));
    EXPECT_EQ(-1, Ask(player, 105, 0));
    Command(player, play);
    struct Case {
        std::int32_t to;
        std::int32_t position;
    };
    const Case cases[] = {{60000, 60000}, {0, 0}, {-5000, 0}, {244999, 244999}};
    for (const Case& c : cases) {
        EXPECT_EQ(0, Ask(player, 106, static_cast<std::uint32_t>(c.to))) << c.to;
        EXPECT_EQ(c.position, Ask(player, 105, 0)) << c.to;
    }
    // Past the end: still 0, and the track is over.
    EXPECT_EQ(0, Ask(player, 106, 999999));
    EXPECT_EQ(1, Ask(player, 125));
    // The seek past the end left the second entry playing, so that is the one paused here. Seeking
    // must work during a pause without ending it.
    Command(player, pause);
    EXPECT_EQ(0, Ask(player, 106, 30000));
    EXPECT_EQ(30000, Ask(player, 105, 0));
    EXPECT_EQ(RealisticPaused, Ask(player, 104));
    Ask(player, 121, 3);
    Command(player, stop);
    Command(player, play);
    EXPECT_EQ(-1, Ask(player, 106, 30000));
}

TEST(RealisticPlayer, TrackInfoInKilohertzHertzAndKbpsKeptAfterAStop) {
    RealisticPlayer player = NewRealisticPlayer(0);
    // Until the first play there is no loaded entry to describe, so these all answer 0, although
    // the length requests already answer for the entry at the position.
    for (std::uint32_t argument : {0u, 1u, 2u, 5u}) EXPECT_EQ(0, Ask(player, 126, argument)) << argument;
    Command(player, play);
    struct Case {
        std::uint32_t argument;
        std::int32_t answer;
    };
    const Case first[] = {{0, 44}, {1, 192}, {2, 2}, {5, 44100}, {3, 0}};
    for (const Case& c : first) EXPECT_EQ(c.answer, Ask(player, 126, c.argument)) << c.argument;
    // Position 4 differs from the entry played before, so the table below can tell information
    // kept from the entry just stopped from information left over from the first. Argument 0 gives
    // whole kilohertz, 22 for 22050 Hz, and argument 5 the full figure.
    Ask(player, 121, 4);
    Command(player, play);
    Command(player, stop);
    const Case kept[] = {{0, 22}, {1, 64}, {2, 1}, {5, 22050}};
    for (const Case& c : kept) EXPECT_EQ(c.answer, Ask(player, 126, c.argument)) << c.argument;
}

TEST(RealisticPlayer, FixedAnswers) {
    RealisticPlayer player = NewRealisticPlayer(0);
    struct Case {
        std::uint32_t code, argument;
        std::int32_t answer;
    };
    // The rows run in order on one player, so the reads 250 and 251 must come before the rows that
    // set shuffle and repeat. Those setters answer 1 for off as well as on, and the unknown codes
    // answer 1 too, so a 1 does not show that anything was changed.
    const Case cases[] = {
        {0, 0, 0x5092}, {124, 0, realisticPlaylistLength},
        {250, 0, 0},    {251, 0, 0},
        {252, 1, 1},    {252, 0, 1},
        {253, 1, 1},    {253, 0, 1},
        {999, 0, 1},    {1, 0, 1},
        {0xF00B, 0, 1}, {3035, 0, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(c.answer, Ask(player, c.code, c.argument)) << c.code;
    Ask(player, 252, 1);
    // Any value other than 0 turns repeat on and is read back as 1, not as the 7 that was sent.
    Ask(player, 253, 7);
    EXPECT_EQ(1, Ask(player, 250));
    EXPECT_EQ(1, Ask(player, 251));
    Ask(player, 252, 0);
    EXPECT_EQ(0, Ask(player, 250));
}

std::string TextAnswer(RealisticPlayer& player, std::uint32_t code, std::uint32_t argument,
                       RealisticEncoding encoding) {
    RealisticReply reply = AnswerRealisticRequest(player, argument, code, player.clockMs);
    EXPECT_EQ(EffectAnswerText, reply.effect) << code;
    EXPECT_EQ(encoding, reply.encoding) << code;
    // Building a std::string from a null pointer is undefined, so a missing text becomes "(none)",
    // which differs from an empty one. The text is compared as UTF-8 whichever encoding the reply
    // names.
    return reply.text == nullptr ? "(none)" : reply.text;
}

TEST(RealisticPlayer, TitlesAndFilesAnswerAsTextsInTheirEncoding) {
    RealisticPlayer player = NewRealisticPlayer(0);
    const char cyrillicTitle[] =
        "\xD0\x9C\xD0\xB8\xD1\x80\xD0\xB0 \xD0\xA1\xD0\xBE\xD0\xBA\xD0\xBE\xD0\xBB\xD0\xBE"
        "\xD0\xB2\xD0\xB0 - \xD0\x91\xD0\xB5\xD0\xBB\xD1\x8B\xD0\xB5 \xD0\xBD\xD0\xBE\xD1\x87\xD0\xB8";
    struct Case {
        std::uint32_t code, entry;
        RealisticEncoding encoding;
        std::string text;
    };
    // 211 and 214 give the file, 212 and 213 the title; the pairs differ in the encoding the reply
    // names, ANSI for the first two codes and UTF-16 for the others.
    const Case cases[] = {
        {211, 0, EncodingAnsi, "C:\\Music\\Marla Quinn\\Harbour Lights.mp3"},
        {212, 2, EncodingAnsi, "Dr. Octavia - Slow Tide"},
        {213, 5, EncodingUtf16, cyrillicTitle},
        {214, 6, EncodingUtf16,
         std::string("C:\\Music\\") + "\xE9\x9D\x92\xE8\x91\x89\xE3\x83\x9F\xE3\x83\x8A\\" +
             "\xE5\xA4\x8F\xE3\x81\xAE\xE9\x9B\xA8.flac"},
        {214, 3, EncodingUtf16, "http://radio.tinderbolt.example:8000/live"},
        {212, 6, EncodingAnsi, japaneseTitle},
    };
    for (const Case& c : cases) EXPECT_EQ(c.text, TextAnswer(player, c.code, c.entry, c.encoding)) << c.code;
    // An index past the end must give 0 and no effect, so that the caller has no text to deliver.
    // 0xFFFFFFFF is not clamped to the first entry, as 121 would do with it.
    for (std::uint32_t code : {211u, 212u, 213u, 214u})
        for (std::uint32_t entry : {static_cast<std::uint32_t>(realisticPlaylistLength), 0xFFFFFFFFu}) {
            RealisticReply reply = AnswerRealisticRequest(player, entry, code, 0);
            EXPECT_EQ(0, reply.answer) << code << " " << entry;
            EXPECT_EQ(EffectNone, reply.effect) << code << " " << entry;
        }

    // The current entry: the one at the playlist position until the first play, then
    // the loaded one, stopped too; empty with no entry at all.
    EXPECT_EQ(std::string(realisticPlaylist[0].path), TextAnswer(player, 3031, 0, EncodingUtf16));
    Ask(player, 121, 2);
    EXPECT_EQ("Dr. Octavia - Slow Tide", TextAnswer(player, 3034, 0, EncodingUtf16));
    // Entry 5 is loaded while the position is moved back to 0, so after the stop the two disagree.
    // The answers below must follow the loaded entry.
    Ask(player, 121, 5);
    Command(player, play);
    Ask(player, 121, 0);
    Command(player, stop);
    EXPECT_EQ(cyrillicTitle, TextAnswer(player, 3034, 0, EncodingUtf16));
    EXPECT_EQ(std::string(realisticPlaylist[5].path), TextAnswer(player, 3031, 0, EncodingUtf16));
    RealisticPlayer empty = NewRealisticPlayer(0);
    // With an empty playlist the reply still carries the text effect and an empty string. A null
    // text would show up as "(none)".
    empty.playlist.clear();
    EXPECT_EQ("", TextAnswer(empty, 3034, 0, EncodingUtf16));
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

TEST(RealisticPlayer, FadeRunsOnlyWhilePlayingAndPausedStopsAtOnce) {
    RealisticPlayer player = NewRealisticPlayer(0);
    Command(player, play);
    // The model itself is stopped as soon as the command returns; the fade is an effect handed to
    // the caller. The stored volume stays at 200, so the next play does not start silent.
    RealisticReply reply = Command(player, fadeAndStop);
    EXPECT_EQ(0, reply.answer);
    EXPECT_EQ(EffectFade, reply.effect);
    EXPECT_EQ(RealisticStopped, Ask(player, 104));
    EXPECT_EQ("1. Marla Quinn - Harbour Lights - Winamp [Stopped]", Title(player));
    EXPECT_EQ(200, player.volume);
    EXPECT_EQ(EffectNone, Command(player, fadeAndStop).effect);

    Command(player, play);
    Command(player, pause);
    EXPECT_EQ(EffectNone, Command(player, fadeAndStop).effect);
    EXPECT_EQ(RealisticStopped, Ask(player, 104));
}

TEST(RealisticPlayer, DialogsAndWindowsAreLeftToTheCaller) {
    RealisticPlayer player = NewRealisticPlayer(0);
    // Opening this dialog sets a state that holds back a second one until RealisticDialogClosed is
    // called, so whoever shows the dialog must report its end.
    EXPECT_EQ(EffectOpenLocationDialog, Command(player, openLocation).effect);
    // No second one while the first is open.
    EXPECT_EQ(EffectNone, Command(player, openLocation).effect);
    RealisticDialogClosed(player);
    EXPECT_EQ(EffectOpenLocationDialog, Command(player, openLocation).effect);
    RealisticDialogClosed(player);

    // Jump-to-time needs a seekable track that plays.
    EXPECT_EQ(EffectNone, Command(player, jumpToTime).effect);
    // Unlike the dialog, these windows don't hold each other back: the second opens although
    // nothing has reported the first as closed. Their reply must carry a text.
    for (std::uint32_t id : {jumpToFile, skinSelector}) {
        RealisticReply reply = Command(player, id);
        EXPECT_EQ(EffectOpenWindow, reply.effect) << id;
        EXPECT_NE(nullptr, reply.text) << id;
    }
    Command(player, play);
    EXPECT_EQ(EffectOpenWindow, Command(player, jumpToTime).effect);
    Command(player, pause);
    EXPECT_EQ(EffectOpenWindow, Command(player, jumpToTime).effect);
    Ask(player, 121, 3);
    Command(player, stop);
    Command(player, play);
    EXPECT_EQ(EffectNone, Command(player, jumpToTime).effect);

    EXPECT_EQ(EffectClose, Command(player, 40001).effect);
    // With nothing to play, the play command asks for a file dialog and leaves the status at
    // stopped.
    player.playlist.clear();
    Command(player, stop);
    EXPECT_EQ(EffectOpenFileDialog, Command(player, play).effect);
    EXPECT_EQ(RealisticStopped, Ask(player, 104));
}

TEST(RealisticPlayer, PlayCdReplacesThePlaylistOnceADriveIsKnown) {
    RealisticPlayer player = NewRealisticPlayer(0);
    player.cdDriveKnown = true;
    // A position other than 0 beforehand shows that loading the CD resets it. The command also
    // starts play by itself; no play command follows.
    Ask(player, 121, 3);
    Command(player, 40323);
    EXPECT_EQ(realisticCdPlaylistLength, Ask(player, 124));
    EXPECT_EQ(0, Ask(player, 125));
    EXPECT_EQ(RealisticPlaying, Ask(player, 104));
    EXPECT_EQ("1. Track 1 - Winamp", Title(player));
    EXPECT_EQ(1411, Ask(player, 126, 1));
}

TEST(RealisticPlayer, RestartGoesAndComesBackAsAtStartUpWithItsSavedSettings) {
    RealisticPlayer player = NewRealisticPlayer(0);
    player.numberedTitle = false;
    Ask(player, 121, 1);
    Command(player, play);
    Ask(player, 122, 50);
    Ask(player, 252, 1);
    // The restart clears what belongs to the session: title, status, elapsed time and track
    // information. Position, volume, shuffle and the title numbering survive, so the play further
    // down starts entry 1 without its number.
    RealisticReply reply = AnswerRealisticRequest(player, 0, 135, player.clockMs);
    EXPECT_EQ(EffectRestart, reply.effect);
    EXPECT_EQ(std::string(realisticStartupTitle), Title(player));
    EXPECT_EQ(RealisticStopped, Ask(player, 104));
    EXPECT_EQ(-1, Ask(player, 105, 0));
    EXPECT_EQ(0, Ask(player, 126, 0));
    EXPECT_EQ(1, Ask(player, 125));
    EXPECT_EQ(50, Ask(player, 122, query));
    EXPECT_EQ(1, Ask(player, 250));
    Command(player, play);
    EXPECT_EQ("The Fenwicks - Paper Kites - Winamp", Title(player));
}

}  // namespace

namespace {

// Entry texts go into the player's one buffer per encoding: files whole, titles cut to 399 units.
TEST(RealisticPlayer, EntryTextsShareOneBufferPerEncoding) {
    RealisticPlayer player = NewRealisticPlayer(0);
    EXPECT_EQ(realisticFileBufferUnits, AnswerRealisticRequest(player, 0, 214, 0).entryBufferUnits);
    EXPECT_EQ(realisticFileBufferUnits, AnswerRealisticRequest(player, 0, 211, 0).entryBufferUnits);
    EXPECT_EQ(realisticTitleUnits, AnswerRealisticRequest(player, 0, 213, 0).entryBufferUnits);
    EXPECT_EQ(realisticTitleUnits, AnswerRealisticRequest(player, 0, 212, 0).entryBufferUnits);
    // The text of 3034 does not go through the entry buffers, so its reply gives no size for one.
    EXPECT_EQ(0u, AnswerRealisticRequest(player, 0, 3034, 0).entryBufferUnits);
}

// 136: the next position in the play order; at the end -1, or 0 with repeat; also on an empty list.
TEST(RealisticPlayer, NextPositionFollowsThePlayOrder) {
    RealisticPlayer player = NewRealisticPlayer(0);
    EXPECT_EQ(1, Ask(player, 136));
    Ask(player, 121, static_cast<std::uint32_t>(realisticPlaylistLength - 1));
    EXPECT_EQ(-1, Ask(player, 136));
    Ask(player, 253, 1);
    EXPECT_EQ(0, Ask(player, 136));
    // An empty list behaves like the end of the order: 0 with repeat, although no entry 0 exists,
    // and -1 without.
    player.playlist.clear();
    EXPECT_EQ(0, Ask(player, 136));
    Ask(player, 253, 0);
    EXPECT_EQ(-1, Ask(player, 136));
}

// With the media library: 639 clamps to 0-5 and answers 1, for the entry at the position.
TEST(RealisticPlayer, RatingsBelongToTheEntryAtThePosition) {
    RealisticPlayer player = NewRealisticPlayer(0);
    EXPECT_EQ(0, Ask(player, 640));
    EXPECT_EQ(1, Ask(player, 639, 4));
    EXPECT_EQ(4, Ask(player, 640));
    EXPECT_EQ(1, Ask(player, 639, 9));
    EXPECT_EQ(5, Ask(player, 640));
    // The entry at position 2 is still unrated, and going back to 0 finds the 5 again, so ratings
    // are stored per entry and not once for the player.
    Ask(player, 121, 2);
    EXPECT_EQ(0, Ask(player, 640));
    Ask(player, 121, 0);
    EXPECT_EQ(5, Ask(player, 640));
}

TEST(RealisticPlayer, EnqueuedPathsGoToTheEndTitledByTheirFileName) {
    RealisticPlayer player = NewRealisticPlayer(0);
    // The title of a file is its name without folder and extension, while a URL is kept whole:
    // cutting at the last "/" would leave just "live".
    EnqueueRealistically(player, "C:\\Music\\New\\Fresh Song.mp3");
    EnqueueRealistically(player, "http://radio.example/live");
    // An ASSERT and not an EXPECT, because the lines below index the two new entries, and on a
    // shorter playlist that would read past its end.
    ASSERT_EQ(realisticPlaylistLength + 2, Ask(player, 124));
    EXPECT_EQ("Fresh Song", std::string(player.playlist[realisticPlaylistLength].title));
    EXPECT_EQ("http://radio.example/live", std::string(player.playlist[realisticPlaylistLength + 1].title));
    // 10000 is the size the list ends up with, not a number added to the nine entries already
    // there. The first entry is replaced by a filler too, and the given title goes to the last
    // one, at index 9999.
    FillRealisticPlaylist(player, 10000, "The Last One");
    EXPECT_EQ(10000, Ask(player, 124));
    EXPECT_EQ("Entry 00001 - Filler", std::string(player.playlist[0].title));
    EXPECT_EQ("The Last One", std::string(player.playlist[9999].title));
}

}  // namespace
