// Procedures that hand the player's state, or the library's version, to the script as text.
#include "player/link.h"
#include "player/title.h"

#include "host/held.h"
#include "host/host_buffer.h"
#include "host/version.h"

#include <cstring>

namespace {

// One request, its answer plus addend written through format. Continue, with the
// buffer untouched, when the player is not running.
HostResult QueryNumber(HWND ownerWindow, BOOL nopause, char* dataBuffer, LPARAM requestCode, WPARAM argument,
                       const char* format, std::uint32_t addend) {
    CallBudget budget;
    std::int32_t answer;
    HWND player = LocatePlayer(ownerWindow, nopause);
    if (player == nullptr || dataBuffer == nullptr || !AskPlayer(player, requestCode, argument, nopause, &answer))
        return Continue;
    FormatIntoBuffer(dataBuffer, format,
                     static_cast<std::int32_t>(static_cast<std::uint32_t>(answer) + addend));  // wraps
    return ReturnValue;
}

// Minutes and seconds of a time that the player gives in units of unitsPerSecond;
// -1 is the player's "no time". Quotients truncate toward zero, so each non-zero
// field of a negative time carries its own sign.
HostResult QueryTime(HWND ownerWindow, BOOL nopause, char* dataBuffer, WPARAM argument, std::int32_t unitsPerSecond) {
    CallBudget budget;
    std::int32_t answer;
    HWND player = LocatePlayer(ownerWindow, nopause);
    if (player == nullptr || dataBuffer == nullptr || !AskPlayer(player, RequestTrackTime, argument, nopause, &answer))
        return Continue;
    if (answer == -1) {
        std::strcpy(dataBuffer, "0:0");
        return ReturnValue;
    }
    std::int32_t unitsPerMinute = 60 * unitsPerSecond;
    std::int32_t minutes = answer / unitsPerMinute;
    std::int32_t seconds = (answer - minutes * unitsPerMinute) / unitsPerSecond;
    FormatIntoBuffer(dataBuffer, "%i:%02i", minutes, seconds);
    return ReturnValue;
}

}  // namespace

// Request code, argument, format, addend.
int WINAPI GetWinAmpVersion(HWND ownerWindow, HWND /*activeWindow*/, char* dataBuffer, char* /*parameters*/,
                            BOOL /*show*/, BOOL nopause) {
    return QueryNumber(ownerWindow, nopause, dataBuffer, RequestVersion, 0, "%x", 0);
}

int WINAPI GetNumTracks(HWND ownerWindow, HWND /*activeWindow*/, char* dataBuffer, char* /*parameters*/, BOOL /*show*/,
                        BOOL nopause) {
    return QueryNumber(ownerWindow, nopause, dataBuffer, RequestPlaylistLength, 0, "%i", 0);
}

int WINAPI GetTrackNumber(HWND ownerWindow, HWND /*activeWindow*/, char* dataBuffer, char* /*parameters*/,
                          BOOL /*show*/, BOOL nopause) {
    return QueryNumber(ownerWindow, nopause, dataBuffer, RequestPlaylistPosition, 0, "%i", 1);
}

int WINAPI GetSampleRate(HWND ownerWindow, HWND /*activeWindow*/, char* dataBuffer, char* /*parameters*/, BOOL /*show*/,
                         BOOL nopause) {
    return QueryNumber(ownerWindow, nopause, dataBuffer, RequestTrackInfo, 0, "%i", 0);
}

int WINAPI GetBitRate(HWND ownerWindow, HWND /*activeWindow*/, char* dataBuffer, char* /*parameters*/, BOOL /*show*/,
                      BOOL nopause) {
    return QueryNumber(ownerWindow, nopause, dataBuffer, RequestTrackInfo, 1, "%i", 0);
}

int WINAPI GetNumChannels(HWND ownerWindow, HWND /*activeWindow*/, char* dataBuffer, char* /*parameters*/,
                          BOOL /*show*/, BOOL nopause) {
    return QueryNumber(ownerWindow, nopause, dataBuffer, RequestTrackInfo, 2, "%i", 0);
}

int WINAPI GetTinderboltVersion(HWND /*ownerWindow*/, HWND /*activeWindow*/, char* dataBuffer, char* /*parameters*/,
                                BOOL /*show*/, BOOL /*nopause*/) {
    if (dataBuffer == nullptr) return Continue;
    FormatIntoBuffer(dataBuffer, "%i.%i.%i.%i", TINDERBOLT_VERSION_MAJOR, TINDERBOLT_VERSION_MINOR,
                     TINDERBOLT_VERSION_PATCH, TINDERBOLT_VERSION_BUILD);
    return ReturnValue;
}

int WINAPI GetPlayStatus(HWND ownerWindow, HWND /*activeWindow*/, char* dataBuffer, char* /*parameters*/, BOOL /*show*/,
                         BOOL nopause) {
    CallBudget budget;
    std::int32_t status;
    HWND player = LocatePlayer(ownerWindow, nopause);
    if (player == nullptr || dataBuffer == nullptr || !AskPlayer(player, RequestPlayStatus, 0, nopause, &status))
        return Continue;
    std::strcpy(dataBuffer, status == PlayerPlaying ? "Playing" : status == PlayerPaused ? "Paused" : "Stopped");
    return ReturnValue;
}

int WINAPI GetTrackLength(HWND ownerWindow, HWND /*activeWindow*/, char* dataBuffer, char* /*parameters*/,
                          BOOL /*show*/, BOOL nopause) {
    return QueryTime(ownerWindow, nopause, dataBuffer, 1, 1);
}

int WINAPI GetTrackPos(HWND ownerWindow, HWND /*activeWindow*/, char* dataBuffer, char* /*parameters*/, BOOL /*show*/,
                       BOOL nopause) {
    return QueryTime(ownerWindow, nopause, dataBuffer, 0, 1000);
}

int WINAPI GetTrackName(HWND ownerWindow, HWND /*activeWindow*/, char* dataBuffer, char* /*parameters*/, BOOL /*show*/,
                        BOOL nopause) {
    HWND player = LocatePlayer(ownerWindow, nopause);
    if (player == nullptr || dataBuffer == nullptr) return Continue;
    // Hosts that read UTF-8 get the title as the player's Unicode window holds it.
    bool wide = HostReadsUtf8();
    Held<HeapBlock> held = NewHeapBlock(windowTitleCapacity * (wide ? sizeof(WCHAR) : 1), HEAP_ZERO_MEMORY);
    void* windowTitle = held.Get();
    if (windowTitle == nullptr) {
        ShowErrorBox(ownerWindow, nopause, "Not enough memory to read the WinAmp window title");
        return Continue;
    }
    // A read that fails leaves the text that it gave so far, possibly none: nothing
    // beyond what the window handed over is ever taken for the title.
    int length = wide ? GetWindowTextW(player, static_cast<WCHAR*>(windowTitle), windowTitleCapacity)
                      : GetWindowTextA(player, static_cast<char*>(windowTitle), windowTitleCapacity);
    if (length < 0 || length >= windowTitleCapacity) length = 0;
    if (wide) {
        static_cast<WCHAR*>(windowTitle)[length] = 0;
        std::size_t units;
        const WCHAR* trackTitle = TrackTitleFromWideTitle(static_cast<WCHAR*>(windowTitle), &units);
        WriteRemoteTextForHost(dataBuffer, trackTitle, units);
    } else {
        static_cast<char*>(windowTitle)[length] = '\0';
        WriteRemoteAnsiForHost(dataBuffer, TrackTitleFromWindowTitle(static_cast<char*>(windowTitle)));
    }
    return ReturnValue;
}
