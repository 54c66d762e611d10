// Each library routine timed beside the plainest code that does the same job, the two
// in alternating blocks of calls within one benchmark, so that the printed ratio
// (library / baseline) says what the library's own work costs whatever the machine's
// load does meanwhile. Before anything is timed, every pair is run once and compared: a
// pair whose two sides give different texts or make different platform calls would
// measure nothing useful, so the program refuses to run. Then the cost of FindTrack's
// match over the titles it kept. Results are printed in sections (benchmarks/sections.h).
#include "benchmarks/sections.h"
#include "host/frame.h"
#include "host/host_buffer.h"
#include "media/media_worker.h"
#include "player/playlist.h"
#include "player/title.h"
#include "platform/simulated/world.h"
#include "tests/support/procedures.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr std::size_t bufferCapacity = 4096;  // the longest output, the 26-drive report, is 3241

struct Pair;

// ---------------------------------------------------------------------------------------
// Inputs, cycled through so that no side is timed on one constant the compiler could fold.

const std::int32_t integers[] = {0, 7, -1, 44100, 128, 2147483647, -2147483647 - 1, 40045};
const std::int32_t minutesAndSeconds[][2] = {{0, 0},   {3, 7},        {59, 59}, {600, 0},
                                             {-1, -1}, {35791394, 7}, {0, -2},  {4, 33}};
const char* const driveTypeTexts[] = {
    "TYPE UNKNOWN", "ROOT DIR DOES NOT EXIST", "Removable Disk", "Fixed Disk", "Remote Disk", "CD Drive", "RAM Disk"};
const std::int64_t diskCounts[][2] = {{10737418240, 4294967296},
                                      {0, 0},
                                      {2000398934016, 1234567890123},
                                      {9223372036854775807, 1},
                                      {512, 511},
                                      {4294967295, 4294967296},
                                      {68719476736, 0},
                                      {123456789, 98765}};
const char* const integerTexts[] = {"  42abc", "-2147483648", "40045", "0", "\t\n12", "+7", "007", "1 2"};

constexpr std::size_t Cycle(std::size_t i) {
    return i % 8;
}

// The drive report's self-appends start from a report that holds the heading and a root.
const char reportPrefix[] = "/say My Drives | /say C:\\";

// ---------------------------------------------------------------------------------------
// Formatting: FormatIntoBuffer against snprintf with the same format and values.

const char* LibraryDecimal(const Pair&, char* out, std::size_t i) {
    FormatIntoBuffer(out, "%i", integers[Cycle(i)]);
    return out;
}
const char* SnprintfDecimal(const Pair&, char* out, std::size_t i) {
    std::snprintf(out, bufferCapacity, "%i", integers[Cycle(i)]);
    return out;
}

const char* LibraryHexadecimal(const Pair&, char* out, std::size_t i) {
    FormatIntoBuffer(out, "%x", integers[Cycle(i)]);
    return out;
}
const char* SnprintfHexadecimal(const Pair&, char* out, std::size_t i) {
    std::snprintf(out, bufferCapacity, "%x", static_cast<unsigned>(integers[Cycle(i)]));
    return out;
}

const char* LibraryTime(const Pair&, char* out, std::size_t i) {
    FormatIntoBuffer(out, "%i:%02i", minutesAndSeconds[Cycle(i)][0], minutesAndSeconds[Cycle(i)][1]);
    return out;
}
const char* SnprintfTime(const Pair&, char* out, std::size_t i) {
    std::snprintf(out, bufferCapacity, "%i:%02i", minutesAndSeconds[Cycle(i)][0], minutesAndSeconds[Cycle(i)][1]);
    return out;
}

// snprintf can't read the buffer it writes, so its self-append finds the end and writes there.
const char* LibraryTypePiece(const Pair&, char* out, std::size_t i) {
    out[sizeof reportPrefix - 1] = '\0';
    FormatIntoBuffer(out, "%s [Type: %s] ", out, driveTypeTexts[i % 7]);
    return out;
}
const char* SnprintfTypePiece(const Pair&, char* out, std::size_t i) {
    out[sizeof reportPrefix - 1] = '\0';
    std::size_t length = std::strlen(out);
    std::snprintf(out + length, bufferCapacity - length, " [Type: %s] ", driveTypeTexts[i % 7]);
    return out;
}

