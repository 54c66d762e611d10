#include "host/call_wait.h"

namespace {

// Calls waiting outside the library right now, on every thread.
volatile LONG callsWaiting = 0;

// One running budget: its thread (0: free), claimed by an interlocked exchange, and its
// start and length, which only that thread writes or reads.
struct BudgetSlot {
    volatile LONG threadId;
    DWORD startMs;
    DWORD budgetMs;
};
// Calls at once on more threads than this wait each message on its own.
constexpr int budgetSlots = 16;
BudgetSlot budgets[budgetSlots];

int SlotOfThread(LONG me) {
    for (int i = 0; i < budgetSlots; ++i)
        if (InterlockedCompareExchange(&budgets[i].threadId, 0, 0) == me) return i;
    return -1;
}

}  // namespace

void BeginCallWait() {
    InterlockedIncrement(&callsWaiting);
}

void EndCallWait() {
    InterlockedDecrement(&callsWaiting);
}

bool CallsAreWaiting() {
    return InterlockedCompareExchange(&callsWaiting, 0, 0) != 0;
}

CallBudget::CallBudget(DWORD budgetMs) : slot(-1) {
    LONG me = static_cast<LONG>(GetCurrentThreadId());
    if (SlotOfThread(me) >= 0) return;  // inside a call that has one
    for (int i = 0; i < budgetSlots; ++i) {
        if (InterlockedCompareExchange(&budgets[i].threadId, me, 0) != 0) continue;
        budgets[i].startMs = GetTickCount();
        budgets[i].budgetMs = budgetMs;
        slot = i;
        return;
    }
}

CallBudget::~CallBudget() {
    if (slot >= 0) InterlockedExchange(&budgets[slot].threadId, 0);
}

DWORD TimeLeftOfCall(DWORD timeoutMs) {
    int i = SlotOfThread(static_cast<LONG>(GetCurrentThreadId()));
    if (i < 0) return timeoutMs;
    DWORD spent = GetTickCount() - budgets[i].startMs;  // wraps with the clock
    DWORD left = spent >= budgets[i].budgetMs ? 0 : budgets[i].budgetMs - spent;
    return left < timeoutMs ? left : timeoutMs;
}
