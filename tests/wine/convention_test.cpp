// The export table and the calling convention, seen from the host's side.
#include "tests/wine/suite.h"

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
    EXPECT_EQ(nullptr, wine_host::ExportByOrdinal(tinderbolt, static_cast<int>(procedures::count) + 1));
}

// Callees of known conventions, to show that the frame check sees what it should.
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

template <typename Function>
FARPROC AsProcedure(Function* function) {
    return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(function));
}

TEST(FrameCheck, SeesArgumentsLeftOrOverRemovedAndBrokenRegisters) {
    struct Case {
        const char* callee;
        FARPROC procedure;
        std::int32_t result, stackOffset;
        bool kept;
    };
    const Case cases[] = {
        {"stdcall, six arguments", AsProcedure(RemovesSix), 3, 0, true},
        {"cdecl", AsProcedure(LeavesItsArguments), 2, -24, true},
        {"stdcall, five arguments", AsProcedure(RemovesFive), 1, -4, true},
        {"breaks EBX", AsProcedure(BreaksEbx), 1, 0, false},
    };
    const std::uint32_t arguments[6] = {1, 2, 3, 4, 5, 6};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.callee);
        wine_host::CallOutcome outcome = wine_host::CallWithArguments(c.procedure, arguments);
        EXPECT_EQ(c.result, outcome.result);
        EXPECT_EQ(c.stackOffset, outcome.stackOffset);
        EXPECT_EQ(c.kept, outcome.calleeSavedRegistersKept);
    }
}

// Every export called through its ordinal, with the player present and absent: the
// stack is where the caller had it before the six pushes, the callee-saved registers
// are kept, and the result is 1, 2 or 3.
void CallEveryExportByOrdinal() {
    for (const procedures::Procedure& row : procedures::all) {
        if (!procedures::TakesHostFrame(row)) continue;
        SCOPED_TRACE(row.name);
        DataBuffer buffer = MakeDataBuffer("1");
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

TEST_F(PlayerPresent, EveryExportKeepsTheStdcallFrame) {
    CallEveryExportByOrdinal();
}

TEST_F(PlayerAbsent, EveryExportKeepsTheStdcallFrame) {
    CallEveryExportByOrdinal();
}

// What one call did, for comparing two calls.
struct Observation {
    std::int32_t result;
    std::string buffer;
    std::vector<wine_host::PlayerMessage> log;
    std::vector<std::string> boxes;
};

TEST_F(PlayerPresent, TheFourUnreadArgumentsChangeNothing) {
    const std::uint32_t zeros[4] = {0, 0, 0, 0};
    for (const procedures::Procedure& row : procedures::all) {
        if (!procedures::TakesHostFrame(row)) continue;
        if (std::string(row.name) == "Test") continue;  // free space may move between the two calls
        SCOPED_TRACE(row.name);
        Observation seen[2];
        for (int run = 0; run < 2; ++run) {
            const std::uint32_t* unread = run == 0 ? zeros : wine_host::junkArguments;
            ASSERT_TRUE(wine_host::ControlStandin(standin, "clear"));
            wine_host::ClearBoxes();
            DataBuffer buffer = MakeDataBuffer("2");
            const std::uint32_t arguments[6] = {static_cast<std::uint32_t>(reinterpret_cast<ULONG_PTR>(ownerWindow)),
                                                unread[0],
                                                static_cast<std::uint32_t>(reinterpret_cast<ULONG_PTR>(buffer.bytes.data())),
                                                unread[1], unread[2], unread[3]};
            wine_host::CallOutcome outcome = wine_host::CallWithArguments(wine_host::ExportByName(tinderbolt, row.name), arguments);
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
