// The media worker: one thread of the library that owns every WinRT object. It is
// started by the first media call, reads the sessions when a call asks for fresh data,
// runs the controls, and ends after a minute without a call or when the library is
// told to unload. It holds a reference on the library's module for its whole life and
// leaves through FreeLibraryAndExitThread, so that a host that frees the library while
// it runs can't unmap the code under it.
#include "media/media_worker.h"

#include "host/call_wait.h"
#include "host/held.h"
#include "host/lazy_lock.h"

#include <cstddef>
#include <cstring>

namespace {

constexpr DWORD freshForMs = 250;       // a snapshot this old is served at once
constexpr DWORD longestCallMs = 2000;   // no call waits longer in all
constexpr DWORD workerBudgetMs = 1500;  // the worker's deadline for one task, within a call's wait
constexpr DWORD idleStopMs = 60000;     // the worker ends after this long without a media call
constexpr DWORD retryAfterMs = 60000;   // where media sessions could not be had, no new try before this

enum class WorkerState {
    Stopped,      // no worker: the next media call starts one
    Opening,      // started, and opening the media sessions
    Serving,      // reading and running controls as calls ask
    Ending,       // releasing what it holds; calls give up, and no new worker starts meanwhile
    Unavailable,  // media sessions could not be had, as of unavailableAt
};

// What a waiting call waits for.
enum class Awaited { Snapshot, ControlSlot, ControlAnswer };

// A call waiting on the worker, on that call's stack. Each has its own event and its
// own answer, so that neither a wake-up nor an answer meant for one is lost to another.
struct WaitingCall {
    WaitingCall* next;
    Held<KernelObject> answered;  // manual-reset, this call's alone
    Awaited what;
    unsigned wanted;  // a Snapshot's generation, or a ControlAnswer's ticket
    bool done;        // under the lock
    int answer;       // a ControlAnswer's
};

struct MediaWorker {
    // Set up by the first media call. It never nests with the waits' lock (change.cpp):
    // no thread holds both at once.
    LazyLock lock;
    HANDLE wake;  // auto-reset: a task for the worker; made with the lock, then constant

    // Under the lock; all of it starts as zero, so the library needs no initialised data.
    WorkerState state;
    HeldSlot<KernelObject> thread;  // the latest worker's
    HMODULE module;                 // the worker's reference on the library
    DWORD unavailableAt;
    DWORD lastCallAt;
    bool openWaited;  // a call waited its whole time for the opening: the others don't
    bool stopWanted;
    bool stopInProgress;
    bool refreshWanted;
    unsigned generation;  // of the published snapshot; 0: none yet
    bool publishedRead;
    DWORD publishedAt;
    MediaSnapshot published;
    WCHAR selection[mediaAppUnits];
    bool controlWanted;  // the one control asked of the worker, until it answers
    MediaControl control;
    std::int64_t controlTicks;
    unsigned controlTicket;
    WaitingCall* waiting;  // every call waiting on the worker

