// The waits of WaitForChange, as the library as a whole must know them: a host that
// unloads the library first ends them.
#pragma once

// Every pending wait answers Continue at once; returns once none is left, or after
// about 3 s (a wait in the middle of asking a player that does not answer).
void EndEveryWait();

// Back to a library just loaded: no template remembered, no wait (for tests).
void ForgetChangeState();
