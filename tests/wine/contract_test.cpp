// The host's contract under Wine: reads that stay within the host's buffer, one box
// at a time in the whole process, and UnloadDll.
#include "tests/wine/harness/suite.h"

#include <cstring>
#include <vector>

namespace {

// A buffer of capacity bytes that ends right where a no-access page begins: a read of
// one byte past it faults.
struct GuardedBuffer {
    char* pages = nullptr;
    char* bytes = nullptr;
    explicit GuardedBuffer(std::size_t capacity) {
        SYSTEM_INFO system;
        GetSystemInfo(&system);
        std::size_t page = system.dwPageSize;
        std::size_t usable = (capacity + page - 1) / page * page;
        pages = static_cast<char*>(VirtualAlloc(nullptr, usable + page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD former;
        if (pages == nullptr || !VirtualProtect(pages + usable, page, PAGE_NOACCESS, &former)) return;
        bytes = pages + usable - capacity;
    }
    ~GuardedBuffer() { VirtualFree(pages, 0, MEM_RELEASE); }
};

// 900 bytes of '7' and no terminator: every procedure that reads a number reads it up to the
// capacity (900 without a handshake) and sends what those digits give, modulo 2^32.
TEST_F(PlayerPresent, ANumberThatFillsTheBufferIsReadUpToTheNoAccessPageAndNoFurther) {
    constexpr std::size_t capacity = 900;
    std::uint32_t sevens = 0;
    for (std::size_t i = 0; i < capacity; ++i) sevens = sevens * 10u + 7u;
    for (const procedures::Procedure& row : procedures::all) {
        if (!procedures::TakesHostFrame(row) || !row.readsBuffer) continue;
        SCOPED_TRACE(row.name);
        GuardedBuffer buffer(capacity);
        ASSERT_NE(nullptr, buffer.bytes) << "no guarded buffer: " << GetLastError();
        std::memset(buffer.bytes, '7', capacity);
        ASSERT_TRUE(wine_host::ControlStandin(standin, "clear"));
        FARPROC procedure = wine_host::ExportByName(tinderbolt, row.name);
        ASSERT_NE(nullptr, procedure);
        wine_host::CallOutcome outcome = wine_host::CallLikeHost(procedure, ownerWindow, buffer.bytes);
        EXPECT_EQ(static_cast<std::int32_t>(row.withPlayer), outcome.result);
        EXPECT_TRUE(LogIs(ExpectedLog(row, static_cast<std::int32_t>(sevens)), Log()));
    }
    EXPECT_TRUE(ErrorBoxes(notRunningText, 0));
}

// A call on a thread of its own, as hosts that run procedures on worker threads make.
// Made directly, not through the call thunk, which keeps the stack pointer of one call
// at a time.
typedef std::int32_t(WINAPI* HostProcedure)(HWND, HWND, char*, char*, BOOL, BOOL);

struct ThreadCall {
    FARPROC procedure;
    std::vector<char> buffer;
    std::int32_t result;
};

DWORD WINAPI RunThreadCall(void* parameter) {
    ThreadCall& call = *static_cast<ThreadCall*>(parameter);
    HostProcedure procedure = reinterpret_cast<HostProcedure>(reinterpret_cast<void*>(call.procedure));
    call.result = procedure(ownerWindow, nullptr, call.buffer.data(), nullptr, FALSE, FALSE);
    return 0;
}

BOOL CALLBACK PressOkOn(HWND window, LPARAM) {
    PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return TRUE;
}

// True when handle was signalled within waitMs.
bool WaitPumping(HANDLE handle, DWORD waitMs) {
    DWORD start = GetTickCount();
    for (;;) {
        DWORD waited = GetTickCount() - start;
        if (waited >= waitMs) return WaitForSingleObject(handle, 0) == WAIT_OBJECT_0;
        if (MsgWaitForMultipleObjects(1, &handle, FALSE, waitMs - waited, QS_SENDMESSAGE) == WAIT_OBJECT_0) return true;
        MSG message;
        PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);  // handles the sent ones
    }
}

// Calls name with text on another thread; false when it has not returned within waitMs,
// which a box of its own would keep it from (that box is then pressed, so the suite goes on).
bool ReturnsOnAnotherThread(const char* name, const std::string& text, DWORD waitMs, std::int32_t* result) {
    ThreadCall call{wine_host::ExportByName(tinderbolt, name), std::vector<char>(DataBuffer::capacity, 0), 0};
    std::memcpy(call.buffer.data(), text.c_str(), text.size() + 1);
    DWORD threadId = 0;
    HANDLE thread = CreateThread(nullptr, 0, RunThreadCall, &call, 0, &threadId);
    if (thread == nullptr) return false;
    // This thread pumps its messages meanwhile: a box on the other thread owned by this
    // thread's window sends it messages.
    bool returned = WaitPumping(thread, waitMs);
    while (!WaitPumping(thread, 100)) EnumThreadWindows(threadId, PressOkOn, 0);
    CloseHandle(thread);
    *result = call.result;
    return returned;
}

// With this thread's not-running box open, calls on a second thread that would each show
// a box show none and return; once it is closed, the second thread's box shows again.
TEST_F(PlayerAbsent, AnotherThreadShowsNoBoxWhileOneIsOpen) {
    const struct {
        const char* name;
        const char* text;
        std::int32_t result;
    } calls[] = {{"Play", "", Continue}, {"RawCommand", "0", Continue}, {"About", "", RunCommand}};
    wine_host::BoxActions() = {[&] {
        for (const auto& c : calls) {
            std::int32_t result = 0;
            EXPECT_TRUE(ReturnsOnAnotherThread(c.name, c.text, 5000, &result)) << c.name << " showed a second box";
            EXPECT_EQ(c.result, result) << c.name;
        }
    }};
    Control("Play");
    EXPECT_TRUE(ErrorBoxes(notRunningText, 1));
    std::int32_t result = 0;
    EXPECT_FALSE(ReturnsOnAnotherThread("Play", "", 1000, &result)) << "no box once the first was closed";
}

// ---- UnloadDll -----------------------------------------------------------------------

int AskUnload(int timeout) {
    FARPROC unload = wine_host::ExportByName(tinderbolt, "UnloadDll");
    EXPECT_NE(nullptr, unload);
    if (unload == nullptr) return -1;
    return reinterpret_cast<int(WINAPI*)(int)>(reinterpret_cast<void*>(unload))(timeout);
}

// 0 and 2 always let it go; 1 only when no library box is open and no call waits on the
// player, on any thread.
TEST_F(PlayerAbsent, UnloadDllKeepsTheLibraryWhileABoxIsOpen) {
    EXPECT_EQ(1, AskUnload(0));
    EXPECT_EQ(1, AskUnload(1));
    EXPECT_EQ(1, AskUnload(2));
    int answers[3] = {-1, -1, -1};
    wine_host::BoxActions() = {[&] {
        for (int timeout = 0; timeout < 3; ++timeout) answers[timeout] = AskUnload(timeout);
    }};
    Control("Play");
    EXPECT_TRUE(ErrorBoxes(notRunningText, 1));
    EXPECT_EQ(1, answers[0]);
    EXPECT_EQ(0, answers[1]);
    EXPECT_EQ(1, answers[2]);
    EXPECT_EQ(1, AskUnload(1));
}

// A quiet call on another thread waits up to 2 s for a hung player; meanwhile the
// library stays.
TEST_F(PlayerPresent, UnloadDllKeepsTheLibraryWhileACallWaitsOnThePlayer) {
    ASSERT_TRUE(wine_host::ControlStandin(standin, "hang 5000"));
    ThreadCall call{wine_host::ExportByName(tinderbolt, "GetVolume"), std::vector<char>(DataBuffer::capacity, 0), 0};
    HANDLE thread = CreateThread(nullptr, 0, RunThreadCall, &call, 0, nullptr);
    ASSERT_NE(nullptr, thread);
    // Asked until the call is waiting, however late a loaded machine starts the thread:
    // once it waits, it waits about 2 s.
    int answer = 1;
    while (answer != 0 && WaitForSingleObject(thread, 1) == WAIT_TIMEOUT) answer = AskUnload(1);
    EXPECT_EQ(0, answer) << "the call ended before UnloadDll(1) kept the library";
    EXPECT_EQ(1, AskUnload(2));
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 60000));
    CloseHandle(thread);
    EXPECT_EQ(1, AskUnload(1));
    ASSERT_TRUE(wine_host::ControlStandin(standin, "clear"));  // waits out the rest of the hang
}

// ---- nopause -------------------------------------------------------------------------

// With no player, nothing registered and nopause TRUE, no procedure shows a box (the
// not-running box, the launch failure, About's) and each returns what it would.
TEST_F(PlayerAbsent, WithNopauseNoProcedureShowsABox) {
    for (const procedures::Procedure& row : procedures::all) {
        if (!procedures::TakesHostFrame(row)) continue;
        SCOPED_TRACE(row.name);
        wine_host::ClearBoxes();
        DataBuffer buffer;
        Fill(buffer, std::string(row.name) == "RawCommand" ? "0" : "2");
        wine_host::CallOutcome outcome =
            wine_host::CallWithNopause(wine_host::ExportByName(tinderbolt, row.name), ownerWindow, buffer.bytes.data());
        EXPECT_EQ(static_cast<std::int32_t>(row.withoutPlayer), outcome.result);
        if (outcome.result == Continue) {
            EXPECT_TRUE(Unchanged(buffer));
        }
        EXPECT_TRUE(ErrorBoxes("", 0));
    }
}

}  // namespace
