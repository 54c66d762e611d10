#include "host/lazy_lock.h"

void EnterLazyLock(LazyLock& lock) {
    if (InterlockedCompareExchange(&lock.state, 1, 0) == 0) {
        InitializeCriticalSection(&lock.section);
        InterlockedExchange(&lock.state, 2);
    }
    // Set up by another thread just now: it takes no longer than InitializeCriticalSection.
    while (lock.state != 2) Sleep(1);
    EnterCriticalSection(&lock.section);
}

void LeaveLazyLock(LazyLock& lock) {
    LeaveCriticalSection(&lock.section);
}

bool LazyLockIsReady(const LazyLock& lock) {
    return lock.state == 2;
}
