// The media worker: one thread of the library that owns every WinRT object. It is
// started by the first media call, reads the sessions when a call asks for fresh data,
// runs the controls, and ends after a minute without a call or when the library is
// told to unload. It holds a reference on the library's module for its whole life and
// leaves through FreeLibraryAndExitThread, so that a host that frees the library while
// it runs can't unmap the code under it.
#include "media/media_worker.h"

#include "host/call_wait.h"

#include <cstddef>
#include <cstring>

namespace {

constexpr DWORD freshForMs = 250;        // a snapshot this old is served at once
constexpr DWORD longestCallMs = 2000;    // no call waits longer in all
constexpr DWORD workerBudgetMs = 1500;   // the worker's deadline for one task, within a call's wait
constexpr DWORD idleStopMs = 60000;      // the worker ends after this long without a media call
constexpr DWORD retryAfterMs = 60000;    // where media sessions could not be had, no new try before this

// The lock is set up by the first media call: 0 not yet, 1 being set up, 2 ready.
volatile LONG lockState = 0;
CRITICAL_SECTION lock;
HANDLE wakeWorker = nullptr;      // auto-reset: a task for the worker
HANDLE workerAnswered = nullptr;  // manual-reset: the worker published something

// Everything below is read and written under the lock; all of it starts as zero, so
// the library needs no section of initialised data.
HANDLE worker = nullptr;  // the latest worker's thread
bool workerRunning = false;
bool workerEnding = false;  // releasing what it holds
bool stopWanted = false;
bool stopInProgress = false;
HMODULE workerModule = nullptr;  // the worker's reference on the library
bool unavailable = false;        // media sessions could not be had, as of unavailableAt
DWORD unavailableAt = 0;
DWORD lastCallAt = 0;
bool refreshWanted = false;
unsigned generation = 0;  // of the published snapshot; 0: none yet
bool publishedRead = false;
DWORD publishedAt = 0;
MediaSnapshot published;
WCHAR selection[mediaAppUnits];
bool controlWanted = false;
MediaControl control = MediaControl::Play;
std::int64_t controlTicks = 0;
unsigned controlTicket = 0;
unsigned answeredTicket = 0;
int controlAnswer = 0;

// The worker's own: the snapshot it fills, and the selection it chooses by.
MediaSnapshot gathering;
WCHAR workerSelection[mediaAppUnits];

void CopySnapshot(MediaSnapshot& into, const MediaSnapshot& from) {
    std::memcpy(&into, &from, offsetof(MediaSnapshot, sessions) + from.count * sizeof(MediaSessionCopy));
}

bool EnterMediaLock() {
    if (InterlockedCompareExchange(&lockState, 1, 0) == 0) {
        InitializeCriticalSection(&lock);
        InterlockedExchange(&lockState, 2);
    }
    while (lockState != 2) Sleep(1);
    EnterCriticalSection(&lock);
    if (wakeWorker == nullptr) wakeWorker = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (workerAnswered == nullptr) workerAnswered = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (wakeWorker != nullptr && workerAnswered != nullptr) return true;
    LeaveCriticalSection(&lock);
    return false;
}

// Called with the lock held. Calls meanwhile give up, and no new worker starts until
// every object is released: the WinRT reader's state is one for the library. The calls
// that asked for a task have given up on it, so it is not left for the next worker.
[[noreturn]] void EndWorker() {
    workerEnding = true;
    LeaveCriticalSection(&lock);
    SetEvent(workerAnswered);
    CloseMediaSource();
    EnterCriticalSection(&lock);
    workerRunning = workerEnding = refreshWanted = controlWanted = false;
    HMODULE module = workerModule;
    LeaveCriticalSection(&lock);
    FreeLibraryAndExitThread(module, 0);
}

// One task: a fresh read, and the control that a call asked for on the session chosen from it.
void RunTask() {
    bool withControl = controlWanted;
    MediaControl asked = control;
    std::int64_t ticks = controlTicks;
    unsigned ticket = controlTicket;
    refreshWanted = false;
    std::memcpy(workerSelection, selection, sizeof selection);
    LeaveCriticalSection(&lock);

    DWORD deadline = GetTickCount() + workerBudgetMs;
    bool read = ReadMediaSessions(&gathering, deadline);
    int answer = -1;
    if (read && withControl) {
        int chosen = ChooseMediaSession(gathering, workerSelection);
        if (chosen >= 0) answer = RunMediaControl(chosen, asked, ticks, deadline);
    }

    EnterCriticalSection(&lock);
    if (read) CopySnapshot(published, gathering);
    publishedRead = read;
    publishedAt = GetTickCount();
    ++generation;
    if (withControl) {
        controlWanted = false;
        answeredTicket = ticket;
        controlAnswer = answer;
    }
    LeaveCriticalSection(&lock);
    SetEvent(workerAnswered);
}

DWORD WINAPI MediaWorker(void*) {
    bool opened = OpenMediaSource(GetTickCount() + workerBudgetMs);
    EnterCriticalSection(&lock);
    if (!opened) {
        unavailable = true;
        unavailableAt = GetTickCount();
        EndWorker();
    }
    for (;;) {
        if (stopWanted) EndWorker();
        if (refreshWanted || controlWanted) {
            RunTask();
        } else {
            DWORD idle = GetTickCount() - lastCallAt;
            if (idle >= idleStopMs) EndWorker();
            LeaveCriticalSection(&lock);
            if (WaitForSingleObject(wakeWorker, idleStopMs - idle) == WAIT_FAILED) Sleep(freshForMs);
        }
        EnterCriticalSection(&lock);
    }
}

// Under the lock: true when a worker runs or has just been started.
bool WorkerRunning() {
    if (workerRunning) return !workerEnding;
    if (stopInProgress || (unavailable && GetTickCount() - unavailableAt < retryAfterMs)) return false;
    if (worker != nullptr) CloseHandle(worker);
    worker = nullptr;
    HMODULE module;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<const WCHAR*>(&published),
                            &module))
        return false;
    worker = CreateThread(nullptr, 0, MediaWorker, nullptr, 0, nullptr);
    if (worker == nullptr) {
        FreeLibrary(module);
        return false;
    }
    workerModule = module;
    workerRunning = true;
    stopWanted = false;
    unavailable = false;
    return true;
}

