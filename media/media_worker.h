// The thread that owns the media sessions, and what the procedures ask of it. The
// procedures run on the host's thread, which may be in a single-threaded apartment:
// they never touch WinRT, only the snapshot under the lock or a command to the worker.
#pragma once

#include "media/media_snapshot.h"
#include "media/media_source.h"

// A lease on the snapshot: the lock held for as long as the lease lives, on the
// snapshot at most about 250 ms old, or else a fresh one, waited for within about 2 s.
// Not held (and nothing to read) where media sessions are unavailable, while the worker
// is still opening them after a call has waited for that once, or on a time-out.
class MediaSnapshotLease {
public:
    MediaSnapshotLease();
    ~MediaSnapshotLease();
    MediaSnapshotLease(const MediaSnapshotLease&) = delete;
    MediaSnapshotLease& operator=(const MediaSnapshotLease&) = delete;

    bool Held() const { return held; }
    const MediaSnapshot& Snapshot() const;
    // The list that SelectMediaApp set (ChooseMediaSession reads it); empty: automatic.
    const WCHAR* Selection() const;

private:
    bool held;
};

// The text that chooses the session from now on (empty: automatic), cut to 255 units.
void SetMediaSelection(const WCHAR* text, std::size_t units);

// The chosen session, asked by the worker on fresh data, within about 2 s: 1 accepted,
// 0 refused (or not asked: a control the app says it can't do), -1 no session, unavailable or no answer in time. A SeekTo's ticks count
// from the session's start (MediaControlTarget).
int AskMediaControl(MediaControl control, std::int64_t positionTicks);

// Stops the worker if it runs and waits up to about 2 s for it to end.
void StopMediaWorker();

// Back to a library just loaded, once the worker has ended (for tests).
void ForgetMediaState();
