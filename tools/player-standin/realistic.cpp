// The realistic player's state machine. Where the real player's behaviour was not
// pinned down, this takes the plainest reading and says so beside the code.
#include "tools/player-standin/realistic.h"
#include "tools/player-standin/player_ids.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <vector>

// The third entry holds a "." of its own and the fourth is a stream: both change
// what a script reads from the title and the times. The last two need Unicode.
const RealisticTrack realisticPlaylist[] = {
    {"Marla Quinn - Harbour Lights", "C:\\Music\\Marla Quinn\\Harbour Lights.mp3", 245, 44100, 192, 2},
    {"The Fenwicks - Paper Kites", "C:\\Music\\The Fenwicks\\Paper Kites.mp3", 187, 48000, 256, 2},
    {"Dr. Octavia - Slow Tide", "C:\\Music\\Dr. Octavia\\Slow Tide.mp3", 302, 44100, 128, 2},
    {"Radio Tinderbolt 24/7", "http://radio.tinderbolt.example:8000/live", -1, 44100, 128, 2},
    {"Ada Blum - Mono Study", "C:\\Music\\Ada Blum\\Mono Study.mp3", 95, 22050, 64, 1},
    // "Мира Соколова - Белые ночи"
    {"\xD0\x9C\xD0\xB8\xD1\x80\xD0\xB0 \xD0\xA1\xD0\xBE\xD0\xBA\xD0\xBE\xD0\xBB\xD0\xBE\xD0\xB2\xD0\xB0 - "
     "\xD0\x91\xD0\xB5\xD0\xBB\xD1\x8B\xD0\xB5 \xD0\xBD\xD0\xBE\xD1\x87\xD0\xB8",
     "C:\\Music\\\xD0\x9C\xD0\xB8\xD1\x80\xD0\xB0 \xD0\xA1\xD0\xBE\xD0\xBA\xD0\xBE\xD0\xBB\xD0\xBE\xD0\xB2\xD0\xB0\\"
     "\xD0\x91\xD0\xB5\xD0\xBB\xD1\x8B\xD0\xB5 \xD0\xBD\xD0\xBE\xD1\x87\xD0\xB8.mp3",
     214, 44100, 320, 2},
    // "青葉ミナ - 夏の雨"
    {"\xE9\x9D\x92\xE8\x91\x89\xE3\x83\x9F\xE3\x83\x8A - \xE5\xA4\x8F\xE3\x81\xAE\xE9\x9B\xA8",
     "C:\\Music\\\xE9\x9D\x92\xE8\x91\x89\xE3\x83\x9F\xE3\x83\x8A\\\xE5\xA4\x8F\xE3\x81\xAE\xE9\x9B\xA8.flac", 233,
     48000, 900, 2},
};
const std::int32_t realisticPlaylistLength = sizeof realisticPlaylist / sizeof realisticPlaylist[0];

const RealisticTrack realisticCdPlaylist[] = {
    {"Track 1", "cda://D,1", 212, 44100, 1411, 2},
    {"Track 2", "cda://D,2", 198, 44100, 1411, 2},
};
const std::int32_t realisticCdPlaylistLength = sizeof realisticCdPlaylist / sizeof realisticCdPlaylist[0];

const char realisticStartupTitle[] = "Winamp 5.9.2 Build 10042";

