#pragma once
#include "platform/platform.h"
#include "platform/winrt_abi.h"
#include <cstddef>
#include <cstdint>
// The longest texts of a session, in UTF-16 units with their terminator.
constexpr std::size_t mediaAppUnits = 256;
constexpr std::size_t mediaTitleUnits = 512;
constexpr std::size_t mediaNameUnits = 256;  // an artist's or an album's
// The chosen media session, copied out of the worker's snapshot: plain data, no WinRT object.
struct MediaFacts {
    int status;   // the playback status as the system numbers it (mediaStatusPlaying and the rest)
    bool advert;  // an ad plays (IsMediaAdvert): no track for a now-playing line
    bool positionKnown;
    std::int64_t positionMs;       // as of now (extrapolated while playing, held within start..end)
    bool lengthKnown;              // both known only with a timeline (HasMediaTimeline)
    std::int64_t lengthMs;         // end time minus start time
    WCHAR app[mediaAppUnits];      // zero-terminated UTF-16 as the app gave them, cut on a character boundary;
    WCHAR title[mediaTitleUnits];  // control characters are not blanked here (the host writer does that)
    WCHAR artist[mediaNameUnits];  // as CreditsOf gives them
    WCHAR album[mediaNameUnits];
};
// The names of the playback statuses, by MediaFacts::status, as GetMediaStatus gives them.
constexpr int mediaStatusCount = mediaStatusPaused + 1;  // Closed to Paused
extern const char* const mediaStatusNames[mediaStatusCount];
// Fills *facts from the chosen session, served from a snapshot at most about 250 ms old or else a
// fresh one (never more than about 2 s in all). False, with *facts untouched, where media sessions
// are unavailable, on a time-out, or when there is no session. Never a box, never COM on the caller's thread.
bool ReadChosenMediaSession(MediaFacts* facts);
