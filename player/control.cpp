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

// One line per procedure, so that each is found by its name: command id, attempts.
TINDERBOLT_PROCEDURE(Play)             { return SendCommandRepeatedly(ownerWindow, CommandPlay,             1); }
TINDERBOLT_PROCEDURE(Stop)             { return SendCommandRepeatedly(ownerWindow, CommandStop,             1); }
TINDERBOLT_PROCEDURE(Pause)            { return SendCommandRepeatedly(ownerWindow, CommandPause,            1); }
TINDERBOLT_PROCEDURE(Prev)             { return SendCommandRepeatedly(ownerWindow, CommandPrevious,         1); }
TINDERBOLT_PROCEDURE(Next)             { return SendCommandRepeatedly(ownerWindow, CommandNext,             1); }
TINDERBOLT_PROCEDURE(VolUp)            { return SendCommandRepeatedly(ownerWindow, CommandVolumeUp,         5); }
TINDERBOLT_PROCEDURE(VolDown)          { return SendCommandRepeatedly(ownerWindow, CommandVolumeDown,       5); }
TINDERBOLT_PROCEDURE(FastForward)      { return SendCommandRepeatedly(ownerWindow, CommandFastForward,      2); }
TINDERBOLT_PROCEDURE(Rewind)           { return SendCommandRepeatedly(ownerWindow, CommandRewind,           2); }
TINDERBOLT_PROCEDURE(FadeAndStop)      { return SendCommandRepeatedly(ownerWindow, CommandFadeAndStop,      1); }
TINDERBOLT_PROCEDURE(PlayCD)           { return SendCommandRepeatedly(ownerWindow, CommandPlayCD,           1); }
TINDERBOLT_PROCEDURE(CloseWinAmp)      { return SendCommandRepeatedly(ownerWindow, CommandClose,            1); }
TINDERBOLT_PROCEDURE(OpenLocation)     { return SendCommandRepeatedly(ownerWindow, CommandOpenLocation,     1); }
TINDERBOLT_PROCEDURE(OpenJumpToFile)   { return SendCommandRepeatedly(ownerWindow, CommandOpenJumpToFile,   1); }
TINDERBOLT_PROCEDURE(OpenJumpToTime)   { return SendCommandRepeatedly(ownerWindow, CommandOpenJumpToTime,   1); }
TINDERBOLT_PROCEDURE(OpenSkinSelector) { return SendCommandRepeatedly(ownerWindow, CommandOpenSkinSelector, 1); }

// Fixed settings: request code, argument.
TINDERBOLT_PROCEDURE(Restart)    { return SendSetting(ownerWindow, RequestRestart, 0); }
TINDERBOLT_PROCEDURE(ShuffleOn)  { return SendSetting(ownerWindow, RequestShuffle, 1); }
TINDERBOLT_PROCEDURE(ShuffleOff) { return SendSetting(ownerWindow, RequestShuffle, 0); }
TINDERBOLT_PROCEDURE(RepeatOn)   { return SendSetting(ownerWindow, RequestRepeat,  1); }
TINDERBOLT_PROCEDURE(RepeatOff)  { return SendSetting(ownerWindow, RequestRepeat,  0); }

TINDERBOLT_PROCEDURE(SetVolume) {
    return SendSettingFromText(ownerWindow, dataBuffer, RequestSetVolume);
}

TINDERBOLT_PROCEDURE(SetPanning) {
    return SendSettingFromText(ownerWindow, dataBuffer, RequestSetPanning);
}

// Scripts count playlist entries from 1, the player from 0. The play command is a
// second, independent attempt with a lookup of its own.
TINDERBOLT_PROCEDURE(PlayTrack) {
    if (!LocatePlayer(ownerWindow) || dataBuffer == nullptr) return Continue;
    std::uint32_t entry = static_cast<std::uint32_t>(ParseIntegerArgument(dataBuffer)) - 1u;  // wraps
    SendPlayerRequest(RequestSetPlaylistPosition, entry);
    return SendPlayerCommand(ownerWindow, CommandPlay);
}

// Any command id a script names goes to the player unchecked; 0 means the script gave none.
TINDERBOLT_PROCEDURE(RawCommand) {
    if (dataBuffer == nullptr) return Continue;  // no buffer: nothing to do
    std::int32_t commandId = ParseIntegerArgument(dataBuffer);
    if (commandId == 0) {
        ShowErrorBox(ownerWindow, "You have to actually give a raw command you fool. :)");
        return Continue;
    }
    return SendPlayerCommand(ownerWindow, AsWParam(commandId));
}
