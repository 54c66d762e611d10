// What the quiet procedures share: scripts call them on timers, so they never show a
// box and never wait long for the player. No player, or no answer in time, gives the
// script an empty text.
#pragma once

#include "player/link.h"

// Request codes that only the quiet procedures send.
enum QuietRequestCode : LPARAM {
    RequestCurrentVolume = 122,   // with wParam volumeQuery
    RequestCurrentPanning = 123,  // with wParam volumeQuery
    RequestSeek = 106,            // wParam: ms; 0 done, -1 not possible
    RequestShuffleState = 250,
    RequestRepeatState = 251,
    RequestEntryFile = 211,         // wParam: entry; 8-bit text
    RequestEntryTitle = 212,        // wParam: entry; 8-bit text
    RequestEntryTitleWide = 213,    // wParam: entry; UTF-16
    RequestEntryFileWide = 214,     // wParam: entry; UTF-16
    RequestPlayingFileWide = 3031,  // players of version 0x5050 and later
    RequestPlayingTitleWide = 3034,
    RequestIsUtf8Emulator = 0xF00B,  // the emulator answers 1: its 8-bit texts are UTF-8
    RequestNextEntry = 136,          // the entry expected to play next, from 0; -1 none
    RequestSetRating = 639,          // wParam: 0-5, for the entry at the playlist position
    RequestRating = 640,
};

// WM_COPYDATA dwData values: a path to add to the end of the playlist.
enum PlayerCopyKind : DWORD_PTR {
    CopyAnsiPath = 100,
    CopyWidePath = 1100,  // players of version 0x5000 and later
};

// The answer of 122 and 123 is the current value when wParam is this.
constexpr std::int32_t volumeQuery = -666;
// Request 105: wParam 2 gives the length in ms on players of this version and later.
constexpr std::int32_t firstVersionWithLengthInMs = 0x5000;
constexpr std::int32_t firstVersionWithPlayingTexts = 0x5050;
constexpr std::int32_t firstVersionWithRateInHz = 0x5025;   // request 126 with wParam 5
constexpr std::int32_t firstVersionWithNextEntry = 0x5061;  // request 136
constexpr std::int32_t firstVersionWithWidePaths = 0x5000;  // WM_COPYDATA 1100

// A fresh lookup, then the request with a time-out. False when there is no player, or
// when it did not answer in time (a hung player is given up on at once).
bool AskPlayerQuietly(LPARAM requestCode, WPARAM argument, std::int32_t* answer);
// A request's answer as the script's number, or the empty text.
HostResult QuietNumber(char* dataBuffer, LPARAM requestCode, WPARAM argument);
