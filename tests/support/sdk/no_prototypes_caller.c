/*
 * A C program with functions of its own named like two procedures, which it can have
 * only with TINDERBOLT_NO_PROTOTYPES: it loads Tinderbolt.dll itself and calls through
 * the header's pointer types. Exit status 0 when the handshake, GetTinderboltVersion
 * (which must give the header's TINDERBOLT_VERSION) and UnloadDll all did their part.
 */
#define TINDERBOLT_NO_PROTOTYPES
#include "tinderbolt.h"

#include <string.h>

static int Play(void) { return 1; }
static int Test(void) { return 2; }

int main(void) {
    char dataBuffer[TINDERBOLT_DATA_CAPACITY] = "";
    LOADINFO host = {0};
    HMODULE library = LoadLibraryA("Tinderbolt.dll");
    TinderboltLoadDll loadDll;
    TinderboltUnloadDll unloadDll;
    TinderboltProcedure getVersion;
    if (library == NULL || Play() + Test() != 3) return 2;
    loadDll = (TinderboltLoadDll)(void (*)(void))GetProcAddress(library, "LoadDll");
    unloadDll = (TinderboltUnloadDll)(void (*)(void))GetProcAddress(library, "UnloadDll");
    getVersion = (TinderboltProcedure)(void (*)(void))GetProcAddress(library, "GetTinderboltVersion");
    if (loadDll == NULL || unloadDll == NULL || getVersion == NULL) return 3;
    host.mVersion = 7 | (85 << 16);
    host.mKeep = TRUE;
    host.mUnicode = TRUE;
    host.mBytes = sizeof dataBuffer;
    loadDll(&host);
    if (getVersion(NULL, NULL, dataBuffer, NULL, FALSE, TRUE) != TINDERBOLT_RETURN_VALUE) return 4;
    if (strcmp(dataBuffer, TINDERBOLT_VERSION) != 0) return 5;
    if (unloadDll(0) != 1) return 6;
    return FreeLibrary(library) ? 0 : 7;
}
