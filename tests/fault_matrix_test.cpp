// The fault matrix: all 42 exports in every kind of trouble that the simulated platform
// can make (no player, a player that comes or goes mid-call, extreme answers, odd
// titles, failing drives, sockets, shell, heap and boxes), then each export again with
// every one of its platform calls made to fail in turn. Whatever happens, a call must
// keep the host's contract: a result the export may give, the data buffer untouched
// after Continue, a whole printable text otherwise, no memory held, no box off the
// convention and no message sent without a fresh lookup.
#include "expect.h"
#include "procedures.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace expect;

// Turns a result into a one-bit set, so result 3 becomes 8. Sets can then be joined with | and
// tested with &, as CheckContract does.
constexpr unsigned AnyOf(HostResult a) {
    return 1u << a;
}
constexpr unsigned AnyOf(HostResult a, HostResult b) {
    return AnyOf(a) | AnyOf(b);
}

// What each export may return, whether it needs the player, and its longest text.
struct Contract {
    const char* name;
    // A set made by AnyOf. The pair ReturnValue and Continue, together with needsPlayer, also
    // marks an export as a query in the scenario test.
    unsigned results;
    // Keeps GetIPAddress out of the queries: it has the same result set, but its answer does not
    // hinge on the player.
    bool needsPlayer;
    // Counted without the terminator, and not looked at when the call returned Continue.
    std::size_t longestOutput;
};

// Drive report: heading, then per drive "/say ", root, the longest type piece and two
// counts of 20 characters each (a count of 2^63 or more reads as negative).
constexpr std::size_t longestDriveReport = 17 + 26 * (5 + 3 + 33 + 13 + 20 + 21 + 20 + 8 + 3);

const Contract contracts[] = {
    {"About", AnyOf(RunCommand), false, 48},
    {"OpenWinAmp", AnyOf(Continue), false, 0},
    {"Play", AnyOf(Continue), true, 0},
    {"Stop", AnyOf(Continue), true, 0},
    {"Pause", AnyOf(Continue), true, 0},
    {"Prev", AnyOf(Continue), true, 0},
    {"Next", AnyOf(Continue), true, 0},
    {"VolUp", AnyOf(Continue), true, 0},
    {"VolDown", AnyOf(Continue), true, 0},
    {"FastForward", AnyOf(Continue), true, 0},
    {"Rewind", AnyOf(Continue), true, 0},
    {"FadeAndStop", AnyOf(Continue), true, 0},
    {"PlayCD", AnyOf(Continue), true, 0},
    {"GetPlayStatus", AnyOf(ReturnValue, Continue), true, 7},
    {"Restart", AnyOf(Continue), true, 0},
    {"GetNumTracks", AnyOf(ReturnValue, Continue), true, 11},
    {"SetVolume", AnyOf(Continue), true, 0},
    {"SetPanning", AnyOf(Continue), true, 0},
    {"PlayTrack", AnyOf(Continue), true, 0},
    {"ShuffleOn", AnyOf(Continue), true, 0},
    {"ShuffleOff", AnyOf(Continue), true, 0},
    {"RepeatOn", AnyOf(Continue), true, 0},
    {"RepeatOff", AnyOf(Continue), true, 0},
    {"CloseWinAmp", AnyOf(Continue), true, 0},
    {"RawCommand", AnyOf(Continue), true, 0},
    {"OpenLocation", AnyOf(Continue), true, 0},
    {"GetWinAmpVersion", AnyOf(ReturnValue, Continue), true, 8},
    {"GetTrackName", AnyOf(ReturnValue, Continue), true, 2047},
    {"GetTinderboltVersion", AnyOf(ReturnValue), false, 8},
    {"Show", AnyOf(Continue), true, 0},
    {"Hide", AnyOf(Continue), true, 0},
    {"GetTrackNumber", AnyOf(ReturnValue, Continue), true, 11},
    {"GetTrackLength", AnyOf(ReturnValue, Continue), true, 12},
    {"GetTrackPos", AnyOf(ReturnValue, Continue), true, 12},
    {"GetIPAddress", AnyOf(ReturnValue, Continue), false, 15},
    {"Test", AnyOf(RunCommand), false, longestDriveReport},
    {"OpenJumpToFile", AnyOf(Continue), true, 0},
    {"OpenJumpToTime", AnyOf(Continue), true, 0},
    {"OpenSkinSelector", AnyOf(Continue), true, 0},
    {"GetSampleRate", AnyOf(ReturnValue, Continue), true, 11},
    {"GetBitRate", AnyOf(ReturnValue, Continue), true, 11},
    {"GetNumChannels", AnyOf(ReturnValue, Continue), true, 11},
    // Quiet: a value, maybe empty, whatever happens.
    {"IsPlayerRunning", AnyOf(ReturnValue), true, 1},
    {"GetVolume", AnyOf(ReturnValue), true, 11},
    {"GetPanning", AnyOf(ReturnValue), true, 11},
    {"GetShuffle", AnyOf(ReturnValue), true, 1},
    {"GetRepeat", AnyOf(ReturnValue), true, 1},
    {"GetTrackPosMs", AnyOf(ReturnValue), true, 11},
    {"GetTrackLengthMs", AnyOf(ReturnValue), true, 13},  // 2147483647 s as ms
    {"SeekTo", AnyOf(ReturnValue), true, 11},
};

