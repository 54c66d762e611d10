// A bounded soak: thousands of calls rotating over every query and control
// procedure against the scripted stand-in, with every answer, every message and
// the calling process's handles and memory checked as it goes.
//
// It stops at the end of the first round after TINDERBOLT_SOAK_CALLS calls
// (default 20000) or TINDERBOLT_SOAK_SECONDS seconds (default 12), whichever
// comes first; a slow machine makes fewer calls, never a failure.
#include "tests/wine/harness/media_world.h"
#include "tests/wine/harness/suite.h"

#include <psapi.h>
#include <winsock.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using wine_host::PlayerMessage;

const char soakTitle[] = "12. Marla Quinn - Harbour Lights - Winamp";
const char soakTrackName[] = "Marla Quinn - Harbour Lights";
const char entryText[] = "former text of the buffer";

// What the stand-in answers during the soak, as control commands.
const char* const answerTable[] = {
    "answer 0 0 8337",      // version 0x2091: below 0x5000, so the length in ms is asked in seconds
    "answer 104 0 1",       // playing
    "answer 105 0 187250",  // position in ms
    "answer 105 1 245",     // length in s
    "answer 124 0 42",     "answer 125 0 6", "answer 126 0 44", "answer 126 1 192", "answer 126 2 2",
    "answer 122 -666 200",  // the volume as it stands
    "answer 123 -666 -20",  // the panning as it stands
    "answer 250 0 1",       // shuffle on
    "answer 251 0 0",       // repeat off
};

// What some procedures send against the answers above, where the table's rows, written
// for a player that answers 0, differ. The playing title and file ask for the entry's
// texts at the playlist position that the answers give (6), where the rows have 0; no
// text lies at any address, so the title is the window's.
struct KnownSends {
    const char* name;
    std::vector<PlayerMessage> sends;
};
const KnownSends knownSends[] = {
    {"GetPlayingTitle", {Request(0, 0), Request(125, 0), Request(213, 6), Request(212, 6)}},
    {"GetPlayingFile", {Request(0, 0), Request(125, 0), Request(214, 6), Request(211, 6)}},
    {"GetNextTrack", {Request(0, 0)}},  // version 0x2091: before 136
    {"GetSampleRateHz", {Request(0, 0), Request(126, 0)}},
};

// The playlist procedures read the round's number as an entry, a rating, words or a
// template. A search (FindTrack, FindTracks, FindBestTracks) asks for the 42 titles from the one after
// entry 6, the first in UTF-16, then (none, and not the emulator) all in 8 bits; or,
// while the library keeps those titles (none of which holds the words), only 124 and
// 125. SetRating sends only 0 to 5.
bool IsSearch(const std::string& name) {
    return name == "FindTrack" || name == "FindTracks" || name == "FindBestTracks";
}

std::vector<PlayerMessage> FindTrackSends() {
    std::vector<PlayerMessage> sends = {Request(124, 0), Request(125, 0), Request(213, 7), Request(0xF00B, 0)};
    for (std::uint32_t step = 1; step <= 42; ++step) sends.push_back(Request(212, (6 + step) % 42));
    return sends;
}

std::vector<PlayerMessage> SoakExpectedLog(const procedures::Procedure& row, std::int32_t number) {
    for (const KnownSends& known : knownSends)
        if (std::strcmp(known.name, row.name) == 0) return known.sends;
    if (IsSearch(row.name)) return FindTrackSends();
    if (std::strcmp(row.name, "SetRating") == 0) {
        if (number < 0 || number > 5) return {};
        return {Request(639, static_cast<std::uint32_t>(number))};
    }
    return ExpectedLog(row, number);
}

// What a procedure's call is checked against: its row of the procedure table gives
// the messages, the result and the window; the text comes from the answers above.
enum class Expect {
    Unchanged,    // Continue, the buffer as it was
    Text,         // ReturnValue with exactly the text
    DriveReport,  // RunCommand with the text, free-space counts aside
};

struct SoakProcedure {
    const procedures::Procedure* row;
    FARPROC procedure;
    Expect expect;
    std::string text;
};

// The number given to the procedures that read one: a different one each round,
// either sign, never 0 (RawCommand's box).
std::int32_t NumberOf(std::uint32_t round) {
    std::int32_t size = static_cast<std::int32_t>(1 + round % 1000);
    return round % 2 == 0 ? size : -size;
}