namespace {

using namespace player_ids;

constexpr RealisticReply Answer(std::int32_t answer) {
    return {answer, EffectNone, nullptr, EncodingUtf16};
}

constexpr RealisticReply Effect(RealisticEffect effect, const char* text = nullptr) {
    return {0, effect, text, EncodingUtf16};
}

RealisticReply AnswerText(const char* text, RealisticEncoding encoding) {
    return {0, EffectAnswerText, text, encoding};
}

// Texts that entries added at run time point to, kept as long as the process lives.
const char* HeldText(const std::string& text) {
    static std::deque<std::string> held;
    held.push_back(text);
    return held.back().c_str();
}

// The entry that request 136 gives: the next one in the play order, after the last
// the first with repeat on. Taken plainly: the real player's shuffle table, which only
// a shuffled advance rebuilds, is the play order here.
std::int32_t NextPosition(const RealisticPlayer& player) {
    if (player.playlist.empty()) return player.repeat ? 0 : -1;
    return RealisticEntryAfter(player, player.cursor, 1);
}

std::int32_t& RatingOf(RealisticPlayer& player, std::int32_t entry) {
    if (player.ratings.size() <= static_cast<std::size_t>(entry))
        player.ratings.resize(static_cast<std::size_t>(entry) + 1);
    return player.ratings[static_cast<std::size_t>(entry)];
}

// The playlist's length as the player's 32-bit answers count it.
std::int32_t EntryCount(const RealisticPlayer& player) {
    return static_cast<std::int32_t>(player.playlist.size());
}

const RealisticTrack* LoadedTrack(const RealisticPlayer& player) {
    return player.loaded < 0 ? nullptr : &player.playlist[player.loaded];
}

const RealisticTrack* EntryAt(const RealisticPlayer& player, std::uint32_t argument) {
    std::int32_t entry = static_cast<std::int32_t>(argument);
    if (entry < 0 || entry >= EntryCount(player)) return nullptr;
    return &player.playlist[entry];
}

bool Seekable(const RealisticPlayer& player) {
    const RealisticTrack* track = LoadedTrack(player);
    return player.status != RealisticStopped && track != nullptr && track->lengthSeconds >= 0;
}

// A fixed shuffle of 0..length-1 (Fisher-Yates over a seeded generator), so that a
// test sees the same "random" order in every run.
std::vector<std::int32_t> ShuffledOrder(std::int32_t length) {
    std::vector<std::int32_t> order(static_cast<std::size_t>(std::max(length, 0)));
    for (std::int32_t i = 0; i < length; ++i) order[i] = i;
    std::uint32_t seed = 0x5092;
    for (std::int32_t i = length - 1; i > 0; --i) {
        seed = seed * 1664525u + 1013904223u;
        std::swap(order[i], order[(seed >> 8) % static_cast<std::uint32_t>(i + 1)]);
    }
    return order;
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
    player.sampleRateHz = track.sampleRateHz;
    player.bitRateKbps = track.bitRateKbps;
    player.channels = track.channels;
}

void StopPlaying(RealisticPlayer& player) {
    player.status = RealisticStopped;
    player.positionMs = 0;
}

// Prev and Next go from the playlist position and stay put at either end without
// repeat; a player that was stopped stays stopped, one that was playing or paused
// plays the new entry.
void StepEntry(RealisticPlayer& player, std::int32_t step) {
    std::int32_t entry = RealisticEntryAfter(player, player.cursor, step);
    if (entry < 0) return;
    LoadEntry(player, entry, player.status != RealisticStopped);
}

void SeekTo(RealisticPlayer& player, std::int64_t positionMs) {
    std::int64_t lengthMs = LoadedTrack(player)->lengthSeconds * 1000LL;
    player.positionMs = static_cast<std::int32_t>(std::clamp<std::int64_t>(positionMs, 0, lengthMs));
}

// Playing or paused: the loaded entry; stopped: the entry at the playlist position,
// also before anything has played. -1 when unknown, as for a stream.
std::int32_t LengthSeconds(const RealisticPlayer& player) {
    if (player.status != RealisticStopped) return LoadedTrack(player)->lengthSeconds;
    if (player.cursor >= EntryCount(player)) return -1;
    return player.playlist[player.cursor].lengthSeconds;
}

std::int32_t TrackTime(const RealisticPlayer& player, std::uint32_t argument) {
    switch (argument) {
    case 0: return player.status == RealisticStopped ? -1 : player.positionMs;
    case 1: return LengthSeconds(player);
    case 2: return LengthSeconds(player) * 1000;
    default: return 0;
    }
}

std::int32_t TrackInfo(const RealisticPlayer& player, std::uint32_t argument) {
    switch (argument) {
    case 0: return player.sampleRateHz / 1000;
    case 1: return player.bitRateKbps;
    case 2: return player.channels;
    case 5: return player.sampleRateHz;
    default: return 0;
    }
}

// The caption as it stands, before any scrolling.
std::string Caption(const RealisticPlayer& player) {
    const RealisticTrack* track = LoadedTrack(player);
    if (track == nullptr) return realisticStartupTitle;
    char number[16] = "";
    if (player.numberedTitle) std::snprintf(number, sizeof number, "%d. ", player.loaded + 1);
    std::string caption = std::string(number) + track->title + " - Winamp";
    if (player.status == RealisticPaused) caption += " [Paused]";
    if (player.status == RealisticStopped) caption += " [Stopped]";
    return caption;
}

// Scrolling counts characters, not bytes: a step never splits a UTF-8 sequence.
std::size_t CharacterCount(const std::string& text) {
    return static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }));
}