// Looks up by name. A reference must be returned even when nothing matches, so after recording the
// failure it falls back to the first row; later messages for that export then judge it by the
// wrong contract.
const Contract& ContractOf(const Export& e) {
    for (const Contract& contract : contracts)
        if (std::strcmp(contract.name, e.name) == 0) return contract;
    ADD_FAILURE() << "no contract for " << e.name;
    return contracts[0];
}

// Not null, so that a box opened without the owner that was passed in shows up as a mismatch. It
// is only compared and handed on.
const HWND owner = reinterpret_cast<HWND>(std::uintptr_t{0x7770});

// What the user finds on a machine where nothing is wrong; scenarios change it.
void WorkingMachine(sim::World& world) {
    // Runs before every call under test, so that the faults set for one call do not reach the
    // next.
    sim::Reset();
    playerWindow = nullptr;  // as just loaded
    world.drives = {{"C:\\", DRIVE_FIXED, true, 1, 10737418240ull, 4294967296ull},
                    {"D:\\", DRIVE_CDROM, false, 0, 0, 0}};
    world.addresses = {{192, 0, 2, 7}, {198, 51, 100, 9}};
}

// Tells only what a call's first lookup finds. A player that closes after a message or at a box
// still counts as Present, and one started at a box as Absent.
enum class PlayerAtFirstLookup { Absent, Present };

struct Scenario {
    // Becomes part of the test's name, so it must be unique and made of letters and digits.
    const char* name;
    // Nothing derives this from setUp, so the two must be kept in step: the scenario test takes
    // its expected result for queries from here.
    PlayerAtFirstLookup player;
    // A plain function pointer, so the lambdas in the table cannot capture. It is called after
    // WorkingMachine and changes only what the scenario is about.
    void (*setUp)(sim::World&);
};

// GoogleTest finds this by its name and parameter type, and prints the scenario's name in reports
// instead of the raw bytes of the struct.
void PrintTo(const Scenario& scenario, std::ostream* out) {
    *out << scenario.name;
}

// 2046 + 1 + 953 = 3000 bytes. A read of 2047 characters ends exactly on the dot, so nothing
// follows it in what was read.
const std::string titleCutAfterADot = std::string(2046, 'x') + "." + std::string(953, 'y');

