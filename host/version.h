// The one place that gives Tinderbolt's version: GetTinderboltVersion formats these
// numbers, and the version resources of the DLL and the host console state them.
// Read by the resource compiler too, so it holds nothing but macros. The public header
// states the same numbers for callers: the compiler refuses a difference wherever both
// are included, and the public header test holds its version text to them.
#pragma once

#define TINDERBOLT_VERSION_MAJOR 0
#define TINDERBOLT_VERSION_MINOR 4
#define TINDERBOLT_VERSION_PATCH 8
#define TINDERBOLT_VERSION_BUILD 61

#define TINDERBOLT_VERSION_STRINGIFY(number) #number
#define TINDERBOLT_VERSION_TEXT_OF(number) TINDERBOLT_VERSION_STRINGIFY(number)
// "0.4.8.61"
#define TINDERBOLT_VERSION_TEXT                                                              \
    TINDERBOLT_VERSION_TEXT_OF(TINDERBOLT_VERSION_MAJOR)                                     \
    "." TINDERBOLT_VERSION_TEXT_OF(TINDERBOLT_VERSION_MINOR) "." TINDERBOLT_VERSION_TEXT_OF( \
        TINDERBOLT_VERSION_PATCH) "." TINDERBOLT_VERSION_TEXT_OF(TINDERBOLT_VERSION_BUILD)