    // The worker's own, without the lock: the snapshot it fills and the selection it chooses by.
    MediaSnapshot gathering;
    WCHAR workerSelection[mediaAppUnits];
};

MediaWorker media;

void CopySnapshot(MediaSnapshot& into, const MediaSnapshot& from) {
    std::memcpy(&into, &from, offsetof(MediaSnapshot, sessions) + from.count * sizeof(MediaSessionCopy));
}

bool EnterMediaLock() {
    EnterLazyLock(media.lock);
    if (media.wake == nullptr) media.wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (media.wake != nullptr) return true;
    LeaveLazyLock(media.lock);
    return false;
}

// Under the lock.
bool Satisfied(const WaitingCall& call) {
    ExpectHeld(media.lock);
    switch (call.what) {
    case Awaited::Snapshot: return media.generation >= call.wanted;
    case Awaited::ControlSlot: return !media.controlWanted;
    case Awaited::ControlAnswer: return false;  // answered by the worker itself
    }
    return false;
}

// Under the lock: wakes every call whose wait is over, and with everyone every call
// (which then finds the worker gone and gives up).
void WakeCalls(bool everyone) {
    ExpectHeld(media.lock);
    for (WaitingCall* call = media.waiting; call != nullptr; call = call->next) {
        if (!call->done && Satisfied(*call)) call->done = true;
        if (call->done || everyone) SetEvent(call->answered.Get());
    }
}

void AnswerControl(unsigned ticket, int answer) {
    ExpectHeld(media.lock);
    for (WaitingCall* call = media.waiting; call != nullptr; call = call->next)
        if (call->what == Awaited::ControlAnswer && call->wanted == ticket) {
            call->answer = answer;
            call->done = true;
        }
}

// Called with the lock held; ends in `after` (Stopped or Unavailable). No new worker
// starts until every object is released: the WinRT reader's state is one for the
// library. The calls that asked for a task have given up on it, so it is not left for
// the next worker.
[[noreturn]] void EndWorker(WorkerState after = WorkerState::Stopped) {
    ExpectHeld(media.lock);
    media.state = WorkerState::Ending;
    WakeCalls(true);
    LeaveLazyLock(media.lock);
    CloseMediaSource();
    EnterLazyLock(media.lock);
    media.state = after;
    media.refreshWanted = media.controlWanted = false;
    HMODULE module = media.module;
    LeaveLazyLock(media.lock);
    FreeLibraryAndExitThread(module, 0);
}

// One task: a fresh read, and the control that a call asked for on the session chosen from it.
void RunTask() {
    ExpectHeld(media.lock);
    bool withControl = media.controlWanted;
    MediaControl asked = media.control;
    std::int64_t ticks = media.controlTicks;
    unsigned ticket = media.controlTicket;
    media.refreshWanted = false;
    std::memcpy(media.workerSelection, media.selection, sizeof media.selection);
    LeaveLazyLock(media.lock);

    DWORD deadline = GetTickCount() + workerBudgetMs;
    bool read = ReadMediaSessions(&media.gathering, deadline);
    int answer = -1;
    if (read && withControl) {
        int chosen = ChooseMediaSession(media.gathering, media.workerSelection);
        // A control the app says it can't do is refused here, unasked.
        if (chosen >= 0)
            answer = MediaControlTarget(media.gathering.sessions[chosen], asked, &ticks)
                         ? RunMediaControl(chosen, asked, ticks, deadline)
                         : 0;
    }

    EnterLazyLock(media.lock);
    if (read) CopySnapshot(media.published, media.gathering);
    media.publishedRead = read;
    media.publishedAt = GetTickCount();
    ++media.generation;
    if (withControl) {
        media.controlWanted = false;
        AnswerControl(ticket, answer);
    }
    WakeCalls(false);
}

DWORD WINAPI RunWorker(void*) {
    bool opened = OpenMediaSource(GetTickCount() + workerBudgetMs);
    EnterLazyLock(media.lock);
    if (!opened) {
        media.unavailableAt = GetTickCount();
        EndWorker(WorkerState::Unavailable);
    }
    media.state = WorkerState::Serving;
    media.openWaited = false;
    WakeCalls(false);
    for (;;) {
        if (media.stopWanted) EndWorker();
        if (media.refreshWanted || media.controlWanted) {
            RunTask();
        } else {
            DWORD idle = GetTickCount() - media.lastCallAt;
            if (idle >= idleStopMs) EndWorker();
            LeaveLazyLock(media.lock);
            if (WaitForSingleObject(media.wake, idleStopMs - idle) == WAIT_FAILED) Sleep(freshForMs);
            EnterLazyLock(media.lock);
        }
    }
}

// Under the lock: true when a worker serves, opens, or has just been started.
bool StartWorkerIfNone() {
    ExpectHeld(media.lock);
    switch (media.state) {
    case WorkerState::Opening:
    case WorkerState::Serving: return !media.stopWanted;
    case WorkerState::Ending: return false;
    case WorkerState::Unavailable:
        if (GetTickCount() - media.unavailableAt < retryAfterMs) return false;
        break;
    case WorkerState::Stopped: break;
    }
    if (media.stopInProgress) return false;
    media.thread.Release();
    HMODULE module;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<const WCHAR*>(&media), &module))
        return false;
    media.thread.Hold(CreateThread(nullptr, 0, RunWorker, nullptr, 0, nullptr));
    if (!media.thread) {
        FreeLibrary(module);
        return false;
    }
    media.module = module;
    media.state = WorkerState::Opening;
    media.openWaited = media.stopWanted = false;
    return true;
}

// Under the lock: whether a call may wait on the worker now.
bool WorkerAnswers() {
    ExpectHeld(media.lock);
    if (media.stopWanted) return false;
    return media.state == WorkerState::Serving || (media.state == WorkerState::Opening && !media.openWaited);
}

