// The system's media sessions as plain copied data: what the worker thread reads from
// them, and what the procedures serve from. No WinRT object is in here.
#pragma once

#include "media/media_facts.h"

#include <cstddef>
#include <cstdint>

// Sessions beyond these are not read: a desktop rarely has more than a few.
constexpr std::size_t mostMediaSessions = 16;

struct MediaSessionCopy {
    WCHAR app[mediaAppUnits];  // the source app's user model id
    WCHAR title[mediaTitleUnits];
    WCHAR artist[mediaNameUnits];
    WCHAR album[mediaNameUnits];
    std::int32_t status;  // as the system numbers it (winrt_abi.h), or -1 when it could not be read
    bool timelineKnown;
    // 100 ns ticks, start, end and position held WithinSpan; lastUpdated is a FILETIME (0: never stamped).
    std::int64_t startTicks, endTicks, positionTicks, lastUpdatedTicks;
    bool seekKnown;  // the seek bounds, in ticks held WithinSpan
    std::int64_t minSeekTicks, maxSeekTicks;
    bool rateKnown;
    double rate;
};

struct MediaSnapshot {
    std::size_t count;  // sessions, in the system's order
    int current;        // the system's current session, or -1
    MediaSessionCopy sessions[mostMediaSessions];
};

// Far beyond any track (about 3.5 years of 100 ns ticks): times held within it, and
// advanced at any rate the library takes, can't overflow, whatever an app hands out.
constexpr std::int64_t longestSpan = std::int64_t{1} << 50;
std::int64_t WithinSpan(std::int64_t ticks);

// The session that the procedures speak of, or -1 when there is none. selection
// (zero-terminated) is a list of app names apart by commas, tried in turn: a name is
// the sessions whose app id contains it (ASCII letters compared without case), `*` is
// any session, and `-name` never chooses one whose id contains it. Among the sessions
// of an entry the automatic rule chooses: the system's current session if it plays;
// else the first that plays; else the current one; else the first. When no entry has
// a session (an empty list too), the automatic rule chooses among all not left out.
int ChooseMediaSession(const MediaSnapshot& snapshot, const WCHAR* selection);

// Where a seek to offsetTicks from the session's start asks the app to go: start plus
// the offset, held within MinSeekTime..MaxSeekTime where the app gives a span.
std::int64_t MediaSeekTarget(const MediaSessionCopy& session, std::int64_t offsetTicks);

// Copies a text of units units (not terminated) into capacity units with a terminator,
// cut on a character boundary: never between the halves of a surrogate pair.
void CopyMediaText(WCHAR* into, std::size_t capacity, const WCHAR* text, std::size_t units);

// The position in ms from the start (StartTime, as the length is measured) as of
// nowTicks (a FILETIME): while playing, Position plus the time since LastUpdatedTime
// times the rate (1 when unknown); a LastUpdatedTime of 0 or in the future counts as
// now. Held between start and end when the end is after the start. A stamp older than
// longestSpan counts as that old, and a rate beyond 1000 times as none.
std::int64_t MediaPositionMs(const MediaSessionCopy& session, std::int64_t nowTicks);
// End minus start in ms; false when that is not positive.
bool MediaLengthMs(const MediaSessionCopy& session, std::int64_t* lengthMs);
