// What a 64-bit host meets and a 32-bit one doesn't: the player is still a 32-bit
// program in a process of its own, the host's buffer may lie anywhere in a 64-bit
// address space, and the load handshake's structure holds a pointer-wide window.
#include "tests/wine/harness/suite.h"

#include <cstring>

namespace {

TEST(X86_64Host, DataBuffersLieAbove4GiB) {
    // So that the suite would see an address that the library cut to 32 bits.
    DataBuffer buffer;
    Fill(buffer, "");
    EXPECT_GT(reinterpret_cast<std::uintptr_t>(buffer.bytes.data()), std::uintptr_t{0xFFFFFFFF});
}

TEST_F(PlayerPresent, ThePlayerIsA32BitProcessAndTheHostA64BitOne) {
    BOOL playerIsWow64 = FALSE, hostIsWow64 = TRUE;
    ASSERT_TRUE(IsWow64Process(standin.process.hProcess, &playerIsWow64));
    ASSERT_TRUE(IsWow64Process(GetCurrentProcess(), &hostIsWow64));
    EXPECT_TRUE(playerIsWow64) << "the stand-in runs as a 64-bit process";
    EXPECT_FALSE(hostIsWow64);
}

// The address range of a loaded module, from its own headers.
bool IsWithin(HMODULE module, void* address) {
    auto base = reinterpret_cast<const unsigned char*>(module);
    auto dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    auto nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    auto at = static_cast<const unsigned char*>(address);
    return at >= base && at < base + nt->OptionalHeader.SizeOfImage;
}

// x86-64 Windows walks a thread's stack by each function's unwind table: exception
// dispatch, debuggers and crash reports do. A walk begun in the host's own code while a
// procedure's box is open must get through the library's frames back to the host.
TEST_F(WineTest, AStackWalkFromInsideABoxGetsThroughTheLibraryToItsCaller) {
    void* frames[62] = {};
    USHORT count = 0;
    wine_host::BoxActions().push_back([&] { count = RtlCaptureStackBackTrace(0, 62, frames, nullptr); });
    CallResult call = CallProcedure("About");
    EXPECT_EQ(RunCommand, call.result);
    ASSERT_GT(count, 0) << "no box or no walk";
    HMODULE host = GetModuleHandleA(nullptr);
    int lastInLibrary = -1;
    for (int i = 0; i < count; ++i)
        if (IsWithin(tinderbolt, frames[i])) lastInLibrary = i;
    ASSERT_GE(lastInLibrary, 0) << "the walk of " << count << " frames never reached the library";
    ASSERT_LT(lastInLibrary + 1, count) << "the walk ended in the library";
    // The frame after the library's is the call thunk's, in this program.
    EXPECT_TRUE(IsWithin(host, frames[lastInLibrary + 1]))
        << "the walk left the library for " << frames[lastInLibrary + 1];
}

// The handshake's structure as a 64-bit host lays it out, written field by field at
// the offsets of its natural layout rather than through the library's own type.
struct HostLoadInfo {
    static constexpr std::size_t size = 32;
    alignas(8) unsigned char bytes[size];  // as aligned as the host's own structure
};
HostLoadInfo LoadInfoOf(DWORD version, HWND window, DWORD beta, DWORD bytes) {
    HostLoadInfo info = {};
    const BOOL keep = TRUE, unicode = FALSE;
    std::memcpy(info.bytes + 0, &version, 4);
    std::memcpy(info.bytes + 8, &window, 8);  // mHwnd: 8 bytes, 8-aligned, after 4 of padding
    std::memcpy(info.bytes + 16, &keep, 4);
    std::memcpy(info.bytes + 20, &unicode, 4);
    std::memcpy(info.bytes + 24, &beta, 4);
    std::memcpy(info.bytes + 28, &bytes, 4);
    return info;
}

DWORD HostVersion(DWORD major, DWORD minor) {
    return major | minor << 16;
}

class Handshake : public PlayerPresent {
protected:
    // Hands info to LoadDll through the call thunk, which checks the registers on the way.
    void HandOver(HostLoadInfo& info) {
        FARPROC loadDll = wine_host::ExportByName(tinderbolt, "LoadDll");
        ASSERT_NE(nullptr, loadDll);
        const wine_host::HostArgument arguments[6] = {reinterpret_cast<wine_host::HostArgument>(info.bytes)};
        wine_host::CallOutcome outcome = wine_host::CallWithArguments(loadDll, arguments);
        EXPECT_EQ(0, outcome.stackOffset);
        EXPECT_TRUE(outcome.calleeSavedRegistersKept);
    }
    // A host older than 6.32 makes the handshake that leaves the library as it was
    // loaded: 900 bytes of ANSI text, as the rest of the suite expects.
    void TearDown() override {
        HostLoadInfo old = LoadInfoOf(HostVersion(6, 0), ownerWindow, 0, 0);
        HandOver(old);
        PlayerPresent::TearDown();
    }
};

TEST_F(Handshake, ReadsTheBufferSizeWhereA64BitHostPutsIt) {
    // mBeta differs from mBytes, so that a field read at a 32-bit layout's offset shows.
    HostLoadInfo info = LoadInfoOf(HostVersion(7, 85), ownerWindow, 1500, 1000);
    HandOver(info);
    ASSERT_TRUE(wine_host::ControlStandin(standin, "title " + std::string(3000, 'x')));
    CallResult call = CallProcedure("GetTrackName");
    EXPECT_EQ(ReturnValue, call.result);
    EXPECT_TRUE(Holds(call.buffer, std::string(999, 'x')));
}

}  // namespace
