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

HWND playerWindow = nullptr;

namespace {

// Every message that waits on the player goes through one of these two; meanwhile the
// call counts as waiting, so that UnloadDll keeps the library loaded.
LRESULT SendToPlayer(UINT message, WPARAM wParam, LPARAM lParam) {
    BeginCallWait();
    LRESULT answer = SendMessageA(playerWindow, message, wParam, lParam);
    EndCallWait();
    return answer;
}

}  // namespace

// Within what is left of the call's budget: once it is spent, nothing more is sent.
bool SendToPlayerWithin(UINT message, WPARAM wParam, LPARAM lParam, UINT timeoutMs, DWORD_PTR* answer) {
    UINT allowedMs = TimeLeftOfCall(timeoutMs);
    if (allowedMs == 0) return false;
    BeginCallWait();
    LRESULT answered =
        SendMessageTimeoutA(playerWindow, message, wParam, lParam, SMTO_BLOCK | SMTO_ABORTIFHUNG, allowedMs, answer);
    EndCallWait();
    return answered != 0;
}

bool PlayerFoundQuietly() {
    playerWindow = FindWindowA(playerWindowClass, nullptr);
    return playerWindow != nullptr;
}

bool LocatePlayer(HWND ownerWindow, BOOL nopause) {
    if (PlayerFoundQuietly()) return true;
    ShowErrorBox(ownerWindow, nopause, notRunningMessage);
    return false;
}

HostResult SendPlayerCommand(HWND ownerWindow, BOOL nopause, WPARAM commandId) {
    if (!LocatePlayer(ownerWindow, nopause)) return Continue;
    if (nopause) PostMessageA(playerWindow, WM_COMMAND, commandId, 0);
    else SendToPlayer(WM_COMMAND, commandId, 0);
    return Continue;
}

bool AskPlayer(LPARAM requestCode, WPARAM argument, BOOL nopause, std::int32_t* answer) {
    if (nopause) return AskPlayerInTime(requestCode, argument, answer);
    *answer = static_cast<std::int32_t>(SendToPlayer(WM_USER, argument, requestCode));
    return true;
}

bool AskPlayerInTime(LPARAM requestCode, WPARAM argument, std::int32_t* answer) {
    return AskPlayerWithin(requestCode, argument, answerTimeoutMs, answer);
}

bool AskPlayerWithin(LPARAM requestCode, WPARAM argument, UINT timeoutMs, std::int32_t* answer) {
    DWORD_PTR result = 0;
    if (!SendToPlayerWithin(WM_USER, argument, requestCode, timeoutMs, &result)) return false;
    // A 32-bit answer, whatever the width of the result on this build.
    *answer = static_cast<std::int32_t>(static_cast<std::uint32_t>(result));
    return true;
}

void ShowPlayerWindow(int showCommand, BOOL nopause) {
    if (nopause) ShowWindowAsync(playerWindow, showCommand);
    else ShowWindow(playerWindow, showCommand);
}

int WINAPI Show(HWND ownerWindow, HWND /*activeWindow*/, char* /*dataBuffer*/, char* /*parameters*/, BOOL /*show*/,
                BOOL nopause) {
    if (LocatePlayer(ownerWindow, nopause)) ShowPlayerWindow(SW_SHOWNORMAL, nopause);
    return Continue;
}

int WINAPI Hide(HWND ownerWindow, HWND /*activeWindow*/, char* /*dataBuffer*/, char* /*parameters*/, BOOL /*show*/,
                BOOL nopause) {
    if (LocatePlayer(ownerWindow, nopause)) ShowPlayerWindow(SW_HIDE, nopause);
    return Continue;
}
