// The host's data buffer: how much it holds and how the host reads its text, as the
// host's load handshake (LoadDll, with LOADINFO in the public header) told the library,
// and the writers that keep every output within it.
#pragma once

#include "host/frame.h"

#include <cstddef>

// A signed 32-bit integer from the start of the host's data buffer: leading white space,
// one optional sign, decimal digits, wrapping without notice. 0 when there is no number.
// Reads at most HostBufferCapacity() bytes, terminator or not.
std::int32_t ParseIntegerArgument(const char* dataBuffer);

// The host's data buffer as the load handshake described it: 900 bytes and the ANSI code page without one.
std::size_t HostBufferCapacity();  // bytes, terminator included
bool HostReadsUtf8();

// Each writes into dataBuffer from its first byte, in the host's encoding, cut at a character boundary so
// that the text and its terminator fit HostBufferCapacity(); returns the bytes written before the terminator.
// The text must not lie in dataBuffer. The UTF-16 and UTF-8 writers stop at a zero unit or byte; for a host
// that reads UTF-8 they write unpaired surrogates and malformed UTF-8 as U+FFFD.
std::size_t WriteAnsiForHost(char* dataBuffer, const char* ansiText);  // text in the ANSI code page
std::size_t WriteUtf16ForHost(char* dataBuffer, const WCHAR* text, std::size_t units);
std::size_t WriteUtf8ForHost(char* dataBuffer, const char* utf8Text);

// Every text that comes from a player or a media app goes to the host through one of
// these: a remote station or app chooses it, and a script may send it straight to a chat,
// so each control character (U+0001..U+001F, U+007F) and each line separator (U+0085, U+2028,
// U+2029) becomes a blank before the conversion; an ANSI text that reaches an ANSI host
// unconverted has its control bytes blanked, and no code page's byte is a line separator.
// Otherwise as WriteUtf16ForHost and WriteAnsiForHost: the same cut, the same length.
std::size_t WriteRemoteTextForHost(char* dataBuffer, const WCHAR* text, std::size_t units);
std::size_t WriteRemoteAnsiForHost(char* dataBuffer, const char* ansiText);  // text in the ANSI code page

// The data buffer's text as the host wrote it (in its encoding, read within
// HostBufferCapacity()), as UTF-16 into wide; the units written, without a terminator.
// 0 for an empty text, or one that does not fit capacity units or cannot be converted.
// A text longer than mostBytes is cut there first (a character cut in two converts to
// U+FFFD).
std::size_t ReadHostText(const char* dataBuffer, WCHAR* wide, std::size_t capacity, std::size_t mostBytes = SIZE_MAX);

// A remote text, appended after the length bytes of text already in dataBuffer if all of it fits with the
// terminator, else nothing; the buffer ends after what it holds. Returns the new length. A text of more than
// longestWholeText bytes in the host's encoding never fits.
constexpr std::size_t longestWholeText = 1024;
std::size_t AppendWholeRemoteTextForHost(char* dataBuffer, std::size_t length, const WCHAR* text, std::size_t units);

// The script's empty text, as a value: what the quiet procedures give for no player or
// no answer. With a null buffer: Continue, nothing written.
HostResult EmptyValue(char* dataBuffer);
// The number in decimal, as a value; with a null buffer Continue, nothing written.
HostResult NumberValue(char* dataBuffer, std::int64_t value);

// The two halves of a UTF-16 surrogate pair.
inline bool IsHighSurrogate(WCHAR unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
inline bool IsLowSurrogate(WCHAR unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Back to the state of a library just loaded, before any handshake (for tests).
void ForgetHostHandshake();
