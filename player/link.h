// The library's one link to the player: its main window, found afresh by class
// before every message, and the two kinds of message that it answers.
#pragma once

#include "host/frame.h"

// WM_COMMAND wParam values that the player acts on.
enum PlayerCommandId : WPARAM {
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
    CommandOpenJumpToTime = 40193,
    CommandOpenJumpToFile = 40194,
    CommandOpenSkinSelector = 40219,
    CommandPlayCD = 40323,
};

// WM_USER lParam values: the player answers each with a signed 32-bit integer.
enum PlayerRequestCode : LPARAM {
    RequestVersion = 0,
    RequestPlayStatus = 104,
    RequestTrackTime = 105,     // wParam 0: position in ms; 1: length in s
    RequestSetPlaylistPosition = 121,
    RequestSetVolume = 122,
    RequestSetPanning = 123,
    RequestPlaylistLength = 124,
    RequestPlaylistPosition = 125,
    RequestTrackInfo = 126,     // wParam 0: sample rate; 1: bit rate; 2: channels
    RequestRestart = 135,
    RequestShuffle = 252,       // wParam 1 on, 0 off
    RequestRepeat = 253,        // wParam 1 on, 0 off
};

extern const char playerWindowClass[];
extern const char notRunningMessage[];
extern const char launchFailureMessage[];

// The window that the last lookup found, or null. Read only right after one's own
// LocatePlayer has reported the player found: it hands the window over, it caches nothing.
extern HWND playerWindow;

// Looks the player's window up and stores it in playerWindow. When there is none,
// shows the not-running message and returns false.
bool LocatePlayer(HWND ownerWindow);
// The same lookup without a box, for the quiet procedures.
bool PlayerFoundQuietly();

// One attempt: a lookup, then the command when the player was found. Always Continue.
HostResult SendPlayerCommand(HWND ownerWindow, WPARAM commandId);

// A script's 32-bit value as the player receives it: its bit pattern, whatever the
// width of WPARAM on this build.
inline WPARAM AsWParam(std::int32_t value) {
    return static_cast<WPARAM>(static_cast<std::uint32_t>(value));
}

// Sends a request to playerWindow, which the caller has just located, and gives the answer.
std::int32_t SendPlayerRequest(LPARAM requestCode, WPARAM argument);

// The same with a time-out of about 2 s (SMTO_BLOCK | SMTO_ABORTIFHUNG); false when no
// answer came in time (a hung player is given up on at once).
bool AskPlayerInTime(LPARAM requestCode, WPARAM argument, std::int32_t* answer);
