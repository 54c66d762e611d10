// What holds for all exports alike: the result codes, the buffer on Continue,
// and indifference to the arguments that are never read.
#include "tests/support/expect.h"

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
    ForgetMediaState();
    ForgetChangeState();
    ForgetPlaylistCache();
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
    out << "buffer \"" << buffer.bytes.data() << "\" canary " << (Unchanged(buffer) ? "intact" : "written") << "\n";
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
        EXPECT_EQ(static_cast<int>(i + 1), procedures::all[i].ordinal) << procedures::all[i].name;
        EXPECT_TRUE(names.insert(procedures::all[i].name).second) << procedures::all[i].name;
    }
    EXPECT_EQ(84u, procedures::count);  // the last, FindBestTracks, is 84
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
            if (result == Continue) EXPECT_TRUE(Unchanged(buffer));
            else EXPECT_TRUE(Holds(buffer, buffer.bytes.data()));  // nothing past the output's end
            for (const sim::MessageBoxRecord& box : sim::TheWorld().boxes) EXPECT_EQ(owner, box.owner);
            EXPECT_EQ(0, HeapBlocksLeft());
        }
    }
}

// The second, fourth and fifth arguments are never read (show only says whether the
// host echoes a command); the sixth is nopause, below.
TEST(Exports, ArgumentsTwoFourAndFiveChangeNothing) {
    HWND owner = reinterpret_cast<HWND>(std::uintptr_t{0x7770});
    HWND junkWindow = reinterpret_cast<HWND>(std::uintptr_t{0xDEADBEEF});
    char* junkText = reinterpret_cast<char*>(~std::uintptr_t{0});
    const BOOL junkFlag = static_cast<BOOL>(0x80000000u);
    DataBuffer buffer;
    for (bool playerRunning : {false, true}) {
        for (const Export& e : exports) {
            SCOPED_TRACE(std::string(e.name) + (playerRunning ? ", player running" : ", player absent"));
            PrepareWorld(playerRunning, buffer);
            std::string plain = Observed(e.procedure(owner, 0, buffer.data(), 0, 0, 0), buffer);
            PrepareWorld(playerRunning, buffer);
            std::string withJunk =
                Observed(e.procedure(owner, junkWindow, buffer.data(), junkText, junkFlag, 0), buffer);
            EXPECT_EQ(plain, withJunk);
        }
    }
}

// A row's log as a call with nopause makes it: no box, commands posted, requests asked
// with the time-out, the window shown or hidden without waiting.
std::vector<sim::LogRow> WithoutPause(const std::vector<sim::LogRow>& log) {
    std::vector<sim::LogRow> changed;
    for (sim::LogRow row : log) {
        if (row.call == sim::Call::MessageBox) continue;
        if (row.call == sim::Call::SendMessage)
            row.call = row.message == WM_COMMAND ? sim::Call::PostMessage : sim::Call::SendMessageTimeout;
        if (row.call == sim::Call::ShowWindow) row.call = sim::Call::ShowWindowAsync;
        changed.push_back(row);
    }
    return changed;
}

// With nopause (any non-zero sixth argument) every procedure shows no box and leaves the
// buffer as it would without, and nothing it sends waits on the player beyond the time-out
// (a later request of a call, what is left of the call's 2 s: with this quick player, nearly all).
TEST(Exports, NopauseShowsNoBoxPostsCommandsAndAsksWithTheTimeout) {
    HWND owner = reinterpret_cast<HWND>(std::uintptr_t{0x7770});
    DataBuffer paused, unpaused;
    for (bool playerRunning : {false, true}) {
        for (const procedures::Procedure* row : HostFrameRows()) {
            SCOPED_TRACE(std::string(row->name) + (playerRunning ? ", player running" : ", player absent"));
            PrepareWorld(playerRunning, paused);
            sim::TheWorld().defaultAnswer = 0;  // as the rows have it
            HostResult usual = static_cast<HostResult>(ProcedureOf(*row)(owner, 0, paused.data(), 0, 0, FALSE));
            std::vector<sim::LogRow> usualLog = sim::TheWorld().log;
            PrepareWorld(playerRunning, unpaused);
            sim::TheWorld().defaultAnswer = 0;
            HostResult result = static_cast<HostResult>(ProcedureOf(*row)(owner, 0, unpaused.data(), 0, 0, 0x100));
            EXPECT_EQ(usual, result);
            EXPECT_TRUE(paused.bytes == unpaused.bytes) << "the buffer differs from the call without nopause";
            EXPECT_TRUE(sim::TheWorld().boxes.empty());
            EXPECT_TRUE(LogIs(WithoutPause(usualLog)));
            if (std::string(row->name) != "Test" && std::string(row->name) != "GetIPAddress" &&
                std::string(row->name) != "About" && std::string(row->name) != "GetTinderboltVersion") {
                EXPECT_TRUE(LogIs(WithoutPause(ExpectedLog(*row, playerRunning, 12))));
            }
            for (const sim::World::TimedSend& sent : sim::TheWorld().timedSends) {
                EXPECT_EQ(SMTO_BLOCK | SMTO_ABORTIFHUNG, sent.flags);
                EXPECT_LE(sent.timeoutMs, 2000u);
                EXPECT_GE(sent.timeoutMs, procedures::ShortestTimeOutMs(*row) - 10);
            }
        }
    }
}

