// FormatIntoBuffer with each built-in format and arbitrary values, against the C
// library's printf given the standard spelling of the same format. A leading "%s"
// may be the buffer's own text, which must then be appended to, as the drive report does.
#include "fuzz/fuzz_input.h"
#include "host/frame.h"

#include <cinttypes>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Values {
    std::int32_t integers[4];
    std::int64_t counts[2];
    std::string texts[2];
};

// Calls write(builtInFormat, standardFormat, values...) with the chosen format.
template <typename Write>
void WithBuiltInFormat(unsigned which, const Values& v, const char* firstText, Write write) {
    const char* secondText = v.texts[1].c_str();
    switch (which % 7) {
    case 0: write("%i", "%" PRId32, v.integers[0]); break;
    case 1: write("%x", "%" PRIx32, static_cast<std::uint32_t>(v.integers[0])); break;
    case 2:
        write("%i.%i.%i.%i", "%" PRId32 ".%" PRId32 ".%" PRId32 ".%" PRId32, v.integers[0], v.integers[1],
              v.integers[2], v.integers[3]);
        break;
    case 3: write("%s", "%s", firstText); break;
    case 4: write("%i:%02i", "%" PRId32 ":%02" PRId32, v.integers[0], v.integers[1]); break;
    case 5: write("%s [Type: %s] ", "%s [Type: %s] ", firstText, secondText); break;
    default:
        write("%s [Disk Size: %I64i bytes] [Free Space: %I64i bytes] ",
              "%s [Disk Size: %" PRId64 " bytes] [Free Space: %" PRId64 " bytes] ", firstText, v.counts[0],
              v.counts[1]);
        break;
    }
}

bool TakesTextFirst(unsigned which) {
    return which % 7 == 3 || which % 7 == 5 || which % 7 == 6;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input{data, size};
    unsigned which = TakeByte(input);
    bool appendToOwnText = TakesTextFirst(which) && (TakeByte(input) & 1) != 0;
    Values values{};
    for (std::int32_t& integer : values.integers) integer = TakeInt32(input);
    for (std::int64_t& count : values.counts) count = TakeInt64(input);
    for (std::string& text : values.texts) text = TakeText(input, 255);
    const std::string& firstText = values.texts[0];

    // The expected text, with the buffer's own text already copied aside.
    std::string expected;
    WithBuiltInFormat(which, values, firstText.c_str(), [&](const char*, const char* standard, auto... arguments) {
        int length = std::snprintf(nullptr, 0, standard, arguments...);
        Require(length >= 0, "the reference formats");
        std::vector<char> text(static_cast<std::size_t>(length) + 1);
        std::snprintf(text.data(), text.size(), standard, arguments...);
        expected.assign(text.data(), static_cast<std::size_t>(length));
    });

    // Exactly the room the text needs: a byte written past its terminator is a heap overflow.
    std::size_t capacity = expected.size() + 1;
    std::unique_ptr<char[]> buffer(new char[capacity]);
    std::memset(buffer.get(), 0x5A, capacity);
    if (appendToOwnText) std::memcpy(buffer.get(), firstText.c_str(), firstText.size() + 1);
    const char* first = appendToOwnText ? buffer.get() : firstText.c_str();
    WithBuiltInFormat(which, values, first, [&](const char* builtIn, const char*, auto... arguments) {
        FormatIntoBuffer(buffer.get(), builtIn, arguments...);
    });

    Require(buffer[expected.size()] == '\0', "the text ends with a zero byte right after its last character");
    Require(std::memcmp(buffer.get(), expected.data(), expected.size()) == 0, "the text matches printf's");
    return 0;
}
