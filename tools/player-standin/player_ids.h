// The player's interface as both stand-in modes answer it: its command ids and request
// codes, written out from the player's own interface rather than taken from the
// library's, so that a wrong id in the library shows as a mismatch.
#pragma once

#include <cstdint>

namespace player_ids {

// WM_COPYDATA dwData: a path to add to the end of the playlist, ANSI or UTF-16.
enum : std::uint32_t {
    CopyAnsiPath = 100,
    CopyWidePath = 1100,
};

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
    CommandJumpToTime = 40193,
    CommandJumpToFile = 40194,
    CommandSkinSelector = 40219,
    CommandPlayCD = 40323,
};

enum : std::uint32_t {
    RequestVersion = 0,
    RequestPlayStatus = 104,
    RequestTrackTime = 105,
    RequestSeek = 106,
    RequestSetPlaylistPosition = 121,
    RequestVolume = 122,
    RequestPanning = 123,
    RequestPlaylistLength = 124,
    RequestPlaylistPosition = 125,
    RequestTrackInfo = 126,
    RequestRestart = 135,
    RequestNextPosition = 136,
    RequestEntryFile = 211,
    RequestEntryTitle = 212,
    RequestEntryTitleWide = 213,
    RequestEntryFileWide = 214,
    RequestShuffleState = 250,
    RequestRepeatState = 251,
    RequestShuffle = 252,
    RequestRepeat = 253,
    RequestSetRating = 639,
    RequestRating = 640,
    RequestPlayingFile = 3031,
    RequestPlayingTitle = 3034,
};

}  // namespace player_ids
