// The realistic player's state machine. Where the real player's behaviour was not
// pinned down, this takes the plainest reading and says so beside the code.
#include "tools/player-standin/realistic.h"

#include <algorithm>
#include <cstdio>

// Third entry holds a "." of its own, and the fourth is a stream: both change what
// a script reads from the title and the times.
const RealisticTrack realisticPlaylist[] = {
    {"Marla Quinn - Harbour Lights", 245, 44, 192, 2},
    {"The Fenwicks - Paper Kites", 187, 48, 256, 2},
    {"Dr. Octavia - Slow Tide", 302, 44, 128, 2},
    {"Radio Tinderbolt 24/7", -1, 44, 128, 2},
    {"Ada Blum - Mono Study", 95, 22, 64, 1},
};
const std::int32_t realisticPlaylistLength = sizeof realisticPlaylist / sizeof realisticPlaylist[0];

const RealisticTrack realisticCdPlaylist[] = {
    {"Track 1", 212, 44, 1411, 2},
    {"Track 2", 198, 44, 1411, 2},
};
const std::int32_t realisticCdPlaylistLength = sizeof realisticCdPlaylist / sizeof realisticCdPlaylist[0];

const char realisticStartupTitle[] = "Winamp 5.9.2 Build 10042";

namespace {

enum : std::uint32_t {
    CommandClose = 40001,
    CommandPrevious = 40044,
    CommandPlay = 40045,
    CommandPause = 40046,
    CommandStop = 40047,
    CommandNext = 40048,
    CommandVolumeUp = 40058,
    CommandVolumeDown = 40059,
    CommandRewind = 40144,
    CommandFadeAndStop = 40147,
    CommandFastForward = 40148,
    CommandOpenLocation = 40155,
    CommandPlayCD = 40323,
};

enum : std::uint32_t {
    RequestVersion = 0,
    RequestPlayStatus = 104,
    RequestTrackTime = 105,
    RequestSetPlaylistPosition = 121,
    RequestSetVolume = 122,
    RequestSetPanning = 123,
    RequestPlaylistLength = 124,
    RequestPlaylistPosition = 125,
    RequestTrackInfo = 126,
    RequestRestart = 135,
    RequestShuffle = 252,
    RequestRepeat = 253,
};

constexpr RealisticReply Answer(std::int32_t answer) {
    return {answer, EffectNone, 0};
}

const RealisticTrack* LoadedTrack(const RealisticPlayer& player) {
    return player.loaded < 0 ? nullptr : &player.playlist[player.loaded];
}

// Makes entry the current one from its start; it plays when play is true.
void LoadEntry(RealisticPlayer& player, std::int32_t entry, bool play) {
    player.cursor = entry;
    player.loaded = entry;
    player.positionMs = 0;
    if (!play) {
        player.status = RealisticStopped;
        return;
    }
    const RealisticTrack& track = player.playlist[entry];
    player.status = RealisticPlaying;
    player.sampleRateKhz = track.sampleRateKhz;
    player.bitRateKbps = track.bitRateKbps;
    player.channels = track.channels;
}

void StopPlaying(RealisticPlayer& player) {
    // A stop before anything was loaded still puts the current entry in the title.
    if (player.loaded < 0 && player.playlistLength > 0) player.loaded = player.cursor;
    player.status = RealisticStopped;
    player.positionMs = 0;
}

// Prev and Next go from the playlist position and stay put at either end; a player
// that was stopped stays stopped, one that was playing or paused plays the new entry.
void StepEntry(RealisticPlayer& player, std::int32_t step) {
    std::int32_t entry = player.cursor + step;
    if (entry < 0 || entry >= player.playlistLength) return;
    LoadEntry(player, entry, player.status != RealisticStopped);
}

void Seek(RealisticPlayer& player, std::int32_t deltaMs) {
    const RealisticTrack* track = LoadedTrack(player);
    if (player.status != RealisticPlaying || track == nullptr || track->lengthSeconds < 0) return;
    std::int64_t position = static_cast<std::int64_t>(player.positionMs) + deltaMs;
    player.positionMs = static_cast<std::int32_t>(std::clamp<std::int64_t>(position, 0, track->lengthSeconds * 1000LL));
}

std::int32_t TrackTime(const RealisticPlayer& player, std::uint32_t argument) {
    const RealisticTrack* track = LoadedTrack(player);
    if (argument == 0) return player.status == RealisticStopped ? -1 : player.positionMs;
    // Arguments other than 0 and 1 are taken as "nothing known".
    if (argument != 1 || track == nullptr) return -1;
    return track->lengthSeconds;
}

std::int32_t TrackInfo(const RealisticPlayer& player, std::uint32_t argument) {
    switch (argument) {
    case 0: return player.sampleRateKhz;
    case 1: return player.bitRateKbps;
    case 2: return player.channels;
    default: return 0;
    }
}

}  // namespace

RealisticPlayer NewRealisticPlayer(std::uint32_t nowMs) {
    RealisticPlayer player;
    player.clockMs = nowMs;
    return player;
}

