// Whether a call of the host is waiting on something outside the library, on any
// thread: UnloadDll must not let the library go while one is. And how long, in all,
// a call may wait on the player.
#pragma once

#include "platform/platform.h"

// Around every wait of a call on something outside the library: a message to the
// player, the media worker, the shell's launch, a drive's free space, the host-name
// lookup. The library box counts on its own. Interlocked: calls on several threads at
// once keep one count.
void BeginCallWait();
void EndCallWait();
// True while any call waits between the two.
bool CallsAreWaiting();

// About 2 s: the host's thread is held no longer by the timed waits of one call.
constexpr DWORD callBudgetMs = 2000;

// The one time budget of a call, held for as long as the call runs: every timed wait
// that the call's thread makes meanwhile draws on it (TimeLeftOfCall), so a player that
// answers each message late costs the call its budget once, not once per message. The
// first holder on a thread starts the budget; one made inside it shares the outer
// one's. A thread that finds no free slot waits as before, each wait on its own.
class CallBudget {
public:
    explicit CallBudget(DWORD budgetMs = callBudgetMs);
    ~CallBudget();
    CallBudget(const CallBudget&) = delete;
    CallBudget& operator=(const CallBudget&) = delete;

private:
    int slot;  // the slot that this holder claimed, or -1
};

// What a timed wait of this thread may take: timeoutMs, or less when the thread's budget
// has less left; 0 once it is spent. timeoutMs itself without a budget.
DWORD TimeLeftOfCall(DWORD timeoutMs);
