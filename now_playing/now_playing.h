// The now-playing line: where its facts come from.
#pragma once

#include "platform/platform.h"

#include <cstddef>

// Which source a line's facts come from.
enum class NowPlayingSource { None, Player, MediaSession };

// What a source does, as far as the line goes: a stopped, closed, hung or absent one is silent.
enum class SourceState { Silent, Paused, Playing };

// In this order: the player while it plays; else the media session while it plays;
// else the player while paused; else the session while paused; else none.
NowPlayingSource ChooseNowPlayingSource(SourceState player, SourceState session);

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
// a line. Never a box; the heap for its work, released before it returns. Any thread.
bool MakeNowPlayingLine(const WCHAR* format, NowPlayingText* line, NowPlayingText* key);

// The name a person would write for a media app's id (zero-ended), appended to line:
// MediaAppName's (media/media_snapshot.h).
void AppendAppName(NowPlayingText& line, const WCHAR* appId);

// The template that the host's text at text gives (as ReadHostText reads it: at most
// mostBytes of it, into capacity units), or NowPlaying's default one for an empty text;
// zero-ended in format. Its units, without the terminator.
std::size_t ReadNowPlayingTemplate(const char* text, WCHAR* format, std::size_t capacity, std::size_t mostBytes);
