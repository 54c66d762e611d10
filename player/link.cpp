#include "player/link.h"

const char playerWindowClass[] = "WinAmp v1.x";

const char notRunningMessage[] =
    "Can't find the WinAmp window. WinAmp is obviously not running. \n\n"
    "Please use the OpenWinAmp function or open WinAmp manually";

const char launchFailureMessage[] =
    "Cannot open WinAmp. This is probably because it is not a registered executable and Orrin has been "
    "lazy and won't search for it or call GetLastError() and show you a usefull error message. Orrin was "
    "even too lazy to do a proper escape sequence at the start of this string so he put cannot instead of "
    "can't. Lazy fucker.\n\nRun WinAmp manually.";

HWND playerWindow = nullptr;

bool LocatePlayer(HWND ownerWindow) {
    playerWindow = FindWindowA(playerWindowClass, nullptr);
    if (playerWindow == nullptr) {
        ShowErrorBox(ownerWindow, notRunningMessage);
        return false;
    }
    return true;
}

HostResult SendPlayerCommand(HWND ownerWindow, WPARAM commandId) {
    if (LocatePlayer(ownerWindow)) SendMessageA(playerWindow, WM_COMMAND, commandId, 0);
    return Continue;
}

std::int32_t SendPlayerRequest(LPARAM requestCode, WPARAM argument) {
    return static_cast<std::int32_t>(SendMessageA(playerWindow, WM_USER, argument, requestCode));
}

// The shell starts the player by its registered name; the player's window is not
// waited for, so the next procedure that needs it looks it up as usual.
TINDERBOLT_PROCEDURE(OpenWinAmp) {
    HINSTANCE started = ShellExecuteA(ownerWindow, "open", "WinAmp", "", "", SW_SHOWNORMAL);
    // The shell's result is an old-style status code: above 32 means started.
    if (static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(started)) <= 32)
        ShowErrorBox(ownerWindow, launchFailureMessage);
    return Continue;
}

TINDERBOLT_PROCEDURE(Show) {
    if (LocatePlayer(ownerWindow)) ShowWindow(playerWindow, SW_SHOWNORMAL);
    return Continue;
}

TINDERBOLT_PROCEDURE(Hide) {
    if (LocatePlayer(ownerWindow)) ShowWindow(playerWindow, SW_HIDE);
    return Continue;
}
