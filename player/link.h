// The library's one link to the player: its main window, found afresh by class
// before every message, and the two kinds of message that it answers. Every ask takes
// the window that its caller's own lookup gave: nothing holds a window between calls or
// shares one between threads, so that a call made while another thread's call finds a
// restarted player goes on with the window it found.
#pragma once

#include "host/call_wait.h"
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

// The player's answers to RequestPlayStatus; any other is stopped.
enum PlayerPlayStatus : std::int32_t {
    PlayerStopped = 0,
    PlayerPlaying = 1,
    PlayerPaused = 3,
};

// WM_USER lParam values: the player answers each with a signed 32-bit integer.
enum PlayerRequestCode : LPARAM {
    RequestVersion = 0,
    RequestPlayStatus = 104,
    RequestTrackTime = 105,  // wParam 0: position in ms; 1: length in s
    RequestSetPlaylistPosition = 121,
    RequestSetVolume = 122,
    RequestSetPanning = 123,
    RequestPlaylistLength = 124,
    RequestPlaylistPosition = 125,
    RequestTrackInfo = 126,  // wParam 0: sample rate; 1: bit rate; 2: channels
    RequestRestart = 135,
    RequestShuffle = 252,  // wParam 1 on, 0 off
    RequestRepeat = 253,   // wParam 1 on, 0 off
};

extern const char playerWindowClass[];
extern const char notRunningMessage[];
extern const char launchFailureMessage[];

// The host's sixth argument, nopause, is TRUE while it is in a routine that must not be
// held up. Such a call shows no box, posts its commands (a fade or a dialog of the
// player's then holds nobody), shows and hides the window without waiting, and asks its
// requests with the time-out of AskPlayerInTime; a request that gets no answer in time
// counts, for that call, as no player. Every procedure passes its nopause here, and
// this file alone acts on it.

// Looks the player's window up and gives it. When there is none, shows the not-running
// message (unless nopause) and gives null.
HWND LocatePlayer(HWND ownerWindow, BOOL nopause);
// The same lookup without a box, for the quiet procedures.
HWND FindPlayerQuietly();

// One attempt: a lookup, then the command when the player was found. Always Continue.
HostResult SendPlayerCommand(HWND ownerWindow, BOOL nopause, WPARAM commandId);

// A script's 32-bit value as the player receives it: its bit pattern, whatever the
// width of WPARAM on this build.
inline WPARAM AsWParam(std::int32_t value) {
    return static_cast<WPARAM>(static_cast<std::uint32_t>(value));
}

// Every procedure that asks the player in time holds a CallBudget for its whole call
// (in its own body, or in the helper that is its body): each timed request below waits
// at most what is left of it, and none is sent once it is spent.

// Sends a request to player, which the caller has just located, and gives the answer;
// false only when a nopause call got none in time.
bool AskPlayer(HWND player, LPARAM requestCode, WPARAM argument, BOOL nopause, std::int32_t* answer);

// The same with a time-out of about 2 s (SMTO_BLOCK | SMTO_ABORTIFHUNG), within the
// call's budget; false when no answer came in time (a hung player is given up on at once).
bool AskPlayerInTime(HWND player, LPARAM requestCode, WPARAM argument, std::int32_t* answer);
// The same within timeoutMs, for a call that shares about 2 s among many requests.
bool AskPlayerWithin(HWND player, LPARAM requestCode, WPARAM argument, UINT timeoutMs, std::int32_t* answer);

// About 2 s for any one answer of a timed request.
constexpr UINT answerTimeoutMs = 2000;
// Any message to player with that time-out, within the call's budget, counted as a wait
// as every send is.
bool SendToPlayerWithin(HWND player, UINT message, WPARAM wParam, LPARAM lParam, UINT timeoutMs, DWORD_PTR* answer);

// ShowWindow on player, which the caller has just located; ShowWindowAsync for nopause.
void ShowPlayerWindow(HWND player, int showCommand, BOOL nopause);
