// The quiet procedures that answer with a number, and the lookup they all share.
#include "player/quiet.h"

#include "host/host_buffer.h"

namespace {

HostResult QuietFlag(char* dataBuffer, LPARAM requestCode) {
    CallBudget budget;
    std::int32_t answer;
    if (!AskPlayerQuietly(requestCode, 0, &answer)) return EmptyValue(dataBuffer);
    return NumberValue(dataBuffer, answer != 0 ? 1 : 0);
}

}  // namespace

bool AskPlayerQuietly(LPARAM requestCode, WPARAM argument, std::int32_t* answer) {
    HWND player = FindPlayerQuietly();
    return player != nullptr && AskPlayerInTime(player, requestCode, argument, answer);
}

HostResult QuietNumber(char* dataBuffer, LPARAM requestCode, WPARAM argument) {
    CallBudget budget;
    std::int32_t answer;
    if (!AskPlayerQuietly(requestCode, argument, &answer)) return EmptyValue(dataBuffer);
    return NumberValue(dataBuffer, answer);
}

int WINAPI IsPlayerRunning(HWND /*ownerWindow*/, HWND /*activeWindow*/, char* dataBuffer, char* /*parameters*/,
                           BOOL /*show*/, BOOL /*nopause*/) {
    return NumberValue(dataBuffer, FindPlayerQuietly() != nullptr ? 1 : 0);
}

// Request code, argument.
int WINAPI GetVolume(HWND /*ownerWindow*/, HWND /*activeWindow*/, char* dataBuffer, char* /*parameters*/, BOOL /*show*/,
                     BOOL /*nopause*/) {
    return QuietNumber(dataBuffer, RequestCurrentVolume, AsWParam(volumeQuery));
}

int WINAPI GetPanning(HWND /*ownerWindow*/, HWND /*activeWindow*/, char* dataBuffer, char* /*parameters*/,
                      BOOL /*show*/, BOOL /*nopause*/) {
    return QuietNumber(dataBuffer, RequestCurrentPanning, AsWParam(volumeQuery));
}

int WINAPI GetShuffle(HWND /*ownerWindow*/, HWND /*activeWindow*/, char* dataBuffer, char* /*parameters*/,
                      BOOL /*show*/, BOOL /*nopause*/) {
    return QuietFlag(dataBuffer, RequestShuffleState);
}

int WINAPI GetRepeat(HWND /*ownerWindow*/, HWND /*activeWindow*/, char* dataBuffer, char* /*parameters*/, BOOL /*show*/,
                     BOOL /*nopause*/) {
    return QuietFlag(dataBuffer, RequestRepeatState);
}

// -1 is the player's "no position".
int WINAPI GetTrackPosMs(HWND /*ownerWindow*/, HWND /*activeWindow*/, char* dataBuffer, char* /*parameters*/,
                         BOOL /*show*/, BOOL /*nopause*/) {
    CallBudget budget;
    std::int32_t position;
    if (!AskPlayerQuietly(RequestTrackTime, 0, &position) || position == -1) return EmptyValue(dataBuffer);
    return NumberValue(dataBuffer, position);
}

// Older players know the length in whole seconds only. A negative length is unknown
// (a stream: -1000 from players that give ms, -1 from those that give seconds).
int WINAPI GetTrackLengthMs(HWND /*ownerWindow*/, HWND /*activeWindow*/, char* dataBuffer, char* /*parameters*/,
                            BOOL /*show*/, BOOL /*nopause*/) {
    CallBudget budget;
    std::int32_t version, length;
    if (!AskPlayerQuietly(RequestVersion, 0, &version)) return EmptyValue(dataBuffer);
    bool inMs = version >= firstVersionWithLengthInMs;
    if (!AskPlayerQuietly(RequestTrackTime, inMs ? 2 : 1, &length) || length < 0) return EmptyValue(dataBuffer);
    return NumberValue(dataBuffer, inMs ? length : std::int64_t{length} * 1000);
}

// The player's answer as it stands: 0 done, -1 not possible, and whatever else it gives.
int WINAPI SeekTo(HWND /*ownerWindow*/, HWND /*activeWindow*/, char* dataBuffer, char* /*parameters*/, BOOL /*show*/,
                  BOOL /*nopause*/) {
    if (dataBuffer == nullptr) return Continue;
    return QuietNumber(dataBuffer, RequestSeek, AsWParam(ParseIntegerArgument(dataBuffer)));
}

// Players before 5.25 know the sample rate in kHz only.
int WINAPI GetSampleRateHz(HWND /*ownerWindow*/, HWND /*activeWindow*/, char* dataBuffer, char* /*parameters*/,
                           BOOL /*show*/, BOOL /*nopause*/) {
    if (dataBuffer == nullptr) return Continue;
    CallBudget budget;
    std::int32_t version, rate;
    if (!AskPlayerQuietly(RequestVersion, 0, &version)) return EmptyValue(dataBuffer);
    bool inHz = version >= firstVersionWithRateInHz;
    if (!AskPlayerQuietly(RequestTrackInfo, inHz ? 5 : 0, &rate)) return EmptyValue(dataBuffer);
    return NumberValue(dataBuffer, inHz ? rate : std::int64_t{rate} * 1000);
}
