// Threads, events, locks, the clock and modules of the simulated platform.
//
// Each simulated thread is a real thread, but only one runs at a time: the one holding
// the turn. A thread gives the turn up only when it waits (a wait, Sleep, a lock held
// by another) or ends; the next to run is the first, round from it, whose wait is over
// or that has not started yet. When every thread waits, the clock jumps to the earliest
// time-out. So a run is the same every time, a 60 s idle stop takes no real time, and a
// wait that nothing can end stops the test with a message.
#include "platform/simulated/world.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace sim {

void FinishThreads();

namespace {

struct Thread {
    LPTHREAD_START_ROUTINE start = nullptr;
    void* parameter = nullptr;
    bool started = false;
    bool finished = false;
    bool waiting = false;
    std::function<bool()> ready;  // while waiting: the wait is over
    std::int64_t wakeAtMs = -1;   // while waiting: the time-out, or -1
    bool timedOut = false;
    bool system = false;  // the system's own, which the world does not count
    HANDLE handle = nullptr;
    std::thread body;
};

struct Handle {
    bool isThread;
    bool manualReset;
    bool set;
};

// Outlives every world: the library keeps its handles from one test to the next.
std::mutex turnLock;
std::condition_variable turnChanged;
std::vector<std::unique_ptr<Thread>> threads;  // [0] is the test's own thread
std::size_t turn = 0;
std::map<HANDLE, Handle> handles;
std::uintptr_t lastHandle = 0x9000;
thread_local std::size_t self = 0;

// Ends a thread that leaves through FreeLibraryAndExitThread.
struct ThreadExit {
    DWORD code;
};

void FinishAtExit() {
    FinishThreads();
}

void EnsureTestThread() {
    if (threads.empty()) {
        threads.push_back(std::make_unique<Thread>());
        std::atexit(FinishAtExit);
    }
    threads[0]->started = true;
}

// Under turnLock: the thread to run next, its wait ended.
std::size_t PickNext() {
    std::size_t count = threads.size();
    for (std::size_t k = 1; k <= count; ++k) {
        Thread& t = *threads[(self + k) % count];
        if (t.finished) continue;
        if (!t.started) {
            t.started = true;
            return (self + k) % count;
        }
        if (t.waiting && t.ready()) {
            t.waiting = false;
            t.timedOut = false;
            return (self + k) % count;
        }
    }
    std::size_t earliest = count;
    for (std::size_t i = 0; i < count; ++i) {
        const Thread& t = *threads[i];
        if (!t.finished && t.waiting && t.wakeAtMs >= 0 &&
            (earliest == count || t.wakeAtMs < threads[earliest]->wakeAtMs))
            earliest = i;
    }
    if (earliest == count) {
        std::fprintf(stderr, "simulated platform: every thread waits with no time-out (a deadlock)\n");
        std::abort();
    }
    Thread& t = *threads[earliest];
    if (t.wakeAtMs > TheWorld().clockMs) TheWorld().clockMs = t.wakeAtMs;
    t.waiting = false;
    t.timedOut = true;
    return earliest;
}

void PassTurn(std::unique_lock<std::mutex>& lock, std::size_t next) {
    turn = next;
    turnChanged.notify_all();
    turnChanged.wait(lock, [] { return turn == self; });
}

// Waits until ready() or timeoutMs (INFINITE: no time-out) have passed; true when ready.
bool WaitUntil(std::function<bool()> ready, DWORD timeoutMs) {
    if (ready()) return true;
    if (timeoutMs == 0) return false;
    std::unique_lock<std::mutex> lock(turnLock);
    EnsureTestThread();
    Thread& me = *threads[self];
    me.ready = std::move(ready);
    me.waiting = true;
    me.wakeAtMs = timeoutMs == INFINITE ? -1 : TheWorld().clockMs + timeoutMs;
    std::size_t next = PickNext();
    if (next != self) PassTurn(lock, next);
    me.ready = nullptr;
    return !me.timedOut;
}

void RunThread(std::size_t index) {
    self = index;
    Thread* me;
    {
        std::unique_lock<std::mutex> lock(turnLock);
        turnChanged.wait(lock, [index] { return turn == index; });
        me = threads[index].get();
    }
    try {
        me->start(me->parameter);
    } catch (const ThreadExit&) {
    }
    std::unique_lock<std::mutex> lock(turnLock);
    me->finished = true;
    auto handle = handles.find(me->handle);
    if (handle != handles.end()) handle->second.set = true;
    if (!me->system) --TheWorld().threadsRunning;
    turn = PickNext();
    turnChanged.notify_all();
}

HANDLE NewHandle(bool isThread, bool manualReset, bool set) {
    HANDLE handle = reinterpret_cast<HANDLE>(lastHandle += 4);
    handles[handle] = Handle{isThread, manualReset, set};
    ++(isThread ? TheWorld().liveThreadHandles : TheWorld().liveEventHandles);
    return handle;
}

// The library's own module, as GetModuleHandleExW gives it.
HMODULE const libraryModule = reinterpret_cast<HMODULE>(std::uintptr_t{0x10000000});

}  // namespace