// Under the lock, which it leaves while it waits: true once what the call waits for
// holds (*answer then a control's answer), false where the worker can't answer or the
// call's time (from start) is up.
bool AwaitWorker(DWORD start, Awaited what, unsigned wanted, int* answer = nullptr) {
    ExpectHeld(media.lock);
    WaitingCall call = {media.waiting, Held<KernelObject>(), what, wanted, false, -1};
    if (Satisfied(call)) return true;
    call.answered.Hold(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!call.answered) return false;
    media.waiting = &call;
    // A call that has already waited on the player (NowPlaying) waits here what is left of
    // its time; only a call that had its whole time counts as having waited for an opening.
    const DWORD limitMs = TimeLeftOfCall(longestCallMs);
    for (;;) {
        // Held again now: another call may have taken the control slot first.
        if (what != Awaited::ControlAnswer) call.done = Satisfied(call);
        if (call.done || !WorkerAnswers()) break;
        DWORD waited = GetTickCount() - start;
        if (waited >= limitMs) {
            if (media.state == WorkerState::Opening && limitMs == longestCallMs) media.openWaited = true;
            break;
        }
        ResetEvent(call.answered.Get());  // this call's own, set only under the lock
        LeaveLazyLock(media.lock);
        BeginCallWait();  // UnloadDll keeps the library while a call waits here
        DWORD woken = WaitForSingleObject(call.answered.Get(), limitMs - waited);
        EndCallWait();
        EnterLazyLock(media.lock);
        if (woken == WAIT_FAILED) break;
    }
    WaitingCall** link = &media.waiting;
    while (*link != &call) link = &(*link)->next;
    *link = call.next;
    if (answer != nullptr) *answer = call.answer;
    return call.done;
}

// Takes the lock for a call made at start and makes sure a worker runs.
bool BeginMediaCall(DWORD start) {
    if (!EnterMediaLock()) return false;
    media.lastCallAt = start;
    if (StartWorkerIfNone() && WorkerAnswers()) return true;
    LeaveLazyLock(media.lock);
    return false;
}

}  // namespace

MediaSnapshotLease::MediaSnapshotLease() : held(false) {
    DWORD start = GetTickCount();
    if (!BeginMediaCall(start)) return;
    bool fresh = media.generation != 0 && media.publishedRead && start - media.publishedAt <= freshForMs;
    if (!fresh) {
        media.refreshWanted = true;
        SetEvent(media.wake);
        if (!AwaitWorker(start, Awaited::Snapshot, media.generation + 1) || !media.publishedRead) {
            LeaveLazyLock(media.lock);
            return;
        }
    }
    held = true;
}

MediaSnapshotLease::~MediaSnapshotLease() {
    if (held) LeaveLazyLock(media.lock);
}

const MediaSnapshot& MediaSnapshotLease::Snapshot() const {
    return media.published;
}

const WCHAR* MediaSnapshotLease::Selection() const {
    return media.selection;
}

void SetMediaSelection(const WCHAR* text, std::size_t units) {
    if (!EnterMediaLock()) return;
    CopyMediaText(media.selection, mediaAppUnits, text, units);
    LeaveLazyLock(media.lock);
}

int AskMediaControl(MediaControl asked, std::int64_t positionTicks) {
    DWORD start = GetTickCount();
    if (!BeginMediaCall(start)) return -1;
    int answer = -1;
    if (AwaitWorker(start, Awaited::ControlSlot, 0)) {
        media.controlWanted = true;
        media.control = asked;
        media.controlTicks = positionTicks;
        unsigned ticket = ++media.controlTicket;
        SetEvent(media.wake);
        if (!AwaitWorker(start, Awaited::ControlAnswer, ticket, &answer)) answer = -1;
    }
    LeaveLazyLock(media.lock);
    return answer;
}

void StopMediaWorker() {
    if (!LazyLockIsReady(media.lock)) return;  // no media call yet: no worker
    EnterLazyLock(media.lock);
    bool runs = media.state == WorkerState::Opening || media.state == WorkerState::Serving;
    HANDLE running = runs && !media.stopWanted && !media.stopInProgress ? media.thread.Get() : nullptr;
    if (running != nullptr) media.stopWanted = media.stopInProgress = true;
    WakeCalls(true);
    LeaveLazyLock(media.lock);
    if (running == nullptr) return;
    SetEvent(media.wake);
    // A worker stuck in the system (an activation that never returns) is left to it:
    // it holds its own reference on the library, and ends when it gets out.
    WaitForSingleObject(running, longestCallMs);
    EnterLazyLock(media.lock);
    media.stopInProgress = false;
    LeaveLazyLock(media.lock);
}

// The handles are dropped, not closed: the test's world, which logs every call, is new.
void ForgetMediaState() {
    LazyLock lock = media.lock;
    std::memset(static_cast<void*>(&media), 0, sizeof media);
    media.lock = lock;
}
