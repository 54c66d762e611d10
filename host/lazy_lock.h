// A lock for state that is zero when the library loads: it sets itself up on first use,
// since without a C runtime nothing runs at load to set it up.
//
// It is never deleted. A host may unload the library while a wait or the media worker
// still holds or is about to take it, and at process exit the system ends every other
// thread first, so deleting it would buy nothing but a race (libuv's uv_once keeps its
// guard the same way).
#pragma once

#include "platform/platform.h"

struct LazyLock {
    volatile LONG state;  // 0 not set up, 1 being set up, 2 ready
    CRITICAL_SECTION section;
};

// Sets the lock up if no thread has yet (any other first user waits until it is ready),
// then enters it.
void EnterLazyLock(LazyLock& lock);
void LeaveLazyLock(LazyLock& lock);
// Whether any thread has entered the lock yet.
bool LazyLockIsReady(const LazyLock& lock);

// Where a function runs only with the lock held: the simulated platform fails the test
// when the calling thread does not hold it; on Windows it is nothing.
inline void ExpectHeld(LazyLock& lock) {
    ExpectHeldBySelf(&lock.section);
}
