// tinderbolt-wine-benchmark: every query and control procedure of the real
// Tinderbolt.dll, called as the host calls it, against the player stand-in in a
// process of its own; beside each, a loop that makes exactly the same platform calls
// directly (a FindWindowA before each SendMessageA, ShowWindow or title read). The
// ratio procedure / bare calls is the cost of the library's own work on top of the
// messages it must send. Procedures that would open a message box (no player,
// OpenWinAmp's launch, About) are left out.
//
// Usage: tinderbolt-wine-benchmark [--dll PATH] [--standin PATH] [--calls N]
// The DLL and the stand-in default to the files beside the program.
//
// Before timing, one call of each procedure and one run of its bare calls go to a
// stand-in that logs its messages; unless both logs hold exactly the messages of the
// case's table row, the program stops, since the pair would not measure the same thing.
#include "benchmarks/wine/timing.h"
#include "benchmarks/wine/wait_timing.h"
#include "tests/support/procedures.h"
#include "tests/wine/harness/wine_host.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char playerClass[] = "WinAmp v1.x";
const char playerTitle[] = "12. Artist - Song - Winamp";

typedef int(WINAPI* Procedure)(HWND, UINT_PTR, char*, UINT_PTR, UINT_PTR, UINT_PTR);

enum StepKind {
    Command, Request, TimedRequest, TitleRead, WideTitleRead, Show, LookupAlone, PlayingTitleRead, TextScratch,
    FoundRequest, FoundTitleRead,
};

// One platform call after its lookup. Command: WM_COMMAND with wParam; Request:
// WM_USER with wParam and lParam (TimedRequest: by SendMessageTimeoutA, as the quiet
// procedures send); Show: ShowWindow with wParam as the show command; LookupAlone: no
// call after the lookup; PlayingTitleRead: GetWindowTextW into the playing text's
// scratch buffer and its conversion for the host; TextScratch: that buffer alone, no lookup.
// FoundRequest and FoundTitleRead: a TimedRequest and a PlayingTitleRead to the window of
// the last lookup, for the procedures of one lookup (NowPlaying).
struct Step {
    StepKind kind;
    WPARAM wParam;
    LPARAM lParam;
};

struct Case {
    const char* procedure;
    const char* dataText;  // what the script passes; read by the procedures that take a number
    std::vector<Step> steps;
    bool utf8Host = false;  // called after a handshake of a host that reads UTF-8 (7.85)
    const char* note = "";  // told beside the name
};

// The playlist position that the stand-in answers (request 125): the playing title and
// file ask for the entry's texts there, where their rows (a player answering 0) have 0.
constexpr std::uint32_t playlistPosition = 6;

bool AsksAtThePlaylistPosition(std::uint32_t requestCode) {
    return requestCode >= 211 && requestCode <= 214;
}

// The number given to the procedures that read one. As a command id (RawCommand) the
// scripted stand-in takes it and does nothing.
const char dataText[] = "3";
constexpr std::uint32_t dataNumber = 3;