const Scenario scenarios[] = {
    {"NoPlayer", PlayerAtFirstLookup::Absent, [](sim::World&) {}},
    {"Player", PlayerAtFirstLookup::Present, [](sim::World&) { sim::StartPlayer("12. Artist - Song - Winamp"); }},
    {"HiddenPlayer", PlayerAtFirstLookup::Present, [](sim::World&) { sim::StartPlayer("1. A - B - Winamp", false); }},
    {"PlayerClosesAfterOneMessage", PlayerAtFirstLookup::Present,
     [](sim::World& w) {
         sim::StartPlayer("3. Dr. Fox - Tune - Winamp");
         w.playerClosesAfterMessages = 1;
     }},
    {"PlayerClosesAfterTwoMessages", PlayerAtFirstLookup::Present,
     [](sim::World& w) {
         sim::StartPlayer("3. Dr. Fox - Tune - Winamp");
         w.playerClosesAfterMessages = 2;
     }},
    {"PlayerStartedAtTheFirstBox", PlayerAtFirstLookup::Absent,
     [](sim::World& w) { w.userActions = {sim::UserAction::StartPlayer}; }},
    {"PlayerStartedAtTheSecondBox", PlayerAtFirstLookup::Absent,
     [](sim::World& w) { w.userActions = {sim::UserAction::PressOk, sim::UserAction::StartPlayer}; }},
    {"PlayerClosedAtTheFirstBox", PlayerAtFirstLookup::Present,
     [](sim::World& w) {
         sim::StartPlayer("12. Artist - Song - Winamp");
         w.userActions = {sim::UserAction::ClosePlayer};
         w.shellResult = 2;  // so that OpenWinAmp shows a box too
     }},
    {"AnswersInt32Min", PlayerAtFirstLookup::Present,
     [](sim::World& w) {
         sim::StartPlayer("12. Artist - Song - Winamp");
         // Its text, -2147483648, has 11 characters and so just reaches the limit of the plain
         // number exports. It also has no positive counterpart in 32 bits.
         w.defaultAnswer = INT32_MIN;
     }},
    {"AnswersInt32Max", PlayerAtFirstLookup::Present,
     [](sim::World& w) {
         sim::StartPlayer("12. Artist - Song - Winamp");
         // Taken as seconds this is 2147483647000 ms, which no longer fits in 32 bits.
         w.defaultAnswer = INT32_MAX;
     }},
    {"AnswersMinusOne", PlayerAtFirstLookup::Present,
     [](sim::World& w) {
         sim::StartPlayer("12. Artist - Song - Winamp");
         w.defaultAnswer = -1;
     }},
    {"AnswersMixedExtremes", PlayerAtFirstLookup::Present,
     [](sim::World&) {
         sim::StartPlayer("12. Artist - Song - Winamp");
         // Answers set one by one let a single call meet extremes that contradict each other, such
         // as a playlist position of INT32_MAX in a list of INT32_MIN entries.
         sim::Answer(RequestVersion, 0, INT32_MIN);
         sim::Answer(RequestPlayStatus, 0, 3);
         sim::Answer(RequestTrackTime, 0, INT32_MIN);
         sim::Answer(RequestTrackTime, 1, INT32_MIN);
         sim::Answer(RequestPlaylistLength, 0, INT32_MIN);
         sim::Answer(RequestPlaylistPosition, 0, INT32_MAX);
         sim::Answer(RequestTrackInfo, 0, INT32_MAX);
         sim::Answer(RequestTrackInfo, 1, -1);
         sim::Answer(RequestTrackInfo, 2, INT32_MIN);
     }},
    {"EmptyTitle", PlayerAtFirstLookup::Present, [](sim::World&) { sim::StartPlayer(""); }},
    {"TitleIsTheSuffixAlone", PlayerAtFirstLookup::Present, [](sim::World&) { sim::StartPlayer(" - Winamp"); }},
    {"TitleEndsWithADot", PlayerAtFirstLookup::Present, [](sim::World&) { sim::StartPlayer("Song 1. - Winamp"); }},
    {"TitleCutRightAfterADot", PlayerAtFirstLookup::Present, [](sim::World&) { sim::StartPlayer(titleCutAfterADot); }},
    {"TitleOf3000BytesWithoutADot", PlayerAtFirstLookup::Present,
     [](sim::World&) { sim::StartPlayer(std::string(3000, 'z')); }},
    {"TitleBufferNotAllocated", PlayerAtFirstLookup::Present,
     [](sim::World& w) {
         sim::StartPlayer("12. Artist - Song - Winamp");
         // The player is found here, yet a query may still end in Continue, so the scenario test
         // exempts this fault from its ReturnValue check.
         w.failingCall = sim::Call::HeapAlloc;
     }},
    {"TitleReadFails", PlayerAtFirstLookup::Present,
     [](sim::World& w) {
         sim::StartPlayer("12. Artist - Song - Winamp");
         w.failingCall = sim::Call::GetWindowText;
     }},
    {"EverySendFails", PlayerAtFirstLookup::Present,
     [](sim::World& w) {
         sim::StartPlayer("12. Artist - Song - Winamp");
         w.failingCall = sim::Call::SendMessage;
     }},
    {"EveryTimedSendFails", PlayerAtFirstLookup::Present,
     [](sim::World& w) {
         sim::StartPlayer("12. Artist - Song - Winamp");
         // failingCall names one kind of call, so plain and timed sends need a scenario each.
         w.failingCall = sim::Call::SendMessageTimeout;
     }},
    {"PlayerNeverAnswers", PlayerAtFirstLookup::Present,
     [](sim::World& w) {
         sim::StartPlayer("12. Artist - Song - Winamp");
         w.playerHangs = true;
     }},
    {"EveryBoxFails", PlayerAtFirstLookup::Absent, [](sim::World& w) { w.failingCall = sim::Call::MessageBox; }},
    {"DriveListFails", PlayerAtFirstLookup::Absent, [](sim::World& w) { w.driveListFails = true; }},
    {"DriveListTooLong", PlayerAtFirstLookup::Absent, [](sim::World& w) { w.driveListLengthOverride = 513; }},
    {"NoDriveHasCounts", PlayerAtFirstLookup::Absent,
     [](sim::World& w) {
         for (sim::Drive& drive : w.drives) drive.countsAvailable = false;
         // The drive types that Windows defines end at 6 (DRIVE_RAMDISK). 7 is the first value
         // past them and UINT_MAX the last.
         w.drives[0].type = 7;
         w.drives[1].type = UINT_MAX;
     }},
    {"AllLettersWithTheLongestTexts", PlayerAtFirstLookup::Absent,
     [](sim::World& w) {
         // Aims at longestDriveReport: 26 drives, each with counts of 2^63 that read as
         // -9223372036854775808, 20 characters. The limit is 17 + 26 * 126 = 3293.
         w.drives.clear();
         for (char letter = 'A'; letter <= 'Z'; ++letter)
             w.drives.push_back({std::string(1, letter) + ":\\", DRIVE_NO_ROOT_DIR, true, 0, 1ull << 63, 1ull << 63});
     }},
    {"SocketsDoNotStart", PlayerAtFirstLookup::Absent, [](sim::World& w) { w.startupResult = 10091; }},
    {"SocketsOfAnotherVersion", PlayerAtFirstLookup::Absent, [](sim::World& w) { w.grantedVersion = 0x0202; }},
    {"NoHostName", PlayerAtFirstLookup::Absent, [](sim::World& w) { w.hostNameFails = true; }},
    {"HostNotFound", PlayerAtFirstLookup::Absent, [](sim::World& w) { w.hostLookupFails = true; }},
    {"HostWithoutAddresses", PlayerAtFirstLookup::Absent, [](sim::World& w) { w.addresses.clear(); }},
    {"AddressWithoutText", PlayerAtFirstLookup::Absent, [](sim::World& w) { w.addressTextFails = true; }},
    {"ShellFails", PlayerAtFirstLookup::Absent, [](sim::World& w) { w.shellResult = 32; }},
    {"ShellGivesANegativeResult", PlayerAtFirstLookup::Absent,
     [](sim::World& w) { w.shellResult = static_cast<std::intptr_t>(INT32_MIN); }},
    {"ShellStartsThePlayer", PlayerAtFirstLookup::Absent, [](sim::World& w) { w.shellStartsPlayer = true; }},
};