void AdvanceRealisticClock(RealisticPlayer& player, std::uint32_t nowMs) {
    std::uint32_t elapsed = nowMs - player.clockMs;  // wraps with the clock
    player.clockMs = nowMs;
    if (player.status != RealisticPlaying) return;
    std::int64_t position = static_cast<std::int64_t>(player.positionMs) + elapsed;
    for (;;) {
        const RealisticTrack& track = player.playlist[player.loaded];
        std::int64_t lengthMs = track.lengthSeconds * 1000LL;
        if (track.lengthSeconds < 0 || position < lengthMs) break;
        if (player.loaded + 1 >= player.playlistLength) {
            StopPlaying(player);
            return;
        }
        position -= lengthMs;
        LoadEntry(player, player.loaded + 1, true);
    }
    player.positionMs = static_cast<std::int32_t>(std::min<std::int64_t>(position, INT32_MAX));
}

RealisticReply HandleRealisticCommand(RealisticPlayer& player, std::uint32_t commandId, std::uint32_t nowMs) {
    AdvanceRealisticClock(player, nowMs);
    switch (commandId) {
    case CommandClose:
        return {0, EffectClose, 0};
    case CommandPrevious:
        StepEntry(player, -1);
        break;
    case CommandPlay:
        if (player.playlistLength == 0) return {0, EffectOpenFileDialog, 0};
        // Play starts the current entry from its start, also while playing or paused.
        LoadEntry(player, player.cursor, true);
        break;
    case CommandPause:
        if (player.status == RealisticPlaying) player.status = RealisticPaused;
        else if (player.status == RealisticPaused) player.status = RealisticPlaying;
        break;
    case CommandStop:
        StopPlaying(player);
        break;
    case CommandNext:
        StepEntry(player, 1);
        break;
    case CommandVolumeUp:
        player.volume = std::min(player.volume + realisticVolumeStep, 255);
        break;
    case CommandVolumeDown:
        player.volume = std::max(player.volume - realisticVolumeStep, 0);
        break;
    case CommandRewind:
        Seek(player, -static_cast<std::int32_t>(realisticSeekStepMs));
        break;
    case CommandFastForward:
        Seek(player, static_cast<std::int32_t>(realisticSeekStepMs));
        break;
    case CommandFadeAndStop:
        // The fade runs whatever the state, and the volume comes back for the next play.
        StopPlaying(player);
        return {0, EffectWait, realisticFadeMs};
    case CommandOpenLocation:
        return {0, EffectOpenLocationDialog, 0};
    case CommandPlayCD:
        if (!player.cdDriveKnown) break;
        player.playlist = realisticCdPlaylist;
        player.playlistLength = realisticCdPlaylistLength;
        LoadEntry(player, 0, true);
        break;
    default:
        break;
    }
    return Answer(0);
}

RealisticReply AnswerRealisticRequest(RealisticPlayer& player, std::uint32_t argument, std::uint32_t code,
                                      std::uint32_t nowMs) {
    AdvanceRealisticClock(player, nowMs);
    switch (code) {
    case RequestVersion:
        return Answer(realisticVersion);
    case RequestPlayStatus:
        return Answer(player.status);
    case RequestTrackTime:
        return Answer(TrackTime(player, argument));
    case RequestSetPlaylistPosition:
        // Only the position moves: what plays, and the title, stay as they were.
        if (player.playlistLength > 0)
            player.cursor = std::clamp(static_cast<std::int32_t>(argument), 0, player.playlistLength - 1);
        return Answer(0);
    case RequestSetVolume:
        player.volume = static_cast<std::int32_t>(argument & 0xFF);
        return Answer(0);
    case RequestSetPanning:
        player.panning = std::max<std::int32_t>(static_cast<std::int8_t>(argument & 0xFF), -127);
        return Answer(0);
    case RequestPlaylistLength:
        return Answer(player.playlistLength);
    case RequestPlaylistPosition:
        return Answer(player.cursor);
    case RequestTrackInfo:
        return Answer(TrackInfo(player, argument));
    case RequestRestart: {
        // The player goes through its close path and starts again: what it saves on
        // closing (playlist, position, settings) comes back, playback does not.
        RealisticPlayer fresh = player;
        RealisticPlayer startup = NewRealisticPlayer(nowMs);
        fresh.loaded = startup.loaded;
        fresh.status = startup.status;
        fresh.positionMs = startup.positionMs;
        fresh.sampleRateKhz = startup.sampleRateKhz;
        fresh.bitRateKbps = startup.bitRateKbps;
        fresh.channels = startup.channels;
        player = fresh;
        return Answer(0);
    }
    case RequestShuffle:
        player.shuffle = argument != 0;
        return Answer(1);
    case RequestRepeat:
        player.repeat = argument != 0;
        return Answer(1);
    default:
        return Answer(1);
    }
}

std::string RealisticWindowTitle(RealisticPlayer& player, std::uint32_t nowMs) {
    AdvanceRealisticClock(player, nowMs);
    std::string title = realisticStartupTitle;
    if (const RealisticTrack* track = LoadedTrack(player)) {
        char number[16] = "";
        if (player.numberedTitle) std::snprintf(number, sizeof number, "%d. ", player.loaded + 1);
        title = std::string(number) + track->title + " - Winamp";
        if (player.status == RealisticPaused) title += " [Paused]";
        if (player.status == RealisticStopped) title += " [Stopped]";
    }
    if (!player.scrollTitle) return title;
    std::string ring = title + " *** ";
    std::size_t shift = (nowMs / realisticTitleScrollMs) % ring.size();
    return ring.substr(shift) + ring.substr(0, shift);
}
