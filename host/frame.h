// What every exported procedure shares: the host's calling convention, the result
// codes, the data buffer and the routines that read and write it.
#pragma once

#include "host/exports.h"
#include "host/library_box.h"

#include <cstdint>

// What the host does with the data buffer once a procedure returns.
enum HostResult : std::int32_t {
    Continue = TINDERBOLT_CONTINUE,         // nothing; the buffer is exactly as it was on entry
    RunCommand = TINDERBOLT_RUN_COMMAND,    // run the buffer's text as a host command line
    ReturnValue = TINDERBOLT_RETURN_VALUE,  // hand the buffer's text to the calling script
};

// Every export but LoadDll and UnloadDll takes the host's six arguments
// (TINDERBOLT_ARGUMENTS), spelled out in its definition: 4 bytes each on i686, a register
// or an 8-byte stack slot each on x86-64. Only the first (owner window), the third (data
// buffer) and the sixth (nopause) are read.

// Writes the text of a built-in format into buffer from its first byte and ends it
// with a zero byte. Directives: %i, %02i and %x take an int32_t (%x shows its bits),
// %I64i an int64_t, %s a zero-terminated text that is copied byte for byte. A %s value may be the
// buffer's own text when it is the first thing written: that text then stays in
// place and the rest of the format is appended to it. The caller guarantees room.
void FormatIntoBuffer(char* buffer, const char* format, ...);

// Divides value by divisor (1 to 65535) and returns the remainder, without a 64-bit division.
std::uint32_t DivideInPlace(std::uint64_t* value, std::uint32_t divisor);

// value / divisor (1 to 65535) rounded toward zero, as C++ divides, without a 64-bit division.
std::int64_t DivideTowardZero(std::int64_t value, std::uint32_t divisor);

// Whether a call runs on the host's own thread, that of its main window (ownerWindow),
// which it holds for as long as it runs; off it, the call is a host's asynchronous call
// on a thread of its own. A window that can't be asked counts as the host's own thread,
// the side that waits less.
bool OnHostsOwnThread(HWND ownerWindow);
