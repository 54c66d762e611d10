// What every exported procedure shares: the host's calling convention, the result
// codes, the data buffer and the routines that read and write it.
#pragma once

#include "host/library_box.h"
#include "platform/platform.h"

#include <cstdint>

// What the host does with the data buffer once a procedure returns.
enum HostResult : std::int32_t {
    Continue = 1,     // nothing; the buffer is exactly as it was on entry
    RunCommand = 2,   // run the buffer's text as a host command line
    ReturnValue = 3,  // hand the buffer's text to the calling script
};

// The host passes six 32-bit arguments and reads only the first (owner window) and
// the third (data buffer); the others are accepted and never looked at.
typedef std::uintptr_t UnusedHostArgument;

#define TINDERBOLT_PROCEDURE(name)                                                                 \
    extern "C" HostResult WINAPI name([[maybe_unused]] HWND ownerWindow, UnusedHostArgument,        \
                                      [[maybe_unused]] char* dataBuffer, UnusedHostArgument,        \
                                      UnusedHostArgument, UnusedHostArgument)

// Writes the text of a built-in format into buffer from its first byte and ends it
// with a zero byte. Directives: %i, %02i and %x take an int32_t (%x shows its bits),
// %I64i an int64_t, %s a zero-terminated text that is copied byte for byte. A %s value may be the
// buffer's own text when it is the first thing written: that text then stays in
// place and the rest of the format is appended to it. The caller guarantees room.
void FormatIntoBuffer(char* buffer, const char* format, ...);

// A signed 32-bit integer from the start of the host's data buffer: leading white space,
// one optional sign, decimal digits, wrapping without notice. 0 when there is no number.
// Reads at most HostBufferCapacity() bytes, terminator or not.
std::int32_t ParseIntegerArgument(const char* dataBuffer);
