// Procedures that change the player's state and return nothing to the script.
#include "host/host_buffer.h"
#include "player/link.h"

namespace {

// Each attempt looks the player up again, so a player that appears or goes away
// during a run is seen from the next attempt on.
HostResult SendCommandRepeatedly(HWND ownerWindow, BOOL nopause, WPARAM commandId, int attempts) {
    for (int attempt = 0; attempt < attempts; ++attempt) SendPlayerCommand(ownerWindow, nopause, commandId);
    return Continue;
}

// Settings are one player request each; the answer is not looked at.
HostResult SendSetting(HWND ownerWindow, BOOL nopause, LPARAM requestCode, WPARAM argument) {
    CallBudget budget;
    std::int32_t answer;
    if (HWND player = LocatePlayer(ownerWindow, nopause)) AskPlayer(player, requestCode, argument, nopause, &answer);
    return Continue;
}

// Same, with the argument read from the script's text after the player was found.
HostResult SendSettingFromText(HWND ownerWindow, BOOL nopause, const char* dataBuffer, LPARAM requestCode) {
    CallBudget budget;
    std::int32_t answer;
    HWND player = LocatePlayer(ownerWindow, nopause);
    if (player != nullptr && dataBuffer != nullptr)
        AskPlayer(player, requestCode, AsWParam(ParseIntegerArgument(dataBuffer)), nopause, &answer);
    return Continue;
}

}  // namespace

// Each sends one command id, this many times.
int WINAPI Play(HWND ownerWindow, HWND /*activeWindow*/, char* /*dataBuffer*/, char* /*parameters*/, BOOL /*show*/,
                BOOL nopause) {
    return SendCommandRepeatedly(ownerWindow, nopause, CommandPlay, 1);
}

int WINAPI Stop(HWND ownerWindow, HWND /*activeWindow*/, char* /*dataBuffer*/, char* /*parameters*/, BOOL /*show*/,
                BOOL nopause) {
    return SendCommandRepeatedly(ownerWindow, nopause, CommandStop, 1);
}

int WINAPI Pause(HWND ownerWindow, HWND /*activeWindow*/, char* /*dataBuffer*/, char* /*parameters*/, BOOL /*show*/,
                 BOOL nopause) {
    return SendCommandRepeatedly(ownerWindow, nopause, CommandPause, 1);
}

int WINAPI Prev(HWND ownerWindow, HWND /*activeWindow*/, char* /*dataBuffer*/, char* /*parameters*/, BOOL /*show*/,
                BOOL nopause) {
    return SendCommandRepeatedly(ownerWindow, nopause, CommandPrevious, 1);
}

int WINAPI Next(HWND ownerWindow, HWND /*activeWindow*/, char* /*dataBuffer*/, char* /*parameters*/, BOOL /*show*/,
                BOOL nopause) {
    return SendCommandRepeatedly(ownerWindow, nopause, CommandNext, 1);
}

int WINAPI VolUp(HWND ownerWindow, HWND /*activeWindow*/, char* /*dataBuffer*/, char* /*parameters*/, BOOL /*show*/,
                 BOOL nopause) {
    return SendCommandRepeatedly(ownerWindow, nopause, CommandVolumeUp, 5);
}

int WINAPI VolDown(HWND ownerWindow, HWND /*activeWindow*/, char* /*dataBuffer*/, char* /*parameters*/, BOOL /*show*/,
                   BOOL nopause) {
    return SendCommandRepeatedly(ownerWindow, nopause, CommandVolumeDown, 5);
}

int WINAPI FastForward(HWND ownerWindow, HWND /*activeWindow*/, char* /*dataBuffer*/, char* /*parameters*/,
                       BOOL /*show*/, BOOL nopause) {
    return SendCommandRepeatedly(ownerWindow, nopause, CommandFastForward, 2);
}

int WINAPI Rewind(HWND ownerWindow, HWND /*activeWindow*/, char* /*dataBuffer*/, char* /*parameters*/, BOOL /*show*/,
                  BOOL nopause) {
    return SendCommandRepeatedly(ownerWindow, nopause, CommandRewind, 2);
}

int WINAPI FadeAndStop(HWND ownerWindow, HWND /*activeWindow*/, char* /*dataBuffer*/, char* /*parameters*/,
                       BOOL /*show*/, BOOL nopause) {
    return SendCommandRepeatedly(ownerWindow, nopause, CommandFadeAndStop, 1);
}

int WINAPI PlayCD(HWND ownerWindow, HWND /*activeWindow*/, char* /*dataBuffer*/, char* /*parameters*/, BOOL /*show*/,
                  BOOL nopause) {
    return SendCommandRepeatedly(ownerWindow, nopause, CommandPlayCD, 1);
}

int WINAPI CloseWinAmp(HWND ownerWindow, HWND /*activeWindow*/, char* /*dataBuffer*/, char* /*parameters*/,
                       BOOL /*show*/, BOOL nopause) {
    return SendCommandRepeatedly(ownerWindow, nopause, CommandClose, 1);
}

