// The fault matrix: all the exports in every kind of trouble that the simulated platform
// can make (no player, a player that comes or goes mid-call, extreme answers, odd
// titles, failing drives, sockets, shell, heap and boxes), then each export again with
// every one of its platform calls made to fail in turn. Whatever happens, a call must
// keep the host's contract: a result the export may give, the data buffer untouched
// after Continue, a whole printable text otherwise, no memory held, no box off the
// convention and no message sent without a fresh lookup.
#include "tests/support/expect.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace expect;

constexpr unsigned AnyOf(HostResult a) {
    return 1u << a;
}
constexpr unsigned AnyOf(HostResult a, HostResult b) {
    return AnyOf(a) | AnyOf(b);
}

// Drive report: heading, then per drive "/say ", root, the longest type piece and two
// counts of 20 characters each (a count of 2^63 or more reads as negative).
constexpr std::size_t longestDriveReport = 17 + 26 * (5 + 3 + 33 + 13 + 20 + 21 + 20 + 8 + 3);

// The longest text that each procedure that writes the buffer can leave there.
struct LongestOutput {
    const char* name;
    std::size_t length;
};
const LongestOutput longestOutputs[] = {
    {"About", 48},
    {"GetPlayStatus", 7},
    {"GetNumTracks", 11},
    {"GetWinAmpVersion", 8},
    {"GetTrackName", 2047},
    {"GetTinderboltVersion", 8},
    {"GetTrackNumber", 11},
    {"GetTrackLength", 13},  // -35791393:-59 for the answer -2147483639
    {"GetTrackPos", 12},
    {"GetIPAddress", 15},
    {"Test", longestDriveReport},
    {"GetSampleRate", 11},
    {"GetBitRate", 11},
    {"GetNumChannels", 11},
    {"IsPlayerRunning", 1},
    {"GetVolume", 11},
    {"GetPanning", 11},
    {"GetShuffle", 1},
    {"GetRepeat", 1},
    {"GetTrackPosMs", 11},
    {"GetTrackLengthMs", 13},  // 2147483647 s in ms
    {"SeekTo", 11},
    {"GetPlayingTitle", 899},  // the host's buffer without a handshake
    {"GetPlayingFile", 899},
    {"GetMediaApp", 899},
    {"GetMediaStatus", 8},  // Changing
    {"GetMediaTitle", 899},
    {"GetMediaArtist", 899},
    {"GetMediaAlbum", 899},
    {"GetMediaPosMs", 20},  // a 64-bit count
    {"GetMediaLengthMs", 20},
    {"GetMediaSessions", 899},
    {"SelectMediaApp", 899},
    {"MediaPlay", 1},
    {"MediaPause", 1},
    {"MediaPlayPause", 1},
    {"MediaStop", 1},
    {"MediaNext", 1},
    {"MediaPrev", 1},
    {"MediaSeekTo", 1},
    {"NowPlaying", 899},
    {"GetPlaylistTitle", 899},
    {"GetPlaylistFile", 899},
    {"FindTrack", 10},
    {"FindTracks", 109},  // ten entry numbers and the blanks between them
    {"FindBestTracks", 109},
    {"GetNextTrack", 10},  // 2147483648 for the answer 2147483647
    {"EnqueueFile", 1},
    {"GetRating", 11},
    {"SetRating", 1},
    {"GetSampleRateHz", 14},  // -2147483648000 from a player older than 5.25
    {"NowPlayingIfChanged", 899},
    {"WaitForChange", 68},  // "ALIAS $1-" with the longest alias, 64 characters
};

// What an export may return, whether it needs the player, and its longest text,
// from its row of the procedure table.
struct Contract {
    const procedures::Procedure* row;
    unsigned results;
    std::size_t longestOutput;
};

Contract ContractOf(const Export& e) {
    Contract contract{procedures::Named(e.name), 0, 0};
    if (contract.row == nullptr) {
        ADD_FAILURE() << e.name << " has no row in the procedure table";
        return contract;
    }
    const procedures::Procedure& row = *contract.row;
    contract.results = AnyOf(static_cast<HostResult>(row.withPlayer), static_cast<HostResult>(row.withoutPlayer));
    if (row.failureBox) contract.results |= AnyOf(Continue);
    for (const LongestOutput& output : longestOutputs)
        if (std::strcmp(output.name, e.name) == 0) contract.longestOutput = output.length;
    return contract;
}

