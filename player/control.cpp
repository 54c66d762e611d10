// Procedures that change the player's state and return nothing to the script.
#include "player/link.h"

namespace {

// Each attempt looks the player up again, so a player that appears or goes away
// during a run is seen from the next attempt on.
HostResult SendCommandRepeatedly(HWND ownerWindow, WPARAM commandId, int attempts) {
    for (int attempt = 0; attempt < attempts; ++attempt) SendPlayerCommand(ownerWindow, commandId);
    return Continue;
}

// Settings are one player request each; the answer is not looked at.
HostResult SendSetting(HWND ownerWindow, LPARAM requestCode, WPARAM argument) {
    if (LocatePlayer(ownerWindow)) SendPlayerRequest(requestCode, argument);
    return Continue;
}

// Same, with the argument read from the script's text after the player was found.
HostResult SendSettingFromText(HWND ownerWindow, const char* dataBuffer, LPARAM requestCode) {
    if (LocatePlayer(ownerWindow) && dataBuffer != nullptr)
        SendPlayerRequest(requestCode, AsWParam(ParseIntegerArgument(dataBuffer)));
    return Continue;
}

}  // namespace

// Each sends one command id, this many times.
int WINAPI Play(HWND ownerWindow, HWND /*activeWindow*/, char* /*dataBuffer*/, char* /*parameters*/, BOOL /*show*/,
                BOOL /*nopause*/) {
    return SendCommandRepeatedly(ownerWindow, CommandPlay, 1);
}

int WINAPI Stop(HWND ownerWindow, HWND /*activeWindow*/, char* /*dataBuffer*/, char* /*parameters*/, BOOL /*show*/,
                BOOL /*nopause*/) {
    return SendCommandRepeatedly(ownerWindow, CommandStop, 1);
}

int WINAPI Pause(HWND ownerWindow, HWND /*activeWindow*/, char* /*dataBuffer*/, char* /*parameters*/, BOOL /*show*/,
                 BOOL /*nopause*/) {
    return SendCommandRepeatedly(ownerWindow, CommandPause, 1);
}

int WINAPI Prev(HWND ownerWindow, HWND /*activeWindow*/, char* /*dataBuffer*/, char* /*parameters*/, BOOL /*show*/,
                BOOL /*nopause*/) {
    return SendCommandRepeatedly(ownerWindow, CommandPrevious, 1);
}

int WINAPI Next(HWND ownerWindow, HWND /*activeWindow*/, char* /*dataBuffer*/, char* /*parameters*/, BOOL /*show*/,
                BOOL /*nopause*/) {
    return SendCommandRepeatedly(ownerWindow, CommandNext, 1);
}

int WINAPI VolUp(HWND ownerWindow, HWND /*activeWindow*/, char* /*dataBuffer*/, char* /*parameters*/, BOOL /*show*/,
                 BOOL /*nopause*/) {
    return SendCommandRepeatedly(ownerWindow, CommandVolumeUp, 5);
}

int WINAPI VolDown(HWND ownerWindow, HWND /*activeWindow*/, char* /*dataBuffer*/, char* /*parameters*/, BOOL /*show*/,
                   BOOL /*nopause*/) {
    return SendCommandRepeatedly(ownerWindow, CommandVolumeDown, 5);
}

int WINAPI FastForward(HWND ownerWindow, HWND /*activeWindow*/, char* /*dataBuffer*/, char* /*parameters*/,
                       BOOL /*show*/, BOOL /*nopause*/) {
    return SendCommandRepeatedly(ownerWindow, CommandFastForward, 2);
}

int WINAPI Rewind(HWND ownerWindow, HWND /*activeWindow*/, char* /*dataBuffer*/, char* /*parameters*/, BOOL /*show*/,
                  BOOL /*nopause*/) {
    return SendCommandRepeatedly(ownerWindow, CommandRewind, 2);
}

int WINAPI FadeAndStop(HWND ownerWindow, HWND /*activeWindow*/, char* /*dataBuffer*/, char* /*parameters*/,
                       BOOL /*show*/, BOOL /*nopause*/) {
    return SendCommandRepeatedly(ownerWindow, CommandFadeAndStop, 1);
}

int WINAPI PlayCD(HWND ownerWindow, HWND /*activeWindow*/, char* /*dataBuffer*/, char* /*parameters*/, BOOL /*show*/,
                  BOOL /*nopause*/) {
    return SendCommandRepeatedly(ownerWindow, CommandPlayCD, 1);
}

int WINAPI CloseWinAmp(HWND ownerWindow, HWND /*activeWindow*/, char* /*dataBuffer*/, char* /*parameters*/,
                       BOOL /*show*/, BOOL /*nopause*/) {
    return SendCommandRepeatedly(ownerWindow, CommandClose, 1);
}