const char* LibrarySpacePiece(const Pair&, char* out, std::size_t i) {
    out[sizeof reportPrefix - 1] = '\0';
    FormatIntoBuffer(out, "%s [Disk Size: %I64i bytes] [Free Space: %I64i bytes] ", out, diskCounts[Cycle(i)][0],
                     diskCounts[Cycle(i)][1]);
    return out;
}
const char* SnprintfSpacePiece(const Pair&, char* out, std::size_t i) {
    out[sizeof reportPrefix - 1] = '\0';
    std::size_t length = std::strlen(out);
    std::snprintf(out + length, bufferCapacity - length,
                  " [Disk Size: %" PRId64 " bytes] [Free Space: %" PRId64 " bytes] ", diskCounts[Cycle(i)][0],
                  diskCounts[Cycle(i)][1]);
    return out;
}

void PrepareReportPrefix(char* out) {
    std::memcpy(out, reportPrefix, sizeof reportPrefix);
}

// ---------------------------------------------------------------------------------------
// Parsing: ParseIntegerArgument against strtol, all eight texts per iteration.

const char* LibraryParse(const Pair&, char* out, std::size_t) {
    std::int32_t sum = 0;
    for (const char* text : integerTexts) sum += ParseIntegerArgument(text);
    std::snprintf(out, bufferCapacity, "%" PRId32, sum);  // outside the loop: the same on both sides
    return out;
}
const char* StrtolParse(const Pair&, char* out, std::size_t) {
    std::int32_t sum = 0;
    for (const char* text : integerTexts) sum += static_cast<std::int32_t>(std::strtol(text, nullptr, 10));
    std::snprintf(out, bufferCapacity, "%" PRId32, sum);
    return out;
}

// ---------------------------------------------------------------------------------------
// The title rule on a 2047-character title, against the same cut written out plainly.
// Both cut at the suffix, which sits at the end; the byte is put back for the next round.

struct LongTitle {
    char text[windowTitleCapacity];
    std::size_t suffixAt;
};

LongTitle MakeLongTitle(const char* start, char filler) {
    LongTitle title{};
    std::string text = start;
    std::size_t suffixAt = windowTitleCapacity - 1 - std::strlen(trackTitleSuffix);
    text.append(suffixAt - text.size(), filler);
    text += trackTitleSuffix;
    std::memcpy(title.text, text.c_str(), text.size() + 1);
    title.suffixAt = suffixAt;
    return title;
}

LongTitle numberedTitle = MakeLongTitle("12. Artist - ", 's');  // the "." comes first
LongTitle undottedTitle = MakeLongTitle("Artist - ", 's');      // no ".": the whole text is searched

const char* LibraryTitleRule(LongTitle& title) {
    const char* result = TrackTitleFromWindowTitle(title.text);
    title.text[title.suffixAt] = ' ';
    return result;
}
const char* PlainTitleCut(LongTitle& title) {
    char* suffix = std::strstr(title.text, " - Winamp");
    if (suffix != nullptr) *suffix = '\0';
    const char* dot = std::strchr(title.text, '.');
    const char* result = dot == nullptr ? title.text : dot[1] == '\0' ? dot + 1 : dot + 2;
    title.text[title.suffixAt] = ' ';
    return result;
}
// The checks compare each result from where it starts to the title's end, so equal
// texts mean the two sides picked the same start.
const char* LibraryNumberedTitle(const Pair&, char*, std::size_t) {
    return LibraryTitleRule(numberedTitle);
}
const char* PlainNumberedTitle(const Pair&, char*, std::size_t) {
    return PlainTitleCut(numberedTitle);
}
const char* LibraryUndottedTitle(const Pair&, char*, std::size_t) {
    return LibraryTitleRule(undottedTitle);
}
const char* PlainUndottedTitle(const Pair&, char*, std::size_t) {
    return PlainTitleCut(undottedTitle);
}

// ---------------------------------------------------------------------------------------
// The drive report for 26 drives, against a report built with snprintf from the same
// simulated platform calls in the same order.

