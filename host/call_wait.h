// Whether a call of the host is waiting on something outside the library, on any
// thread: UnloadDll must not let the library go while one is.
#pragma once

// Around every wait of a call on something outside the library: a message to the
// player, the media worker, the shell's launch, a drive's free space, the host-name
// lookup. The library box counts on its own. Interlocked: calls on several threads at
// once keep one count.
void BeginCallWait();
void EndCallWait();
// True while any call waits between the two.
bool CallsAreWaiting();
