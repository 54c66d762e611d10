// The host's data buffer as both suites hand it to a procedure: the script's text at
// the front, a marker byte in every other place, and a copy of every byte as it was on
// entry, so that a stray write or a missing terminator shows. The native suite keeps
// its bytes in ordinary memory, the Wine suite where a host's would lie (above 4 GiB
// on x86-64).
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace data_buffer {

constexpr std::size_t capacity = 8192;  // larger than any output
constexpr char canaryByte = static_cast<char>(0xCD);

template <class Bytes>
struct DataBuffer {
    static constexpr std::size_t capacity = data_buffer::capacity;
    Bytes bytes;
    std::vector<char> onEntry;
    char* data() { return bytes.data(); }
};

// Marker bytes throughout, then text (and its terminator) at the front.
template <class Bytes>
void Fill(DataBuffer<Bytes>& buffer, const std::string& text) {
    buffer.bytes.assign(capacity, canaryByte);
    std::memcpy(buffer.bytes.data(), text.c_str(), text.size() + 1);
    buffer.onEntry.assign(buffer.bytes.begin(), buffer.bytes.end());
}

// The bytes before the first terminator (all of them when there is none).
template <class Container>
std::string TextIn(const Container& bytes) {
    const char* start = bytes.data();
    const char* end = static_cast<const char*>(std::memchr(start, '\0', bytes.size()));
    return std::string(start, end != nullptr ? end : start + bytes.size());
}

// The text that the buffer holds now, and the one that it held on entry.
template <class Bytes>
std::string TextOf(const DataBuffer<Bytes>& buffer) {
    return TextIn(buffer.bytes);
}
template <class Bytes>
std::string EntryTextOf(const DataBuffer<Bytes>& buffer) {
    return TextIn(buffer.onEntry);
}

// text with every byte outside printable ASCII (and the backslash) as \xNN.
inline std::string Printable(const std::string& text) {
    std::ostringstream out;
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7F && c != '\\') out << c;
        else out << "\\x" << std::hex << int(c) << std::dec;
    }
    return out.str();
}

// After Continue: every byte is what it was on entry.
template <class Bytes>
::testing::AssertionResult Unchanged(const DataBuffer<Bytes>& buffer) {
    for (std::size_t i = 0; i < buffer.bytes.size(); ++i)
        if (buffer.bytes[i] != buffer.onEntry[i])
            return ::testing::AssertionFailure() << "data buffer byte " << i << " changed from 0x" << std::hex
                                                 << int(static_cast<unsigned char>(buffer.onEntry[i])) << " to 0x"
                                                 << int(static_cast<unsigned char>(buffer.bytes[i])) << std::dec
                                                 << "; text now \"" << Printable(TextOf(buffer)) << "\"";
    return ::testing::AssertionSuccess();
}

// After ReturnValue or RunCommand: the text is exactly expected and every byte past
// its terminator is what it was on entry (the entry text's own bytes too).
template <class Bytes>
::testing::AssertionResult Holds(const DataBuffer<Bytes>& buffer, const std::string& expected) {
    std::string text = TextOf(buffer);
    if (text.size() == buffer.bytes.size()) return ::testing::AssertionFailure() << "no terminator in the data buffer";
    if (text != expected)
        return ::testing::AssertionFailure()
               << "data buffer holds \"" << Printable(text) << "\" (" << text.size() << " bytes), expected \""
               << Printable(expected) << "\" (" << expected.size() << " bytes)";
    for (std::size_t i = text.size() + 1; i < buffer.bytes.size(); ++i)
        if (buffer.bytes[i] != buffer.onEntry[i])
            return ::testing::AssertionFailure()
                   << "data buffer byte " << i << " past the terminator (at " << text.size() << ") was written";
    return ::testing::AssertionSuccess();
}

}  // namespace data_buffer
