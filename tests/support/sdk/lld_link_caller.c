/*
 * Linked by lld-link against Tinderbolt.lib alone, with an entry point of its own and
 * no default libraries: it shows that the MSVC-style import library binds the header's
 * decorated stdcall names to the DLL's undecorated exports. Exit status 0 when
 * GetTinderboltVersion gives the header's TINDERBOLT_VERSION.
 */
#include "tinderbolt.h"

int Start(void) {
    static const char expected[] = TINDERBOLT_VERSION;
    char dataBuffer[TINDERBOLT_DATA_CAPACITY];
    int result;
    unsigned i;
    dataBuffer[0] = '\0';
    result = GetTinderboltVersion(NULL, 0, dataBuffer, 0, 0, 0);
    if (result != TINDERBOLT_RETURN_VALUE) return 2;
    for (i = 0; i < sizeof expected; ++i)
        if (dataBuffer[i] != expected[i]) return 3;
    return 0;
}
