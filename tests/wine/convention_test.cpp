// The export table and the calling convention, seen from the host's side.
#include "tests/wine/suite.h"

#include <set>

namespace {

struct Export {
    int ordinal;
    const char* name;
};

#define EXPORT_ROW(ordinal, name) {ordinal, #name},
const Export exports[] = {TINDERBOLT_EXPORTS(EXPORT_ROW)};
#undef EXPORT_ROW

TEST(ExportTable, EveryNameAndItsOrdinalGiveTheSameOwnProcedure) {
    ASSERT_EQ(sizeof exports / sizeof exports[0], 42u);
    std::set<FARPROC> procedures;
    for (const Export& e : exports) {
        SCOPED_TRACE(e.name);
        FARPROC byName = wine_host::ExportByName(tinderbolt, e.name);
        ASSERT_NE(byName, nullptr);
        EXPECT_EQ(wine_host::ExportByOrdinal(tinderbolt, e.ordinal), byName);
        procedures.insert(byName);
        // Undecorated only: the stdcall decoration is not exported.
        EXPECT_EQ(wine_host::ExportByName(tinderbolt, (std::string(e.name) + "@24").c_str()), nullptr);
        EXPECT_EQ(wine_host::ExportByName(tinderbolt, ("_" + std::string(e.name) + "@24").c_str()), nullptr);
    }
    EXPECT_EQ(procedures.size(), 42u);
    // The load handshake, with its one argument, is the 43rd.
    FARPROC loadDll = wine_host::ExportByName(tinderbolt, "LoadDll");
    EXPECT_NE(loadDll, nullptr);
    EXPECT_EQ(wine_host::ExportByOrdinal(tinderbolt, 43), loadDll);
    EXPECT_EQ(procedures.count(loadDll), 0u);
    EXPECT_EQ(wine_host::ExportByName(tinderbolt, "LoadDll@4"), nullptr);
    EXPECT_EQ(wine_host::ExportByOrdinal(tinderbolt, 44), nullptr);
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
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_EQ(outcome.stackOffset, c.stackOffset);
        EXPECT_EQ(outcome.calleeSavedRegistersKept, c.kept);
    }
}

// Every export called through its ordinal, with the player present and absent: the
// stack is where the caller had it before the six pushes, the callee-saved registers
// are kept, and the result is 1, 2 or 3.
void CallEveryExportByOrdinal() {
    for (const Export& e : exports) {
        SCOPED_TRACE(e.name);
        DataBuffer buffer = MakeDataBuffer("1");
        wine_host::CallOutcome outcome = wine_host::CallLikeHost(wine_host::ExportByOrdinal(tinderbolt, e.ordinal),
                                                                 ownerWindow, buffer.bytes.data());
        EXPECT_EQ(outcome.stackOffset, 0);
        EXPECT_TRUE(outcome.calleeSavedRegistersKept);
        EXPECT_TRUE(outcome.result >= 1 && outcome.result <= 3) << "returned " << outcome.result;
        if (outcome.result == Continue) {
            EXPECT_TRUE(Untouched(buffer));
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
    for (const Export& e : exports) {
        if (std::string(e.name) == "Test") continue;  // free space may move between the two calls
        SCOPED_TRACE(e.name);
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
            wine_host::CallOutcome outcome = wine_host::CallWithArguments(wine_host::ExportByName(tinderbolt, e.name), arguments);
            seen[run].result = outcome.result;
            seen[run].buffer.assign(buffer.bytes.begin(), buffer.bytes.end());
            seen[run].log = Log();
            for (const wine_host::CapturedBox& box : wine_host::CapturedBoxes()) seen[run].boxes.push_back(box.text);
        }
        EXPECT_EQ(seen[0].result, seen[1].result);
        EXPECT_TRUE(seen[0].buffer == seen[1].buffer);
        EXPECT_TRUE(LogIs(seen[1].log, seen[0].log));
        EXPECT_EQ(seen[0].boxes, seen[1].boxes);
    }
    ShowWindow(standin.window, SW_HIDE);
}

}  // namespace
