// The export table and the calling convention, seen from the host's side.
#include "tests/wine/harness/suite.h"

#include <set>

namespace {

// Every row of the table written out by hand, not the library's own list.
TEST(ExportTable, EveryNameAndItsOrdinalGiveTheSameOwnProcedure) {
    std::set<FARPROC> found;
    for (const procedures::Procedure& row : procedures::all) {
        SCOPED_TRACE(row.name);
        FARPROC byName = wine_host::ExportByName(tinderbolt, row.name);
        ASSERT_NE(nullptr, byName);
        EXPECT_EQ(byName, wine_host::ExportByOrdinal(tinderbolt, row.ordinal));
        found.insert(byName);
        // Undecorated only: the stdcall decoration is not exported.
        const std::string decoration = "@" + std::to_string(row.argumentBytes);
        EXPECT_EQ(nullptr, wine_host::ExportByName(tinderbolt, (row.name + decoration).c_str()));
        EXPECT_EQ(nullptr, wine_host::ExportByName(tinderbolt, ("_" + std::string(row.name) + decoration).c_str()));
    }
    EXPECT_EQ(procedures::count, found.size());
    // Nothing past the highest ordinal (the table runs in order of ordinals).
    EXPECT_EQ(nullptr, wine_host::ExportByOrdinal(tinderbolt, procedures::all[procedures::count - 1].ordinal + 1));
}

// Callees of known conventions, to show that the frame check sees what it should.
template <typename Function>
FARPROC AsProcedure(Function* function) {
    return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(function));
}

struct FrameCase {
    const char* callee;
    FARPROC procedure;
    std::int32_t result, stackOffset;
    bool kept;
};

#ifdef _WIN64
// What the callee found in its six arguments, as the compiler reads them by the convention.
wine_host::HostArgument argumentsSeen[6];
std::int32_t KeepsTheConvention(wine_host::HostArgument a, wine_host::HostArgument b, wine_host::HostArgument c,
                                wine_host::HostArgument d, wine_host::HostArgument e, wine_host::HostArgument f) {
    const wine_host::HostArgument seen[6] = {a, b, c, d, e, f};
    for (int i = 0; i < 6; ++i) argumentsSeen[i] = seen[i];
    return 3;
}
extern "C" std::int32_t BreaksRbx();
extern "C" std::int32_t BreaksR12();
extern "C" std::int32_t BreaksXmm6();
extern "C" std::int32_t BreaksXmm15();
extern "C" std::int32_t RemovesEightBytes();
asm(R"(
    .text
BreaksRbx:
    xor %ebx, %ebx
    mov $1, %eax
    ret
BreaksR12:
    inc %r12
    mov $1, %eax
    ret
BreaksXmm6:
    pxor %xmm6, %xmm6
    mov $1, %eax
    ret
BreaksXmm15:
    pinsrw $7, %eax, %xmm15
    mov $1, %eax
    ret
RemovesEightBytes:
    mov $2, %eax
    ret $8
)");