// Under the lock, which it may release and take again while it waits: true once
// answered() holds, false where media sessions are unavailable or the call's time
// (from start) is up.
bool AwaitWorker(DWORD start, bool (*answered)(unsigned), unsigned wanted) {
    for (;;) {
        if (answered(wanted)) return true;
        DWORD waited = GetTickCount() - start;
        if (unavailable || !workerRunning || workerEnding || waited >= longestCallMs) return false;
        ResetEvent(workerAnswered);
        LeaveCriticalSection(&lock);
        BeginCallWait();  // UnloadDll keeps the library while a call waits here
        DWORD woken = WaitForSingleObject(workerAnswered, longestCallMs - waited);
        EndCallWait();
        EnterCriticalSection(&lock);
        if (woken == WAIT_FAILED) return false;
    }
}

bool Published(unsigned wanted) {
    return generation >= wanted;
}

bool ControlFree(unsigned) {
    return !controlWanted;
}

bool ControlAnswered(unsigned ticket) {
    return answeredTicket == ticket;
}

// Takes the lock for a call made at start and makes sure a worker runs.
bool BeginMediaCall(DWORD start) {
    if (!EnterMediaLock()) return false;
    lastCallAt = start;
    if (WorkerRunning()) return true;
    LeaveCriticalSection(&lock);
    return false;
}

}  // namespace

bool AcquireMediaSnapshot(const MediaSnapshot** snapshot, const WCHAR** chosenBy) {
    DWORD start = GetTickCount();
    if (!BeginMediaCall(start)) return false;
    bool fresh = generation != 0 && publishedRead && start - publishedAt <= freshForMs;
    if (!fresh) {
        refreshWanted = true;
        SetEvent(wakeWorker);
        if (!AwaitWorker(start, Published, generation + 1) || !publishedRead) {
            LeaveCriticalSection(&lock);
            return false;
        }
    }
    *snapshot = &published;
    *chosenBy = selection;
    return true;
}

void ReleaseMediaSnapshot() {
    LeaveCriticalSection(&lock);
}

void SetMediaSelection(const WCHAR* text, std::size_t units) {
    if (!EnterMediaLock()) return;
    CopyMediaText(selection, mediaAppUnits, text, units);
    LeaveCriticalSection(&lock);
}

int AskMediaControl(MediaControl asked, std::int64_t positionTicks) {
    DWORD start = GetTickCount();
    if (!BeginMediaCall(start)) return -1;
    int answer = -1;
    if (AwaitWorker(start, ControlFree, 0)) {
        controlWanted = true;
        control = asked;
        controlTicks = positionTicks;
        unsigned ticket = ++controlTicket;
        SetEvent(wakeWorker);
        if (AwaitWorker(start, ControlAnswered, ticket)) answer = controlAnswer;
    }
    LeaveCriticalSection(&lock);
    return answer;
}

void StopMediaWorker() {
    if (lockState != 2) return;  // no media call yet: no worker
    EnterCriticalSection(&lock);
    HANDLE running = workerRunning && !workerEnding && !stopInProgress ? worker : nullptr;
    if (running != nullptr) {
        stopWanted = true;
        stopInProgress = true;
    }
    LeaveCriticalSection(&lock);
    if (running == nullptr) return;
    SetEvent(wakeWorker);
    WaitForSingleObject(running, longestCallMs);
    EnterCriticalSection(&lock);
    stopInProgress = false;
    LeaveCriticalSection(&lock);
}

// The handles are dropped, not closed: the test's world, which logs every call, is new.
void ForgetMediaState() {
    worker = wakeWorker = workerAnswered = nullptr;
    workerRunning = workerEnding = false;
    stopWanted = stopInProgress = unavailable = refreshWanted = publishedRead = controlWanted = false;
    generation = controlTicket = answeredTicket = 0;
    selection[0] = 0;
}
