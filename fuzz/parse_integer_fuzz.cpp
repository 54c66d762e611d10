// ParseIntegerArgument on arbitrary text, against a reference written from its rules
// alone: the six white-space bytes, at most one sign, decimal digits modulo 2^32.
#include "fuzz/fuzz_input.h"
#include "host/host_buffer.h"

#include <cstring>
#include <memory>

namespace {

bool IsOneOfTheSixWhiteSpaceBytes(unsigned char byte) {
    static const unsigned char whiteSpace[] = {0x20, 0x09, 0x0A, 0x0B, 0x0C, 0x0D};
    return std::memchr(whiteSpace, byte, sizeof whiteSpace) != nullptr;
}

std::int32_t ReferenceParse(const unsigned char* text) {
    std::size_t i = 0;
    while (IsOneOfTheSixWhiteSpaceBytes(text[i])) ++i;
    bool negative = false;
    if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
    const std::uint64_t modulus = std::uint64_t{1} << 32;
    std::uint64_t value = 0;  // always below 2^32
    for (; text[i] >= '0' && text[i] <= '9'; ++i) value = (value * 10 + (text[i] - '0')) % modulus;
    if (negative) value = (modulus - value) % modulus;
    // The two's-complement reading of the 32 bits, without relying on a narrowing cast.
    std::int64_t signedValue = value >= (modulus >> 1)
                                   ? static_cast<std::int64_t>(value) - static_cast<std::int64_t>(modulus)
                                   : static_cast<std::int64_t>(value);
    return static_cast<std::int32_t>(signedValue);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Exactly sized, so a read past the terminator is a heap overflow.
    std::unique_ptr<unsigned char[]> text(new unsigned char[size + 1]);
    std::memcpy(text.get(), data, size);
    text[size] = '\0';
    std::int32_t parsed = ParseIntegerArgument(reinterpret_cast<const char*>(text.get()));
    Require(parsed == ReferenceParse(text.get()), "ParseIntegerArgument agrees with the reference");
    Require(std::memcmp(text.get(), data, size) == 0, "ParseIntegerArgument leaves its text as it was");
    return 0;
}