const FrameCase frameCases[] = {
    {"keeps the convention", AsProcedure(KeepsTheConvention), 3, 0, true},
    {"removes 8 bytes on return", AsProcedure(RemovesEightBytes), 2, 8, true},
    {"breaks RBX", AsProcedure(BreaksRbx), 1, 0, false},
    {"breaks R12", AsProcedure(BreaksR12), 1, 0, false},
    {"breaks XMM6", AsProcedure(BreaksXmm6), 1, 0, false},
    {"breaks the top word of XMM15", AsProcedure(BreaksXmm15), 1, 0, false},
};
#else
extern "C" std::int32_t __cdecl LeavesItsArguments(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                                                   std::uint32_t, std::uint32_t) {
    return 2;
}
std::int32_t WINAPI RemovesSix(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                               std::uint32_t) {
    return 3;
}
std::int32_t WINAPI RemovesFive(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {
    return 1;
}
extern "C" std::int32_t WINAPI BreaksEbx();
asm(R"(
    .text
_BreaksEbx@0:
    xor %ebx, %ebx
    mov $1, %eax
    ret $24
)");

const FrameCase frameCases[] = {
    {"stdcall, six arguments", AsProcedure(RemovesSix), 3, 0, true},
    {"cdecl", AsProcedure(LeavesItsArguments), 2, -24, true},
    {"stdcall, five arguments", AsProcedure(RemovesFive), 1, -4, true},
    {"breaks EBX", AsProcedure(BreaksEbx), 1, 0, false},
};
#endif

TEST(FrameCheck, SeesArgumentsLeftOrOverRemovedAndBrokenRegisters) {
    const wine_host::HostArgument arguments[6] = {1, 2, 3, 4, 5, 6};
    for (const FrameCase& c : frameCases) {
        SCOPED_TRACE(c.callee);
        wine_host::CallOutcome outcome = wine_host::CallWithArguments(c.procedure, arguments);
        EXPECT_EQ(c.result, outcome.result);
        EXPECT_EQ(c.stackOffset, outcome.stackOffset);
        EXPECT_EQ(c.kept, outcome.calleeSavedRegistersKept);
    }
}

#ifdef _WIN64
// The six arguments reach the callee whole, in their places: RCX, RDX, R8, R9, then
// the two stack slots above the shadow space.
TEST(FrameCheck, PassesSixFullWidthArgumentsByTheConvention) {
    const wine_host::HostArgument arguments[6] = {0x1111111100000001, 0x2222222200000002, 0x3333333300000003,
                                                  0x4444444400000004, 0x5555555500000005, 0x6666666600000006};
    for (wine_host::HostArgument& seen : argumentsSeen) seen = 0;
    wine_host::CallOutcome outcome = wine_host::CallWithArguments(AsProcedure(KeepsTheConvention), arguments);
    EXPECT_EQ(3, outcome.result);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(arguments[i], argumentsSeen[i]) << "argument " << i + 1;
}
#endif

// Every export called through its ordinal, with the player present and absent: the
// stack is where the caller had it before the call (on i386, before the six pushes),
// the callee-saved registers are kept, and the result is 1, 2 or 3.
void CallEveryExportByOrdinal() {
    for (const procedures::Procedure& row : procedures::all) {
        if (!procedures::TakesHostFrame(row)) continue;
        SCOPED_TRACE(row.name);
        DataBuffer buffer;
        Fill(buffer, "1");
        wine_host::CallOutcome outcome = wine_host::CallLikeHost(wine_host::ExportByOrdinal(tinderbolt, row.ordinal),
                                                                 ownerWindow, buffer.bytes.data());
        EXPECT_EQ(0, outcome.stackOffset);
        EXPECT_TRUE(outcome.calleeSavedRegistersKept);
        EXPECT_TRUE(outcome.result >= 1 && outcome.result <= 3) << "returned " << outcome.result;
        if (outcome.result == Continue) {
            EXPECT_TRUE(Unchanged(buffer));
        }
    }
}

TEST_F(PlayerPresent, EveryExportKeepsTheCallingConvention) {
    CallEveryExportByOrdinal();
}

TEST_F(PlayerAbsent, EveryExportKeepsTheCallingConvention) {
    CallEveryExportByOrdinal();
}

// What one call did, for comparing two calls.
struct Observation {
    std::int32_t result;
    std::string buffer;
    std::vector<wine_host::PlayerMessage> log;
    std::vector<std::string> boxes;
};

TEST_F(PlayerPresent, TheThreeUnreadArgumentsAndNopauseFalseChangeNothing) {
    const wine_host::HostArgument zeros[4] = {0, 0, 0, 0};
    for (const procedures::Procedure& row : procedures::all) {
        if (!procedures::TakesHostFrame(row)) continue;
        if (std::string(row.name) == "Test") continue;  // free space may move between the two calls
        SCOPED_TRACE(row.name);
        // Its first call with a template answers the line, the next ones only a change: both runs see none.
        if (std::string(row.name) == "NowPlayingIfChanged") CallProcedure(row.name, "2");
        Observation seen[2];
        for (int run = 0; run < 2; ++run) {
            const wine_host::HostArgument* unread = run == 0 ? zeros : wine_host::junkArguments;
            ASSERT_TRUE(wine_host::ControlStandin(standin, "clear"));
            wine_host::ClearBoxes();
            DataBuffer buffer;
            Fill(buffer, "2");
            const wine_host::HostArgument arguments[6] = {
                reinterpret_cast<wine_host::HostArgument>(ownerWindow),
                unread[0],
                reinterpret_cast<wine_host::HostArgument>(buffer.bytes.data()),
                unread[1],
                unread[2],
                unread[3]};
            wine_host::CallOutcome outcome =
                wine_host::CallWithArguments(wine_host::ExportByName(tinderbolt, row.name), arguments);
            seen[run].result = outcome.result;
            seen[run].buffer.assign(buffer.bytes.begin(), buffer.bytes.end());
            seen[run].log = Log();
            for (const wine_host::CapturedBox& box : wine_host::CapturedBoxes()) seen[run].boxes.push_back(box.text);
        }
        EXPECT_EQ(seen[0].result, seen[1].result);
        EXPECT_TRUE(seen[0].buffer == seen[1].buffer);
        EXPECT_TRUE(LogIs(seen[0].log, seen[1].log));
        EXPECT_EQ(seen[0].boxes, seen[1].boxes);
    }
    ShowWindow(standin.window, SW_HIDE);
}

}  // namespace