int WINAPI OpenLocation(HWND ownerWindow, HWND /*activeWindow*/, char* /*dataBuffer*/, char* /*parameters*/,
                        BOOL /*show*/, BOOL nopause) {
    return SendCommandRepeatedly(ownerWindow, nopause, CommandOpenLocation, 1);
}

int WINAPI OpenJumpToFile(HWND ownerWindow, HWND /*activeWindow*/, char* /*dataBuffer*/, char* /*parameters*/,
                          BOOL /*show*/, BOOL nopause) {
    return SendCommandRepeatedly(ownerWindow, nopause, CommandOpenJumpToFile, 1);
}

int WINAPI OpenJumpToTime(HWND ownerWindow, HWND /*activeWindow*/, char* /*dataBuffer*/, char* /*parameters*/,
                          BOOL /*show*/, BOOL nopause) {
    return SendCommandRepeatedly(ownerWindow, nopause, CommandOpenJumpToTime, 1);
}

int WINAPI OpenSkinSelector(HWND ownerWindow, HWND /*activeWindow*/, char* /*dataBuffer*/, char* /*parameters*/,
                            BOOL /*show*/, BOOL nopause) {
    return SendCommandRepeatedly(ownerWindow, nopause, CommandOpenSkinSelector, 1);
}

// Fixed settings: request code, argument.
int WINAPI Restart(HWND ownerWindow, HWND /*activeWindow*/, char* /*dataBuffer*/, char* /*parameters*/, BOOL /*show*/,
                   BOOL nopause) {
    return SendSetting(ownerWindow, nopause, RequestRestart, 0);
}

int WINAPI ShuffleOn(HWND ownerWindow, HWND /*activeWindow*/, char* /*dataBuffer*/, char* /*parameters*/, BOOL /*show*/,
                     BOOL nopause) {
    return SendSetting(ownerWindow, nopause, RequestShuffle, 1);
}

int WINAPI ShuffleOff(HWND ownerWindow, HWND /*activeWindow*/, char* /*dataBuffer*/, char* /*parameters*/,
                      BOOL /*show*/, BOOL nopause) {
    return SendSetting(ownerWindow, nopause, RequestShuffle, 0);
}

int WINAPI RepeatOn(HWND ownerWindow, HWND /*activeWindow*/, char* /*dataBuffer*/, char* /*parameters*/, BOOL /*show*/,
                    BOOL nopause) {
    return SendSetting(ownerWindow, nopause, RequestRepeat, 1);
}

int WINAPI RepeatOff(HWND ownerWindow, HWND /*activeWindow*/, char* /*dataBuffer*/, char* /*parameters*/, BOOL /*show*/,
                     BOOL nopause) {
    return SendSetting(ownerWindow, nopause, RequestRepeat, 0);
}

int WINAPI SetVolume(HWND ownerWindow, HWND /*activeWindow*/, char* dataBuffer, char* /*parameters*/, BOOL /*show*/,
                     BOOL nopause) {
    return SendSettingFromText(ownerWindow, nopause, dataBuffer, RequestSetVolume);
}

int WINAPI SetPanning(HWND ownerWindow, HWND /*activeWindow*/, char* dataBuffer, char* /*parameters*/, BOOL /*show*/,
                      BOOL nopause) {
    return SendSettingFromText(ownerWindow, nopause, dataBuffer, RequestSetPanning);
}

// Scripts count playlist entries from 1, the player from 0. The play command is a
// second, independent attempt with a lookup of its own.
int WINAPI PlayTrack(HWND ownerWindow, HWND /*activeWindow*/, char* dataBuffer, char* /*parameters*/, BOOL /*show*/,
                     BOOL nopause) {
    CallBudget budget;
    HWND player = LocatePlayer(ownerWindow, nopause);
    if (player == nullptr || dataBuffer == nullptr) return Continue;
    std::uint32_t entry = static_cast<std::uint32_t>(ParseIntegerArgument(dataBuffer)) - 1u;  // wraps
    std::int32_t answer;
    if (!AskPlayer(player, RequestSetPlaylistPosition, entry, nopause, &answer)) return Continue;
    return SendPlayerCommand(ownerWindow, nopause, CommandPlay);
}

// Any command id a script names goes to the player unchecked; 0 means the script gave none.
int WINAPI RawCommand(HWND ownerWindow, HWND /*activeWindow*/, char* dataBuffer, char* /*parameters*/, BOOL /*show*/,
                      BOOL nopause) {
    if (dataBuffer == nullptr) return Continue;
    std::int32_t commandId = ParseIntegerArgument(dataBuffer);
    if (commandId == 0) {
        ShowErrorBox(ownerWindow, nopause, "You have to actually give a raw command you fool. :)");
        return Continue;
    }
    return SendPlayerCommand(ownerWindow, nopause, AsWParam(commandId));
}
