#include "host/call_wait.h"

#include "platform/platform.h"

namespace {

// Calls waiting outside the library right now, on every thread.
volatile LONG callsWaiting = 0;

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
