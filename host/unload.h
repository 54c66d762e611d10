// UnloadDll and what it needs to know: whether a call of the host is waiting on the
// player or on the user, on any thread.
#pragma once

// Around every wait of a call on something outside the library: a message to the
// player, the media worker, the shell's launch, a drive's free space, the host-name
// lookup. The library box counts on its own. Interlocked: calls on several threads at once keep one count.
void BeginCallWait();
void EndCallWait();
