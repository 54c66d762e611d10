// The three writers of host text on arbitrary texts (ANSI bytes, UTF-16 units, UTF-8
// bytes), in a host that reads ANSI (900 bytes, code page 1252 or the double-byte 932)
// or UTF-8 (900 to 1,411 bytes). The text never passes the capacity, its terminator
// included, nothing after the terminator is written, it is well-formed UTF-8 for a UTF-8
// host and ends on a whole character for a double-byte one, and it is the longest
// beginning of the whole text that fits. The remote-text writers give the same text
// with each control character (bytes 1 to 31 and 127 of the host's text) as a blank,
// and, from UTF-16, each line separator (U+0085, U+2028, U+2029) too.
#include "fuzz/fuzz_input.h"
#include "host/host_buffer.h"
#include "platform/simulated/world.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

enum class Writer { Ansi, Utf16, Utf8 };

// No input of 3,000 bytes gives more than 12,000 bytes of text, however large the host's
// buffer; a write past this many would be caught by the address sanitizer.
constexpr std::size_t largestBufferTried = 16384;

std::string Write(Writer writer, const std::string& narrow, const std::u16string& wide, bool remote = false) {
    std::size_t room = HostBufferCapacity() < largestBufferTried ? HostBufferCapacity() : largestBufferTried;
    std::vector<char> buffer(room + 64, '\x5A');
    std::size_t written = 0;
    if (writer == Writer::Ansi)
        written = remote ? WriteRemoteAnsiForHost(buffer.data(), narrow.c_str())
                         : WriteAnsiForHost(buffer.data(), narrow.c_str());
    if (writer == Writer::Utf16)
        written = remote ? WriteRemoteTextForHost(buffer.data(), wide.data(), wide.size())
                         : WriteUtf16ForHost(buffer.data(), wide.data(), wide.size());
    if (writer == Writer::Utf8) written = WriteUtf8ForHost(buffer.data(), narrow.c_str());
    Require(written < HostBufferCapacity(), "the text and its terminator fit the capacity");
    Require(buffer[written] == '\0' && std::strlen(buffer.data()) == written, "the count is the text's length");
    for (std::size_t i = written + 1; i < buffer.size(); ++i)
        Require(buffer[i] == '\x5A', "nothing past the terminator");
    return std::string(buffer.data(), written);
}

// Bytes of the UTF-8 sequence that starts with lead, or 0 when lead can't start one.
std::size_t Utf8SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

bool IsWellFormedUtf8(const std::string& text) {
    for (std::size_t at = 0; at < text.size();) {
        unsigned char lead = static_cast<unsigned char>(text[at]);
        std::size_t length = Utf8SequenceLength(lead);
        if (length == 0 || at + length > text.size()) return false;
        unsigned char second = length > 1 ? static_cast<unsigned char>(text[at + 1]) : 0x80;
        if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) || (lead == 0xF0 && second < 0x90) ||
            (lead == 0xF4 && second > 0x8F))
            return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[at + k]) & 0xC0) != 0x80) return false;
        at += length;
    }
    return true;
}

// Bytes of the character at text[at], in the host's encoding.
std::size_t CharacterLength(const std::string& text, std::size_t at, bool utf8) {
    unsigned char byte = static_cast<unsigned char>(text[at]);
    if (utf8) return Utf8SequenceLength(byte);
    return IsDBCSLeadByte(byte) && at + 1 < text.size() ? 2 : 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input{data, size};
    std::uint8_t choice = TakeByte(input);
    bool utf8Host = (choice & 1) != 0;
    sim::Reset();
    sim::TheWorld().ansiCodePage = (choice & 2) != 0 ? sim::doubleByteCodePage : sim::westernCodePage;
    Writer writer = static_cast<Writer>((choice >> 2) % 3);
    DWORD bytes = 900 + static_cast<DWORD>(TakeBits(input, 2) % 512);
    std::string narrow;
    std::u16string wide;
    while (input.position < input.size) {
        if (writer == Writer::Utf16) {
            wide.push_back(static_cast<char16_t>(TakeBits(input, 2)));
        } else {
            std::uint8_t byte = TakeByte(input);
            narrow.push_back(static_cast<char>(byte == 0 ? 'z' : byte));
        }
    }

    // The whole text, from a host with room for all of it.
    LOADINFO whole{utf8Host ? 7u | (84u << 16) : 6u | (32u << 16), nullptr, TRUE, FALSE, 0, 1u << 20};
    LoadDll(&whole);
    std::string all = Write(writer, narrow, wide);

    ForgetHostHandshake();
    LOADINFO host{7u | (84u << 16), nullptr, TRUE, FALSE, 0, bytes};
    if (utf8Host) LoadDll(&host);  // else no handshake: 900 bytes of ANSI
    std::string cut = Write(writer, narrow, wide);
    if (writer == Writer::Ansi) {
        // In UTF-8 and in every ANSI code page a control character is one byte of its own,
        // and no ANSI character is a line separator.
        std::string blanked = cut;
        for (char& c : blanked)
            if ((static_cast<unsigned char>(c) >= 1 && static_cast<unsigned char>(c) <= 31) || c == 127) c = ' ';
        Require(Write(writer, narrow, wide, true) == blanked, "a remote text is the text with its controls blanked");
    }
    if (writer == Writer::Utf16) {
        // A blank takes less room in UTF-8 than a line separator: the same writer on the text
        // blanked beforehand.
        std::u16string blanked = wide;
        for (char16_t& unit : blanked)
            if ((unit >= 1 && unit <= 31) || unit == 127 || unit == 0x85 || unit == 0x2028 || unit == 0x2029)
                unit = u' ';
        Require(Write(writer, narrow, wide, true) == Write(writer, narrow, blanked),
                "a remote text is the text with its controls and line separators blanked");
    }

    Require(all.compare(0, cut.size(), cut) == 0, "the text is a beginning of the whole text");
    if (utf8Host) Require(IsWellFormedUtf8(all) && IsWellFormedUtf8(cut), "UTF-8 hosts get well-formed UTF-8");
    // Walked from the start, the cut lands on a character boundary of the whole text.
    std::size_t at = 0;
    while (at < cut.size()) at += CharacterLength(all, at, utf8Host);
    Require(at == cut.size(), "the text ends on a whole character");
    if (cut.size() < all.size())
        Require(cut.size() + CharacterLength(all, cut.size(), utf8Host) > HostBufferCapacity() - 1,
                "the next character would not have fitted");
    return 0;
}