// The drive report with every free-space count replaced by "#": other programs
// write to the disks while the soak runs.
std::string WithoutFreeSpace(const std::string& report) {
    const std::string label = "[Free Space: ";
    std::string masked;
    std::size_t at = 0;
    for (std::size_t found; (found = report.find(label, at)) != std::string::npos;) {
        std::size_t digits = found + label.size();
        std::size_t end = digits;
        while (end < report.size() && report[end] >= '0' && report[end] <= '9') ++end;
        masked += report.substr(at, digits - at) + (end > digits ? "#" : "");
        at = end;
    }
    return masked + report.substr(at);
}

// The resolver's first address for the host name; false when the lookup fails,
// since GetIPAddress would then show a box.
bool AddressFromTheResolver(std::string& address) {
    WSADATA startup;
    if (WSAStartup(0x0101, &startup) != 0) return false;
    char name[256] = {};
    bool found = false;
    if (startup.wVersion == 0x0101 && gethostname(name, sizeof name) != SOCKET_ERROR) {
        if (hostent* entry = gethostbyname(name)) {
            found = true;
            if (entry->h_addr_list[0] != nullptr) {
                in_addr first;
                std::memcpy(&first, entry->h_addr_list[0], sizeof first);
                address = inet_ntoa(first);
            }
        }
    }
    WSACleanup();
    return found;
}

// ---- Readings of the calling process ------------------------------------------------

// The system's handle table as the system-handle-information query (class 16)
// returns it, in the machine's natural layout: on x86-64 the rows, which hold a
// pointer, start 8 bytes in and are 24 bytes long.
struct HandleTableRow {
    ULONG processId;
    UCHAR objectType;
    UCHAR flags;
    USHORT handle;
    void* object;
    ACCESS_MASK access;
};
struct HandleTableStart {
    ULONG rows;
    HandleTableRow first;
};

typedef LONG(WINAPI* QuerySystemInformation)(ULONG, void*, ULONG, ULONG*);

// Rows of this process in the system's handle table; -1 when it can't be had.
long HandlesInTheSystemTable() {
    auto query = reinterpret_cast<QuerySystemInformation>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQuerySystemInformation")));
    if (query == nullptr) return -1;
    const LONG infoLengthMismatch = static_cast<LONG>(0xC0000004);
    std::vector<char> table(1 << 20);
    LONG status;
    while ((status = query(16, table.data(), static_cast<ULONG>(table.size()), nullptr)) == infoLengthMismatch)
        table.resize(table.size() * 2);
    if (status != 0) return -1;
    ULONG rows = 0;
    std::memcpy(&rows, table.data(), sizeof rows);
    const char* first = table.data() + offsetof(HandleTableStart, first);
    long mine = 0;
    for (ULONG i = 0; i < rows; ++i) {
        HandleTableRow row;
        std::memcpy(&row, first + i * sizeof row, sizeof row);
        if (row.processId == GetCurrentProcessId()) ++mine;
    }
    return mine;
}

long HandleCount() {
    DWORD count = 0;
    if (GetProcessHandleCount(GetCurrentProcess(), &count) && count != 0) return static_cast<long>(count);
    // Wine 8 answers GetProcessHandleCount with success and 0 (a process always holds
    // some handles on Windows); its system handle table is right, so count there.
    return HandlesInTheSystemTable();
}

// Bytes in use in the process heap, where the library's title buffer comes from.
std::size_t ProcessHeapInUse() {
    HANDLE heap = GetProcessHeap();
    std::size_t inUse = 0;
    PROCESS_HEAP_ENTRY entry = {};
    HeapLock(heap);
    while (HeapWalk(heap, &entry))
        if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) inUse += entry.cbData;
    HeapUnlock(heap);
    return inUse;
}

struct Reading {
    long handles;
    std::size_t heapInUse;
    std::size_t privateBytes;  // PagefileUsage: committed private memory, every heap and allocation
    std::size_t workingSet;
};

Reading TakeReading() {
    PROCESS_MEMORY_COUNTERS memory = {};
    memory.cb = sizeof memory;
    GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory);
    return {HandleCount(), ProcessHeapInUse(), memory.PagefileUsage, memory.WorkingSetSize};
}