std::int64_t NowFileTime() {
    return worldStartFileTime + TheWorld().clockMs * 10000;
}

void FinishThreads() {
    EnsureTestThread();
    WaitUntil(
        [] {
            for (std::size_t i = 1; i < threads.size(); ++i)
                if (!threads[i]->finished) return false;
            return true;
        },
        INFINITE);
    for (std::size_t i = 1; i < threads.size(); ++i) threads[i]->body.join();
    threads.resize(1);
}

bool CloseSimulatedHandle(HANDLE handle) {
    auto found = handles.find(handle);
    if (found == handles.end()) return false;
    --(found->second.isThread ? TheWorld().liveThreadHandles : TheWorld().liveEventHandles);
    handles.erase(found);
    return true;
}

HMODULE LibraryModule() {
    return libraryModule;
}

bool OnTestThread() {
    return self == 0;
}

// Under turnLock: a new thread, not yet started; its index.
std::size_t AddThread(LPTHREAD_START_ROUTINE start, void* parameter) {
    EnsureTestThread();
    threads.push_back(std::make_unique<Thread>());
    threads.back()->start = start;
    threads.back()->parameter = parameter;
    return threads.size() - 1;
}

void StartSystemThread(LPTHREAD_START_ROUTINE start, void* parameter) {
    std::lock_guard<std::mutex> lock(turnLock);
    std::size_t index = AddThread(start, parameter);
    threads[index]->system = true;
    threads[index]->body = std::thread(RunThread, index);
}

}  // namespace sim

using namespace sim;

HANDLE CreateThread(void*, SIZE_T, LPTHREAD_START_ROUTINE start, void* parameter, DWORD, DWORD* threadId) {
    if (Faulted(Call::CreateThread)) return nullptr;
    std::lock_guard<std::mutex> lock(turnLock);
    std::size_t index = AddThread(start, parameter);
    Thread& t = *threads[index];
    t.handle = NewHandle(true, true, false);
    // Ids of simulated threads stay clear of the ones that tests give World::currentThreadId.
    if (threadId != nullptr) *threadId = static_cast<DWORD>(0x7000 + index);
    ++TheWorld().threadsStarted;
    ++TheWorld().threadsRunning;
    t.body = std::thread(RunThread, index);
    return t.handle;
}

HANDLE CreateEventW(void*, BOOL manualReset, BOOL initiallySet, const WCHAR*) {
    if (Faulted(Call::CreateEvent)) return nullptr;
    return NewHandle(false, manualReset != FALSE, initiallySet != FALSE);
}

BOOL SetEvent(HANDLE event) {
    Faulted(Call::SetEvent);
    auto found = handles.find(event);
    if (found == handles.end() || found->second.isThread) return FALSE;
    found->second.set = true;
    return TRUE;
}

BOOL ResetEvent(HANDLE event) {
    Faulted(Call::ResetEvent);
    auto found = handles.find(event);
    if (found == handles.end() || found->second.isThread) return FALSE;
    found->second.set = false;
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE object, DWORD timeoutMs) {
    if (Faulted(Call::WaitForSingleObject) || handles.count(object) == 0) return WAIT_FAILED;
    bool ready = WaitUntil(
        [object] {
            auto found = handles.find(object);
            return found == handles.end() || found->second.set;
        },
        timeoutMs);
    auto found = handles.find(object);
    if (found == handles.end()) return WAIT_FAILED;  // closed meanwhile
    if (!ready) return WAIT_TIMEOUT;
    if (!found->second.manualReset) found->second.set = false;
    return WAIT_OBJECT_0;
}