// A player that does not answer in time counts, for that call, as not running: nothing
// written and no box, and PlayTrack plays nothing.
TEST(Exports, NopauseTakesAHungPlayerForNone) {
    HWND owner = reinterpret_cast<HWND>(std::uintptr_t{0x7770});
    DataBuffer buffer;
    for (const procedures::Procedure* row : HostFrameRows()) {
        if (procedures::IsQuiet(*row) || !row->looksUpPlayer || row->sends[0].kind != procedures::Message::Request)
            continue;
        SCOPED_TRACE(row->name);
        PrepareWorld(true, buffer);
        sim::TheWorld().playerHangs = true;
        EXPECT_EQ(Continue, ProcedureOf(*row)(owner, 0, buffer.data(), 0, 0, TRUE));
        EXPECT_TRUE(Unchanged(buffer));
        EXPECT_TRUE(sim::TheWorld().boxes.empty());
        for (const sim::LogRow& logged : sim::TheWorld().log)
            EXPECT_NE(sim::Call::PostMessage, logged.call) << sim::FormatLog(sim::TheWorld().log);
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

// Hosts always pass a buffer; without one, a procedure that would read or write it
// stops there with Continue: a lookup and its not-running box still come first, but
// the player is sent nothing.
TEST(Exports, ThoseThatUseTheDataBufferGiveContinueForANullOne) {
    HWND owner = reinterpret_cast<HWND>(std::uintptr_t{0x7770});
    DataBuffer buffer;
    for (bool playerRunning : {false, true}) {
        for (const procedures::Procedure* row : HostFrameRows()) {
            if (!row->readsBuffer && !row->writesBuffer) continue;
            SCOPED_TRACE(std::string(row->name) + (playerRunning ? ", player running" : ", player absent"));
            PrepareWorld(playerRunning, buffer);
            EXPECT_EQ(Continue, ProcedureOf(*row)(owner, 0, nullptr, 0, 0, 0));
            if (playerRunning) {
                EXPECT_TRUE(sim::TheWorld().boxes.empty());
            }
            for (const sim::LogRow& logged : sim::TheWorld().log)
                EXPECT_NE(sim::Call::SendMessage, logged.call) << sim::FormatLog(sim::TheWorld().log);
            EXPECT_EQ(0, sim::TheWorld().startupCalls);
            EXPECT_EQ(0, sim::TheWorld().liveAllocations);
        }
    }
}

// A script's text that fills the host's buffer has no terminator in it: the number is
// read up to the capacity and not a byte further (the sanitizers see a read past it).
TEST(Exports, NumberReadersReadNoFurtherThanTheCapacity) {
    HWND owner = reinterpret_cast<HWND>(std::uintptr_t{0x7770});
    const struct {
        unsigned major, minor;
        std::size_t capacity;
    } hosts[] = {{0, 0, 900}, {6, 32, 4151}};
    for (const auto& host : hosts) {
        for (bool blanks : {false, true}) {
            std::vector<char> text(host.capacity, '7');  // exactly the capacity, on the heap
            std::uint32_t number = 0;
            for (std::size_t i = 0; i < host.capacity; ++i) number = number * 10u + 7u;  // modulo 2^32
            if (blanks) {
                std::fill(text.begin(), text.end() - 2, ' ');
                text[host.capacity - 2] = '1';
                text[host.capacity - 1] = '2';
                number = 12;
            }
            for (const procedures::Procedure* row : HostFrameRows()) {
                // The media readers send the player nothing: tests/media/ reads their numbers and texts.
                if (!row->readsBuffer || !row->looksUpPlayer) continue;
                SCOPED_TRACE(std::string(row->name) + ", capacity " + std::to_string(host.capacity) +
                             (blanks ? ", blanks then 12" : ", all 7s"));
                std::vector<char> exact = text;  // afresh: a reader before may have written its answer
                DataBuffer unused;
                PrepareWorld(true, unused);
                ForgetHostHandshake();
                if (host.major != 0) HostHandshake(host.major, host.minor);
                const std::vector<char> before = exact;
                ProcedureOf (*row)(owner, 0, exact.data(), 0, 0, 0);
                EXPECT_TRUE(exact == before || row->writesBuffer) << "the text was changed";
                // A template, words, a path or a rating out of range send no number: only the
                // read itself is checked (the sanitizers see one past the capacity).
                if (row->sends[0].kind == procedures::Message::None ||
                    row->sends[0].from == procedures::Argument::Fixed)
                    continue;
                // The row's first message carries the number.
                WPARAM expected =
                    row->sends[0].from == procedures::Argument::NumberLessOne ? WPARAM{number - 1u} : WPARAM{number};
                const sim::LogRow* first = nullptr;
                for (const sim::LogRow& logged : sim::TheWorld().log)
                    if (first == nullptr && (logged.message == WM_USER || logged.message == WM_COMMAND))
                        first = &logged;
                ASSERT_NE(nullptr, first) << sim::FormatLog(sim::TheWorld().log);
                EXPECT_EQ(expected, first->wParam) << sim::FormatLog(sim::TheWorld().log);
            }
        }
    }
    ForgetHostHandshake();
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
