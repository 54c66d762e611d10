// The now-playing line: where its facts come from.
#pragma once

#include "platform/platform.h"

#include <cstddef>

// Which source a line's facts come from.
enum class NowPlayingSource { None, Player, MediaSession };

// In this order: the player while it plays or is paused; else a media session that
// plays or is paused; else the player, if it runs; else a media session; else none.
NowPlayingSource ChooseNowPlayingSource(bool playerRuns, bool playerPlaying, bool sessionFound, bool sessionPlaying);

// A line being made: units written so far, and the room for them (no terminator is written).
struct NowPlayingText {
    WCHAR* units;
    std::size_t length;
    std::size_t capacity;
};

// The now-playing line of format (zero-ended UTF-16), as NowPlaying makes it, appended to
// line; and, when key is not null, its change key appended to key: the same line with the
// time fields {pos}, {remain} and {percent} left out, so that only what a listener would
// call another track (or another state, for a template that shows it) changes it. Both
// from the same answers of one source. False, with both left empty, when no source gives
// a line. Never a box; the heap for its work, released before it returns.
bool MakeNowPlayingLine(const WCHAR* format, NowPlayingText* line, NowPlayingText* key);
