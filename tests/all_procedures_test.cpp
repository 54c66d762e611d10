// What holds for all exports alike: the result codes, the buffer on Continue,
// and indifference to the arguments that are never read.
#include "expect.h"

#include <set>
#include <sstream>

namespace {

using namespace expect;

// The host's six-argument exports, in the table's order.
std::vector<const procedures::Procedure*> HostFrameRows() {
    std::vector<const procedures::Procedure*> rows;
    for (const procedures::Procedure& row : procedures::all)
        if (procedures::TakesHostFrame(row)) rows.push_back(&row);
    return rows;
}

HostResult ExpectedResult(const procedures::Procedure& row, bool playerRunning) {
    return static_cast<HostResult>(playerRunning ? row.withPlayer : row.withoutPlayer);
}

// A machine on which everything works; the script's text is a number for the four readers.
void PrepareWorld(bool playerRunning, DataBuffer& buffer) {
    sim::Reset();
    playerWindow = nullptr;
    sim::World& world = sim::TheWorld();
    world.drives = {{"C:\\", DRIVE_FIXED, true, 1, 200, 100}};
    world.addresses = {{127, 0, 0, 1}};
    world.defaultAnswer = 5;
    if (playerRunning) sim::StartPlayer("4. Someone - Something - Winamp");
    Fill(buffer, "12");
}

// Everything that a call did that can be seen from outside, as text.
std::string Observed(int result, const DataBuffer& buffer) {
    const sim::World& world = sim::TheWorld();
    std::ostringstream out;
    out << "result " << result << "\nlog:\n" << sim::FormatLog(world.log);
    for (const sim::MessageBoxRecord& box : world.boxes)
        out << "box " << box.owner << " \"" << box.text << "\" \"" << box.caption << "\" " << box.style << "\n";
    for (const sim::ShellRequest& request : world.shellRequests)
        out << "shell " << request.parent << " " << request.verb << " " << request.file << " " << request.showCommand
            << "\n";
    for (const sim::Window& window : world.windows) out << "window " << window.visible << window.open << "\n";
    out << "sockets " << world.startupCalls << "/" << world.cleanupCalls << " heap " << world.liveAllocations << "\n";
    out << "buffer \"" << buffer.bytes.data() << "\" canary "
        << (Unchanged(buffer) ? "intact" : "written") << "\n";
    return out.str();
}

// The library's own list against the table written out by hand.
TEST(Exports, AreTheTablesProceduresAtTheirOrdinals) {
    std::vector<const procedures::Procedure*> rows = HostFrameRows();
    ASSERT_EQ(rows.size(), sizeof exports / sizeof exports[0]);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i]->ordinal, exports[i].ordinal) << rows[i]->name;
        EXPECT_STREQ(rows[i]->name, exports[i].name) << "ordinal " << rows[i]->ordinal;
    }
}

TEST(Exports, TheTableRunsFromOrdinalOneWithoutAGapOrATwiceUsedName) {
    std::set<std::string> names;
    for (std::size_t i = 0; i < procedures::count; ++i) {
        EXPECT_EQ(static_cast<int>(i + 1), procedures::all[i].ordinal);
        EXPECT_TRUE(names.insert(procedures::all[i].name).second) << procedures::all[i].name;
    }
    EXPECT_GE(procedures::count, 42u);
}

TEST(Exports, ResultIsAlwaysOneOfTheThreeAndContinueLeavesTheBufferAsItWas) {
    HWND owner = reinterpret_cast<HWND>(std::uintptr_t{0x7770});
    DataBuffer buffer;
    for (bool playerRunning : {false, true}) {
        for (const procedures::Procedure* row : HostFrameRows()) {
            SCOPED_TRACE(std::string(row->name) + (playerRunning ? ", player running" : ", player absent"));
            PrepareWorld(playerRunning, buffer);
            HostResult result = CallProcedure(ProcedureOf(*row), owner, buffer);
            EXPECT_EQ(ExpectedResult(*row, playerRunning), result);
            if (result == Continue)
                EXPECT_TRUE(Unchanged(buffer));
            else
                EXPECT_TRUE(Holds(buffer, buffer.bytes.data()));  // nothing past the output's end
            for (const sim::MessageBoxRecord& box : sim::TheWorld().boxes) EXPECT_EQ(owner, box.owner);
            EXPECT_EQ(0, sim::TheWorld().liveAllocations);
        }
    }
}

TEST(Exports, ArgumentsTwoFourFiveAndSixChangeNothing) {
    HWND owner = reinterpret_cast<HWND>(std::uintptr_t{0x7770});
    HWND junkWindow = reinterpret_cast<HWND>(std::uintptr_t{0xDEADBEEF});
    char* junkText = reinterpret_cast<char*>(~std::uintptr_t{0});
    const BOOL junkFlags[] = {static_cast<BOOL>(0x80000000u), static_cast<BOOL>(0xDEADBEEF)};
    DataBuffer buffer;
    for (bool playerRunning : {false, true}) {
        for (const Export& e : exports) {
            SCOPED_TRACE(std::string(e.name) + (playerRunning ? ", player running" : ", player absent"));
            PrepareWorld(playerRunning, buffer);
            std::string plain = Observed(e.procedure(owner, 0, buffer.data(), 0, 0, 0), buffer);
            PrepareWorld(playerRunning, buffer);
            std::string withJunk =
                Observed(e.procedure(owner, junkWindow, buffer.data(), junkText, junkFlags[0], junkFlags[1]), buffer);
            EXPECT_EQ(plain, withJunk);
        }
    }
}

TEST(Exports, ThoseThatNeverUseTheDataBufferRunWithANullOne) {
    HWND owner = reinterpret_cast<HWND>(std::uintptr_t{0x7770});
    DataBuffer buffer;
    for (bool playerRunning : {false, true}) {
        for (const procedures::Procedure* row : HostFrameRows()) {
            if (row->readsBuffer || row->writesBuffer) continue;
            SCOPED_TRACE(std::string(row->name) + (playerRunning ? ", player running" : ", player absent"));
            PrepareWorld(playerRunning, buffer);
            EXPECT_EQ(ExpectedResult(*row, playerRunning), ProcedureOf(*row)(owner, 0, nullptr, 0, 0, 0));
        }
    }
}

TEST(Exports, TestAndTinderboltVersionIgnoreTheOwnerWindow) {
    DataBuffer buffer;
    for (Procedure procedure : {::Test, GetTinderboltVersion}) {
        PrepareWorld(false, buffer);
        std::string withNull = Observed(procedure(nullptr, 0, buffer.data(), 0, 0, 0), buffer);
        PrepareWorld(false, buffer);
        HWND junkOwner = reinterpret_cast<HWND>(std::uintptr_t{0xBAADF00D});
        std::string withJunk = Observed(procedure(junkOwner, 0, buffer.data(), 0, 0, 0), buffer);
        EXPECT_EQ(withNull, withJunk);
    }
}

}  // namespace