const HWND owner = reinterpret_cast<HWND>(std::uintptr_t{0x7770});

// What the user finds on a machine where nothing is wrong; scenarios change it.
void WorkingMachine(sim::World& world) {
    sim::Reset();
    ForgetMediaState();
    ForgetChangeState();
    ForgetPlaylistCache();
    world.drives = {{"C:\\", DRIVE_FIXED, true, 1, 10737418240ull, 4294967296ull},
                    {"D:\\", DRIVE_CDROM, false, 0, 0, 0}};
    world.addresses = {{192, 0, 2, 7}, {198, 51, 100, 9}};
    sim::InstallPlayer();
    // A media app that plays, and a browser's paused session, whose texts take every path.
    FakeMediaWorld& media = sim::TheMedia();
    media.sessions.resize(2);
    media.sessions[0].appId = u"Spotify.exe";
    media.sessions[0].status = mediaStatusPlaying;
    media.sessions[0].title = u"Harbour Lights";
    media.sessions[0].artist = u"Marla Quinn";
    media.sessions[0].albumTitle = u"Tides";
    media.sessions[0].endTicks = 2450000000;
    media.sessions[0].positionTicks = 600000000;
    media.sessions[0].lastUpdatedFileTime = sim::NowFileTime() - 20000000;
    media.sessions[1].appId = u"MSEdge";
    media.sessions[1].status = mediaStatusPaused;
    media.currentSession = 1;
}

// A player on 64-bit Windows (a 32-bit process, as the real one) whose playing texts
// and entry texts lie in its memory, each across a page boundary.
void PlayerHoldsItsTexts(sim::World& world) {
    world.windowsIs64Bit = true;
    const std::uint32_t addresses[] = {0x00420FF0, 0x00430FF8, 0x00440FFA, 0x00450FFC, 0x00460FF4, 0x00470FFE};
    const LPARAM requests[] = {3034, 3031, 213, 214, 212, 211};
    for (int i = 0; i < 6; ++i) {
        sim::Answer(requests[i], 0, addresses[i]);
        bool wide = i < 4;
        const char text[] = "Artist - Song";
        for (std::uint32_t at = 0; at < sizeof text; ++at) {
            char16_t unit = static_cast<unsigned char>(text[at]);
            if (wide) sim::PutPlayerMemory(addresses[i] + 2 * at, &unit, 2);
            else sim::PutPlayerMemory(addresses[i] + at, &text[at], 1);
        }
    }
    sim::Answer(RequestVersion, 0, 0x5092);
}

enum class PlayerAtFirstLookup { Absent, Present };

struct Scenario {
    const char* name;
    PlayerAtFirstLookup player;
    void (*setUp)(sim::World&);
};