// Every procedure of the procedure table that looks the player up and, with the player
// there, shows no box: its messages and window calls, in order, from its row.
std::vector<Case> MakeCases() {
    std::vector<Case> cases;
    for (const procedures::Procedure& row : procedures::all) {
        if (!procedures::TakesHostFrame(row) || !row.looksUpPlayer) continue;
        // A search called again and again here would read the titles it kept, not ask the
        // player as its bare calls do: TimeFindTrack times a first search and a second apart.
        if (std::strcmp(row.name, "FindTrack") == 0 || std::strcmp(row.name, "FindTracks") == 0) continue;
        Case c{row.name, row.readsBuffer ? dataText : "", {}};
        for (const procedures::PlayerMessage& sent : row.sends) {
            if (sent.kind == procedures::Message::None) break;
            std::uint32_t value = sent.argument;
            if (sent.from == procedures::Argument::Number) value = dataNumber;
            if (sent.from == procedures::Argument::NumberLessOne) value = dataNumber - 1;
            // The playing texts (fixed arguments) ask at the position; the playlist's at the entry given.
            if (procedures::IsQuiet(row) && sent.from == procedures::Argument::Fixed && AsksAtThePlaylistPosition(sent.code))
                value = playlistPosition;
            StepKind request = procedures::IsQuiet(row) ? TimedRequest : Request;
            Step step = sent.kind == procedures::Message::Command
                            ? Step{Command, sent.from == procedures::Argument::Fixed ? sent.code : value, 0}
                            : Step{request, value, static_cast<LPARAM>(sent.code)};
            c.steps.insert(c.steps.end(), static_cast<std::size_t>(sent.repeats), step);
        }
        if (row.window == procedures::WindowCall::Show) c.steps.push_back({Show, procedures::showNormal, 0});
        if (row.window == procedures::WindowCall::Hide) c.steps.push_back({Show, procedures::hide, 0});
        if (row.window == procedures::WindowCall::ReadTitle) c.steps.push_back({TitleRead, 0, 0});
        if (row.window == procedures::WindowCall::ReadWideTitle) c.steps.push_back({PlayingTitleRead, 0, 0});
        else if (c.steps.size() > 1 && AsksAtThePlaylistPosition(static_cast<std::uint32_t>(c.steps.back().lParam)))
            c.steps.push_back({TextScratch, 0, 0});  // GetPlayingFile, which reads no window title
        if (c.steps.empty()) c.steps.push_back({LookupAlone, 0, 0});
        // Against this stand-in's answers SetRating's 3 is sent, after a lookup of its own.
        if (std::strcmp(row.name, "SetRating") == 0) c.steps.push_back({TimedRequest, dataNumber, 639});
        cases.push_back(c);
    }
    // NowPlaying's default template, {title} [{pos}/{len}]: one lookup, the play status
    // (which tells the choice of the source that the player plays), the title as
    // GetPlayingTitle finds it (version 0x2091: the position's 213 and 212, then the window
    // title), the position and the length.
    cases.push_back(Case{"NowPlaying",
                         "",
                         {{LookupAlone, 0, 0}, {FoundRequest, 0, 104}, {FoundRequest, 0, 0}, {FoundRequest, 0, 125},
                          {FoundRequest, playlistPosition, 213}, {FoundRequest, playlistPosition, 212},
                          {FoundTitleRead, 0, 0}, {FoundRequest, 0, 105}, {FoundRequest, 1, 105}},
                         false,
                         " ({title} [{pos}/{len}])"});
    // The same line again and again: no change, so the empty text, after the same messages.
    cases.push_back(Case{"NowPlayingIfChanged",
                         "",
                         {{LookupAlone, 0, 0}, {FoundRequest, 0, 104}, {FoundRequest, 0, 0}, {FoundRequest, 0, 125},
                          {FoundRequest, playlistPosition, 213}, {FoundRequest, playlistPosition, 212},
                          {FoundTitleRead, 0, 0}, {FoundRequest, 0, 105}, {FoundRequest, 1, 105}},
                         false,
                         " ({title} [{pos}/{len}], no change)"});
    // GetTrackName again, for a host that reads UTF-8: the Unicode title, converted.
    cases.push_back(Case{"GetTrackName", "", {{WideTitleRead, 0, 0}}, true});
    return cases;
}

std::string CaseName(const Case& c) {
    return std::string(c.procedure) + (c.utf8Host ? " (UTF-8 host)" : "") + c.note;
}

// The handshake of the case's host: 7.85 with 10,240 bytes, or 6.31, which reads ANSI
// into 900 bytes just as a host without a handshake does.
typedef void(WINAPI* LoadDllProcedure)(void*);
void HandshakeFor(HMODULE library, const Case& c) {
    struct {
        DWORD mVersion;
        HWND mHwnd;
        BOOL mKeep, mUnicode;
        DWORD mBeta, mBytes;
    } info = {c.utf8Host ? 7u | (85u << 16) : 6u | (31u << 16), nullptr, TRUE, FALSE, 0, 10240};
    if (FARPROC loadDll = GetProcAddress(library, "LoadDll"))
        reinterpret_cast<LoadDllProcedure>(reinterpret_cast<void*>(loadDll))(&info);
}

