// The emulator's state machine. Where its behaviour was not pinned down (the
// commands, mostly), it does the plain thing and says so beside the code.
#include "tools/player-standin/emulator.h"
#include "tools/player-standin/player_ids.h"

#include <algorithm>
#include <cstring>
#include <vector>

// The same music as the realistic player's, kept as this player keeps locations.
const EmulatorTrack emulatorPlaylist[] = {
    {"Marla Quinn - Harbour Lights", "file://C:\\Music\\Marla Quinn\\Harbour Lights.mp3", 245, 44100, 192, 2},
    {"The Fenwicks - Paper Kites", "file://C:\\Music\\The Fenwicks\\Paper Kites.mp3", 187, 48000, 256, 2},
    {"Dr. Octavia - Slow Tide", "file://C:\\Music\\Dr. Octavia\\Slow Tide.mp3", 302, 44100, 128, 2},
    {"Radio Tinderbolt 24/7", "http://radio.tinderbolt.example:8000/live", -1, 44100, 128, 2},
    {"Ada Blum - Mono Study", "file://C:\\Music\\Ada Blum\\Mono Study.mp3", 95, 22050, 64, 1},
    // "Мира Соколова - Белые ночи"
    {"\xD0\x9C\xD0\xB8\xD1\x80\xD0\xB0 \xD0\xA1\xD0\xBE\xD0\xBA\xD0\xBE\xD0\xBB\xD0\xBE\xD0\xB2\xD0\xB0 - "
     "\xD0\x91\xD0\xB5\xD0\xBB\xD1\x8B\xD0\xB5 \xD0\xBD\xD0\xBE\xD1\x87\xD0\xB8",
     "file://C:\\Music\\\xD0\x9C\xD0\xB8\xD1\x80\xD0\xB0 \xD0\xA1\xD0\xBE\xD0\xBA\xD0\xBE\xD0\xBB\xD0\xBE\xD0\xB2"
     "\xD0\xB0\\\xD0\x91\xD0\xB5\xD0\xBB\xD1\x8B\xD0\xB5 \xD0\xBD\xD0\xBE\xD1\x87\xD0\xB8.mp3",
     214, 44100, 320, 2},
    // "青葉ミナ - 夏の雨"
    {"\xE9\x9D\x92\xE8\x91\x89\xE3\x83\x9F\xE3\x83\x8A - \xE5\xA4\x8F\xE3\x81\xAE\xE9\x9B\xA8",
     "file://C:\\Music\\\xE9\x9D\x92\xE8\x91\x89\xE3\x83\x9F\xE3\x83\x8A\\\xE5\xA4\x8F\xE3\x81\xAE\xE9\x9B\xA8.flac",
     233, 48000, 900, 2},
};
// Counted from the array, so adding an entry changes the wrap-around, the clamp and the shuffle
// without another edit.
const std::int32_t emulatorPlaylistLength = sizeof emulatorPlaylist / sizeof emulatorPlaylist[0];