// One handle or one 2048-byte title buffer lost per round exceeds the first two
// within a few rounds, and the soak makes hundreds (unchanged over a 60 s run on
// Wine 8). Private memory moves by whole pages with the Unix side as well; 2 MiB is
// passed by a 2 KiB per-call leak elsewhere within about a thousand calls.
constexpr long handleTolerance = 8;
constexpr std::size_t heapTolerance = 16 * 1024;
constexpr std::size_t privateBytesTolerance = 2 * 1024 * 1024;
constexpr std::uint32_t warmUpRounds = 3;

std::uint64_t SettingOr(const char* name, std::uint64_t fallback) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') return fallback;
    char* end = nullptr;
    unsigned long long value = std::strtoull(text, &end, 10);
    return *end == '\0' && value > 0 ? value : fallback;
}

class Soak : public PlayerPresent {
protected:
    void SetUp() override {
        PlayerPresent::SetUp();
        ASSERT_TRUE(wine_host::ControlStandin(standin, std::string("title ") + soakTitle));
        for (const char* answer : answerTable) ASSERT_TRUE(wine_host::ControlStandin(standin, answer));
        // A paused app's session, so that its position stands still, and a stale browser session.
        media_world::WriteScript(
            "current 0\n"
            "session Spotify.exe\n  status Paused\n  title Harbour Lights\n"
            "  artist Marla Quinn\n  album Tides\n  end-ms 245000\n  position-ms 61500\n"
            "  updated-ms-ago 3000\n  refuse Next\n"
            "session chrome\n  status Stopped\n");
    }
};

