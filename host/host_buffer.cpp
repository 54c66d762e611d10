#include "host/host_buffer.h"

#include <cstring>

namespace {

bool IsWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// No known host gives less; without a handshake this is all the library can count on.
constexpr std::size_t smallestHostBuffer = 900;

// 0 until a handshake: zero-initialised, so the DLL needs no section of initialised data.
std::size_t hostCapacity = 0;
bool hostReadsUtf8 = false;

// A host's version as one number that compares as versions do: 7.84 is 0x00070054.
constexpr DWORD HostVersion(DWORD major, DWORD minor) {
    return (major << 16) | minor;
}

// Text being written into the host's buffer. Once a character doesn't fit, nothing
// more is added, so the text always ends on a character boundary.
struct HostText {
    char* bytes;
    std::size_t length;
    std::size_t limit;  // bytes of text that fit before the terminator
    bool full;
    bool blankControls;  // a remote text: control characters become blanks before conversion
};

HostText StartHostText(char* dataBuffer, bool blankControls) {
    return HostText{dataBuffer, 0, HostBufferCapacity() - 1, false, blankControls};
}

// U+0001..U+001F and U+007F: a CR LF among them would start a second command line in a chat.
bool IsControlCharacter(char32_t character) {
    return (character >= 0x01 && character <= 0x1F) || character == 0x7F;
}

// U+0085, U+2028 and U+2029 end a line as CR LF does for a reader of Unicode.
bool IsLineSeparator(char32_t character) {
    return character == 0x85 || character == 0x2028 || character == 0x2029;
}

char32_t Blanked(const HostText& text, char32_t character) {
    return text.blankControls && (IsControlCharacter(character) || IsLineSeparator(character)) ? U' ' : character;
}

std::size_t EndHostText(HostText& text) {
    text.bytes[text.length] = '\0';
    return text.length;
}

bool Fits(const HostText& text, std::size_t bytes) {
    return !text.full && bytes <= text.limit - text.length;
}

// Appends one character's bytes whole, or marks the text full.
void AppendCharacter(HostText& text, const char* bytes, std::size_t count) {
    if (!Fits(text, count)) {
        text.full = true;
        return;
    }
    std::memcpy(text.bytes + text.length, bytes, count);
    text.length += count;
}

bool IsAscii(char byte) {
    return static_cast<unsigned char>(byte) < 0x80;
}

// Bytes of the ANSI character at ansi: a lead byte of a double-byte code page takes
// the byte after it along. No byte below 0x80 is a lead byte.
std::size_t AnsiCharacterBytes(const char* ansi, std::size_t available) {
    bool lead = !IsAscii(ansi[0]) && available >= 2 && IsDBCSLeadByte(static_cast<BYTE>(ansi[0]));
    return lead ? 2 : 1;
}

void AppendAnsi(HostText& text, const char* ansi, std::size_t bytes) {
    if (Fits(text, bytes)) {  // whole: no boundary to look for
        AppendCharacter(text, ansi, bytes);
        return;
    }
    for (std::size_t at = 0; at < bytes && !text.full;) {
        std::size_t count = AnsiCharacterBytes(ansi + at, bytes - at);
        AppendCharacter(text, ansi + at, count);
        at += count;
    }
}

void AppendUtf8CodePoint(HostText& text, char32_t codePoint) {
    char bytes[4];
    std::size_t count;
    if (codePoint < 0x80) {
        bytes[0] = static_cast<char>(codePoint);
        count = 1;
    } else if (codePoint < 0x800) {
        bytes[0] = static_cast<char>(0xC0 | (codePoint >> 6));
        bytes[1] = static_cast<char>(0x80 | (codePoint & 0x3F));
        count = 2;
    } else if (codePoint < 0x10000) {
        bytes[0] = static_cast<char>(0xE0 | (codePoint >> 12));
        bytes[1] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        bytes[2] = static_cast<char>(0x80 | (codePoint & 0x3F));
        count = 3;
    } else {
        bytes[0] = static_cast<char>(0xF0 | (codePoint >> 18));
        bytes[1] = static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        bytes[2] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        bytes[3] = static_cast<char>(0x80 | (codePoint & 0x3F));
        count = 4;
    }
    AppendCharacter(text, bytes, count);
}

constexpr char32_t replacementCharacter = 0xFFFD;

// The code point at wide[0] and the units it takes (1 or 2).
char32_t DecodeUtf16(const WCHAR* wide, std::size_t available, std::size_t* taken) {
    *taken = 1;
    if (IsHighSurrogate(wide[0]) && available >= 2 && IsLowSurrogate(wide[1])) {
        *taken = 2;
        return 0x10000 + ((static_cast<char32_t>(wide[0]) - 0xD800) << 10) + (static_cast<char32_t>(wide[1]) - 0xDC00);
    }
    if (IsHighSurrogate(wide[0]) || IsLowSurrogate(wide[0])) return replacementCharacter;
    return wide[0];
}

// The code point at utf8[0] (a text that ends in a zero byte) and the bytes it takes.
// A malformed sequence is U+FFFD and takes its longest well-formed beginning, at least
// one byte, as Unicode recommends.
char32_t DecodeUtf8(const char* utf8, std::size_t* taken) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(utf8);
    unsigned char lead = bytes[0];
    *taken = 1;
    if (lead < 0x80) return lead;
    std::size_t count;
    char32_t codePoint;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte; it excludes overlong forms and surrogates
    if (lead >= 0xC2 && lead <= 0xDF) {
        count = 2;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        count = 3;
        codePoint = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        count = 4;
        codePoint = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return replacementCharacter;
    }
    for (std::size_t k = 1; k < count; ++k) {
        if (bytes[k] < low || bytes[k] > high) {  // the terminator ends a sequence here too
            *taken = k;
            return replacementCharacter;
        }
        low = 0x80;
        high = 0xBF;
        codePoint = (codePoint << 6) | (bytes[k] & 0x3F);
    }
    *taken = count;
    return codePoint;
}

