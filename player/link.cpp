/*
 * Carries commands and requests to the player's window and settles how long a call may wait for
 * it. A lookup by class gives the handle; commands then travel as WM_COMMAND, requests as WM_USER
 * with the code in lParam and its argument in wParam. Timed requests pass from AskPlayerInTime
 * through AskPlayerWithin to SendToPlayerWithin, where the call's budget caps them.
 */
#include "player/link.h"

#include "host/call_wait.h"

const char playerWindowClass[] = "WinAmp v1.x";

const char notRunningMessage[] =
    "Can't find the WinAmp window. WinAmp is obviously not running. \n\n"
    "Please use the OpenWinAmp function or open WinAmp manually";

const char launchFailureMessage[] =
    "Cannot open WinAmp. This is probably because it is not a registered executable and Orrin has been "
    "lazy and won't search for it or call GetLastError() and show you a usefull error message. Orrin was "
    "even too lazy to do a proper escape sequence at the start of this string so he put cannot instead of "
    "can't. Lazy fucker.\n\nRun WinAmp manually.";

namespace {

// Every message that waits on the player goes through one of these two; meanwhile the
// call counts as waiting, so that UnloadDll keeps the library loaded.
LRESULT SendToPlayer(HWND player, UINT message, WPARAM wParam, LPARAM lParam) {
    // SendMessageA has no time limit, so a hung player holds this thread; nopause calls must not
    // come here.
    BeginCallWait();
    LRESULT answer = SendMessageA(player, message, wParam, lParam);
    EndCallWait();
    return answer;
}

}  // namespace

// Within what is left of the call's budget: once it is spent, nothing more is sent.
bool SendToPlayerWithin(HWND player, UINT message, WPARAM wParam, LPARAM lParam, UINT timeoutMs, DWORD_PTR* answer) {
    // With 2000 ms asked and 500 ms left of the budget, the send may take 500.
    UINT allowedMs = TimeLeftOfCall(timeoutMs);
    if (allowedMs == 0) return false;
    BeginCallWait();
    LRESULT answered =
        SendMessageTimeoutA(player, message, wParam, lParam, SMTO_BLOCK | SMTO_ABORTIFHUNG, allowedMs, answer);
    EndCallWait();
    // Zero means failure or time-out; the player's own reply is in *answer, so a reply of 0 still
    // counts as answered.
    return answered != 0;
}

HWND FindPlayerQuietly() {
    // The null title matches a window whatever its caption.
    return FindWindowA(playerWindowClass, nullptr);
}

HWND LocatePlayer(HWND ownerWindow, BOOL nopause) {
    HWND player = FindPlayerQuietly();
    if (player == nullptr) ShowErrorBox(ownerWindow, nopause, notRunningMessage);
    return player;
}

HostResult SendPlayerCommand(HWND ownerWindow, BOOL nopause, WPARAM commandId) {
    HWND player = LocatePlayer(ownerWindow, nopause);
    if (player == nullptr) return Continue;
    if (nopause) PostMessageA(player, WM_COMMAND, commandId, 0);
    else SendToPlayer(player, WM_COMMAND, commandId, 0);
    return Continue;
}

bool AskPlayer(HWND player, LPARAM requestCode, WPARAM argument, BOOL nopause, std::int32_t* answer) {
    // Only this timed branch can give false; the other takes whatever SendMessageA returns as the
    // answer.
    if (nopause) return AskPlayerInTime(player, requestCode, argument, answer);
    *answer = static_cast<std::int32_t>(SendToPlayer(player, WM_USER, argument, requestCode));
    return true;
}

bool AskPlayerInTime(HWND player, LPARAM requestCode, WPARAM argument, std::int32_t* answer) {
    return AskPlayerWithin(player, requestCode, argument, answerTimeoutMs, answer);
}

bool AskPlayerWithin(HWND player, LPARAM requestCode, WPARAM argument, UINT timeoutMs, std::int32_t* answer) {
    DWORD_PTR result = 0;
    // On failure *answer keeps its old value: FoundEntries relies on its count staying 0. On
    // success the low 32 bits count, so 0xFFFFFFFF becomes -1.
    if (!SendToPlayerWithin(player, WM_USER, argument, requestCode, timeoutMs, &result)) return false;
    // A 32-bit answer, whatever the width of the result on this build.
    *answer = static_cast<std::int32_t>(static_cast<std::uint32_t>(result));
    return true;
}

void ShowPlayerWindow(HWND player, int showCommand, BOOL nopause) {
    if (nopause) ShowWindowAsync(player, showCommand);
    else ShowWindow(player, showCommand);
}

int WINAPI Show(HWND ownerWindow, HWND /*activeWindow*/, char* /*dataBuffer*/, char* /*parameters*/, BOOL /*show*/,
                BOOL nopause) {
    // SW_SHOWNORMAL also restores a minimized or maximized window.
    if (HWND player = LocatePlayer(ownerWindow, nopause)) ShowPlayerWindow(player, SW_SHOWNORMAL, nopause);
    return Continue;
}

int WINAPI Hide(HWND ownerWindow, HWND /*activeWindow*/, char* /*dataBuffer*/, char* /*parameters*/, BOOL /*show*/,
                BOOL nopause) {
    // A hidden window still exists, so FindWindowA finds it and Show can bring it back.
    if (HWND player = LocatePlayer(ownerWindow, nopause)) ShowPlayerWindow(player, SW_HIDE, nopause);
    return Continue;
}