std::string FromCharacter(const std::string& text, std::size_t character) {
    std::size_t at = 0;
    for (std::size_t seen = 0; at < text.size(); ++at) {
        if ((static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) continue;
        if (seen++ == character) break;
    }
    return text.substr(at);
}

}  // namespace

RealisticPlayer NewRealisticPlayer(std::uint32_t nowMs) {
    RealisticPlayer player;
    player.clockMs = nowMs;
    player.scrolledCaption = realisticStartupTitle;
    player.scrollStartMs = nowMs;
    return player;
}

std::int32_t RealisticEntryAfter(const RealisticPlayer& player, std::int32_t entry, std::int32_t step) {
    const std::int32_t length = EntryCount(player);
    if (length == 0) return -1;
    if (!player.shuffle) {
        std::int32_t next = entry + step;
        if (next >= 0 && next < length) return next;
        return player.repeat ? (next + length) % length : -1;
    }
    std::vector<std::int32_t> order = ShuffledOrder(length);
    std::int32_t place = static_cast<std::int32_t>(std::find(order.begin(), order.end(), entry) - order.begin());
    std::int32_t next = place + step;
    if (next >= 0 && next < length) return order[next];
    return player.repeat ? order[(next + length) % length] : -1;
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
        std::int32_t next = RealisticEntryAfter(player, player.loaded, 1);
        if (next < 0) {
            StopPlaying(player);
            return;
        }
        position -= lengthMs;
        LoadEntry(player, next, true);
    }
    player.positionMs = static_cast<std::int32_t>(std::min<std::int64_t>(position, INT32_MAX));
}

