// The thread that owns the media sessions, and what the procedures ask of it. The
// procedures run on the host's thread, which may be in a single-threaded apartment:
// they never touch WinRT, only the snapshot under the lock or a command to the worker.
#pragma once

#include "media/media_snapshot.h"
#include "media/media_source.h"

// With the lock held, the snapshot at most about 250 ms old, or else a fresh one, waited
// for within about 2 s; the selection that SelectMediaApp made. True, with the lock held
// (end with ReleaseMediaSnapshot), or false (no lock held) where media sessions are
// unavailable or on a time-out.
bool AcquireMediaSnapshot(const MediaSnapshot** snapshot, const WCHAR** selection);
void ReleaseMediaSnapshot();

// The text that chooses the session from now on (empty: automatic), cut to 255 units.
void SetMediaSelection(const WCHAR* text, std::size_t units);

// The chosen session, asked by the worker on fresh data, within about 2 s: 1 accepted,
// 0 refused, -1 no session, unavailable or no answer in time.
int AskMediaControl(MediaControl control, std::int64_t positionTicks);

// Stops the worker if it runs and waits up to about 2 s for it to end.
void StopMediaWorker();

// Back to a library just loaded, once the worker has ended (for tests).
void ForgetMediaState();