volatile LRESULT sink;  // keeps every answer alive on the bare side, as the library keeps its own

void MakeBareCalls(const Case& c) {
    HWND player = nullptr;
    for (const Step& step : c.steps) {
        if (step.kind == TextScratch) {
            HeapFree(GetProcessHeap(), 0, HeapAlloc(GetProcessHeap(), 0, 3 * 2049));
            continue;
        }
        if (step.kind != FoundRequest && step.kind != FoundTitleRead) player = FindWindowA(playerClass, nullptr);
        switch (step.kind) {
        case Command:
            SendMessageA(player, WM_COMMAND, step.wParam, 0);
            break;
        case Request:
            sink = SendMessageA(player, WM_USER, step.wParam, step.lParam);
            break;
        case TimedRequest:
        case FoundRequest: {
            DWORD_PTR answer = 0;
            sink = SendMessageTimeoutA(player, WM_USER, step.wParam, step.lParam, SMTO_BLOCK | SMTO_ABORTIFHUNG, 2000,
                                       &answer);
            sink = static_cast<LRESULT>(answer);
            break;
        }
        case LookupAlone:
            sink = reinterpret_cast<LRESULT>(player);
            break;
        case TitleRead: {
            char* title = static_cast<char*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, procedures::titleCapacity));
            sink = GetWindowTextA(player, title, procedures::titleCapacity);
            HeapFree(GetProcessHeap(), 0, title);
            break;
        }
        case WideTitleRead: {
            WCHAR* title = static_cast<WCHAR*>(
                HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, procedures::titleCapacity * sizeof(WCHAR)));
            sink = GetWindowTextW(player, title, procedures::titleCapacity);
            HeapFree(GetProcessHeap(), 0, title);
            break;
        }
        case Show:
            ShowWindow(player, static_cast<int>(step.wParam));
            break;
        case PlayingTitleRead:
        case FoundTitleRead: {
            WCHAR* title = static_cast<WCHAR*>(HeapAlloc(GetProcessHeap(), 0, 3 * 2049));
            int units = GetWindowTextW(player, title, procedures::titleCapacity);
            char ansi[512];
            sink = WideCharToMultiByte(CP_ACP, 0, title, units, ansi, sizeof ansi, nullptr, nullptr);
            HeapFree(GetProcessHeap(), 0, title);
            break;
        }
        case TextScratch:
            break;
        }
    }
}

// The messages of a case's steps, in order, as the stand-in logs them.
std::vector<wine_host::PlayerMessage> ExpectedMessages(const Case& c) {
    std::vector<wine_host::PlayerMessage> messages;
    for (const Step& step : c.steps) {
        if (step.kind == Command)
            messages.push_back({WM_COMMAND, static_cast<std::uint32_t>(step.wParam), 0});
        else if (step.kind == Request || step.kind == TimedRequest || step.kind == FoundRequest)
            messages.push_back({WM_USER, static_cast<std::uint32_t>(step.wParam), static_cast<std::uint32_t>(step.lParam)});
    }
    return messages;
}

int PlatformCallsOf(const Case& c) {
    int calls = 0;
    for (const Step& step : c.steps)
        calls += step.kind == LookupAlone ? 1 : step.kind == FoundRequest ? 1 : step.kind == FoundTitleRead ? 4
                 : step.kind == PlayingTitleRead ? 5 : 2;
    return calls;
}

// ---- The stand-in --------------------------------------------------------------------

// Scripted: it acts on no command, so CloseWinAmp and the dialog openers leave it as it
// is. Version 0x2091 is below 0x5000: GetTrackLengthMs asks in seconds, as its row says.
wine_host::StandinOptions BenchmarkStandin(bool logsMessages) {
    wine_host::StandinOptions options;
    options.title = playerTitle;
    options.logsMessages = logsMessages;
    options.extraArguments = {"--mode scripted",       "--answer 0 0 8337",     "--answer 104 0 1",
                              "--answer 105 0 187250", "--answer 105 1 245",    "--answer 124 0 42",
                              "--answer 125 0 6",      "--answer 126 0 44100",  "--answer 126 1 192",
                              "--answer 126 2 2"};
    return options;
}