// A host with room for the whole report (7.85, 10,240 bytes): without a handshake the
// report would stop at 900 bytes with fewer platform calls than its baseline makes.
void PrepareTwentySixDrives() {
    sim::Reset();
    LOADINFO roomyHost = {7 | (85u << 16), nullptr, FALSE, FALSE, 0, 10240};
    LoadDll(&roomyHost);
    for (int letter = 0; letter < 26; ++letter) {
        std::string root = std::string(1, static_cast<char>('A' + letter)) + ":\\";
        UINT type = static_cast<UINT>(letter % 8);  // 7: a number with no type text
        bool countsAvailable = letter % 5 != 4;
        sim::TheWorld().drives.push_back(sim::Drive{root, type, countsAvailable, 1,
                                                    static_cast<std::uint64_t>(diskCounts[Cycle(letter)][0]),
                                                    static_cast<std::uint64_t>(diskCounts[Cycle(letter)][1])});
    }
}

const char* LibraryDriveReport(const Pair&, char* out, std::size_t) {
    ::Test(nullptr, 0, out, 0, 0, 0);
    return out;
}
const char* SnprintfDriveReport(const Pair&, char* out, std::size_t) {
    char list[512 + 2] = {};
    char* end = out + bufferCapacity;
    char* at = out;
    if (GetLogicalDriveStringsA(512, list) == 0) {
        std::snprintf(out, bufferCapacity, "/say Can't GetLogicalDriveStrings");
        return out;
    }
    at += std::snprintf(at, static_cast<std::size_t>(end - at), "/say My Drives | ");
    for (const char* root = list; *root != '\0'; root += std::strlen(root) + 1) {
        at += std::snprintf(at, static_cast<std::size_t>(end - at), "/say %s", root);
        UINT type = GetDriveTypeA(root);
        if (type < 7) at += std::snprintf(at, static_cast<std::size_t>(end - at), " [Type: %s] ", driveTypeTexts[type]);
        ULARGE_INTEGER available, total, totalFree;
        if (GetDiskFreeSpaceExA(root, &available, &total, &totalFree))
            at +=
                std::snprintf(at, static_cast<std::size_t>(end - at),
                              " [Disk Size: %" PRId64 " bytes] [Free Space: %" PRId64 " bytes] ",
                              static_cast<std::int64_t>(total.QuadPart), static_cast<std::int64_t>(totalFree.QuadPart));
        else
            at += std::snprintf(at, static_cast<std::size_t>(end - at),
                                " [Unable to determine disk space availability] ");
        at += std::snprintf(at, static_cast<std::size_t>(end - at), " | ");
    }
    return out;
}

// ---------------------------------------------------------------------------------------
// The query procedures against the simulated player, beside the bare simulated calls
// that each one makes. The world logs every lookup and message; both sides clear that
// log each round, so neither is timed on a growing vector.

typedef TinderboltProcedure Procedure;

struct Export {
    const char* name;
    Procedure procedure;
};
#define BENCHMARK_EXPORT_ROW(ordinal, name) {#name, name},
#define BENCHMARK_NO_ROW(ordinal, name)
const Export exports[] = {TINDERBOLT_EXPORTS(BENCHMARK_EXPORT_ROW, BENCHMARK_NO_ROW)};
#undef BENCHMARK_EXPORT_ROW
#undef BENCHMARK_NO_ROW

Procedure ExportNamed(const char* name) {
    for (const Export& e : exports)
        if (std::strcmp(e.name, name) == 0) return e.procedure;
    return nullptr;
}

const char shortTitle[] = "12. Artist - Song - Winamp";

void PrepareRunningPlayer() {
    sim::Reset();
    ForgetHostHandshake();  // a host without a handshake: ANSI titles, read with GetWindowTextA
    sim::StartPlayer(shortTitle);
    sim::Answer(RequestVersion, 0, 0x2091);  // below 0x5000: GetTrackLengthMs asks in seconds, as its row says
    sim::Answer(RequestPlayStatus, 0, 1);
    sim::Answer(RequestTrackTime, 0, 187250);
    sim::Answer(RequestTrackTime, 1, 245);
    sim::Answer(RequestPlaylistLength, 0, 42);
    sim::Answer(RequestPlaylistPosition, 0, 6);
    sim::Answer(RequestTrackInfo, 0, 44100);
    sim::Answer(RequestTrackInfo, 1, 192);
    sim::Answer(RequestTrackInfo, 2, 2);
    sim::TheWorld().log.reserve(64);
}