void AppendUtf16AsUtf8(HostText& text, const WCHAR* wide, std::size_t units) {
    for (std::size_t at = 0; at < units && !text.full;) {
        std::size_t taken;
        AppendUtf8CodePoint(text, Blanked(text, DecodeUtf16(wide + at, units - at, &taken)));
        at += taken;
    }
}

// Through the system's conversion a piece at a time; a piece never ends between the
// two halves of a surrogate pair.
void AppendUtf16AsAnsi(HostText& text, const WCHAR* wide, std::size_t units) {
    constexpr std::size_t pieceUnits = 128;
    WCHAR piece[pieceUnits];
    char ansi[pieceUnits * 4];  // a code page gives at most four bytes for one unit
    for (std::size_t at = 0; at < units && !text.full;) {
        std::size_t count = units - at < pieceUnits ? units - at : pieceUnits;
        if (at + count < units && IsHighSurrogate(wide[at + count - 1])) --count;
        for (std::size_t k = 0; k < count; ++k) piece[k] = static_cast<WCHAR>(Blanked(text, wide[at + k]));
        int bytes = WideCharToMultiByte(CP_ACP, 0, piece, static_cast<int>(count), ansi, sizeof ansi, nullptr, nullptr);
        if (bytes <= 0) {  // the system can't convert it: the text ends here
            text.full = true;
            return;
        }
        AppendAnsi(text, ansi, static_cast<std::size_t>(bytes));
        at += count;
    }
}

// Through the system's conversion a piece at a time; a piece never ends inside a
// double-byte character, and no ANSI character gives more units than it has bytes.
void AppendAnsiAsUtf8(HostText& text, const char* ansi, std::size_t bytes) {
    constexpr std::size_t pieceBytes = 128;
    WCHAR wide[pieceBytes];
    for (std::size_t at = 0; at < bytes && !text.full;) {
        std::size_t count = 0;
        while (at + count < bytes && count < pieceBytes - 1)
            count += AnsiCharacterBytes(ansi + at + count, bytes - at - count);
        int units = MultiByteToWideChar(CP_ACP, 0, ansi + at, static_cast<int>(count), wide, pieceBytes);
        if (units <= 0) return;  // the system can't convert it: the text ends here
        AppendUtf16AsUtf8(text, wide, static_cast<std::size_t>(units));
        at += count;
    }
}

// Decoded into UTF-16 a piece at a time, then written as UTF-16 is.
void AppendUtf8(HostText& text, const char* utf8) {
    constexpr std::size_t pieceUnits = 128;
    WCHAR wide[pieceUnits];
    while (*utf8 != '\0' && !text.full) {
        std::size_t units = 0;
        while (*utf8 != '\0' && units + 2 <= pieceUnits) {
            std::size_t taken;
            char32_t codePoint = DecodeUtf8(utf8, &taken);
            utf8 += taken;
            if (codePoint >= 0x10000) {
                wide[units++] = static_cast<WCHAR>(0xD800 + ((codePoint - 0x10000) >> 10));
                codePoint = 0xDC00 + ((codePoint - 0x10000) & 0x3FF);
            }
            wide[units++] = static_cast<WCHAR>(codePoint);
        }
        if (HostReadsUtf8()) AppendUtf16AsUtf8(text, wide, units);
        else AppendUtf16AsAnsi(text, wide, units);
    }
}

}  // namespace

void WINAPI LoadDll(LOADINFO* loadInfo) {
    if (loadInfo == nullptr) return;
    // The host reports the major version in the low word, the minor in the high one.
    DWORD version = HostVersion(loadInfo->mVersion & 0xFFFF, loadInfo->mVersion >> 16);
    // mBytes is read only where the host has it; older hosts pass a shorter structure.
    std::size_t capacity = smallestHostBuffer;
    if (version >= HostVersion(7, 84)) capacity = loadInfo->mBytes;
    else if (version >= HostVersion(7, 64)) capacity = loadInfo->mBytes / 2;
    else if (version >= HostVersion(7, 53)) capacity = 4200;
    else if (version >= HostVersion(6, 32)) capacity = 4151;
    // A host that reports less than any host has (0: a field left unset) gets the floor.
    hostCapacity = capacity < smallestHostBuffer ? smallestHostBuffer : capacity;
    hostReadsUtf8 = version >= HostVersion(7, 0);
}

