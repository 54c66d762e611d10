// GetPlayingTitle and GetPlayingFile against a player whose answers and memory are
// arbitrary: any version, any answer to each text request (an address near the pages
// that hold the input's bytes, or any number), pages mapped or not, 32- or 64-bit, the
// emulator's claim or not, an ANSI or a UTF-8 host. Whatever comes, the call gives a
// value within the host's buffer and nothing past its terminator (well-formed UTF-8 for
// a UTF-8 host), every read stays within a page and within 2,048 characters' bytes,
// and no process handle or memory is left behind.
#include "fuzz/fuzz_input.h"
#include "host/frame.h"
#include "host/host_buffer.h"
#include "player/link.h"
#include "platform/simulated/world.h"

#include <cstring>
#include <vector>

namespace {

constexpr std::uint32_t textPages = 0x00420000;  // three pages of the input's bytes
constexpr std::size_t textBytes = 3 * sim::pageSize;
const LPARAM textRequests[] = {3034, 3031, 213, 214, 212, 211, 0xF00B};

bool IsWellFormedUtf8(const char* text) {
    for (const unsigned char* at = reinterpret_cast<const unsigned char*>(text); *at != 0;) {
        unsigned lead = *at;
        std::size_t length = lead < 0x80                    ? 1
                             : lead >= 0xC2 && lead <= 0xDF ? 2
                             : lead >= 0xE0 && lead <= 0xEF ? 3
                             : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                            : 0;
        if (length == 0) return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((at[k] & 0xC0) != 0x80) return false;
        at += length;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input{data, size};
    sim::Reset();
    sim::World& world = sim::TheWorld();
    std::uint8_t choice = TakeByte(input);
    ForgetHostHandshake();
    if ((choice & 1) != 0) {
        LOADINFO host{7 | (85u << 16), nullptr, TRUE, FALSE, 0, 900 + static_cast<DWORD>(TakeBits(input, 2) % 8192)};
        LoadDll(&host);
    }
    world.ansiCodePage = (choice & 2) != 0 ? sim::doubleByteCodePage : sim::westernCodePage;
    world.windowsIs64Bit = (choice & 4) != 0;
    world.playerIs64Bit = (choice & 8) != 0;
    sim::StartUnicodePlayer(u"1. Artist - Song - Winamp");
    world.defaultAnswer = (choice & 16) != 0 ? 1 : 0;
    sim::Answer(RequestVersion, 0, (choice & 32) != 0 ? 0x5092 : 0x2080);
    std::int32_t position = static_cast<std::int32_t>(TakeByte(input) % 4);
    sim::Answer(RequestPlaylistPosition, 0, position);
    for (LPARAM request : textRequests) {
        // Mostly an address within or beside the text pages, at any offset.
        std::int32_t answer = TakeByte(input) % 4 != 0
                                  ? static_cast<std::int32_t>(textPages - 64 + TakeBits(input, 2) % (textBytes + 128))
                                  : TakeInt32(input);
        WPARAM argument = request >= 211 && request <= 214 ? static_cast<WPARAM>(position) : 0;
        sim::Answer(request, argument, request == 0xF00B ? (answer & 1) : answer);
    }
    std::uint8_t mappedPages = TakeByte(input);
    std::vector<std::uint8_t> memory(textBytes, 0);
    for (std::size_t i = 0; i < textBytes && input.position < input.size; ++i) memory[i] = TakeByte(input);
    for (std::uint32_t page = 0; page < 3; ++page)
        if ((mappedPages >> page) & 1)
            sim::PutPlayerMemory(textPages + page * sim::pageSize, memory.data() + page * sim::pageSize, sim::pageSize);

    for (auto procedure : {GetPlayingTitle, GetPlayingFile}) {
        std::vector<char> buffer(HostBufferCapacity() + 64, '\x5A');
        world.memoryReads.clear();
        Require(procedure(nullptr, 0, buffer.data(), 0, 0, 0) == ReturnValue, "a value, whatever the player gives");
        std::size_t length = strnlen(buffer.data(), buffer.size());
        Require(length < HostBufferCapacity(), "the text and its terminator fit the host's buffer");
        for (std::size_t i = length + 1; i < buffer.size(); ++i)
            Require(buffer[i] == '\x5A', "nothing past the terminator");
        Require(!HostReadsUtf8() || IsWellFormedUtf8(buffer.data()), "well-formed UTF-8 for a UTF-8 host");
        std::size_t bytesRead = 0;
        for (const sim::World::MemoryRead& read : world.memoryReads) {
            Require(read.address % sim::pageSize + read.bytes <= sim::pageSize, "no read crosses a page");
            bytesRead += read.bytes;
        }
        Require(bytesRead <= 3 * 2 * 2048, "no text read beyond 2,048 characters (three texts at most)");
        Require(world.openProcessHandles.empty(), "every process handle closed");
        Require(world.liveAllocations == 0, "no memory held");
        Require(world.boxes.empty(), "no box");
    }
    return 0;
}