TEST_F(Soak, EveryAnswerMessageHandleAndByteStaysTheSameOverThousandsOfCalls) {
    const std::uint64_t callLimit = SettingOr("TINDERBOLT_SOAK_CALLS", 20000);
    const std::uint64_t secondsLimit = SettingOr("TINDERBOLT_SOAK_SECONDS", 12);

    // The texts that the answers above give; Test's is the system's drive report.
    std::vector<std::pair<std::string, std::string>> texts = {
        {"GetWinAmpVersion", "2091"},
        {"GetPlayStatus", "Playing"},
        {"GetNumTracks", "42"},
        {"GetTrackNumber", "7"},
        {"GetSampleRate", "44"},
        {"GetBitRate", "192"},
        {"GetNumChannels", "2"},
        {"GetTrackLength", "4:05"},
        {"GetTrackPos", "3:07"},
        {"GetTrackName", soakTrackName},
        {"GetTinderboltVersion", "0.4.8.61"},
        {"Test", WithoutFreeSpace(DriveReportFromTheSystem())},
        {"IsPlayerRunning", "1"},
        {"GetVolume", "200"},
        {"GetPanning", "-20"},
        {"GetShuffle", "1"},
        {"GetRepeat", "0"},
        {"GetTrackPosMs", "187250"},
        {"GetTrackLengthMs", "245000"},
        {"SeekTo", "0"},  // SeekTo: the default answer
        {"GetPlayingTitle", soakTrackName},
        {"GetPlayingFile", ""},
        // The media session of the script above; SelectMediaApp's number names no app.
        {"GetMediaApp", "Spotify.exe"},
        {"GetMediaStatus", "Paused"},
        {"GetMediaTitle", "Harbour Lights"},
        {"GetMediaArtist", "Marla Quinn"},
        {"GetMediaAlbum", "Tides"},
        {"GetMediaPosMs", "61500"},
        {"GetMediaLengthMs", "245000"},
        {"GetMediaSessions", "Spotify.exe: Paused | chrome: Stopped"},
        {"SelectMediaApp", "Spotify.exe"},
        {"MediaPlay", "1"},
        {"MediaPause", "1"},
        {"MediaPlayPause", "1"},
        {"MediaStop", "1"},
        {"MediaNext", "0"},
        {"MediaPrev", "1"},
        {"MediaSeekTo", "1"},
        {"NowPlaying", "the number"},
        {"NowPlayingIfChanged", "the number"},
        {"GetPlaylistTitle", ""},
        {"GetPlaylistFile", ""},  // a template without fields
        {"FindTrack", ""},
        {"FindTracks", ""},
        {"GetNextTrack", ""},
        {"EnqueueFile", "0"},
        {"GetRating", "0"},
        {"SetRating", "1 or 0"},
        {"GetSampleRateHz", "44000"},
        {"FindBestTracks", ""},
    };
    std::string address;
    if (AddressFromTheResolver(address)) texts.push_back({"GetIPAddress", address});

    // Every procedure of the host's frame but the two that stop for the user each
    // time: About's box and OpenWinAmp's launch.
    std::vector<SoakProcedure> rotation;
    for (const procedures::Procedure& row : procedures::all) {
        const std::string name = row.name;
        if (!procedures::TakesHostFrame(row) || name == "About" || name == "OpenWinAmp") continue;
        SoakProcedure procedure{&row, wine_host::ExportByName(tinderbolt, row.name), Expect::Unchanged, ""};
        ASSERT_NE(nullptr, procedure.procedure) << row.name;
        if (row.withPlayer != procedures::Continue) {
            const std::pair<std::string, std::string>* text = nullptr;
            for (const auto& known : texts)
                if (known.first == name) text = &known;
            if (text == nullptr && name == "GetIPAddress") {
                std::printf("Soak: the resolver finds no address for this host, so GetIPAddress (a box) is left out\n");
                continue;
            }
            ASSERT_NE(nullptr, text) << row.name << " has no expected text in the soak";
            procedure.expect = row.withPlayer == procedures::RunCommand ? Expect::DriveReport : Expect::Text;
            procedure.text = text->second;
        }
        rotation.push_back(procedure);
    }

    // Every fault is counted; the first few are told in full.
    std::uint64_t faults = 0;
    auto fault = [&faults](const std::string& what) {
        if (++faults <= 10) ADD_FAILURE() << what;
    };

    // NowPlayingIfChanged remembers the 16 templates used last, by other tests too: 16
    // others push them out, so that each number's first call here is a first call.
    for (const SoakProcedure& procedure : rotation) {
        if (std::string(procedure.row->name) != "NowPlayingIfChanged") continue;
        for (int i = 0; i < 16; ++i) {
            DataBuffer buffer;
            Fill(buffer, "soak " + std::to_string(i));
            wine_host::CallLikeHost(procedure.procedure, ownerWindow, buffer.bytes.data());
        }
    }
    ASSERT_TRUE(wine_host::ControlStandin(standin, "clear"));

    Reading warm = {};
    std::uint64_t calls = 0;
    std::uint32_t round = 0;
    const ULONGLONG start = GetTickCount64();
    for (;; ++round) {
        if (round == warmUpRounds) warm = TakeReading();
        std::vector<PlayerMessage> expectedLog;
        for (const SoakProcedure& procedure : rotation) {
            const procedures::Procedure& row = *procedure.row;
            const std::string name = row.name;
            std::string where = std::string(row.name) + " in round " + std::to_string(round) + ": ";
            const std::int32_t number = NumberOf(round);
            // A search's messages are checked on their own: which of its two logs it gives
            // depends on the library's clock (what it keeps lasts 60 s).
            if (IsSearch(name)) {
                ::testing::AssertionResult before = LogIs(expectedLog, Log());
                if (!before) fault("the player's log before " + where + before.message());
                if (!wine_host::ControlStandin(standin, "clear")) fault("the stand-in's log could not be cleared");
                expectedLog.clear();
            }
            DataBuffer buffer;
            Fill(buffer, row.readsBuffer ? std::to_string(number) : entryText);
            wine_host::CallOutcome outcome =
                wine_host::CallLikeHost(procedure.procedure, ownerWindow, buffer.bytes.data());
            ++calls;
            if (outcome.stackOffset != 0 || !outcome.calleeSavedRegistersKept)
                fault(where + "broke the calling convention (stack off by " + std::to_string(outcome.stackOffset) +
                      ")");
            std::vector<PlayerMessage> sends = SoakExpectedLog(row, number);
            if (IsSearch(name)) {
                std::vector<PlayerMessage> log = Log();
                if (!LogIs(sends, log) && !LogIs({Request(124, 0), Request(125, 0)}, log))
                    fault(where + "sent neither a whole search's messages nor those of one over kept titles: " +
                          LogIs(sends, log).message());
                if (!wine_host::ControlStandin(standin, "clear")) fault("the stand-in's log could not be cleared");
            } else {
                expectedLog.insert(expectedLog.end(), sends.begin(), sends.end());
            }

            const std::int32_t expectedResult = static_cast<std::int32_t>(row.withPlayer);
            if (outcome.result != expectedResult)
                fault(where + "returned " + std::to_string(outcome.result) + ", expected " +
                      std::to_string(expectedResult));
            ::testing::AssertionResult text = ::testing::AssertionSuccess();
            switch (procedure.expect) {
            case Expect::Text:
                // A template seen last 2000 rounds ago is long forgotten: each is a first call.
                text = Holds(buffer, name == "NowPlaying" || name == "NowPlayingIfChanged" ? std::to_string(number)
                                     : name == "SetRating" ? (number >= 0 && number <= 5 ? "1" : "0")
                                                           : procedure.text);
                break;
            case Expect::DriveReport:
                text = Holds(buffer, TextOf(buffer));
                if (text && WithoutFreeSpace(TextOf(buffer)) != procedure.text)
                    text = ::testing::AssertionFailure() << "drive report \"" << TextOf(buffer) << "\"";
                break;
            case Expect::Unchanged: text = Unchanged(buffer); break;
            }
            if (!text) fault(where + text.message());
            bool visible = IsWindowVisible(standin.window) != FALSE;
            if ((row.window == procedures::WindowCall::Show && !visible) ||
                (row.window == procedures::WindowCall::Hide && visible))
                fault(where + "left the player's window " + (visible ? "visible" : "hidden"));
        }
        // The batch: exactly this round's messages reached the player, and nobody saw a box.
        ::testing::AssertionResult log = LogIs(expectedLog, Log());
        if (!log) fault("the player's log after round " + std::to_string(round) + ": " + log.message());
        if (!wine_host::CapturedBoxes().empty())
            fault(std::to_string(wine_host::CapturedBoxes().size()) + " message boxes in round " +
                  std::to_string(round) + "; the first says \"" + wine_host::CapturedBoxes()[0].text + "\"");
        wine_host::ClearBoxes();
        if (!wine_host::ControlStandin(standin, "clear")) fault("the stand-in's log could not be cleared");
        if (faults != 0) break;
        bool outOfTime = GetTickCount64() - start >= secondsLimit * 1000;
        if (round >= warmUpRounds && (calls >= callLimit || outOfTime)) break;
    }
    const Reading end = TakeReading();
    const double seconds = static_cast<double>(GetTickCount64() - start) / 1000;
    std::printf(
        "Soak: %llu calls in %u rounds, %.1f s; handles %ld -> %ld, process heap in use %zu -> %zu bytes, "
        "private bytes %zu -> %zu, working set %zu -> %zu\n",
        static_cast<unsigned long long>(calls), round + 1, seconds, warm.handles, end.handles, warm.heapInUse,
        end.heapInUse, warm.privateBytes, end.privateBytes, warm.workingSet, end.workingSet);
    std::fflush(stdout);

    EXPECT_EQ(0u, faults) << "faults in all";
    ASSERT_GT(warm.handles, 0) << "the process's handles could not be counted";
    EXPECT_LE(end.handles, warm.handles + handleTolerance) << "handles grew over the soak";
    EXPECT_LE(end.heapInUse, warm.heapInUse + heapTolerance) << "the process heap grew over the soak";
    // Working set moves with paging and is reported, not held; committed private
    // memory catches a leak outside the process heap (another heap, VirtualAlloc).
    EXPECT_LE(end.privateBytes, warm.privateBytes + privateBytesTolerance) << "private memory grew over the soak";
}