namespace {

using namespace player_ids;

// Sent as the volume request's argument, this reads the volume instead of setting it.
constexpr std::int32_t queryArgument = -666;
const char fileScheme[] = "file://";

constexpr EmulatorReply Answer(std::int32_t answer) {
    return {answer, nullptr, false};
}

// Playing or paused: the entry that plays; stopped: the one at the playlist position.
const EmulatorTrack& Current(const EmulatorPlayer& player) {
    // Neither index is checked here; Play and the clamp in RequestSetPlaylistPosition keep both
    // within the playlist.
    return emulatorPlaylist[player.status == EmulatorStopped ? player.cursor : player.playing];
}

bool Shuffled(EmulatorOrder order) {
    return order == OrderRandom || order == OrderShuffleTracks;
}

// A fixed shuffle, so that a test sees the same order in every run.
std::vector<std::int32_t> ShuffledOrder() {
    // Shuffles from the end down, swapping each place with one at or below it, so each entry
    // appears exactly once and EmulatorEntryAfter can find any valid entry. The shift drops the
    // generator's low bits, which repeat in short cycles.
    std::vector<std::int32_t> order(emulatorPlaylistLength);
    for (std::int32_t i = 0; i < emulatorPlaylistLength; ++i) order[i] = i;
    std::uint32_t seed = 0x2080;
    for (std::int32_t i = emulatorPlaylistLength - 1; i > 0; --i) {
        seed = seed * 1664525u + 1013904223u;
        std::swap(order[i], order[(seed >> 8) % static_cast<std::uint32_t>(i + 1)]);
    }
    return order;
}

// Moves the cursor along with the playing entry and copies the track's format into the player, so
// that RequestTrackInfo still answers for the last played track after a stop.
void Play(EmulatorPlayer& player, std::int32_t entry) {
    player.cursor = entry;
    player.playing = entry;
    player.status = EmulatorPlaying;
    player.positionMs = 0;
    const EmulatorTrack& track = emulatorPlaylist[entry];
    player.sampleRateHz = track.sampleRateHz;
    player.bitRateKbps = track.bitRateKbps;
    player.channels = track.channels;
}

void Stop(EmulatorPlayer& player) {
    player.status = EmulatorStopped;
    player.positionMs = 0;
}

// Must hold before SeekTo is called: a stream's length of -1 would give the clamp there an upper
// bound below its lower one.
bool Seekable(const EmulatorPlayer& player) {
    return player.status != EmulatorStopped && Current(player).lengthSeconds >= 0;
}

// Works in 64 bits so that a step past either end can't overflow before the clamp. Rewinding 5000
// ms from 3000 gives -2000, which becomes 0.
void SeekTo(EmulatorPlayer& player, std::int64_t positionMs) {
    std::int64_t lengthMs = Current(player).lengthSeconds * 1000LL;
    player.positionMs = static_cast<std::int32_t>(std::clamp<std::int64_t>(positionMs, 0, lengthMs));
}

// Prev and Next move through the playback order; a stopped player stays stopped.
void Step(EmulatorPlayer& player, std::int32_t step) {
    std::int32_t entry =
        EmulatorEntryAfter(player, player.status == EmulatorStopped ? player.cursor : player.playing, step);
    // In the default order there is nothing before the first entry or after the last, so the
    // command changes nothing and a playing track plays on.
    if (entry < 0) return;
    // Stopped, only the cursor moves. A paused player takes the other branch, and Play sets it
    // playing again.
    if (player.status == EmulatorStopped) player.cursor = entry;
    else Play(player, entry);
}

// Mode 0 answers in milliseconds but mode 1 in whole seconds, with -1 for a stream's length.
std::int32_t TrackTime(const EmulatorPlayer& player, std::uint32_t mode) {
    switch (mode) {
    case 0: return player.status == EmulatorStopped ? -1 : player.positionMs;
    case 1: return Current(player).lengthSeconds;
    default: return 0;  // it knows no length in ms
    }
}

std::int32_t TrackInfo(const EmulatorPlayer& player, std::uint32_t argument) {
    switch (argument) {
    // Whole kHz, rounded down: 44100 answers 44 and 22050 answers 22.
    case 0: return player.sampleRateHz / 1000;
    case 1: return player.bitRateKbps;
    case 2: return player.channels;
    default: return 0;
    }
}

// Returns a pointer into the same text, so nothing is allocated and the result lives as long as
// the playlist. A stream's address comes back unchanged.
const char* WithoutFileScheme(const char* location) {
    std::size_t length = sizeof fileScheme - 1;
    return std::strncmp(location, fileScheme, length) == 0 ? location + length : location;
}

}  // namespace

EmulatorPlayer NewEmulatorPlayer(std::uint32_t nowMs) {
    EmulatorPlayer player;
    player.clockMs = nowMs;
    return player;
}