// One message of a query, as its row of the procedure table gives it.
struct BareMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// A player of version 0x5092 whose playing title and file lie in its memory, each at
// the start of a page: GetPlayingTitle and GetPlayingFile read them from there.
constexpr std::uint32_t playingTitleAddress = 0x00420000;
constexpr std::uint32_t playingFileAddress = 0x00430000;
const char16_t playingTitle[] = u"Artist - Song";
const char16_t playingFile[] = u"C:\\Music\\Artist\\Song.mp3";

void PreparePlayerHoldingItsTexts() {
    PrepareRunningPlayer();
    sim::Answer(RequestVersion, 0, 0x5092);
    sim::Answer(3034, 0, playingTitleAddress);
    sim::Answer(3031, 0, playingFileAddress);
    sim::PutPlayerMemory(playingTitleAddress, playingTitle, sizeof playingTitle);
    sim::PutPlayerMemory(playingFileAddress, playingFile, sizeof playingFile);
}

// Their messages with that player: the version, then the playing entry's text.
struct PlayingTextRequests {
    const char* name;
    LPARAM requestCode;
};
const PlayingTextRequests playingTextRequests[] = {{"GetPlayingTitle", 3034}, {"GetPlayingFile", 3031}};

// The script's number for the queries that read one: SeekTo writes the answer, 0, back
// into the buffer, so every round reads the same number.
void PrepareNumberZero(char* out) {
    std::strcpy(out, "0");
}

const char* SnprintfVersion(const Pair&, char* out, std::size_t) {
    std::snprintf(out, bufferCapacity, "%i.%i.%i.%i", 0, 4, 8, 61);
    return out;
}

// ---------------------------------------------------------------------------------------

typedef const char* (*Work)(const Pair& pair, char* out, std::size_t round);

struct Pair {
    std::string name;
    Work library;
    const char* baselineName;
    Work baseline;
    void (*prepareWorld)();            // null: the world is not used
    void (*prepareBuffer)(char* out);  // null: the buffer's text on entry does not matter
    // A query from the procedure table: the export, and the messages it sends after a lookup each.
    Procedure procedure = nullptr;
    std::vector<BareMessage> messages = {};
    bool readsTitle = false;
    bool quiet = false;            // sends with a time-out
    bool readsPlayerText = false;  // then the text at the last answer, from the player's memory
    // Holds the call's time budget: its thread and the clock once, and again before each timed send.
    bool callBudget = false;
};

// A media read served from the worker's snapshot, as a timer script makes it: the clock,
// the lock and the title converted for the host. The snapshot is taken while the world is
// prepared, and the virtual clock stands still, so it stays fresh.
const char16_t mediaTitle[] = u"Harbour Lights";

void PrepareMediaSession() {
    sim::Reset();
    ForgetMediaState();
    ForgetHostHandshake();
    FakeMediaWorld& media = sim::TheMedia();
    media.sessions.emplace_back();
    media.sessions[0].appId = u"Spotify.exe";
    media.sessions[0].status = mediaStatusPlaying;
    media.sessions[0].title = mediaTitle;
    char out[64];
    GetMediaTitle(nullptr, nullptr, out, nullptr, 0, 0);
}

// The same platform calls around a copy of the title: the clock, the lock taken and left,
// one conversion.
const char* BareSnapshotRead(const Pair&, char* out, std::size_t) {
    static CRITICAL_SECTION lock;
    static volatile LONG lockState = 2;
    benchmark::DoNotOptimize(GetTickCount());
    InterlockedCompareExchange(&lockState, 2, 0);
    EnterCriticalSection(&lock);
    int bytes = WideCharToMultiByte(CP_ACP, 0, mediaTitle, sizeof mediaTitle / 2 - 1, out, 899, nullptr, nullptr);
    out[bytes > 0 ? bytes : 0] = '\0';
    LeaveCriticalSection(&lock);
    return out;
}

const char* CallProcedure(const Pair& pair, char* out, std::size_t) {
    sim::TheWorld().log.clear();
    pair.procedure(nullptr, 0, out, 0, 0, 0);
    return out;
}