void PrintTo(const Scenario& scenario, std::ostream* out) {
    *out << scenario.name;
}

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
     [](sim::World& w) {
         w.userActions = {sim::UserAction::PressOk, sim::UserAction::StartPlayer};
     }},
    {"PlayerClosedAtTheFirstBox", PlayerAtFirstLookup::Present,
     [](sim::World& w) {
         sim::StartPlayer("12. Artist - Song - Winamp");
         w.userActions = {sim::UserAction::ClosePlayer};
         w.shellResult = 2;  // so that OpenWinAmp shows a box too
     }},
    {"AnswersInt32Min", PlayerAtFirstLookup::Present,
     [](sim::World& w) {
         sim::StartPlayer("12. Artist - Song - Winamp");
         w.defaultAnswer = INT32_MIN;
     }},
    {"AnswersInt32Max", PlayerAtFirstLookup::Present,
     [](sim::World& w) {
         sim::StartPlayer("12. Artist - Song - Winamp");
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
         w.failingCall = sim::Call::SendMessageTimeout;
     }},
    {"PlayerNeverAnswers", PlayerAtFirstLookup::Present,
     [](sim::World& w) {
         sim::StartPlayer("12. Artist - Song - Winamp");
         w.playerHangs = true;
     }},
    {"PlayerHoldsItsTexts", PlayerAtFirstLookup::Present,
     [](sim::World& w) {
         sim::StartPlayer("12. Artist - Song - Winamp");
         PlayerHoldsItsTexts(w);
     }},
    {"PlayerMemoryUnreadable", PlayerAtFirstLookup::Present,
     [](sim::World& w) {
         sim::StartPlayer("12. Artist - Song - Winamp");
         PlayerHoldsItsTexts(w);
         w.failingCall = sim::Call::ReadProcessMemory;
     }},
    {"SixtyFourBitPlayer", PlayerAtFirstLookup::Present,
     [](sim::World& w) {
         sim::StartPlayer("12. Artist - Song - Winamp");
         PlayerHoldsItsTexts(w);
         w.playerIs64Bit = true;
     }},
    {"EveryBoxFails", PlayerAtFirstLookup::Absent, [](sim::World& w) { w.failingCall = sim::Call::MessageBox; }},
    {"DriveListFails", PlayerAtFirstLookup::Absent,
     [](sim::World& w) { w.failingCall = sim::Call::GetLogicalDriveStrings; }},
    {"DriveListTooLong", PlayerAtFirstLookup::Absent, [](sim::World& w) { w.driveListLengthOverride = 513; }},
    {"NoDriveHasCounts", PlayerAtFirstLookup::Absent,
     [](sim::World& w) {
         for (sim::Drive& drive : w.drives) drive.countsAvailable = false;
         w.drives[0].type = 7;
         w.drives[1].type = UINT_MAX;
     }},
    {"AllLettersWithTheLongestTexts", PlayerAtFirstLookup::Absent,
     [](sim::World& w) {
         w.drives.clear();
         for (char letter = 'A'; letter <= 'Z'; ++letter)
             w.drives.push_back({std::string(1, letter) + ":\\", DRIVE_NO_ROOT_DIR, true, 0, 1ull << 63, 1ull << 63});
     }},
    {"SocketsDoNotStart", PlayerAtFirstLookup::Absent, [](sim::World& w) { w.startupResult = 10091; }},
    {"SocketsOfAnotherVersion", PlayerAtFirstLookup::Absent, [](sim::World& w) { w.grantedVersion = 0x0202; }},
    {"NoHostName", PlayerAtFirstLookup::Absent, [](sim::World& w) { w.failingCall = sim::Call::gethostname; }},
    {"HostNotFound", PlayerAtFirstLookup::Absent, [](sim::World& w) { w.failingCall = sim::Call::gethostbyname; }},
    {"HostWithoutAddresses", PlayerAtFirstLookup::Absent, [](sim::World& w) { w.addresses.clear(); }},
    {"AddressWithoutText", PlayerAtFirstLookup::Absent, [](sim::World& w) { w.failingCall = sim::Call::inet_ntoa; }},
    {"ShellFails", PlayerAtFirstLookup::Absent, [](sim::World& w) { w.shellResult = 32; }},
    {"ShellGivesANegativeResult", PlayerAtFirstLookup::Absent,
     [](sim::World& w) { w.shellResult = static_cast<std::intptr_t>(INT32_MIN); }},
    {"ShellStartsThePlayer", PlayerAtFirstLookup::Absent, [](sim::World& w) { w.shellStartsPlayer = true; }},
};

// Texts that a script may pass; only the four readers look at them.
const char* const entryTexts[] = {"", "0", "40045", " \t-2147483649 and more", "99999999999"};

::testing::AssertionResult PrintableText(const char* text) {
    for (const char* c = text; *c != '\0'; ++c)
        if (*c < 0x20 || *c > 0x7E)
            return ::testing::AssertionFailure()
                   << "byte " << int(static_cast<unsigned char>(*c)) << " at " << (c - text) << " of the output";
    return ::testing::AssertionSuccess();
}