// The stand-in's log of what one side sent.
std::vector<wine_host::PlayerMessage> MessagesOf(const wine_host::Standin& standin,
                                                 void (*side)(const Case&, Procedure), const Case& c,
                                                 Procedure procedure) {
    wine_host::ControlStandin(standin, "clear");
    side(c, procedure);
    return wine_host::ReadPlayerLog(standin);
}

std::vector<char> DataBufferFor(const Case& c) {
    std::vector<char> buffer(10240, '\0');
    std::strcpy(buffer.data(), c.dataText);
    return buffer;
}

void CallOnce(const Case& c, Procedure procedure) {
    std::vector<char> buffer = DataBufferFor(c);
    procedure(nullptr, 0, buffer.data(), 0, 0, 0);
}

void BareOnce(const Case& c, Procedure) {
    MakeBareCalls(c);
}

// ---- Timing ------------------------------------------------------------------------


// Microseconds per call of each side: every call is timed on its own, a procedure
// call and a run of its bare calls side by side, in alternating order, so that both
// sides meet the same state of the system; the medians shrug off the odd call that
// waits for the scheduler.
void TimeCase(const Case& c, Procedure procedure, int calls, double& procedureMicroseconds,
              double& bareMicroseconds) {
    std::vector<char> buffer = DataBufferFor(c);
    std::vector<double> procedureTimes, bareTimes;
    procedure(nullptr, 0, buffer.data(), 0, 0, 0);  // one of each first, so both start warm
    MakeBareCalls(c);
    for (int call = 0; call < calls; ++call) {
        for (int half = 0; half < 2; ++half) {
            bool procedureSide = (half == 0) == (call % 2 == 0);
            // The script's text again: a template or words that the last call replaced with its answer.
            if (procedureSide) std::strcpy(buffer.data(), c.dataText);
            double start = Seconds();
            if (procedureSide)
                procedure(nullptr, 0, buffer.data(), 0, 0, 0);
            else
                MakeBareCalls(c);
            double microseconds = (Seconds() - start) * 1e6;
            (procedureSide ? procedureTimes : bareTimes).push_back(microseconds);
        }
    }
    procedureMicroseconds = Median(procedureTimes);
    bareMicroseconds = Median(bareTimes);
}

// NowPlaying's default line against the three quiet calls that a script makes for the
// same facts (GetPlayingTitle, GetTrackPosMs, GetTrackLengthMs), each side timed on its
// own and side by side in alternating order, as TimeCase does.
void TimeNowPlayingAgainstThreeCalls(HMODULE library, int calls) {
    Procedure line = reinterpret_cast<Procedure>(reinterpret_cast<void*>(wine_host::ExportByName(library, "NowPlaying")));
    Procedure three[3];
    const char* const names[] = {"GetPlayingTitle", "GetTrackPosMs", "GetTrackLengthMs"};
    for (int i = 0; i < 3; ++i)
        three[i] = reinterpret_cast<Procedure>(reinterpret_cast<void*>(wine_host::ExportByName(library, names[i])));
    HandshakeFor(library, Case{"NowPlaying", "", {}});
    std::vector<char> buffer(10240, '\0');
    std::vector<double> lineTimes, threeTimes;
    for (int call = 0; call < calls; ++call) {
        for (int half = 0; half < 2; ++half) {
            bool lineSide = (half == 0) == (call % 2 == 0);
            buffer[0] = '\0';
            double start = Seconds();
            if (lineSide) {
                line(nullptr, 0, buffer.data(), 0, 0, 0);
            } else {
                for (Procedure procedure : three) procedure(nullptr, 0, buffer.data(), 0, 0, 0);
            }
            (lineSide ? lineTimes : threeTimes).push_back((Seconds() - start) * 1e6);
        }
    }
    double lineMs = Median(lineTimes), threeMs = Median(threeTimes);
    std::printf("\nNowPlaying {title} [{pos}/{len}]: %.2f us; GetPlayingTitle, GetTrackPosMs and GetTrackLengthMs "
                "one after another: %.2f us (%.2f times as long); %d of each, timed side by side.\n",
                lineMs, threeMs, threeMs / lineMs, calls);
}

