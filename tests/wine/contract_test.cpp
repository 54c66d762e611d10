// The host's contract under Wine: reads that stay within the host's buffer, one box
// at a time in the whole process, and UnloadDll.
#include "tests/wine/suite.h"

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
        EXPECT_TRUE(LogIs(MessagesOf(row, static_cast<std::int32_t>(sevens)), Log()));
    }
    EXPECT_TRUE(ErrorBoxes(notRunningText, 0));
}

}  // namespace