// Every message, show or title read goes to a window that a lookup has just found; for
// the procedures of one lookup, to the window that the call's lookup found.
::testing::AssertionResult LookupBeforeEveryMessage(const std::vector<sim::LogRow>& log, bool oneLookup) {
    if (oneLookup) {
        bool looked = false;
        for (std::size_t i = 0; i < log.size(); ++i) {
            if (log[i].call == sim::Call::FindWindow && looked)
                return ::testing::AssertionFailure() << "row " << i << ": a second lookup\n" << sim::FormatLog(log);
            looked = looked || log[i].call == sim::Call::FindWindow;
            if (!looked)
                return ::testing::AssertionFailure() << "row " << i << " before the lookup\n" << sim::FormatLog(log);
        }
        return ::testing::AssertionSuccess();
    }
    bool freshLookup = false;
    for (std::size_t i = 0; i < log.size(); ++i) {
        sim::Call call = log[i].call;
        if (call == sim::Call::FindWindow) freshLookup = true;
        if (call != sim::Call::SendMessage && call != sim::Call::SendMessageTimeout && call != sim::Call::ShowWindow &&
            call != sim::Call::GetWindowText && call != sim::Call::GetWindowTextW)
            continue;
        if (!freshLookup)
            return ::testing::AssertionFailure() << "row " << i << " without a lookup of its own:\n"
                                                 << sim::FormatLog(log);
        freshLookup = false;
    }
    return ::testing::AssertionSuccess();
}

// What every call must keep, whatever went wrong around it.
void CheckContract(const Export& e, HostResult result, const DataBuffer& buffer) {
    const Contract contract = ContractOf(e);
    ASSERT_NE(nullptr, contract.row);
    const sim::World& world = sim::TheWorld();
    ASSERT_TRUE(result == Continue || result == RunCommand || result == ReturnValue) << "result " << result;
    EXPECT_NE(0u, contract.results & AnyOf(result)) << "result " << result;
    if (result == Continue) {
        EXPECT_TRUE(Unchanged(buffer));
    } else {
        const char* output = buffer.bytes.data();
        EXPECT_TRUE(Holds(buffer, output));  // one terminated text, nothing written past it
        EXPECT_LE(std::strlen(output), contract.longestOutput);
        EXPECT_TRUE(PrintableText(output));  // no scratch, canary or uninitialised byte leaked
    }
    EXPECT_EQ(0, HeapBlocksLeft());
    EXPECT_TRUE(world.openProcessHandles.empty()) << world.openProcessHandles.size() << " process handles left open";
    if (procedures::IsQuiet(*contract.row)) {
        EXPECT_TRUE(world.boxes.empty()) << "a quiet procedure showed \"" << world.boxes[0].text << "\"";
    }
    for (const sim::MessageBoxRecord& box : world.boxes) {
        EXPECT_EQ(owner, box.owner);
        EXPECT_EQ(MB_OK, box.style);
        EXPECT_EQ(std::strcmp(e.name, "About") == 0 ? "quietRiver" : "Error", box.caption) << box.text;
    }
    EXPECT_TRUE(LookupBeforeEveryMessage(world.log, contract.row->oneLookup));
    EXPECT_LE(world.cleanupCalls, world.startupCalls);
    if (std::strcmp(e.name, "GetIPAddress") == 0 && result == ReturnValue) {
        EXPECT_EQ(1, world.cleanupCalls);
    }
}

// Every procedure that may write has a longest output, and every figure names one.
TEST(FaultMatrix, LongestOutputsCoverExactlyTheWriters) {
    for (const procedures::Procedure& row : procedures::all) {
        bool listed = false;
        for (const LongestOutput& output : longestOutputs) listed = listed || std::strcmp(output.name, row.name) == 0;
        EXPECT_EQ(row.writesBuffer, listed) << row.name;
    }
}

class Scenarios : public ::testing::TestWithParam<Scenario> {};

