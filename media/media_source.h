// The system's media sessions through WinRT. Called on the media worker thread only,
// which owns every WinRT object; the calls hand back plain data.
#pragma once

#include "media/media_snapshot.h"

enum class MediaControl : std::int32_t { Play, Pause, PlayPause, Stop, Next, Previous, SeekTo };

// Loads combase.dll from the system folder, enters the multithreaded apartment and
// asks for the session manager, awaited until deadline (a GetTickCount value). False
// where media sessions can't be had (no combase, no class, an error, the time-out).
bool OpenMediaSource(DWORD deadline);
// The sessions as they stand, with every text and time; the session objects are kept
// for the controls until the next read. An operation that does not complete before
// deadline leaves its part empty. False when the list itself can't be had.
bool ReadMediaSessions(MediaSnapshot* into, DWORD deadline);
// Asks session (an index of the latest read) to act; SeekTo to go to positionTicks as the
// app counts them (MediaControlTarget). 1 when the app accepted, 0 when
// it refused, -1 when there was no answer before deadline or the call failed.
int RunMediaControl(int session, MediaControl control, std::int64_t positionTicks, DWORD deadline);
// Releases every object, leaves the apartment as entered and unloads combase.dll.
void CloseMediaSource();
