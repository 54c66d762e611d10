// The emulator: what the Winamp-compatibility component of another player (version
// 0.99 of that component) answers on the player's window class, as plain data and
// free functions, with no window of its own. Its faults are its own and kept: 106
// checks the track's length the wrong way round, 252 and 253 turn their mode on
// whatever the argument, and every request it does not know answers 0, not 1.
//
// The stand-in's emulator mode keeps one EmulatorPlayer, hands it every WM_COMMAND
// and WM_USER message, answers a pointer to the reply's text where there is one, and
// sets its window title (as Unicode) from EmulatorWindowTitle after every message.
// Time is the caller's millisecond clock, as for the realistic player. Texts are UTF-8.
#pragma once

#include <cstdint>
#include <string>

struct EmulatorTrack {
    const char* title;
    const char* location;        // as the player keeps it: "file://" and a path, or a stream's address
    std::int32_t lengthSeconds;  // -1 for a stream, which cannot be sought either
    std::int32_t sampleRateHz;
    std::int32_t bitRateKbps;
    std::int32_t channels;
};

extern const EmulatorTrack emulatorPlaylist[];
extern const std::int32_t emulatorPlaylistLength;

constexpr std::int32_t emulatorVersion = 0x2080;
// Request 0xF00B: "I am that player".
constexpr std::uint32_t emulatorIdentityRequest = 0xF00B;
constexpr std::uint32_t emulatorSeekStepMs = 5000;
constexpr std::int32_t emulatorVolumeStep = 4;

enum EmulatorPlayStatus : std::int32_t {
    EmulatorStopped = 0,
    EmulatorPlaying = 1,
    EmulatorPaused = 3,
};

// The player's one playback order, which stands for both shuffle and repeat.
enum EmulatorOrder : std::int32_t {
    OrderDefault,
    OrderRepeatPlaylist,
    OrderRepeatTrack,
    OrderRandom,
    OrderShuffleTracks,
};

struct EmulatorReply {
    std::int32_t answer;  // ignored where text is set
    const char* text;     // the answer is a pointer to this text, in UTF-8; null: a number
    bool close;           // the player ends; its window goes away
};

struct EmulatorPlayer {
    std::int32_t cursor = 0;   // the playlist position
    std::int32_t playing = 0;  // the entry that plays or is paused; the cursor's once stopped
    std::int32_t status = EmulatorStopped;
    std::int32_t positionMs = 0;
    std::uint32_t clockMs = 0;
    std::int32_t volume = 255;
    // Request 126, as Winamp gives it: the last played track's, 0 before any play.
    std::int32_t sampleRateHz = 0;
    std::int32_t bitRateKbps = 0;
    std::int32_t channels = 0;
    EmulatorOrder order = OrderDefault;
};

EmulatorPlayer NewEmulatorPlayer(std::uint32_t nowMs);

// Moves the position on; at a track's end the playback order picks what comes next.
void AdvanceEmulatorClock(EmulatorPlayer& player, std::uint32_t nowMs);

// The entry after (step +1) or before (-1) entry in the playback order; -1 past
// either end where the order does not wrap.
std::int32_t EmulatorEntryAfter(const EmulatorPlayer& player, std::int32_t entry, std::int32_t step);

EmulatorReply HandleEmulatorCommand(EmulatorPlayer& player, std::uint32_t commandId, std::uint32_t nowMs);
EmulatorReply AnswerEmulatorRequest(EmulatorPlayer& player, std::uint32_t argument, std::uint32_t code,
                                    std::uint32_t nowMs);

// "N. Title - Winamp", N counted from 1, in every state.
std::string EmulatorWindowTitle(EmulatorPlayer& player, std::uint32_t nowMs);