// Texts that a script may pass; only the four readers look at them.
const char* const entryTexts[] = {"", "0", "40045", " \t-2147483649 and more", "99999999999"};

::testing::AssertionResult PrintableText(const char* text) {
    // Bytes from 0x80 up are caught whether char is signed or not: they are either negative, and
    // so below 0x20, or above 0x7E.
    for (const char* c = text; *c != '\0'; ++c)
        if (*c < 0x20 || *c > 0x7E)
            return ::testing::AssertionFailure() << "byte " << int(static_cast<unsigned char>(*c)) << " at "
                                                 << (c - text) << " of the output";
    return ::testing::AssertionSuccess();
}

// Every message, show or title read goes to a window that a lookup has just found.
::testing::AssertionResult LookupBeforeEveryMessage(const std::vector<sim::LogRow>& log) {
    // Set by a lookup row whatever that lookup found, so this checks the order of the calls and
    // not their success.
    bool freshLookup = false;
    for (std::size_t i = 0; i < log.size(); ++i) {
        sim::Call call = log[i].call;
        if (call == sim::Call::FindWindow) freshLookup = true;
        // Rows of other kinds, such as boxes, neither need a lookup nor use one up.
        if (call != sim::Call::SendMessage && call != sim::Call::SendMessageTimeout && call != sim::Call::ShowWindow &&
            call != sim::Call::GetWindowText)
            continue;
        if (!freshLookup)
            return ::testing::AssertionFailure() << "row " << i << " without a lookup of its own:\n"
                                                 << sim::FormatLog(log);
        // One lookup covers one use: a lookup followed by two sends fails at the second send, row
        // 2.
        freshLookup = false;
    }
    return ::testing::AssertionSuccess();
}

