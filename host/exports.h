// The public header over this library's own platform seam: every export's prototype and
// the one list of exports (TINDERBOLT_EXPORTS), which each definition is checked against
// and from which the build makes the DLL's export table.
#pragma once

#include "platform/platform.h"

// The library exports through its module definition, not by dllimport or dllexport.
#define TINDERBOLT_API
#include "include/tinderbolt.h"