// The procedure's platform calls made directly: a lookup before each message, and
// for the title FindWindowA, HeapAlloc, GetWindowTextA and HeapFree; the call's budget
// (GetCurrentThreadId and GetTickCount) once, and before each timed message.
const char* BareCalls(const Pair& pair, char*, std::size_t) {
    sim::TheWorld().log.clear();
    void* text = pair.readsPlayerText ? HeapAlloc(GetProcessHeap(), 0, 3 * 2049) : nullptr;
    HWND player = nullptr;
    DWORD_PTR answer = 0;
    if (pair.callBudget) benchmark::DoNotOptimize(GetCurrentThreadId() + GetTickCount());
    for (const BareMessage& message : pair.messages) {
        player = FindWindowA("WinAmp v1.x", nullptr);
        if (pair.quiet) {
            benchmark::DoNotOptimize(GetCurrentThreadId() + GetTickCount());
            benchmark::DoNotOptimize(SendMessageTimeoutA(player, message.message, message.wParam, message.lParam,
                                                         SMTO_BLOCK | SMTO_ABORTIFHUNG, 2000, &answer));
            benchmark::DoNotOptimize(answer);
        } else {
            benchmark::DoNotOptimize(SendMessageA(player, message.message, message.wParam, message.lParam));
        }
    }
    if (pair.readsPlayerText) {
        // The text starts a page: one read to the page's end, then its conversion for the host.
        DWORD processId = 0;
        GetWindowThreadProcessId(player, &processId);
        HANDLE process = OpenProcess(PROCESS_VM_READ | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
        BOOL onWow64 = FALSE;
        IsWow64Process(GetCurrentProcess(), &onWow64);
        SIZE_T read = 0;
        ReadProcessMemory(process, reinterpret_cast<const void*>(answer), text, sim::pageSize, &read);
        CloseHandle(process);
        const WCHAR* wide = static_cast<const WCHAR*>(text);
        int units = 0;
        while (wide[units] != 0) ++units;
        char ansi[512];
        benchmark::DoNotOptimize(WideCharToMultiByte(CP_ACP, 0, wide, units, ansi, sizeof ansi, nullptr, nullptr));
        HeapFree(GetProcessHeap(), 0, text);
    }
    if (pair.messages.empty() && !pair.readsTitle) benchmark::DoNotOptimize(FindWindowA("WinAmp v1.x", nullptr));
    if (pair.readsTitle) {
        HWND player = FindWindowA("WinAmp v1.x", nullptr);
        char* title = static_cast<char*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, procedures::titleCapacity));
        benchmark::DoNotOptimize(GetWindowTextA(player, title, procedures::titleCapacity));
        benchmark::DoNotOptimize(title[0]);
        HeapFree(GetProcessHeap(), 0, title);
    }
    return nullptr;
}