// Expects a valid entry and a step of +1 or -1; adding the length before the remainder keeps the
// index from going negative. In a shuffled order of 7, a step back from place 0 gives (0 - 1 + 7)
// % 7 = 6, so shuffled orders always wrap.
std::int32_t EmulatorEntryAfter(const EmulatorPlayer& player, std::int32_t entry, std::int32_t step) {
    const std::int32_t length = emulatorPlaylistLength;
    if (Shuffled(player.order)) {
        std::vector<std::int32_t> order = ShuffledOrder();
        std::int32_t place = static_cast<std::int32_t>(std::find(order.begin(), order.end(), entry) - order.begin());
        return order[(place + step + length) % length];
    }
    std::int32_t next = entry + step;
    if (next >= 0 && next < length) return next;
    // OrderRepeatTrack wraps like OrderRepeatPlaylist here, because the repeating itself is done
    // in AdvanceEmulatorClock; Prev and Next can therefore still leave a repeated track.
    return player.order == OrderDefault ? -1 : (next + length) % length;
}

void AdvanceEmulatorClock(EmulatorPlayer& player, std::uint32_t nowMs) {
    std::uint32_t elapsed = nowMs - player.clockMs;  // wraps with the clock
    // Taken over even when nothing plays; otherwise the time spent paused or stopped would be
    // added to the position on resuming.
    player.clockMs = nowMs;
    if (player.status != EmulatorPlaying) return;
    std::int64_t position = static_cast<std::int64_t>(player.positionMs) + elapsed;
    // One long gap may cover several tracks. In the default order, entry 0 (245 s) at 240000 ms
    // with 440000 ms elapsed gives 680000; less 245000 and 187000 that leaves entry 2 at 248000
    // ms.
    for (;;) {
        std::int64_t lengthMs = emulatorPlaylist[player.playing].lengthSeconds * 1000LL;
        // A stream's negative length means it never ends, so the position just grows.
        if (lengthMs < 0 || position < lengthMs) break;
        position -= lengthMs;
        // Goes on from the entry that plays, not from the cursor, so a playlist position set
        // meanwhile is overwritten by Play when the track ends.
        std::int32_t next =
            player.order == OrderRepeatTrack ? player.playing : EmulatorEntryAfter(player, player.playing, 1);
        if (next < 0) {
            Stop(player);
            return;
        }
        // Play sets the position to 0, so the time left over is held in the local variable and
        // stored only after the loop.
        Play(player, next);
    }
    player.positionMs = static_cast<std::int32_t>(std::min<std::int64_t>(position, INT32_MAX));
}

EmulatorReply HandleEmulatorCommand(EmulatorPlayer& player, std::uint32_t commandId, std::uint32_t nowMs) {
    // Brings the state up to now first, so that a command acts on the track playing at this
    // moment, not at the last message.
    AdvanceEmulatorClock(player, nowMs);
    switch (commandId) {
    // Only the flag is set; the caller destroys the window.
    case CommandClose: return {0, nullptr, true};
    case CommandPrevious: Step(player, -1); break;
    case CommandPlay:
        // Taken as the player's own play button: a pause resumes, otherwise the
        // entry at the playlist position starts.
        if (player.status == EmulatorPaused) player.status = EmulatorPlaying;
        else Play(player, player.cursor);
        break;
    // A toggle: a second pause resumes, and a stopped player stays stopped.
    case CommandPause:
        if (player.status == EmulatorPlaying) player.status = EmulatorPaused;
        else if (player.status == EmulatorPaused) player.status = EmulatorPlaying;
        break;
    case CommandStop:
    case CommandFadeAndStop:  // no fade of its own: it stops at once
        Stop(player);
        break;
    case CommandNext: Step(player, 1); break;
    case CommandVolumeUp: player.volume = std::min(player.volume + emulatorVolumeStep, 255); break;
    case CommandVolumeDown: player.volume = std::max(player.volume - emulatorVolumeStep, 0); break;
    case CommandRewind:
        if (Seekable(player)) SeekTo(player, static_cast<std::int64_t>(player.positionMs) - emulatorSeekStepMs);
        break;
    case CommandFastForward:
        // Going past the end lands exactly on the track's length, so if it is playing, the next
        // clock advance moves to what follows.
        if (Seekable(player)) SeekTo(player, static_cast<std::int64_t>(player.positionMs) + emulatorSeekStepMs);
        break;
    default: break;  // the dialogs, the CD and the rest: it has none of them
    }
    return Answer(0);
}

