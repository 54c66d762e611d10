// Reads a fuzz input as a stream of small values, and stops a run whose property fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

struct FuzzInput {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t position = 0;
};

// Past the end every value reads as zero bytes, so any input decodes to something.
inline std::uint8_t TakeByte(FuzzInput& input) {
    return input.position < input.size ? input.data[input.position++] : 0;
}

inline std::uint64_t TakeBits(FuzzInput& input, int bytes) {
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) value |= static_cast<std::uint64_t>(TakeByte(input)) << (8 * i);
    return value;
}

inline std::int32_t TakeInt32(FuzzInput& input) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(TakeBits(input, 4)));
}

inline std::int64_t TakeInt64(FuzzInput& input) {
    return static_cast<std::int64_t>(TakeBits(input, 8));
}

// A text of up to maxLength bytes, none of them zero (a zero byte would end it).
inline std::string TakeText(FuzzInput& input, std::size_t maxLength) {
    std::size_t length = TakeByte(input) % (maxLength + 1);
    std::string text;
    for (std::size_t i = 0; i < length && input.position < input.size; ++i) {
        std::uint8_t byte = TakeByte(input);
        text.push_back(static_cast<char>(byte == 0 ? '%' : byte));
    }
    return text;
}

// A broken property ends the run as a crash, so libFuzzer keeps the input.
inline void Require(bool holds, const char* property) {
    if (holds) return;
    std::fprintf(stderr, "property broken: %s\n", property);
    std::abort();
}
