#include "host/frame.h"

#include <cstdarg>
#include <cstring>

namespace {

// Decimal digits of magnitude, written backwards from end; returns the first digit.
char* WriteDigitsBackwards(char* end, std::uint64_t magnitude) {
    do {
        *--end = static_cast<char>('0' + DivideInPlace(&magnitude, 10));
    } while (magnitude != 0);
    return end;
}

char* WriteSignedDecimal(char* out, std::int64_t value, int minimumWidth) {
    char digits[24];
    char* end = digits + sizeof digits;
    bool negative = value < 0;
    // Negating in unsigned arithmetic keeps INT64_MIN exact.
    std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    char* first = WriteDigitsBackwards(end, magnitude);
    int width = static_cast<int>(end - first) + (negative ? 1 : 0);
    if (negative) *out++ = '-';
    for (; width < minimumWidth; ++width) *out++ = '0';
    std::memcpy(out, first, static_cast<std::size_t>(end - first));
    return out + (end - first);
}

char* WriteHexadecimal(char* out, std::uint32_t value) {
    static const char hexDigits[] = "0123456789abcdef";
    char digits[8];
    char* end = digits + sizeof digits;
    char* first = end;
    do {
        *--first = hexDigits[value & 0xF];
        value >>= 4;
    } while (value != 0);
    std::memcpy(out, first, static_cast<std::size_t>(end - first));
    return out + (end - first);
}

bool StartsWith(const char* text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

}  // namespace

// In 32-bit steps of 32, 16 and 16 bits: on i686 a 64-bit division is a call into
// libgcc, whose helpers bring unwind tables into a DLL that has none of its own.
std::uint32_t DivideInPlace(std::uint64_t* value, std::uint32_t divisor) {
    std::uint32_t high = static_cast<std::uint32_t>(*value >> 32);
    std::uint32_t low = static_cast<std::uint32_t>(*value);
    std::uint32_t middle = (high % divisor) << 16 | low >> 16;  // below divisor << 16
    std::uint32_t bottom = (middle % divisor) << 16 | (low & 0xFFFF);
    *value = static_cast<std::uint64_t>(high / divisor) << 32 | (middle / divisor) << 16 | bottom / divisor;
    return bottom % divisor;
}

std::int64_t DivideTowardZero(std::int64_t value, std::uint32_t divisor) {
    // Negating in unsigned arithmetic keeps INT64_MIN exact.
    std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    DivideInPlace(&magnitude, divisor);
    return static_cast<std::int64_t>(value < 0 ? 0 - magnitude : magnitude);
}

void FormatIntoBuffer(char* buffer, const char* format, ...) {
    va_list values;
    va_start(values, format);
    char* out = buffer;
    for (const char* f = format; *f != '\0';) {
        if (*f != '%') {
            *out++ = *f++;
        } else if (StartsWith(f, "%s")) {
            const char* text = va_arg(values, const char*);
            std::size_t length = std::strlen(text);
            // The buffer's own text standing where it would be copied to is already in place.
            if (text != out) std::memmove(out, text, length);
            out += length;
            f += 2;
        } else if (StartsWith(f, "%i")) {
            out = WriteSignedDecimal(out, va_arg(values, std::int32_t), 0);
            f += 2;
        } else if (StartsWith(f, "%02i")) {
            out = WriteSignedDecimal(out, va_arg(values, std::int32_t), 2);
            f += 4;
        } else if (StartsWith(f, "%x")) {
            out = WriteHexadecimal(out, static_cast<std::uint32_t>(va_arg(values, std::int32_t)));
            f += 2;
        } else if (StartsWith(f, "%I64i")) {
            out = WriteSignedDecimal(out, va_arg(values, std::int64_t), 0);
            f += 5;
        } else {
            *out++ = *f++;  // not a directive of ours: copied as it stands
        }
    }
    *out = '\0';
    va_end(values);
}

bool OnHostsOwnThread(HWND ownerWindow) {
    DWORD windowThread = GetWindowThreadProcessId(ownerWindow, nullptr);
    return windowThread == 0 || windowThread == GetCurrentThreadId();
}

// The DLL's entry point itself, with no C runtime start-up before it: the library has
// nothing of its own to set up or release.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, void*) {
    return TRUE;
}