// The library's routines beside plain code, then every query of the procedure table
// (a procedure that looks the player up and returns a value) beside its bare calls.
std::vector<Pair> MakePairs() {
    std::vector<Pair> pairs = {
        {"FormatIntoBuffer \"%i\"", LibraryDecimal, "snprintf", SnprintfDecimal, nullptr, nullptr},
        {"FormatIntoBuffer \"%x\"", LibraryHexadecimal, "snprintf", SnprintfHexadecimal, nullptr, nullptr},
        {"FormatIntoBuffer \"%i:%02i\"", LibraryTime, "snprintf", SnprintfTime, nullptr, nullptr},
        {"FormatIntoBuffer type piece, self-append", LibraryTypePiece, "strlen+snprintf", SnprintfTypePiece, nullptr,
         PrepareReportPrefix},
        {"FormatIntoBuffer space piece, self-append", LibrarySpacePiece, "strlen+snprintf", SnprintfSpacePiece, nullptr,
         PrepareReportPrefix},
        {"ParseIntegerArgument, 8 texts", LibraryParse, "strtol", StrtolParse, nullptr, nullptr},
        {"title rule, 2047 chars, numbered", LibraryNumberedTitle, "strstr+strchr", PlainNumberedTitle, nullptr,
         nullptr},
        {"title rule, 2047 chars, no \".\"", LibraryUndottedTitle, "strstr+strchr", PlainUndottedTitle, nullptr,
         nullptr},
        {"Test, 26 drives", LibraryDriveReport, "snprintf report", SnprintfDriveReport, PrepareTwentySixDrives,
         nullptr},
        {"GetTinderboltVersion", CallProcedure, "snprintf", SnprintfVersion, nullptr, nullptr,
         ExportNamed("GetTinderboltVersion")},
        {"GetMediaTitle, from the snapshot", CallProcedure, "bare calls", BareSnapshotRead, PrepareMediaSession,
         nullptr, ExportNamed("GetMediaTitle")},
    };
    // The playlist procedures and NowPlaying are measured under Wine, against the real
    // player's answers and texts (benchmarks/wine).
    const char* const measuredUnderWine[] = {"NowPlaying", "NowPlayingIfChanged", "GetPlaylistTitle", "GetPlaylistFile",
                                             "FindTrack",  "GetNextTrack",        "EnqueueFile",      "GetRating",
                                             "SetRating",  "GetSampleRateHz",     "FindTracks",       "FindBestTracks"};
    for (const procedures::Procedure& row : procedures::all) {
        if (!procedures::TakesHostFrame(row) || !row.looksUpPlayer || row.withPlayer != procedures::ReturnValue)
            continue;
        bool elsewhere = false;
        for (const char* name : measuredUnderWine) elsewhere = elsewhere || std::strcmp(name, row.name) == 0;
        if (elsewhere) continue;
        Pair pair{row.name,
                  CallProcedure,
                  "bare calls",
                  BareCalls,
                  PrepareRunningPlayer,
                  row.readsBuffer ? PrepareNumberZero : nullptr,
                  ExportNamed(row.name)};
        for (const procedures::PlayerMessage& sent : row.sends) {
            if (sent.kind == procedures::Message::None) break;
            // The number read from the buffer is 0 (PrepareNumberZero).
            std::uint32_t argument = sent.from == procedures::Argument::Fixed ? sent.argument : 0;
            if (sent.from == procedures::Argument::NumberLessOne) argument = ~0u;
            BareMessage message = sent.kind == procedures::Message::Command
                                      ? BareMessage{WM_COMMAND, sent.code, 0}
                                      : BareMessage{WM_USER, argument, static_cast<LPARAM>(sent.code)};
            pair.messages.insert(pair.messages.end(), static_cast<std::size_t>(sent.repeats), message);
        }
        pair.readsTitle = row.window == procedures::WindowCall::ReadTitle;
        pair.quiet = procedures::IsQuiet(row);
        pair.callBudget = !pair.messages.empty();
        for (const PlayingTextRequests& playing : playingTextRequests) {
            if (std::strcmp(playing.name, row.name) != 0) continue;
            pair.prepareWorld = PreparePlayerHoldingItsTexts;
            pair.messages = {{WM_USER, 0, 0}, {WM_USER, 0, playing.requestCode}};
            pair.readsPlayerText = true;
        }
        pairs.push_back(pair);
    }
    return pairs;
}

const std::vector<Pair> pairs = MakePairs();

// What one run of a side leaves behind: its text (if it writes one) and its platform calls.
struct Trace {
    std::string text;
    bool wroteText;
    std::vector<sim::LogRow> log;
    std::size_t platformCalls;
};

Trace TraceOne(const Pair& pair, Work work, std::size_t round) {
    static char out[bufferCapacity];
    if (pair.prepareWorld != nullptr) pair.prepareWorld();
    if (pair.prepareBuffer != nullptr) pair.prepareBuffer(out);
    std::size_t callsBefore = sim::TheWorld().calls.size();
    const char* text = work(pair, out, round);
    Trace trace{text != nullptr ? text : "", text != nullptr, sim::TheWorld().log, 0};
    trace.platformCalls = sim::TheWorld().calls.size() - callsBefore;
    return trace;
}

bool SameRows(const std::vector<sim::LogRow>& a, const std::vector<sim::LogRow>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].call != b[i].call || a[i].message != b[i].message || a[i].wParam != b[i].wParam ||
            a[i].lParam != b[i].lParam)
            return false;
    return true;
}

// Both sides of every pair, on every input of the cycle: same text where both write one,
// same platform calls always.
bool PairsDoTheSameWork() {
    bool same = true;
    for (const Pair& pair : pairs) {
        bool pairSame = true;
        for (std::size_t round = 0; round < 8 && pairSame; ++round) {
            Trace library = TraceOne(pair, pair.library, round);
            Trace baseline = TraceOne(pair, pair.baseline, round);
            if (library.wroteText && baseline.wroteText && library.text != baseline.text) {
                std::cerr << pair.name << ", input " << round << ": library wrote \"" << library.text
                          << "\", baseline \"" << baseline.text << "\"\n";
                pairSame = false;
            }
            if (!SameRows(library.log, baseline.log) || library.platformCalls != baseline.platformCalls) {
                std::cerr << pair.name << ": the two sides make different platform calls\nlibrary:\n"
                          << sim::FormatLog(library.log) << "baseline:\n"
                          << sim::FormatLog(baseline.log);
                pairSame = false;
            }
        }
        same = same && pairSame;
    }
    return same;
}