TEST_P(Scenarios, EveryExportKeepsTheContract) {
    const Scenario& scenario = GetParam();
    DataBuffer buffer;
    for (const char* entryText : entryTexts) {
        for (const Export& e : exports) {
            SCOPED_TRACE(std::string(e.name) + " with \"" + entryText + "\"");
            sim::World& world = sim::TheWorld();
            WorkingMachine(world);
            scenario.setUp(world);
            Fill(buffer, entryText);
            HostResult result = CallProcedure(e.procedure, owner, buffer);
            CheckContract(e, result, buffer);
            // A query answers whenever its one lookup found the player, and only then.
            const procedures::Procedure* row = procedures::Named(e.name);
            ASSERT_NE(nullptr, row) << e.name;
            bool query = row->looksUpPlayer && row->withPlayer == procedures::ReturnValue;
            if (query && scenario.player == PlayerAtFirstLookup::Absent) {
                EXPECT_EQ(static_cast<HostResult>(row->withoutPlayer), result);
            }
            if (query && scenario.player == PlayerAtFirstLookup::Present && world.failingCall != sim::Call::HeapAlloc) {
                EXPECT_EQ(static_cast<HostResult>(row->withPlayer), result);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(FaultMatrix, Scenarios, ::testing::ValuesIn(scenarios),
                         [](const ::testing::TestParamInfo<Scenario>& info) { return std::string(info.param.name); });

// Fails the Nth failable platform call of one export, once or from then on, for N = 1,
// 2, ... until a call runs with no fault left to inject. Failed once, the Nth call is
// the Nth failable call of a run with nothing failed, so the sweep must fail each of
// those in turn, and no other.
class FaultSweep : public ::testing::TestWithParam<Export> {};

void PrepareSweepRun(sim::World& world, bool playerRunning, DataBuffer& buffer) {
    WorkingMachine(world);
    if (playerRunning) {
        sim::StartPlayer("12. Artist - Song - Winamp");
        PlayerHoldsItsTexts(world);
    }
    Fill(buffer, "40045");
}

std::vector<sim::Call> FailableCalls(const std::vector<sim::Call>& calls) {
    std::vector<sim::Call> failable;
    for (sim::Call call : calls)
        if (sim::RowOf(call).fault == sim::Fault::Fails) failable.push_back(call);
    return failable;
}

std::string Names(const std::vector<sim::Call>& calls) {
    std::string names;
    for (sim::Call call : calls) names += std::string(names.empty() ? "" : ", ") + sim::CallName(call);
    return names;
}

TEST_P(FaultSweep, EveryFailedPlatformCallKeepsTheContract) {
    const Export& e = GetParam();
    const long enoughCalls = 100;  // far more than any export makes
    DataBuffer buffer;
    for (bool playerRunning : {true, false}) {
        SCOPED_TRACE(playerRunning ? "player running" : "no player");
        sim::World& world = sim::TheWorld();
        PrepareSweepRun(world, playerRunning, buffer);
        CallProcedure(e.procedure, owner, buffer);
        const std::vector<sim::Call> cleanRun = FailableCalls(world.calls);
        ASSERT_EQ(static_cast<long>(cleanRun.size()), world.failableCalls);
        for (bool fromThenOn : {false, true}) {
            std::vector<sim::Call> failed;
            long failAt = 1;
            for (;; ++failAt) {
                ASSERT_LT(failAt, enoughCalls);
                std::string call = failAt <= static_cast<long>(cleanRun.size())
                                       ? std::string(" (") + sim::CallName(cleanRun[failAt - 1]) + ": " +
                                             sim::RowOf(cleanRun[failAt - 1]).failure + ")"
                                       : std::string();
                SCOPED_TRACE("platform call " + std::to_string(failAt) + call +
                             (fromThenOn ? " and every one after it fail" : " fails"));
                PrepareSweepRun(world, playerRunning, buffer);
                world.failAtCall = failAt;
                world.failFromThenOn = fromThenOn;
                HostResult result = CallProcedure(e.procedure, owner, buffer);
                CheckContract(e, result, buffer);
                CheckMediaReleasedOnceIdle();
                if (world.faultsInjected == 0) break;
                failed.push_back(world.lastFailedCall);
            }
            if (!fromThenOn) {
                EXPECT_EQ(Names(cleanRun), Names(failed)) << "the failable calls of a clean run, then those failed";
            }
            // Only the library's own version is had without asking the platform, and the
            // waits on the test's thread (WaitForChange answers at once, StopWaiting has none to end).
            if (std::strcmp(e.name, "GetTinderboltVersion") != 0 && std::strcmp(e.name, "WaitForChange") != 0 &&
                std::strcmp(e.name, "StopWaiting") != 0) {
                EXPECT_GT(failAt, 1) << "no platform call was failed";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(FaultMatrix, FaultSweep, ::testing::ValuesIn(exports),
                         [](const ::testing::TestParamInfo<Export>& info) { return std::string(info.param.name); });

}  // namespace