// NowPlaying over templates of 1, 16 and 128 KB, half of them nested conditions and half
// braces that open nothing, for a host with room for them: what each KB beyond the first
// costs, which a reading linear in the template's length keeps the same at both sizes.
void TimeLongTemplates(HMODULE library, int calls) {
    Procedure line = reinterpret_cast<Procedure>(reinterpret_cast<void*>(wine_host::ExportByName(library, "NowPlaying")));
    struct {
        DWORD mVersion;
        HWND mHwnd;
        BOOL mKeep, mUnicode;
        DWORD mBeta, mBytes;
    } info = {7u | (85u << 16), nullptr, TRUE, FALSE, 0, 300000};
    if (FARPROC loadDll = GetProcAddress(library, "LoadDll"))
        reinterpret_cast<LoadDllProcedure>(reinterpret_cast<void*>(loadDll))(&info);
    const std::size_t sizes[] = {1024, 16 * 1024, 128 * 1024};
    double medians[3];
    for (int s = 0; s < 3; ++s) {
        std::string format;
        const std::size_t depth = sizes[s] / 2 / 9;  // "{?title:" and its "}"
        for (std::size_t i = 0; i < depth; ++i) format += "{?title:";
        format += std::string(depth, '}');
        while (format.size() + 2 <= sizes[s]) format += "{a";
        std::vector<char> buffer(300000, '\0');
        std::vector<double> times;
        for (int call = 0; call < calls; ++call) {
            std::memcpy(buffer.data(), format.c_str(), format.size() + 1);
            double start = Seconds();
            line(nullptr, 0, buffer.data(), 0, 0, 0);
            times.push_back((Seconds() - start) * 1e6);
        }
        medians[s] = Median(times);
    }
    std::printf("\nNowPlaying over long templates (%d calls each): 1 KB %.0f us, 16 KB %.0f us, 128 KB %.0f us; "
                "each KB beyond the first %.1f us at 16 KB and %.1f us at 128 KB.\n",
                calls, medians[0], medians[1], medians[2], (medians[1] - medians[0]) / 15,
                (medians[2] - medians[0]) / 127);
}

std::string Beside(const char* fileName) {
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string directory(path, length);
    std::size_t slash = directory.find_last_of("\\/");
    return (slash == std::string::npos ? std::string() : directory.substr(0, slash + 1)) + fileName;
}

