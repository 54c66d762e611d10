/*
 * now_playing: prints what Winamp is playing, through Tinderbolt.dll.
 *
 * From the folder of the release, with Tinderbolt.dll beside the program:
 *   mingw, 32-bit:  i686-w64-mingw32-gcc -Iinclude examples/c/now_playing.c lib/libTinderbolt.dll.a -o now_playing.exe
 *   mingw, 64-bit:  x86_64-w64-mingw32-gcc -Iinclude examples/c/now_playing.c x64/lib/libTinderbolt.dll.a -o now_playing.exe
 *   MSVC:           cl /Iinclude examples\c\now_playing.c lib\Tinderbolt.lib
 *                   (in an x64 prompt: x64\lib\Tinderbolt.lib, and x64\Tinderbolt.dll beside it)
 *
 * Prints "Now playing: TITLE (POSITION of LENGTH)" and exits with 0; prints
 * "Winamp is stopped." and exits with 0 when nothing plays or is paused; prints
 * "Winamp is not running." and exits with 1 without a player. It asks only the quiet
 * procedures, which never show a message box (the older ones show one when the player
 * is absent), and makes the load handshake first, as a current chat client does, so
 * that titles in any script come as UTF-8 rather than as '?'.
 */
#include <stdio.h>
#include <stdlib.h>

#include "tinderbolt.h"

/* The text that a query gives, or the empty text when it gives none. */
static const char* Ask(TinderboltProcedure procedure, char* dataBuffer) {
    dataBuffer[0] = '\0';
    if (procedure(NULL, 0, dataBuffer, 0, 0, 0) != TINDERBOLT_RETURN_VALUE) dataBuffer[0] = '\0';
    return dataBuffer;
}

/* Milliseconds as minutes and seconds. */
static void FormatTime(const char* milliseconds, char* text, size_t capacity) {
    long seconds = atol(milliseconds) / 1000;
    snprintf(text, capacity, "%ld:%02ld", seconds / 60, seconds % 60);
}

int main(void) {
    static char dataBuffer[4096];
    static char title[sizeof dataBuffer];
    char position[32], length[32];
    /* As a host of version 7.85 does: it reads UTF-8 and states its buffer's size. */
    LOADINFO host = {0};
    host.mVersion = 7 | (85 << 16);
    host.mKeep = TRUE;
    host.mUnicode = TRUE;
    host.mBytes = sizeof dataBuffer;
    LoadDll(&host);
    SetConsoleOutputCP(CP_UTF8);

    if (Ask(IsPlayerRunning, dataBuffer)[0] != '1') {
        puts("Winamp is not running.");
        return 1;
    }
    /* The position is empty when the player has none: stopped. */
    if (Ask(GetTrackPosMs, dataBuffer)[0] == '\0') {
        puts("Winamp is stopped.");
        return 0;
    }
    FormatTime(dataBuffer, position, sizeof position);
    snprintf(title, sizeof title, "%s", Ask(GetPlayingTitle, dataBuffer));
    /* Streams have no length: the text is empty then. */
    if (Ask(GetTrackLengthMs, dataBuffer)[0] == '\0') {
        printf("Now playing: %s (%s)\n", title, position);
    } else {
        FormatTime(dataBuffer, length, sizeof length);
        printf("Now playing: %s (%s of %s)\n", title, position, length);
    }
    return 0;
}