int WINAPI OpenLocation(HWND ownerWindow, HWND /*activeWindow*/, char* /*dataBuffer*/, char* /*parameters*/,
                        BOOL /*show*/, BOOL /*nopause*/) {
    return SendCommandRepeatedly(ownerWindow, CommandOpenLocation, 1);
}

int WINAPI OpenJumpToFile(HWND ownerWindow, HWND /*activeWindow*/, char* /*dataBuffer*/, char* /*parameters*/,
                          BOOL /*show*/, BOOL /*nopause*/) {
    return SendCommandRepeatedly(ownerWindow, CommandOpenJumpToFile, 1);
}

int WINAPI OpenJumpToTime(HWND ownerWindow, HWND /*activeWindow*/, char* /*dataBuffer*/, char* /*parameters*/,
                          BOOL /*show*/, BOOL /*nopause*/) {
    return SendCommandRepeatedly(ownerWindow, CommandOpenJumpToTime, 1);
}

int WINAPI OpenSkinSelector(HWND ownerWindow, HWND /*activeWindow*/, char* /*dataBuffer*/, char* /*parameters*/,
                            BOOL /*show*/, BOOL /*nopause*/) {
    return SendCommandRepeatedly(ownerWindow, CommandOpenSkinSelector, 1);
}

// Fixed settings: request code, argument.
int WINAPI Restart(HWND ownerWindow, HWND /*activeWindow*/, char* /*dataBuffer*/, char* /*parameters*/, BOOL /*show*/,
                   BOOL /*nopause*/) {
    return SendSetting(ownerWindow, RequestRestart, 0);
}

int WINAPI ShuffleOn(HWND ownerWindow, HWND /*activeWindow*/, char* /*dataBuffer*/, char* /*parameters*/,
                     BOOL /*show*/, BOOL /*nopause*/) {
    return SendSetting(ownerWindow, RequestShuffle, 1);
}

int WINAPI ShuffleOff(HWND ownerWindow, HWND /*activeWindow*/, char* /*dataBuffer*/, char* /*parameters*/,
                      BOOL /*show*/, BOOL /*nopause*/) {
    return SendSetting(ownerWindow, RequestShuffle, 0);
}

int WINAPI RepeatOn(HWND ownerWindow, HWND /*activeWindow*/, char* /*dataBuffer*/, char* /*parameters*/,
                    BOOL /*show*/, BOOL /*nopause*/) {
    return SendSetting(ownerWindow, RequestRepeat, 1);
}

int WINAPI RepeatOff(HWND ownerWindow, HWND /*activeWindow*/, char* /*dataBuffer*/, char* /*parameters*/,
                     BOOL /*show*/, BOOL /*nopause*/) {
    return SendSetting(ownerWindow, RequestRepeat, 0);
}

int WINAPI SetVolume(HWND ownerWindow, HWND /*activeWindow*/, char* dataBuffer, char* /*parameters*/, BOOL /*show*/,
                     BOOL /*nopause*/) {
    return SendSettingFromText(ownerWindow, dataBuffer, RequestSetVolume);
}

int WINAPI SetPanning(HWND ownerWindow, HWND /*activeWindow*/, char* dataBuffer, char* /*parameters*/, BOOL /*show*/,
                      BOOL /*nopause*/) {
    return SendSettingFromText(ownerWindow, dataBuffer, RequestSetPanning);
}

// Scripts count playlist entries from 1, the player from 0. The play command is a
// second, independent attempt with a lookup of its own.
int WINAPI PlayTrack(HWND ownerWindow, HWND /*activeWindow*/, char* dataBuffer, char* /*parameters*/, BOOL /*show*/,
                     BOOL /*nopause*/) {
    if (!LocatePlayer(ownerWindow) || dataBuffer == nullptr) return Continue;
    std::uint32_t entry = static_cast<std::uint32_t>(ParseIntegerArgument(dataBuffer)) - 1u;  // wraps
    SendPlayerRequest(RequestSetPlaylistPosition, entry);
    return SendPlayerCommand(ownerWindow, CommandPlay);
}

// Any command id a script names goes to the player unchecked; 0 means the script gave none.
int WINAPI RawCommand(HWND ownerWindow, HWND /*activeWindow*/, char* dataBuffer, char* /*parameters*/, BOOL /*show*/,
                      BOOL /*nopause*/) {
    if (dataBuffer == nullptr) return Continue;  // no buffer: nothing to do
    std::int32_t commandId = ParseIntegerArgument(dataBuffer);
    if (commandId == 0) {
        ShowErrorBox(ownerWindow, "You have to actually give a raw command you fool. :)");
        return Continue;
    }
    return SendPlayerCommand(ownerWindow, AsWParam(commandId));
}