// A block of this many calls of one side is timed at a time: long enough that the clock's
// own cost is lost in it, short enough that many blocks of each side alternate.
constexpr int callsPerBlock = 64;

// The nanoseconds per call of each block of each side, by pair, over every repetition.
struct BlockTimes {
    std::vector<double> library, baseline;
};
std::map<std::string, BlockTimes> blockTimes;

double BlockNanoseconds(const Pair& pair, Work work, char* out, std::size_t& round) {
    auto start = std::chrono::steady_clock::now();
    for (int call = 0; call < callsPerBlock; ++call) {
        benchmark::DoNotOptimize(work(pair, out, round++));
        benchmark::ClobberMemory();
    }
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / callsPerBlock;
}

// One iteration: a block of the library's calls and a block of the baseline's, the order
// turned every iteration, in the one world that both sides leave as they found it.
void RunPair(benchmark::State& state, const Pair& pair) {
    static char libraryOut[bufferCapacity], baselineOut[bufferCapacity];
    if (pair.prepareWorld != nullptr) pair.prepareWorld();
    if (pair.prepareBuffer != nullptr) {
        pair.prepareBuffer(libraryOut);
        pair.prepareBuffer(baselineOut);
    }
    BlockTimes& times = blockTimes[pair.name];
    std::size_t libraryRound = 0, baselineRound = 0;
    bool libraryFirst = true;
    for (auto _ : state) {
        double blocks[2];
        for (int half = 0; half < 2; ++half) {
            bool library = (half == 0) == libraryFirst;
            blocks[library ? 0 : 1] = library ? BlockNanoseconds(pair, pair.library, libraryOut, libraryRound)
                                              : BlockNanoseconds(pair, pair.baseline, baselineOut, baselineRound);
        }
        times.library.push_back(blocks[0]);
        times.baseline.push_back(blocks[1]);
        state.SetIterationTime((blocks[0] + blocks[1]) * callsPerBlock / 1e9);
        libraryFirst = !libraryFirst;
    }
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    std::size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void PrintRatioTable() {
    BeginSection("Native: the library's routines against plain code");
    std::printf(
        "The library built against the simulated platform (Release). Each pair runs in one benchmark, blocks "
        "of %d calls of each side in turn, the order turned every block; medians of the blocks.\n\n",
        callsPerBlock);
    std::printf(
        "| native: library against baseline | library ns | baseline | baseline ns | difference ns | ratio | "
        "blocks |\n");
    std::printf("|---|---:|---|---:|---:|---:|---:|\n");
    for (const Pair& pair : pairs) {
        auto found = blockTimes.find(pair.name);
        if (found == blockTimes.end() || found->second.library.empty()) continue;
        double library = Median(found->second.library), baseline = Median(found->second.baseline);
        std::printf("| %s | %.1f | %s | %.1f | %+.1f | %.2f | %zu |\n", pair.name.c_str(), library, pair.baselineName,
                    baseline, library - baseline, library / baseline, found->second.library.size());
    }
    std::printf(
        "\nratio = library time / baseline time per call, both from the same alternating blocks;\n"
        "difference = library - baseline, the library's own work where the baseline makes the same platform calls.\n"
        "\"bare calls\": the simulated platform calls that the procedure makes, made directly: FindWindowA and\n"
        "SendMessageA (GetTrackName: FindWindowA, HeapAlloc, GetWindowTextA, HeapFree; the quiet procedures:\n"
        "SendMessageTimeoutA in place of SendMessageA, IsPlayerRunning the lookup alone, GetPlayingTitle and\n"
        "GetPlayingFile with the text read from the player's process and converted), each including the\n"
        "simulated world's own work (window search, answer lookup, log append); both sides clear the log each call.\n"
        "GetMediaTitle from the snapshot: the clock, the lock and one conversion of the title, made directly.\n"
        "\"snprintf report\": the same 26-drive report from the same simulated platform calls, written with snprintf\n"
        "at a running end pointer. The self-append baselines find the end with strlen and snprintf there.\n");
    EndSection();
}

// ---------------------------------------------------------------------------------------
// FindTrack over the titles it kept: a simulated player of titles entries, each
// "Entry 00001 - Filler" and on, that answers at once. A first search reads and keeps
// every title; each timed search then matches words that no title holds against what
// was kept. Whatever matcher the library has is what is timed.

const char noTitleHolds[] = "no title holds these words";

struct KeptSearch {
    double nanoseconds = 0;
    std::size_t titlesReadAgain = 0;  // 213s sent by one timed search: 0 when the kept titles serve it
    std::string answer;
};
std::map<int, KeptSearch> keptSearches;

void PreparePlaylistOf(int titles) {
    sim::Reset();
    ForgetHostHandshake();
    ForgetPlaylistCache();
    sim::StartPlayer("Winamp");
    sim::World& world = sim::TheWorld();
    world.msPerTimedSend = 0;  // the virtual clock stands: no search runs out of time
    world.playlistKept = true;
    for (int entry = 1; entry <= titles; ++entry) {
        char title[32];
        std::snprintf(title, sizeof title, "Entry %05d - Filler", entry);
        std::u16string wide(title, title + std::strlen(title));
        world.playlist.push_back({wide, u"C:\\Music\\Filler.mp3"});
    }
    world.log.reserve(64);
}

std::size_t TitleReads() {
    std::size_t reads = 0;
    for (const sim::LogRow& row : sim::TheWorld().log) reads += row.lParam >= 211 && row.lParam <= 214 ? 1 : 0;
    return reads;
}

void SearchKeptTitles(benchmark::State& state, int titles) {
    PreparePlaylistOf(titles);
    static char out[bufferCapacity];
    std::strcpy(out, noTitleHolds);
    FindTrack(nullptr, nullptr, out, nullptr, 0, 0);  // reads and keeps every title
    KeptSearch& kept = keptSearches[titles];
    std::vector<double> times;
    for (auto _ : state) {
        std::strcpy(out, noTitleHolds);
        sim::TheWorld().log.clear();
        auto start = std::chrono::steady_clock::now();
        FindTrack(nullptr, nullptr, out, nullptr, 0, 0);
        double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(ns / 1e9);
        times.push_back(ns);
        kept.titlesReadAgain = TitleReads();
        kept.answer = out;
    }
    kept.nanoseconds = Median(times);
}

const int keptPlaylists[] = {10000, 50000};

void PrintKeptSearches() {
    BeginSection("Native: FindTrack's match over kept titles");
    std::printf(
        "A simulated player that answers at once, titles `Entry 00001 - Filler` and on; a first search keeps "
        "them, then FindTrack `%s` (no match) is timed again and again; medians.\n\n",
        noTitleHolds);
    std::printf(
        "| native: FindTrack over kept titles | titles | answer | titles read again | us per search | us per "
        "10,000 titles |\n|---|---:|---|---:|---:|---:|\n");
    for (int titles : keptPlaylists) {
        auto found = keptSearches.find(titles);
        if (found == keptSearches.end()) continue;
        const KeptSearch& k = found->second;
        std::printf("| FindTrack, words that no title holds | %d | %s | %zu | %.1f | %.1f |\n", titles,
                    k.answer.empty() ? "empty" : ("`" + k.answer + "`").c_str(), k.titlesReadAgain, k.nanoseconds / 1e3,
                    k.nanoseconds / 1e3 * 10000 / titles);
    }
    std::printf(
        "\ntitles read again: the entry texts that one timed search asked the player for; 0 when the kept "
        "titles serve the search whole, so the time is the match's own (and the lookup, 124 and 125).\n");
    EndSection();
}

}  // namespace

int main(int argc, char** argv) {
    if (!PairsDoTheSameWork()) {
        std::cerr << "A library routine and its baseline do different work; nothing was timed.\n";
        return 1;
    }
    for (const Pair& pair : pairs)
        benchmark::RegisterBenchmark(pair.name.c_str(), [&pair](benchmark::State& state) {
            RunPair(state, pair);
        })->UseManualTime();
    for (int titles : keptPlaylists)
        benchmark::RegisterBenchmark(("FindTrack over kept titles/" + std::to_string(titles)).c_str(),
                                     [titles](benchmark::State& state) { SearchKeptTitles(state, titles); })
            ->UseManualTime();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintRatioTable();
    PrintKeptSearches();
    return 0;
}