// What every call must keep, whatever went wrong around it.
void CheckContract(const Export& e, HostResult result, const DataBuffer& buffer) {
    const Contract& contract = ContractOf(e);
    const sim::World& world = sim::TheWorld();
    // Has to be fatal, because the result becomes a shift count in AnyOf below and a stray large
    // number would make that shift undefined. It leaves only this function; the caller's loop goes
    // on.
    ASSERT_TRUE(result == Continue || result == RunCommand || result == ReturnValue) << "result " << result;
    EXPECT_NE(0u, contract.results & AnyOf(result)) << "result " << result;
    if (result == Continue) {
        EXPECT_TRUE(Unchanged(buffer));
    } else {
        const char* output = buffer.bytes.data();
        // The buffer is compared with its own text, so what can fail here is the check for a
        // terminator or for the bytes behind it.
        EXPECT_TRUE(Holds(buffer, output));  // one terminated text, nothing written past it
        EXPECT_LE(std::strlen(output), contract.longestOutput);
        EXPECT_TRUE(PrintableText(output));  // no scratch, canary or uninitialised byte leaked
    }
    EXPECT_EQ(0, world.liveAllocations);
    EXPECT_TRUE(world.openProcessHandles.empty()) << world.openProcessHandles.size() << " process handles open";
    if (procedures::IsQuiet(*procedures::Named(e.name))) {
        // The streamed part is evaluated only when the expectation fails, so boxes[0] exists
        // whenever it is read.
        EXPECT_TRUE(world.boxes.empty()) << "a quiet procedure showed \"" << world.boxes[0].text << "\"";
    }
    for (const sim::MessageBoxRecord& box : world.boxes) {
        EXPECT_EQ(owner, box.owner);
        EXPECT_EQ(MB_OK, box.style);
        // About is the one export whose box has a caption of its own.
        EXPECT_EQ(std::strcmp(e.name, "About") == 0 ? "quietRiver" : "Error", box.caption) << box.text;
    }
    EXPECT_TRUE(LookupBeforeEveryMessage(world.log));
    // Not an equality, because a startup that failed is counted but has nothing to clean up.
    EXPECT_LE(world.cleanupCalls, world.startupCalls);
    // An address can only come from sockets that did start, so here exactly one cleanup is due.
    // After Continue they may never have started.
    if (std::strcmp(e.name, "GetIPAddress") == 0 && result == ReturnValue) {
        EXPECT_EQ(1, world.cleanupCalls);
    }
}

TEST(FaultMatrix, ContractsFollowTheExportTable) {
    // Fatal, because the loop below uses one index for both tables and would run past the shorter
    // one.
    ASSERT_EQ(sizeof exports / sizeof exports[0], sizeof contracts / sizeof contracts[0]);
    for (std::size_t i = 0; i < sizeof contracts / sizeof contracts[0]; ++i)
        EXPECT_STREQ(exports[i].name, contracts[i].name) << "ordinal " << exports[i].ordinal;
}

class Scenarios : public ::testing::TestWithParam<Scenario> {};