EmulatorReply AnswerEmulatorRequest(EmulatorPlayer& player, std::uint32_t argument, std::uint32_t code,
                                    std::uint32_t nowMs) {
    AdvanceEmulatorClock(player, nowMs);
    switch (code) {
    case RequestVersion: return Answer(emulatorVersion);
    case RequestPlayStatus: return Answer(player.status);
    case RequestTrackTime: return Answer(TrackTime(player, argument));
    case RequestSeek: {
        if (player.status == EmulatorStopped) return Answer(-1);
        // Its own check, the wrong way round, and milliseconds against seconds.
        const EmulatorTrack& track = Current(player);
        // For the 245 s track an argument of 244 answers 1 and moves nothing, while 60000 passes
        // and seeks to 60 s. A stream always answers 1.
        bool seeks = track.lengthSeconds >= 0 && static_cast<std::int32_t>(argument) >= track.lengthSeconds;
        if (!seeks) return Answer(1);
        SeekTo(player, static_cast<std::int32_t>(argument));
        return Answer(0);
    }
    case RequestSetPlaylistPosition:
        // Moves the position only, as the other player's does.
        player.cursor = std::clamp(static_cast<std::int32_t>(argument), 0, emulatorPlaylistLength - 1);
        return Answer(0);
    case RequestVolume:
        // Tested before the set, since masking -666 to its low byte would otherwise set the volume
        // to 102.
        if (static_cast<std::int32_t>(argument) == queryArgument) return Answer(player.volume);
        // Keeps the volume within 0 to 255, the range the volume commands also hold to; 256
        // becomes 0.
        player.volume = static_cast<std::int32_t>(argument & 0xFF);
        return Answer(0);
    case RequestPlaylistLength: return Answer(emulatorPlaylistLength);
    case RequestPlaylistPosition: return Answer(player.cursor);
    case RequestTrackInfo: return Answer(TrackInfo(player, argument));
    case RequestEntryFile:  // the index is ignored
        return {0, WithoutFileScheme(Current(player).location), false};
    case RequestEntryTitle: return {0, Current(player).title, false};
    case RequestShuffleState: return Answer(Shuffled(player.order) ? 1 : 0);
    case RequestRepeatState:
        return Answer(player.order == OrderRepeatPlaylist || player.order == OrderRepeatTrack ? 1 : 0);
    // The single order field holds both modes, so turning shuffle on ends any repeat, and
    // RequestRepeat likewise ends shuffle.
    case RequestShuffle:  // on, whatever the argument
        player.order = OrderShuffleTracks;
        return Answer(0);
    case RequestRepeat:  // on, whatever the argument
        player.order = OrderRepeatPlaylist;
        return Answer(0);
    case emulatorIdentityRequest: return Answer(1);
    default: return Answer(0);
    }
}

std::string EmulatorWindowTitle(EmulatorPlayer& player, std::uint32_t nowMs) {
    // The title may be asked for by a timer alone, so the clock is advanced here too and a track
    // that has ended gives way to the next.
    AdvanceEmulatorClock(player, nowMs);
    std::int32_t entry = player.status == EmulatorStopped ? player.cursor : player.playing;
    return std::to_string(entry + 1) + ". " + emulatorPlaylist[entry].title + " - Winamp";
}
