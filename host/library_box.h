// The library's message boxes: at most one open in the whole process at any moment.
#pragma once

#include "platform/platform.h"

// A modal box with one OK button, owned by ownerWindow; returns once it is closed. While
// a library box is open, on this thread or any other, it shows nothing and returns at
// once: a box runs its own message loop, from which the host's timers go on calling in,
// and hosts that call from worker threads would otherwise stack boxes. With the host's
// nopause TRUE it shows nothing either: the host is in a routine that must not wait.
void ShowLibraryBox(HWND ownerWindow, BOOL nopause, const char* text, const char* caption);

// A failure reported to the user: a library box with caption "Error".
void ShowErrorBox(HWND ownerWindow, BOOL nopause, const char* text);

// Whether a library box is open right now, on any thread.
bool LibraryBoxIsOpen();