RealisticReply HandleRealisticCommand(RealisticPlayer& player, std::uint32_t commandId, std::uint32_t nowMs) {
    AdvanceRealisticClock(player, nowMs);
    switch (commandId & 0xFFFF) {
    case CommandClose: return Effect(EffectClose);
    case CommandPrevious: StepEntry(player, -1); break;
    case CommandPlay:
        if (player.status == RealisticPaused) {
            player.status = RealisticPlaying;
            break;
        }
        if (player.playlist.empty()) return Effect(EffectOpenFileDialog);
        // Play starts the entry at the playlist position from its start, also while playing.
        LoadEntry(player, player.cursor, true);
        break;
    case CommandPause:
        if (player.status == RealisticPlaying) player.status = RealisticPaused;
        else if (player.status == RealisticPaused) player.status = RealisticPlaying;
        break;
    case CommandStop:
        if (player.status != RealisticStopped) StopPlaying(player);
        break;
    case CommandNext: StepEntry(player, 1); break;
    case CommandVolumeUp: player.volume = std::min(player.volume + realisticVolumeStep, 255); break;
    case CommandVolumeDown: player.volume = std::max(player.volume - realisticVolumeStep, 0); break;
    case CommandRewind:
        if (Seekable(player)) SeekTo(player, static_cast<std::int64_t>(player.positionMs) - realisticSeekStepMs);
        break;
    case CommandFastForward:
        if (Seekable(player)) SeekTo(player, static_cast<std::int64_t>(player.positionMs) + realisticSeekStepMs);
        break;
    case CommandFadeAndStop: {
        // Fades only while playing; paused, it stops at once. The volume comes back
        // for the next play.
        bool fading = player.status == RealisticPlaying;
        if (player.status != RealisticStopped) StopPlaying(player);
        if (fading) return Effect(EffectFade);
        break;
    }
    case CommandOpenLocation:
        if (player.locationDialogOpen) break;
        player.locationDialogOpen = true;
        return Effect(EffectOpenLocationDialog);
    case CommandJumpToTime:
        // Taken as the real player's "playing": paused counts, stopped does not.
        if (Seekable(player)) return Effect(EffectOpenWindow, "Jump to time");
        break;
    case CommandJumpToFile: return Effect(EffectOpenWindow, "Jump to file");
    case CommandSkinSelector: return Effect(EffectOpenWindow, "Skin selector");
    case CommandPlayCD:
        if (!player.cdDriveKnown) break;
        player.playlist.assign(realisticCdPlaylist, realisticCdPlaylist + realisticCdPlaylistLength);
        LoadEntry(player, 0, true);
        break;
    default: break;
    }
    return Answer(0);
}

RealisticReply AnswerRealisticRequest(RealisticPlayer& player, std::uint32_t argument, std::uint32_t code,
                                      std::uint32_t nowMs) {
    AdvanceRealisticClock(player, nowMs);
    const bool query = static_cast<std::int32_t>(argument) == realisticQueryArgument;
    switch (code) {
    case RequestVersion: return Answer(realisticVersion);
    case RequestPlayStatus: return Answer(player.status);
    case RequestTrackTime: return Answer(TrackTime(player, argument));
    case RequestSeek:
        if (!Seekable(player)) return Answer(-1);
        SeekTo(player, static_cast<std::int32_t>(argument));
        return Answer(0);
    case RequestSetPlaylistPosition:
        // Only the position moves: what plays, and the title, stay as they were.
        if (!player.playlist.empty())
            player.cursor = std::clamp(static_cast<std::int32_t>(argument), 0, EntryCount(player) - 1);
        return Answer(0);
    case RequestVolume:
        if (query) return Answer(player.volume);
        player.volume = static_cast<std::int32_t>(argument & 0xFF);
        return Answer(0);
    case RequestPanning:
        if (query) return Answer(player.panning);
        player.panning = std::max<std::int32_t>(static_cast<std::int8_t>(argument & 0xFF), -127);
        return Answer(0);
    case RequestPlaylistLength: return Answer(EntryCount(player));
    case RequestPlaylistPosition: return Answer(player.cursor);
    case RequestTrackInfo: return Answer(TrackInfo(player, argument));
    case RequestRestart: {
        // The player goes through its close path and starts again: what it saves on
        // closing (playlist, position, settings) comes back, playback does not.
        RealisticPlayer fresh = NewRealisticPlayer(nowMs);
        fresh.playlist = player.playlist;
        fresh.ratings = player.ratings;
        fresh.cursor = player.cursor;
        fresh.volume = player.volume;
        fresh.panning = player.panning;
        fresh.shuffle = player.shuffle;
        fresh.repeat = player.repeat;
        fresh.numberedTitle = player.numberedTitle;
        fresh.scrollTitle = player.scrollTitle;
        fresh.cdDriveKnown = player.cdDriveKnown;
        player = fresh;
        return Effect(EffectRestart);
    }
    case RequestEntryFile:
    case RequestEntryFileWide:
    case RequestEntryTitle:
    case RequestEntryTitleWide: {
        const RealisticTrack* track = EntryAt(player, argument);
        if (track == nullptr) return Answer(0);
        bool file = code == RequestEntryFile || code == RequestEntryFileWide;
        bool wide = code == RequestEntryFileWide || code == RequestEntryTitleWide;
        RealisticReply reply = AnswerText(file ? track->path : track->title, wide ? EncodingUtf16 : EncodingAnsi);
        reply.entryBufferUnits = file ? realisticFileBufferUnits : realisticTitleUnits;
        return reply;
    }
    case RequestPlayingFile:
    case RequestPlayingTitle: {
        // Before anything was loaded the player has set up the entry at the playlist
        // position as its current one, as its song ticker shows; with no entry, empty.
        const RealisticTrack* track = LoadedTrack(player);
        if (track == nullptr) track = EntryAt(player, static_cast<std::uint32_t>(player.cursor));
        const char* text = track == nullptr ? "" : code == RequestPlayingFile ? track->path : track->title;
        return AnswerText(text, EncodingUtf16);
    }
    case RequestNextPosition: return Answer(NextPosition(player));
    case RequestSetRating:
        // With the media library: the entry at the playlist position, clamped to 0-5.
        if (player.playlist.empty()) return Answer(1);
        RatingOf(player, player.cursor) = std::clamp(static_cast<std::int32_t>(argument), 0, 5);
        return Answer(1);
    case RequestRating: return Answer(player.playlist.empty() ? 0 : RatingOf(player, player.cursor));
    case RequestShuffleState: return Answer(player.shuffle ? 1 : 0);
    case RequestRepeatState: return Answer(player.repeat ? 1 : 0);
    case RequestShuffle: player.shuffle = argument != 0; return Answer(1);
    case RequestRepeat: player.repeat = argument != 0; return Answer(1);
    default: return Answer(1);
    }
}