// The quiet title and file reads open the player's process for every text they read
// from its memory: against the realistic stand-in, which holds its texts there, the
// handles stay as they were over a thousand reads.
TEST_F(WineTest, ReadingThePlayersMemoryLeavesNoHandleOpen) {
    ASSERT_TRUE(wine_host::WaitForNoPlayerWindow(wine_host::patienceMs)) << "a player window is left over";
    wine_host::Standin realistic;
    wine_host::StandinOptions options;
    options.mode = "realistic";
    ASSERT_TRUE(wine_host::StartStandin(realistic, options));
    CallProcedure("Play");
    for (int call = 0; call < 20; ++call) CallProcedure("GetPlayingFile");  // whatever first calls set up
    const long before = HandleCount();
    for (int call = 0; call < 500 && !HasFailure(); ++call) {
        EXPECT_TRUE(Holds(CallProcedure("GetPlayingTitle").buffer, "Marla Quinn - Harbour Lights"));
        EXPECT_TRUE(Holds(CallProcedure("GetPlayingFile").buffer, "C:\\Music\\Marla Quinn\\Harbour Lights.mp3"));
    }
    const long after = HandleCount();
    wine_host::StopStandin(realistic);
    ASSERT_GT(before, 0) << "the process's handles could not be counted";
    EXPECT_LE(after, before + handleTolerance) << "1,000 reads of the player's memory";
}

}  // namespace
