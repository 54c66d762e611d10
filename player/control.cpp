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
    if (LocatePlayer(ownerWindow))
        SendPlayerRequest(requestCode, AsWParam(ParseIntegerArgument(dataBuffer)));
    return Continue;
}

}  // namespace

//                 procedure,       command id,               attempts
#define TRANSPORT_COMMANDS(X)                                  \
    X(Play,             CommandPlay,             1)            \
    X(Stop,             CommandStop,             1)            \
    X(Pause,            CommandPause,            1)            \
    X(Prev,             CommandPrevious,         1)            \
    X(Next,             CommandNext,             1)            \
    X(VolUp,            CommandVolumeUp,         5)            \
    X(VolDown,          CommandVolumeDown,       5)            \
    X(FastForward,      CommandFastForward,      2)            \
    X(Rewind,           CommandRewind,           2)            \
    X(FadeAndStop,      CommandFadeAndStop,      1)            \
    X(PlayCD,           CommandPlayCD,           1)            \
    X(CloseWinAmp,      CommandClose,            1)            \
    X(OpenLocation,     CommandOpenLocation,     1)            \
    X(OpenJumpToFile,   CommandOpenJumpToFile,   1)            \
    X(OpenJumpToTime,   CommandOpenJumpToTime,   1)            \
    X(OpenSkinSelector, CommandOpenSkinSelector, 1)

#define DEFINE_TRANSPORT_COMMAND(procedure, commandId, attempts) \
    TINDERBOLT_PROCEDURE(procedure) { return SendCommandRepeatedly(ownerWindow, commandId, attempts); }
TRANSPORT_COMMANDS(DEFINE_TRANSPORT_COMMAND)

//               procedure,   request code,     argument
#define FIXED_SETTINGS(X)                         \
    X(Restart,    RequestRestart, 0)              \
    X(ShuffleOn,  RequestShuffle, 1)              \
    X(ShuffleOff, RequestShuffle, 0)              \
    X(RepeatOn,   RequestRepeat,  1)              \
    X(RepeatOff,  RequestRepeat,  0)

#define DEFINE_FIXED_SETTING(procedure, requestCode, argument) \
    TINDERBOLT_PROCEDURE(procedure) { return SendSetting(ownerWindow, requestCode, argument); }
FIXED_SETTINGS(DEFINE_FIXED_SETTING)

TINDERBOLT_PROCEDURE(SetVolume) {
    return SendSettingFromText(ownerWindow, dataBuffer, RequestSetVolume);
}

TINDERBOLT_PROCEDURE(SetPanning) {
    return SendSettingFromText(ownerWindow, dataBuffer, RequestSetPanning);
}

// Scripts count playlist entries from 1, the player from 0. The play command is a
// second, independent attempt with a lookup of its own.
TINDERBOLT_PROCEDURE(PlayTrack) {
    if (!LocatePlayer(ownerWindow)) return Continue;
    std::uint32_t entry = static_cast<std::uint32_t>(ParseIntegerArgument(dataBuffer)) - 1u;  // wraps
    SendPlayerRequest(RequestSetPlaylistPosition, entry);
    return SendPlayerCommand(ownerWindow, CommandPlay);
}

// Any command id a script names goes to the player unchecked; 0 means the script gave none.
TINDERBOLT_PROCEDURE(RawCommand) {
    std::int32_t commandId = ParseIntegerArgument(dataBuffer);
    if (commandId == 0) {
        ShowErrorBox(ownerWindow, "You have to actually give a raw command you fool. :)");
        return Continue;
    }
    return SendPlayerCommand(ownerWindow, AsWParam(commandId));
}