// FindTrack over the realistic stand-in's playlist of 10,000 entries, words that no title
// holds, against its bare calls: the lookup, 124, 125, the player's process opened once,
// and for each entry 213 and the read of its title up to the end of its page.
void FindTrackBareCalls() {
    HWND player = FindWindowA(playerClass, nullptr);
    DWORD_PTR count = 0, position = 0, address = 0;
    SendMessageTimeoutA(player, WM_USER, 0, 124, SMTO_BLOCK | SMTO_ABORTIFHUNG, 2000, &count);
    SendMessageTimeoutA(player, WM_USER, 0, 125, SMTO_BLOCK | SMTO_ABORTIFHUNG, 2000, &position);
    DWORD processId = 0;
    GetWindowThreadProcessId(player, &processId);
    HANDLE process = OpenProcess(PROCESS_VM_READ | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    BOOL wow64 = FALSE;
    IsWow64Process(GetCurrentProcess(), &wow64);
    if (wow64) IsWow64Process(process, &wow64);
    static unsigned char text[4096];
    for (DWORD_PTR step = 1; step <= count; ++step) {
        SendMessageTimeoutA(player, WM_USER, (position + step) % count, 213, SMTO_BLOCK | SMTO_ABORTIFHUNG, 2000, &address);
        SIZE_T piece = 4096 - address % 4096, read = 0;
        ReadProcessMemory(process, reinterpret_cast<const void*>(address), text, piece, &read);
    }
    CloseHandle(process);
}

// A search made as the host's asynchronous call makes it: on a thread other than the
// owner window's, so that it has 60 s rather than 2 (a first search of 10,000 entries
// under Wine, on a loaded machine, can take longer than 2 s).
struct TimedSearch {
    Procedure findTrack;
    HWND owner;
    char* buffer;
    double ms;
    static DWORD WINAPI Run(void* search) {
        TimedSearch& s = *static_cast<TimedSearch*>(search);
        double start = Seconds();
        s.findTrack(s.owner, 0, s.buffer, 0, 0, 0);
        s.ms = (Seconds() - start) * 1e3;
        return 0;
    }
};

// Each round starts a stand-in of its own, whose playlist no search has kept yet: a first
// search of it off the host's thread, the same search again on the host's thread over the
// unchanged playlist (what the library kept of the titles serves it), and the bare calls
// of a whole first search.
void TimeFindTrack(Procedure findTrack, int calls) {
    std::vector<char> buffer(10240, '\0');
    std::vector<double> firstTimes, secondTimes, bareTimes;
    int stoppedAtLimit = 0, secondStopped = 0;
    HWND owner = CreateWindowExA(0, "STATIC", "host", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    for (int call = 0; call < calls; ++call) {
        wine_host::StandinOptions options;
        options.mode = "realistic";
        options.logsMessages = false;
        wine_host::Standin standin;
        if (!wine_host::StartStandin(standin, options) || !wine_host::ControlStandin(standin, "playlist 10000")) {
            std::printf("FindTrack over 10,000 entries: the realistic stand-in did not come up\n");
            return;
        }
        std::strcpy(buffer.data(), "no title holds these words");
        TimedSearch first{findTrack, owner, buffer.data(), 0};
        HANDLE thread = CreateThread(nullptr, 0, TimedSearch::Run, &first, 0, nullptr);
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
        firstTimes.push_back(first.ms);
        // 0: the search stopped at its limit before it had read every entry.
        if (std::strcmp(buffer.data(), "0") == 0) ++stoppedAtLimit;
        std::strcpy(buffer.data(), "no title holds these words");
        double start = Seconds();
        findTrack(owner, 0, buffer.data(), 0, 0, 0);
        secondTimes.push_back((Seconds() - start) * 1e3);
        if (std::strcmp(buffer.data(), "0") == 0) ++secondStopped;
        start = Seconds();
        FindTrackBareCalls();
        bareTimes.push_back((Seconds() - start) * 1e3);
        wine_host::StopStandin(standin);
    }
    DestroyWindow(owner);
    double firstMs = Median(firstTimes), secondMs = Median(secondTimes), bareMs = Median(bareTimes);
    std::printf("\nFindTrack over 10,000 entries (the realistic stand-in, no match, %d calls each):\n"
                "  a first search off the host's thread (60 s) %.1f ms; its bare calls %.1f ms; ",
                calls, firstMs, bareMs);
    if (stoppedAtLimit == 0)
        std::printf("ratio %.3f (goal at most 1.05: %s).\n", firstMs / bareMs, firstMs / bareMs <= 1.05 ? "met" : "missed");
    else
        std::printf("not compared: in %d of %d calls the library stopped at its limit (answer 0) while the bare "
                    "calls read all 10,000 entries, so the two did different work.\n",
                    stoppedAtLimit, calls);
    std::printf("  the same search again over the unchanged playlist, on the host's thread: %.2f ms, %.2f%% of the "
                "first ", secondMs, 100 * secondMs / firstMs);
    if (stoppedAtLimit == 0 && secondStopped == 0)
        std::printf("(goal at most 5%%: %s).\n", secondMs <= 0.05 * firstMs ? "met" : "missed");
    else
        std::printf("(not compared: a search stopped at its limit, so the second read on rather than use what was kept).\n");
    if (firstMs > 2000)
        std::printf("  On the host's own thread a first search would have stopped at its 2 s limit and answered 0.\n");
}

int Fail(const std::string& text) {
    std::fprintf(stderr, "tinderbolt-wine-benchmark: %s\n", text.c_str());
    return 1;
}

}  // namespace

// The stand-in that the waits are timed against, which change(i) retitles.
wine_host::Standin waitStandin;

void RetitleStandin(int i) {
    wine_host::ControlStandin(waitStandin, "title " + std::to_string(i + 1) + ". Track " + std::to_string(i) + " - Winamp");
}

int main(int argc, char** argv) {
    std::string dllPath = Beside("Tinderbolt.dll");
    int idleSeconds = 60;
    std::string standinPath = Beside("winamp-standin.exe");
    int calls = 1000;
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        bool hasValue = i + 1 < argc;
        if (option == "--dll" && hasValue) dllPath = argv[++i];
        else if (option == "--standin" && hasValue) standinPath = argv[++i];
        else if (option == "--calls" && hasValue) calls = std::max(1, std::atoi(argv[++i]));
        else if (option == "--idle-seconds" && hasValue) idleSeconds = std::max(1, std::atoi(argv[++i]));
        else return Fail("usage: tinderbolt-wine-benchmark [--dll PATH] [--standin PATH] [--calls N] [--idle-seconds N]");
    }

    wine_host::standinProgram = standinPath;
    char temporary[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temporary);
    wine_host::scratchDirectory = temporary;
    if (!wine_host::scratchDirectory.empty() && wine_host::scratchDirectory.back() == '\\')
        wine_host::scratchDirectory.pop_back();

    HMODULE library = wine_host::LoadTinderbolt(dllPath);
    if (library == nullptr) return Fail("cannot load " + dllPath);
    const std::vector<Case> cases = MakeCases();
    std::vector<Procedure> procedures;
    for (const Case& c : cases) {
        Procedure procedure = reinterpret_cast<Procedure>(reinterpret_cast<void*>(wine_host::ExportByName(library, c.procedure)));
        if (procedure == nullptr) return Fail(std::string("no export ") + c.procedure);
        procedures.push_back(procedure);
    }
    if (wine_host::FindPlayerWindow() != nullptr) return Fail("a player window is open already");
    // A box would stop the run until someone closes it: the capture closes each and counts it.
    wine_host::BeginBoxCapture();

    // Both sides must send the same messages.
    wine_host::Standin standin;
    if (!wine_host::StartStandin(standin, BenchmarkStandin(true))) return Fail("the logging stand-in did not come up");
    bool same = true;
    for (std::size_t i = 0; i < procedures.size(); ++i) {
        HandshakeFor(library, cases[i]);
        std::vector<wine_host::PlayerMessage> fromProcedure = MessagesOf(standin, CallOnce, cases[i], procedures[i]);
        std::vector<wine_host::PlayerMessage> fromBareCalls = MessagesOf(standin, BareOnce, cases[i], procedures[i]);
        std::vector<wine_host::PlayerMessage> expected = ExpectedMessages(cases[i]);
        if (fromProcedure != expected || fromBareCalls != expected) {
            std::fprintf(stderr, "%s sent:\n%sits bare calls sent:\n%sexpected:\n%s", cases[i].procedure,
                         wine_host::FormatPlayerLog(fromProcedure).c_str(),
                         wine_host::FormatPlayerLog(fromBareCalls).c_str(),
                         wine_host::FormatPlayerLog(expected).c_str());
            same = false;
        }
    }
    wine_host::StopStandin(standin);
    if (!same) return Fail("a procedure and its bare calls send different messages; nothing was timed");
    if (!wine_host::CapturedBoxes().empty())
        return Fail("a procedure showed the box \"" + wine_host::CapturedBoxes()[0].text + "\"; nothing was timed");

    // The timed stand-in logs nothing: only the messages themselves are measured.
    if (!wine_host::StartStandin(standin, BenchmarkStandin(false))) return Fail("the stand-in did not come up");
    std::printf("| wine: procedure | platform calls | procedure us | bare calls us | difference us | ratio |\n");
    std::printf("|---|---:|---:|---:|---:|---:|\n");
    double highestRatio = 0;
    std::string highestName;
    double line = 0, unchanged = 0;  // NowPlaying's default line, and NowPlayingIfChanged's without a change
    for (std::size_t i = 0; i < procedures.size(); ++i) {
        double procedureTime = 0, bareTime = 0;
        HandshakeFor(library, cases[i]);
        TimeCase(cases[i], procedures[i], calls, procedureTime, bareTime);
        if (!cases[i].utf8Host && std::strcmp(cases[i].procedure, "NowPlaying") == 0) line = procedureTime;
        if (std::strcmp(cases[i].procedure, "NowPlayingIfChanged") == 0) unchanged = procedureTime;
        double ratio = procedureTime / bareTime;
        if (ratio > highestRatio) {
            highestRatio = ratio;
            highestName = CaseName(cases[i]);
        }
        std::printf("| %s | %d | %.2f | %.2f | %+.2f | %.3f |\n", CaseName(cases[i]).c_str(), PlatformCallsOf(cases[i]),
                    procedureTime, bareTime, procedureTime - bareTime, ratio);
        std::fflush(stdout);
    }
    TimeNowPlayingAgainstThreeCalls(library, calls);
    TimeLongTemplates(library, std::max(3, calls / 50));
    wine_host::StopStandin(standin);
    std::printf("NowPlayingIfChanged of the same line, no change: %.2f us, %.3f times NowPlaying's.\n", unchanged,
                unchanged / line);
    TimeFindTrack(reinterpret_cast<Procedure>(reinterpret_cast<void*>(wine_host::ExportByName(library, "FindTrack"))),
                  std::max(3, calls / 100));
    wine_host::EndBoxCapture();
    if (!wine_host::CapturedBoxes().empty())
        return Fail("a procedure showed the box \"" + wine_host::CapturedBoxes()[0].text + "\" while timed");

    // For scale: the one procedure with no platform call at all.
    Procedure version = reinterpret_cast<Procedure>(reinterpret_cast<void*>(wine_host::ExportByName(library, "GetTinderboltVersion")));
    if (version != nullptr) {
        char buffer[64];
        constexpr int versionCalls = 100000;
        double start = Seconds();
        for (int i = 0; i < versionCalls; ++i) version(nullptr, 0, buffer, 0, 0, 0);
        std::printf("\nGetTinderboltVersion, no platform call: %.3f us per call.\n",
                    (Seconds() - start) * 1e6 / versionCalls);
    }
    std::printf("ratio = median procedure time / median bare-calls time, of %d calls each, timed one by one;\n"
                "bare calls = the same FindWindowA before each SendMessageA (GetTrackName: FindWindowA, HeapAlloc,\n"
                "GetWindowTextA, HeapFree, or for a UTF-8 host GetWindowTextW into twice the bytes; Show and Hide:\n"
                "FindWindowA, ShowWindow; the quiet procedures: SendMessageTimeoutA in place of SendMessageA,\n"
                "IsPlayerRunning the lookup alone, GetPlayingTitle and GetPlayingFile with their scratch buffer, the\n"
                "title's GetWindowTextW and WideCharToMultiByte), made directly.\n",
                calls);
    std::printf("Highest ratio %.3f (%s); goal at most 1.05: %s.\n", highestRatio, highestName.c_str(),
                highestRatio <= 1.05 ? "met" : "missed");
    // The waits, against a stand-in of their own, whose title each change sets.
    if (!wine_host::StartStandin(waitStandin, BenchmarkStandin(false))) return Fail("the stand-in did not come up");
    RetitleStandin(-1);
    bool waited = TimeWaits(library, "player stand-in", RetitleStandin, 20, idleSeconds);
    wine_host::StopStandin(waitStandin);
    if (!waited) return Fail("a wait did not answer as it should");
    return 0;
}