void EnqueueRealistically(RealisticPlayer& player, const std::string& path) {
    std::string title = path;
    if (path.find("://") == std::string::npos) {
        std::size_t folder = path.find_last_of('\\');
        title = folder == std::string::npos ? path : path.substr(folder + 1);
        std::size_t extension = title.find_last_of('.');
        if (extension != std::string::npos && extension > 0) title.resize(extension);
    }
    // Its length and stream facts are the stand-in's own: nothing here reads the file.
    player.playlist.push_back({HeldText(title), HeldText(path), 180, 44100, 128, 2});
}

void FillRealisticPlaylist(RealisticPlayer& player, std::int32_t count, const std::string& lastTitle) {
    player.playlist.clear();
    player.ratings.clear();
    for (std::int32_t entry = 1; entry <= count; ++entry) {
        char title[64], path[64];
        std::snprintf(title, sizeof title, "Entry %05d - Filler", static_cast<int>(entry));
        std::snprintf(path, sizeof path, "C:\\Music\\Filler\\%05d.mp3", static_cast<int>(entry));
        bool last = entry == count && !lastTitle.empty();
        player.playlist.push_back({HeldText(last ? lastTitle : title), HeldText(path), 180, 44100, 128, 2});
    }
    player.cursor = 0;
    player.loaded = -1;
    player.status = RealisticStopped;
}

void RealisticDialogClosed(RealisticPlayer& player) {
    player.locationDialogOpen = false;
}

std::string RealisticWindowTitle(RealisticPlayer& player, std::uint32_t nowMs) {
    AdvanceRealisticClock(player, nowMs);
    std::string caption = Caption(player);
    if (caption != player.scrolledCaption) {
        player.scrolledCaption = caption;
        player.scrollStartMs = nowMs;
    }
    if (!player.scrollTitle) return caption;
    // caption[k:] + " *** " + caption, k stepping over length + 3 places; past the
    // caption's end its first part is empty.
    std::size_t places = CharacterCount(caption) + 3;
    std::size_t step = ((nowMs - player.scrollStartMs) / realisticTitleScrollMs) % places;
    return FromCharacter(caption, step) + " *** " + caption;
}
