/*
 * Builds the log that a call should leave from a row of the procedure table, and compares it with
 * the log and boxes that the simulated world recorded. ExpectedLog produces the rows, LogIs walks
 * them against the world's log, and ErrorBoxes judges the recorded boxes. The world is shared by
 * all of these, so Fixture::SetUp resets it, and clears the state that the library keeps between
 * calls, before each test.
 */
#include "tests/support/expect.h"

#include <cstring>
#include <sstream>

namespace expect {

namespace {

// Only the message is in hex: Lookup prints as {FindWindowA, 0x0, 0, 0}.
std::string RowText(const sim::LogRow& row) {
    std::ostringstream out;
    out << "{" << sim::CallName(row.call) << ", 0x" << std::hex << row.message << std::dec << ", " << row.wParam << ", "
        << row.lParam << "}";
    return out.str();
}

// Null means that the rows are equal. Where several fields differ, only the first in this order is
// named.
const char* DifferingField(const sim::LogRow& expected, const sim::LogRow& actual) {
    if (expected.call != actual.call) return "call";
    if (expected.message != actual.message) return "message";
    if (expected.wParam != actual.wParam) return "wParam";
    if (expected.lParam != actual.lParam) return "lParam";
    return nullptr;
}

}  // namespace

::testing::AssertionResult LogIs(const sim::LogRow* expected) {
    const std::vector<sim::LogRow>& log = sim::TheWorld().log;
    std::size_t row = 0;
    // The loop stops only at a row whose call is None, so a table without End would be read past
    // its last row.
    for (; expected[row].call != sim::Call::None; ++row) {
        if (row >= log.size())
            return ::testing::AssertionFailure()
                   << "row " << row << ": expected " << RowText(expected[row]) << ", the log ended\nlog:\n"
                   << sim::FormatLog(log);
        if (const char* field = DifferingField(expected[row], log[row]))
            return ::testing::AssertionFailure()
                   << "row " << row << ": " << field << " differs: expected " << RowText(expected[row]) << ", got "
                   << RowText(log[row]) << "\nlog:\n"
                   << sim::FormatLog(log);
    }
    // Here row is the number of expected rows, all matched, so whatever the log still holds is
    // surplus.
    if (row < log.size())
        return ::testing::AssertionFailure()
               << "row " << row << ": expected the end, got " << RowText(log[row]) << "\nlog:\n"
               << sim::FormatLog(log);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult LogIs(const std::vector<sim::LogRow>& expected) {
    std::vector<sim::LogRow> ended = expected;
    ended.push_back(End);
    return LogIs(ended.data());
}

// The failure does not stop the test, so a caller must check for null before it calls the result.
Procedure ProcedureOf(const procedures::Procedure& row) {
    for (const Export& e : exports)
        if (std::strcmp(e.name, row.name) == 0) return e.procedure;
    ADD_FAILURE() << "the library exports no " << row.name;
    return nullptr;
}

std::vector<sim::LogRow> ExpectedLog(const procedures::Procedure& row, bool playerRunning, std::int32_t number) {
    std::vector<sim::LogRow> log;
    const bool quiet = procedures::IsQuiet(row);
    if (!playerRunning) {
        if (quiet) return {Lookup};  // and no box
        // Each attempt looks the player up again: VolUp's 5 boxes give ten rows.
        for (int box = 0; box < row.notRunningBoxes; ++box) log.insert(log.end(), {Lookup, Box});
        return log;
    }
    for (const procedures::ReceivedMessage& sent : procedures::MessagesSent(row, number)) {
        sim::LogRow message = sent.kind == procedures::Message::Command ? Command(sent.code)
                              : quiet ? QuietRequest(static_cast<LPARAM>(sent.code), sent.argument)
                                      : Request(static_cast<LPARAM>(sent.code), sent.argument);
        // With oneLookup the log is empty only before the first message, so a single Lookup leads
        // them all. Otherwise GetPlaylistTitle's three requests make six rows.
        if (!row.oneLookup || log.empty()) log.push_back(Lookup);
        log.push_back(message);
    }
    switch (row.window) {
    case procedures::WindowCall::Show: log.insert(log.end(), {Lookup, ShowCommand(procedures::showNormal)}); break;
    case procedures::WindowCall::Hide: log.insert(log.end(), {Lookup, ShowCommand(procedures::hide)}); break;
    case procedures::WindowCall::ReadTitle:
        log.insert(log.end(), {Lookup, TitleRead(procedures::titleCapacity)});
        break;
    case procedures::WindowCall::ReadWideTitle:
        log.insert(log.end(), {Lookup, WideTitleRead(procedures::titleCapacity)});
        break;
    case procedures::WindowCall::None: break;
    }
    // EnqueueFile and SetRating also end here, as their rows list no message and no window call.
    if (log.empty() && row.looksUpPlayer) log.push_back(Lookup);  // the lookup alone (IsPlayerRunning)
    return log;
}

// Boxes are recorded in a list of their own and stay, so the count for ErrorBoxes goes on from
// before.
void ClearLog() {
    sim::TheWorld().log.clear();
}

::testing::AssertionResult ErrorBoxes(const std::string& text, std::size_t count, HWND owner) {
    const std::vector<sim::MessageBoxRecord>& boxes = sim::TheWorld().boxes;
    if (boxes.size() != count)
        return ::testing::AssertionFailure()
               << boxes.size() << " message boxes, expected " << count
               << (boxes.empty() ? "" : "; the first says \"" + Printable(boxes[0].text) + "\"");
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const sim::MessageBoxRecord& box = boxes[i];
        // The style must equal MB_OK exactly, so an added icon flag fails as well.
        if (box.text != text || box.caption != "Error" || box.owner != owner || box.style != MB_OK)
            return ::testing::AssertionFailure()
                   << "box " << i << ": text \"" << Printable(box.text) << "\", caption \"" << box.caption
                   << "\", owner " << box.owner << " (expected " << owner << "), style 0x" << std::hex << box.style;
    }
    return ::testing::AssertionSuccess();
}

HostResult CallProcedure(Procedure procedure, HWND owner, DataBuffer& buffer) {
    return static_cast<HostResult>(procedure(owner, 0, buffer.data(), 0, 0, 0));
}

void HostHandshake(unsigned major, unsigned minor, DWORD mBytes) {
    // The major version is the low word and the minor the high one: 7.64 becomes 0x00400007.
    LOADINFO info{static_cast<DWORD>(major | (minor << 16)), nullptr, TRUE, FALSE, 0, mBytes};
    LoadDll(&info);
}

void CheckMediaReleasedOnceIdle() {
    // The worker has to end first, because until then it may rightly hold what is counted below.
    sim::FinishThreads();
    const sim::World& world = sim::TheWorld();
    EXPECT_EQ(0, sim::TheMedia().liveObjects.load());
    EXPECT_EQ(0, world.liveStrings);
    EXPECT_EQ(0, world.apartmentsEntered);
    EXPECT_EQ(0, world.combaseReferences);
    EXPECT_EQ(0, world.libraryReferences);
    EXPECT_EQ(0, world.combaseCallsOnTestThread);
}

long HeapBlocksLeft() {
    // Titles kept for later calls count as one block, which is taken off so that it does not pass
    // for a leak.
    return sim::TheWorld().liveAllocations - (PlaylistTitlesAreKept() ? 1 : 0);
}

void Fixture::SetUp() {
    sim::Reset();
    ForgetHostHandshake();
    ForgetMediaState();
    ForgetChangeState();
    ForgetPlaylistCache();
    Fill(buffer, "script text");
}

std::string Fixture::ReturnedText(Procedure procedure, const std::string& text) {
    Fill(buffer, text);
    EXPECT_EQ(ReturnValue, CallProcedure(procedure, owner, buffer));
    // The expected text is the buffer's own, so this really tests the bytes past the terminator.
    // Comparing the text is left to the caller.
    EXPECT_TRUE(Holds(buffer, buffer.bytes.data()));
    EXPECT_TRUE(world.boxes.empty());
    EXPECT_TRUE(world.openProcessHandles.empty()) << "a process handle was left open";
    EXPECT_EQ(0, HeapBlocksLeft());
    return buffer.bytes.data();
}

}  // namespace expect