TEST_P(Scenarios, EveryExportKeepsTheContract) {
    const Scenario& scenario = GetParam();
    DataBuffer buffer;
    for (const char* entryText : entryTexts) {
        for (const Export& e : exports) {
            // Many calls share the same checks, so without this a failure would not tell which
            // export and text it belongs to.
            SCOPED_TRACE(std::string(e.name) + " with \"" + entryText + "\"");
            sim::World& world = sim::TheWorld();
            // The order matters: the machine is put right first, then the scenario breaks it, and
            // Fill takes its copy of the buffer last, just before the call.
            WorkingMachine(world);
            scenario.setUp(world);
            Fill(buffer, entryText);
            HostResult result = Invoke(e.procedure, owner, buffer);
            CheckContract(e, result, buffer);
            // A query answers whenever its one lookup found the player, and only then.
            bool query = ContractOf(e).needsPlayer && ContractOf(e).results == AnyOf(ReturnValue, Continue);
            // Holds for a player started at the first box too: that box comes after the query's
            // only lookup, too late for this call.
            if (query && scenario.player == PlayerAtFirstLookup::Absent) {
                EXPECT_EQ(Continue, result);
            }
            // A player that closes, hangs or fails every send after the lookup must still lead to
            // ReturnValue; only the failed allocation is let off.
            if (query && scenario.player == PlayerAtFirstLookup::Present && world.failingCall != sim::Call::HeapAlloc) {
                EXPECT_EQ(ReturnValue, result);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(FaultMatrix, Scenarios, ::testing::ValuesIn(scenarios),
                         [](const ::testing::TestParamInfo<Scenario>& info) { return std::string(info.param.name); });

// Fails the Nth platform call of one export, once or from then on, for N = 1, 2, ...
// until a call runs with no fault left to inject.
class FaultSweep : public ::testing::TestWithParam<Export> {};

TEST_P(FaultSweep, EveryFailedPlatformCallKeepsTheContract) {
    const Export& e = GetParam();
    // Stops the sweep with a failure if some export never reaches a run without an injected fault;
    // the loop below has no other bound.
    const long enoughCalls = 100;  // far more than any export makes
    DataBuffer buffer;
    for (bool playerRunning : {true, false}) {
        // A single fault shows how the export goes on when the next calls work again; a lasting
        // one shows it on a platform that stays broken.
        for (bool fromThenOn : {false, true}) {
            // Declared outside the loop because the check after it needs the value at which the
            // sweep ended.
            long failAt = 1;
            // If an export makes three platform calls whatever fails, rounds 1 to 3 each inject a
            // fault, round 4 injects none and ends the loop with failAt at 4.
            for (;; ++failAt) {
                SCOPED_TRACE(std::string(playerRunning ? "player running" : "no player") + ", platform call " +
                             std::to_string(failAt) + (fromThenOn ? " and every one after it fail" : " fails"));
                ASSERT_LT(failAt, enoughCalls);
                sim::World& world = sim::TheWorld();
                WorkingMachine(world);
                if (playerRunning) sim::StartPlayer("12. Artist - Song - Winamp");
                world.failAtCall = failAt;
                world.failFromThenOn = fromThenOn;
                // Reads as a number, so exports that parse their text get past that step and on to
                // their platform calls.
                Fill(buffer, "40045");
                HostResult result = Invoke(e.procedure, owner, buffer);
                // Comes before the break, so the last round, in which nothing failed, is held to
                // the contract as well.
                CheckContract(e, result, buffer);
                if (world.faultsInjected == 0) break;
            }
            // Only the library's own version is had without asking the platform.
            if (std::strcmp(e.name, "GetTinderboltVersion") != 0) {
                // Ending at 1 would mean that the first round already had nothing to fail, and the
                // sweep had tested no fault at all.
                EXPECT_GT(failAt, 1) << "no platform call was failed";
            }
        }
    }
}

// The parameters come straight from the export table, so a new export is swept without a change
// here, but it needs a row in contracts.
INSTANTIATE_TEST_SUITE_P(FaultMatrix, FaultSweep, ::testing::ValuesIn(exports),
                         [](const ::testing::TestParamInfo<Export>& info) { return std::string(info.param.name); });

}  // namespace
