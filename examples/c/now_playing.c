/*
 * now_playing: prints what Winamp is playing, through Tinderbolt.dll.
 *
 * From the folder of the release, with Tinderbolt.dll beside the program:
 *   mingw:  i686-w64-mingw32-gcc -Iinclude examples/c/now_playing.c lib/libTinderbolt.dll.a -o now_playing.exe
 *   MSVC:   cl /Iinclude examples\c\now_playing.c lib\Tinderbolt.lib
 *
 * Prints "Now playing: TITLE (POSITION of LENGTH)" and exits with 0, or prints
 * "Winamp is not running." and exits with 1. It asks IsPlayerRunning first, because
 * that asks quietly: the procedures that need the player show a message box when it
 * is absent.
 */
#include <stdio.h>
#include <stdlib.h>

#include "tinderbolt.h"

/* The text that a query gives, or the empty text when it gives none. */
static const char *Ask(TinderboltProcedure procedure, char *dataBuffer) {
    dataBuffer[0] = '\0';
    if (procedure(NULL, 0, dataBuffer, 0, 0, 0) != TINDERBOLT_RETURN_VALUE) dataBuffer[0] = '\0';
    return dataBuffer;
}

/* Milliseconds as minutes and seconds. */
static void FormatTime(const char *milliseconds, char *text, size_t capacity) {
    long seconds = atol(milliseconds) / 1000;
    snprintf(text, capacity, "%ld:%02ld", seconds / 60, seconds % 60);
}

int main(void) {
    char dataBuffer[TINDERBOLT_DATA_CAPACITY];
    char title[TINDERBOLT_DATA_CAPACITY];
    char position[32], length[32];

    if (Ask(IsPlayerRunning, dataBuffer)[0] != '1') {
        puts("Winamp is not running.");
        return 1;
    }
    snprintf(title, sizeof title, "%s", Ask(GetPlayingTitle, dataBuffer));
    FormatTime(Ask(GetTrackPosMs, dataBuffer), position, sizeof position);
    /* Streams have no length: the text is empty then. */
    if (Ask(GetTrackLengthMs, dataBuffer)[0] == '\0') {
        printf("Now playing: %s (%s)\n", title, position);
    } else {
        FormatTime(dataBuffer, length, sizeof length);
        printf("Now playing: %s (%s of %s)\n", title, position, length);
    }
    return 0;
}