std::size_t HostBufferCapacity() {
    return hostCapacity != 0 ? hostCapacity : smallestHostBuffer;
}

bool HostReadsUtf8() {
    return hostReadsUtf8;
}

void ForgetHostHandshake() {
    hostCapacity = 0;
    hostReadsUtf8 = false;
}

namespace {

std::size_t WriteAnsi(char* dataBuffer, const char* ansiText, bool blankControls) {
    HostText text = StartHostText(dataBuffer, blankControls);
    if (HostReadsUtf8()) {
        AppendAnsiAsUtf8(text, ansiText, std::strlen(ansiText));
    } else {
        AppendAnsi(text, ansiText, std::strlen(ansiText));
        // Nothing is converted for an ANSI host: its characters are blanked where they
        // now stand. No code page has a trail byte below 0x40 or at 0x7F, so each
        // control byte is a character of its own.
        for (std::size_t at = 0; blankControls && at < text.length; ++at)
            if (IsControlCharacter(static_cast<unsigned char>(text.bytes[at]))) text.bytes[at] = ' ';
    }
    return EndHostText(text);
}

std::size_t WriteUtf16(char* dataBuffer, const WCHAR* wide, std::size_t units, bool blankControls) {
    std::size_t length = 0;
    while (length < units && wide[length] != 0) ++length;
    HostText text = StartHostText(dataBuffer, blankControls);
    if (HostReadsUtf8()) AppendUtf16AsUtf8(text, wide, length);
    else AppendUtf16AsAnsi(text, wide, length);
    return EndHostText(text);
}

}  // namespace

std::size_t WriteAnsiForHost(char* dataBuffer, const char* ansiText) {
    return WriteAnsi(dataBuffer, ansiText, false);
}

std::size_t WriteUtf16ForHost(char* dataBuffer, const WCHAR* wide, std::size_t units) {
    return WriteUtf16(dataBuffer, wide, units, false);
}

std::size_t WriteUtf8ForHost(char* dataBuffer, const char* utf8Text) {
    HostText text = StartHostText(dataBuffer, false);
    AppendUtf8(text, utf8Text);
    return EndHostText(text);
}

std::size_t WriteRemoteTextForHost(char* dataBuffer, const WCHAR* text, std::size_t units) {
    return WriteUtf16(dataBuffer, text, units, true);
}

std::size_t WriteRemoteAnsiForHost(char* dataBuffer, const char* ansiText) {
    return WriteAnsi(dataBuffer, ansiText, true);
}

std::size_t ReadHostText(const char* dataBuffer, WCHAR* wide, std::size_t capacity, std::size_t mostBytes) {
    std::size_t bytes = 0;
    std::size_t limit = HostBufferCapacity() < mostBytes ? HostBufferCapacity() : mostBytes;
    while (bytes < limit && dataBuffer[bytes] != '\0') ++bytes;
    if (bytes == 0) return 0;
    int units = MultiByteToWideChar(HostReadsUtf8() ? CP_UTF8 : CP_ACP, 0, dataBuffer, static_cast<int>(bytes), wide,
                                    static_cast<int>(capacity));
    return units > 0 ? static_cast<std::size_t>(units) : 0;
}

std::size_t AppendWholeRemoteTextForHost(char* dataBuffer, std::size_t length, const WCHAR* wide, std::size_t units) {
    // Made apart first, so that a text that doesn't fit leaves no byte behind the terminator.
    char piece[longestWholeText];
    std::size_t room = HostBufferCapacity() - 1 - length;
    HostText text{piece, 0, room < sizeof piece ? room : sizeof piece, false, true};
    if (HostReadsUtf8()) AppendUtf16AsUtf8(text, wide, units);
    else AppendUtf16AsAnsi(text, wide, units);
    if (!text.full) {
        std::memcpy(dataBuffer + length, piece, text.length);
        length += text.length;
    }
    dataBuffer[length] = '\0';
    return length;
}

HostResult EmptyValue(char* dataBuffer) {
    if (dataBuffer == nullptr) return Continue;
    dataBuffer[0] = '\0';
    return ReturnValue;
}

HostResult NumberValue(char* dataBuffer, std::int64_t value) {
    if (dataBuffer == nullptr) return Continue;
    FormatIntoBuffer(dataBuffer, "%I64i", value);
    return ReturnValue;
}

std::int32_t ParseIntegerArgument(const char* dataBuffer) {
    // A text that fills the host's buffer has no terminator inside it: it ends at the capacity.
    const char* text = dataBuffer;
    const char* end = dataBuffer + HostBufferCapacity();
    while (text != end && IsWhiteSpace(*text)) ++text;
    bool negative = text != end && *text == '-';
    if (text != end && (*text == '+' || *text == '-')) ++text;
    // Unsigned arithmetic wraps exactly as the 32-bit two's-complement value should.
    std::uint32_t value = 0;
    for (; text != end && *text >= '0' && *text <= '9'; ++text)
        value = value * 10u + static_cast<std::uint32_t>(*text - '0');
    if (negative) value = 0u - value;
    return static_cast<std::int32_t>(value);
}
