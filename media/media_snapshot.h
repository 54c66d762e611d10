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
    WCHAR albumArtist[mediaNameUnits];
    std::int32_t trackNumber;  // 0 where the app gives none
    std::int32_t status;       // as the system numbers it (winrt_abi.h), or -1 when it could not be read
    bool timelineKnown;
    // 100 ns ticks, start, end and position held WithinSpan; lastUpdated is a FILETIME (0: never stamped).
    std::int64_t startTicks, endTicks, positionTicks, lastUpdatedTicks;
    bool seekKnown;  // the seek bounds, in ticks held WithinSpan
    std::int64_t minSeekTicks, maxSeekTicks;
    bool rateKnown;
    double rate;
    std::uint8_t disabledControls;  // a bit per MediaControl that the app says it can't do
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
// the sessions whose app id contains it or whose MediaAppName is it (ASCII letters
// compared without case), `*` is any session, and `-name` never chooses one that it
// names. Among the sessions of an entry the automatic rule chooses: the system's
// current session if it plays; else the first that plays; else the current one; else
// the first. When no entry has a session (an empty list too), the automatic rule
// chooses among all not left out.
int ChooseMediaSession(const MediaSnapshot& snapshot, const WCHAR* selection);

// The name a person writes for an app id (zero-terminated), into name (mediaAppUnits,
// terminated): from the one table of known apps, else the id's own part. Its units.
std::size_t MediaAppName(const WCHAR* appId, WCHAR* name);

// Whether the session has a timeline: one read whose end is after its start. Without
// one there is no position or length, and nothing to seek in.
bool HasMediaTimeline(const MediaSessionCopy& session);

enum class MediaControl : std::int32_t;
// Whether the app takes control, *ticks then a SeekTo's target: start plus the offset
// *ticks from the start, held within the timeline and within MinSeekTime..MaxSeekTime
// where the app gives a span. False for a control the app says it can't do, and for a
// seek without a timeline.
bool MediaControlTarget(const MediaSessionCopy& session, MediaControl control, std::int64_t* ticks);

// The artist and the album as the procedures give them, pointing into the session's
// texts: an empty artist takes the album artist; Apple Music's one field "A — B" (em dash
// between blanks), with no album given, is artist A and album B.
struct MediaCredits {
    const WCHAR* artist;
    std::size_t artistUnits;
    const WCHAR* album;
    std::size_t albumUnits;
};
MediaCredits CreditsOf(const MediaSessionCopy& session);

// A Spotify session that plays with no album and track number 0: an ad, no track.
bool IsMediaAdvert(const MediaSessionCopy& session);

// Copies a text of units units (not terminated) into capacity units with a terminator,
// cut on a character boundary: never between the halves of a surrogate pair.
void CopyMediaText(WCHAR* into, std::size_t capacity, const WCHAR* text, std::size_t units);

// The position in ms from the start (StartTime, as the length is measured) as of
// nowTicks (a FILETIME), for a session with a timeline: while playing, Position plus the
// time since LastUpdatedTime times the rate (1 when unknown); a LastUpdatedTime of 0 or
// in the future counts as now. Held between start and end. A stamp older than
// longestSpan counts as that old, and a rate beyond 1000 times as none.
std::int64_t MediaPositionMs(const MediaSessionCopy& session, std::int64_t nowTicks);
// End minus start in ms; false without a timeline.
bool MediaLengthMs(const MediaSessionCopy& session, std::int64_t* lengthMs);
