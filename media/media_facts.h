#pragma once
#include "platform/platform.h"
#include <cstdint>
// The chosen media session, copied out of the worker's snapshot: plain data, no WinRT object.
struct MediaFacts {
    int status;                 // playback status: Closed 0, Opened 1, Changing 2, Stopped 3, Playing 4, Paused 5
    bool advert;                // an ad plays (IsMediaAdvert): no track for a now-playing line
    bool positionKnown;
    std::int64_t positionMs;    // as of now (extrapolated while playing, held within start..end)
    bool lengthKnown;           // both known only with a timeline (HasMediaTimeline)
    std::int64_t lengthMs;      // end time minus start time
    WCHAR app[256];             // zero-terminated UTF-16 as the app gave them, cut on a character boundary;
    WCHAR title[512];           // control characters are not blanked here (the host writer does that)
    WCHAR artist[256];          // as CreditsOf gives them
    WCHAR album[256];
};
// The names of the playback statuses, by MediaFacts::status, as GetMediaStatus gives them.
constexpr int mediaStatusCount = 6;
extern const char* const mediaStatusNames[mediaStatusCount];
// Fills *facts from the chosen session, served from a snapshot at most about 250 ms old or else a
// fresh one (never more than about 2 s in all). False, with *facts untouched, where media sessions
// are unavailable, on a time-out, or when there is no session. Never a box, never COM on the caller's thread.
bool ReadChosenMediaSession(MediaFacts* facts);
