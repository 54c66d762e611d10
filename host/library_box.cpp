// The library box guard: one box of the library open at a time in the whole process.
#include "host/library_box.h"

namespace {

// 1 while a library box is open. Claimed with a compare-exchange, so that of two
// threads that would show a box at once exactly one does.
volatile LONG libraryBoxOpen = 0;

}  // namespace

void ShowLibraryBox(HWND ownerWindow, BOOL nopause, const char* text, const char* caption) {
    if (nopause || InterlockedCompareExchange(&libraryBoxOpen, 1, 0) != 0) return;
    MessageBoxA(ownerWindow, text, caption, MB_OK);
    InterlockedExchange(&libraryBoxOpen, 0);
}

void ShowErrorBox(HWND ownerWindow, BOOL nopause, const char* text) {
    ShowLibraryBox(ownerWindow, nopause, text, "Error");
}

bool LibraryBoxIsOpen() {
    return InterlockedCompareExchange(&libraryBoxOpen, 0, 0) != 0;
}