void InitializeCriticalSection(CRITICAL_SECTION* section) {
    Faulted(Call::InitializeCriticalSection);
    section->owner = 0;
    section->depth = 0;
}

namespace {

// The library's locks never nest: a thread holds at most one at a time.
thread_local const CRITICAL_SECTION* heldBySelf = nullptr;

[[noreturn]] void LockMisused(const char* what) {
    std::fprintf(stderr, "simulated platform: %s\n", what);
    std::abort();
}

}  // namespace

void EnterCriticalSection(CRITICAL_SECTION* section) {
    Faulted(Call::EnterCriticalSection);
    DWORD me = static_cast<DWORD>(self + 1);
    if (heldBySelf != nullptr && heldBySelf != section) LockMisused("a thread that holds one lock enters another");
    WaitUntil([section, me] { return section->owner == 0 || section->owner == me; }, INFINITE);
    section->owner = me;
    ++section->depth;
    heldBySelf = section;
}

void LeaveCriticalSection(CRITICAL_SECTION* section) {
    Faulted(Call::LeaveCriticalSection);
    if (section->owner != static_cast<DWORD>(self + 1))
        LockMisused("LeaveCriticalSection by a thread that does not hold the lock");
    if (--section->depth == 0) {
        section->owner = 0;
        heldBySelf = nullptr;
    }
}

void ExpectHeldBySelf(const CRITICAL_SECTION* section) {
    if (section->owner != static_cast<DWORD>(self + 1))
        LockMisused("a function that runs under the lock was called without it");
}

std::size_t sim::CurrentThreadIndex() {
    return self;
}

void Sleep(DWORD ms) {
    Faulted(Call::Sleep);
    WaitUntil([] { return false; }, ms);
}

DWORD GetTickCount() {
    Faulted(Call::GetTickCount);
    return static_cast<DWORD>(TheWorld().clockMs);
}

// The test's own thread is the host's, whose windows' thread is 0x77 unless a test says otherwise.
DWORD GetCurrentThreadId() {
    Faulted(Call::GetCurrentThreadId);
    return self == 0 ? TheWorld().currentThreadId : static_cast<DWORD>(0x7000 + self);
}

void GetSystemTimeAsFileTime(FILETIME* now) {
    Faulted(Call::GetSystemTimeAsFileTime);
    std::uint64_t ticks = static_cast<std::uint64_t>(NowFileTime());
    now->dwLowDateTime = static_cast<DWORD>(ticks);
    now->dwHighDateTime = static_cast<DWORD>(ticks >> 32);
}

// As the real one, for the one module of this world that has an address: with
// FROM_ADDRESS, any address but null is the library's; by name, no module is known. A
// reference is taken unless UNCHANGED_REFCOUNT says not to; PIN keeps the module for
// good; the two at once are refused (ERROR_INVALID_PARAMETER).
BOOL GetModuleHandleExW(DWORD flags, const WCHAR* nameOrAddress, HMODULE* module) {
    *module = nullptr;
    if (Faulted(Call::GetModuleHandleEx)) return FALSE;
    const DWORD pinAndUnchanged = GET_MODULE_HANDLE_EX_FLAG_PIN | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT;
    if ((flags & pinAndUnchanged) == pinAndUnchanged || (flags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS) == 0 ||
        nameOrAddress == nullptr)
        return FALSE;
    if ((flags & GET_MODULE_HANDLE_EX_FLAG_PIN) != 0) TheWorld().libraryPinned = true;
    else if ((flags & GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT) == 0) ++TheWorld().libraryReferences;
    *module = LibraryModule();
    return TRUE;
}

[[noreturn]] void FreeLibraryAndExitThread(HMODULE module, DWORD exitCode) {
    Faulted(Call::FreeLibraryAndExitThread);
    if (module == LibraryModule()) {
        --TheWorld().libraryReferences;
        ++TheWorld().libraryEndedThreads;
    }
    throw ThreadExit{exitCode};
}
