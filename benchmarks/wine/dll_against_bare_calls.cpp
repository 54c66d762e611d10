// tinderbolt-wine-benchmark: every query and control procedure of the real
// Tinderbolt.dll, called as the host calls it, against the player stand-in in its
// realistic mode (the player as version 5.9 answers, texts in its memory included) in a
// process of its own; beside each, a loop that makes exactly the same platform calls
// directly (a FindWindowA before each SendMessageA, ShowWindow, title read or read of
// the player's memory). The ratio procedure / bare calls is the cost of the library's
// own work on top of the messages it must send. Then FindTrack over 50,000 entries,
// NowPlaying's templates, and the waits. Procedures that would open a message box (no
// player, OpenWinAmp's launch, About) are left out.
//
// Usage: tinderbolt-wine-benchmark [--dll PATH] [--standin PATH] [--calls N]
//                                  [--idle-seconds N] [--entries N]
// The DLL and the stand-in default to the files beside the program.
//
// Before timing, one call of each procedure and one run of its bare calls go to a
// stand-in that logs its messages; unless both logs hold exactly the messages of the
// case's steps, the program stops, since the pair would not measure the same thing.
// Every result is printed in sections (benchmarks/sections.h).
#include "benchmarks/wine/timing.h"
#include "benchmarks/wine/wait_timing.h"
#include "tests/support/procedures.h"
#include "tests/wine/harness/wine_host.h"
#include "tools/player-standin/player_ids.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace player_ids;

const char playerClass[] = "WinAmp v1.x";

typedef int(WINAPI* Procedure)(HWND, UINT_PTR, char*, UINT_PTR, UINT_PTR, UINT_PTR);

enum StepKind {
    Command,
    Request,
    TimedRequest,
    TitleRead,
    WideTitleRead,
    Show,
    LookupAlone,
    PlayingTitleRead,
    TextScratch,
    FoundRequest,
    FoundTitleRead,
    TextAtAnswer,
    FoundTextAtAnswer,
    PathCheck,
    CopyPath,
};

// One platform call after its lookup. Command: WM_COMMAND with wParam; Request:
// WM_USER with wParam and lParam (TimedRequest: by SendMessageTimeoutA, as the quiet
// procedures send); Show: ShowWindow with wParam as the show command; LookupAlone: no
// call after the lookup; PlayingTitleRead: GetWindowTextW into the playing text's
// scratch buffer and its conversion for the host; TextScratch: that buffer alone, no
// lookup. TextAtAnswer: the UTF-16 text at the address that the last request answered,
// read from the player's process up to its terminator (GetWindowThreadProcessId,
// OpenProcess, IsWow64Process, ReadProcessMemory to each page's end, CloseHandle) and
// converted for the host. PathCheck: the drive's type and the file's attributes
// (wParam 0) with no lookup; CopyPath: the path as WM_COPYDATA 1100.
// FoundRequest, FoundTitleRead and FoundTextAtAnswer: the same to the window of the last
// lookup, for the procedures of one lookup (NowPlaying).
struct Step {
    StepKind kind;
    WPARAM wParam;
    LPARAM lParam;
};

struct Case {
    const char* procedure;
    std::string dataText;  // what the script passes: a number, a template, a path
    std::vector<Step> steps;
    bool utf8Host = false;  // called after a handshake of a host that reads UTF-8 (7.85)
    std::string note = "";  // told beside the name
};

// The entry that plays while a case is timed (from 0), and the number given to the
// procedures that read one (entry 3 for the playlist's texts, a rating of 3). As a
// command id (RawCommand) the player takes it and does nothing.
constexpr std::uint32_t playingEntry = 2;
const char dataText[] = "3";
constexpr std::uint32_t dataNumber = 3;
// The default template, given in full.
const char lineTemplate[] = "{title} [{pos}/{len}]";

// The path that EnqueueFile queues: a file that exists in the prefix (main makes it).
std::string queuedPath;

Step Timed(std::uint32_t argument, std::uint32_t code) {
    return {TimedRequest, argument, static_cast<LPARAM>(code)};
}
Step Found(std::uint32_t argument, std::uint32_t code) {
    return {FoundRequest, argument, static_cast<LPARAM>(code)};
}

// What the procedures send to a player of version 5.9 (0x5092) where that differs from
// their rows of the procedure table, which give the messages for a player that answers
// 0 to everything. Each is found in the player's log before anything is timed.
std::vector<Case> RealPlayerCases() {
    const std::vector<Step> line = {{LookupAlone, 0, 0},       Found(0, RequestPlayStatus),
                                    Found(0, RequestVersion),  Found(0, RequestPlayingTitle),
                                    {FoundTextAtAnswer, 0, 0}, Found(0, RequestTrackTime),
                                    Found(2, RequestTrackTime)};
    return {
        {"GetTrackLengthMs", "", {Timed(0, RequestVersion), Timed(2, RequestTrackTime)}},
        {"GetSampleRateHz", "", {Timed(0, RequestVersion), Timed(5, RequestTrackInfo)}},
        {"GetNextTrack", "", {Timed(0, RequestVersion), Timed(0, RequestNextPosition)}},
        {"GetPlayingTitle",
         "",
         {{TextScratch, 0, 0}, Timed(0, RequestVersion), Timed(0, RequestPlayingTitle), {TextAtAnswer, 0, 0}}},
        {"GetPlayingFile",
         "",
         {{TextScratch, 0, 0}, Timed(0, RequestVersion), Timed(0, RequestPlayingFile), {TextAtAnswer, 0, 0}}},
        {"GetPlaylistTitle",
         dataText,
         {{TextScratch, 0, 0}, Timed(dataNumber - 1, RequestEntryTitleWide), {TextAtAnswer, 0, 0}}},
        {"GetPlaylistFile",
         dataText,
         {{TextScratch, 0, 0}, Timed(dataNumber - 1, RequestEntryFileWide), {TextAtAnswer, 0, 0}}},
        {"SetRating", dataText, {{LookupAlone, 0, 0}, Timed(dataNumber, RequestSetRating)}},
        {"EnqueueFile",
         "",
         {{LookupAlone, 0, 0}, {PathCheck, 0, 0}, Timed(0, RequestVersion), {CopyPath, 0, 0}},
         false,
         " (a file that exists)"},
        {"NowPlaying",
         "Now playing",
         {{LookupAlone, 0, 0}, Found(0, RequestPlayStatus)},
         false,
         " (a template without fields)"},
        {"NowPlaying", lineTemplate, line},
        // The same line again and again: no change, so the empty text, after the same messages.
        {"NowPlayingIfChanged", lineTemplate, line, false, " (no change)"},
    };
}

// Every procedure of the procedure table that looks the player up and, with the player
// there, shows no box: its messages and window calls, in order, from its row, or from
// RealPlayerCases where the real player's answers make it send others.
std::vector<Case> MakeCases() {
    std::vector<Case> cases;
    const std::vector<Case> realPlayer = RealPlayerCases();
    for (const procedures::Procedure& row : procedures::all) {
        if (!procedures::TakesHostFrame(row) || !row.looksUpPlayer) continue;
        // A search called again and again here would read the titles it kept, not ask the
        // player as its bare calls do: TimeFindTrack times a first search and a second apart.
        if (std::strcmp(row.name, "FindTrack") == 0 || std::strcmp(row.name, "FindTracks") == 0 ||
            std::strcmp(row.name, "FindBestTracks") == 0)
            continue;
        bool replaced = false;
        for (const Case& c : realPlayer) {
            if (std::strcmp(c.procedure, row.name) != 0) continue;
            cases.push_back(c);
            replaced = true;
        }
        if (replaced) continue;
        Case c{row.name, row.readsBuffer ? dataText : "", {}};
        for (const procedures::PlayerMessage& sent : row.sends) {
            if (sent.kind == procedures::Message::None) break;
            std::uint32_t value = sent.argument;
            if (sent.from == procedures::Argument::Number) value = dataNumber;
            if (sent.from == procedures::Argument::NumberLessOne) value = dataNumber - 1;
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
        if (c.steps.empty()) c.steps.push_back({LookupAlone, 0, 0});
        cases.push_back(c);
    }
    // GetTrackName again, for a host that reads UTF-8: the Unicode title, converted.
    cases.push_back(Case{"GetTrackName", "", {{WideTitleRead, 0, 0}}, true});
    for (Case& c : cases)
        if (std::strcmp(c.procedure, "EnqueueFile") == 0) c.dataText = queuedPath;
    return cases;
}

// What the player does with some commands that a thousand calls could not wait for: the
// stand-in answers them, and changes its state, without carrying it out.
const char* EffectLeftOut(const Case& c) {
    for (const Step& step : c.steps) {
        if (step.kind == Command && step.wParam == CommandClose) return "the player would close";
        if (step.kind == Command && step.wParam == CommandOpenLocation) return "its dialog is not shown";
        if (step.kind == Command && (step.wParam == CommandJumpToTime || step.wParam == CommandJumpToFile ||
                                     step.wParam == CommandSkinSelector))
            return "its window is not opened";
        if (step.kind == Command && step.wParam == CommandFadeAndStop) return "its fade of 2.1 s is not waited for";
        if (step.kind == Request && step.lParam == RequestRestart) return "the player would restart";
    }
    return nullptr;
}

std::string CaseName(const Case& c) {
    std::string name = std::string(c.procedure) + (c.utf8Host ? " (UTF-8 host)" : "") + c.note;
    return name;
}

// The script's text as the table shows it: a path by its file name alone.
std::string DataShown(const Case& c) {
    if (c.dataText.empty()) return "";
    std::string shown = c.dataText;
    std::size_t slash = shown.find_last_of('\\');
    if (slash != std::string::npos) shown = "..." + shown.substr(slash);
    return "`" + shown + "`";
}

// The messages of a case, compactly: "40045" for a command, "0/104" for a request's
// argument and code, "text" for a read of the player's memory, "title" for its window's.
std::string MessagesShown(const Case& c) {
    std::string shown;
    for (std::size_t i = 0; i < c.steps.size();) {
        const Step& step = c.steps[i];
        std::size_t repeats = 1;
        while (i + repeats < c.steps.size() && c.steps[i + repeats].kind == step.kind &&
               c.steps[i + repeats].wParam == step.wParam && c.steps[i + repeats].lParam == step.lParam)
            ++repeats;
        std::string one;
        switch (step.kind) {
        case Command: one = std::to_string(step.wParam); break;
        case Request:
        case TimedRequest:
        case FoundRequest:
            one = std::to_string(static_cast<std::int32_t>(step.wParam)) + "/" + std::to_string(step.lParam);
            break;
        case TitleRead:
        case WideTitleRead:
        case PlayingTitleRead:
        case FoundTitleRead: one = "title"; break;
        case TextAtAnswer:
        case FoundTextAtAnswer: one = "text"; break;
        case Show: one = step.wParam == procedures::hide ? "hide" : "show"; break;
        case CopyPath: one = "copy 1100"; break;
        case PathCheck: one = "file"; break;
        case LookupAlone:
        case TextScratch: break;
        }
        if (!one.empty()) {
            if (!shown.empty()) shown += ", ";
            shown += repeats > 1 ? std::to_string(repeats) + "x " + one : one;
        }
        i += repeats;
    }
    return shown.empty() ? "lookup" : shown;
}

// The handshake of the case's host: 7.85 with 10,240 bytes, or 6.31, which reads ANSI
// into 900 bytes just as a host without a handshake does.
typedef void(WINAPI* LoadDllProcedure)(void*);
void HandshakeFor(HMODULE library, bool utf8Host) {
    struct {
        DWORD mVersion;
        HWND mHwnd;
        BOOL mKeep, mUnicode;
        DWORD mBeta, mBytes;
    } info = {utf8Host ? 7u | (85u << 16) : 6u | (31u << 16), nullptr, TRUE, FALSE, 0, 10240};
    if (FARPROC loadDll = GetProcAddress(library, "LoadDll"))
        reinterpret_cast<LoadDllProcedure>(reinterpret_cast<void*>(loadDll))(&info);
}

volatile LRESULT sink;  // keeps every answer alive on the bare side, as the library keeps its own

// The UTF-16 text at address in the player's memory, as the library reads it: to the end
// of each page until the terminator, at most 2048 units; then converted for the host.
void ReadTextAt(HWND player, DWORD_PTR address, WCHAR* into) {
    DWORD processId = 0;
    GetWindowThreadProcessId(player, &processId);
    HANDLE process = OpenProcess(PROCESS_VM_READ | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    BOOL wow64 = FALSE;
    IsWow64Process(GetCurrentProcess(), &wow64);
    if (wow64) IsWow64Process(process, &wow64);
    unsigned char* bytes = reinterpret_cast<unsigned char*>(into);
    std::size_t units = 0;
    for (std::size_t have = 0; have < 2048 * 2;) {
        std::size_t piece = 4096 - (address + have) % 4096;
        if (piece > 2048 * 2 - have) piece = 2048 * 2 - have;
        SIZE_T read = 0;
        if (!ReadProcessMemory(process, reinterpret_cast<const void*>(address + have), bytes + have, piece, &read))
            break;
        std::size_t end = have + piece;
        for (; have < end; have += 2)
            if (bytes[have] == 0 && bytes[have + 1] == 0) break;
        if (have < end) {
            units = have / 2;
            break;
        }
    }
    CloseHandle(process);
    char host[4096];
    sink = WideCharToMultiByte(CP_ACP, 0, into, static_cast<int>(units), host, sizeof host, nullptr, nullptr);
}

DWORD_PTR Ask(HWND player, WPARAM argument, LPARAM code) {
    DWORD_PTR answer = 0;
    SendMessageTimeoutA(player, WM_USER, argument, code, SMTO_BLOCK | SMTO_ABORTIFHUNG, 2000, &answer);
    return answer;
}

void MakeBareCalls(const Case& c) {
    HWND player = nullptr;
    DWORD_PTR answer = 0;
    static WCHAR text[2049];
    for (const Step& step : c.steps) {
        if (step.kind == TextScratch) {
            HeapFree(GetProcessHeap(), 0, HeapAlloc(GetProcessHeap(), 0, 3 * 2049));
            continue;
        }
        if (step.kind == PathCheck) {
            sink = GetDriveTypeA("C:\\");
            sink = GetFileAttributesA(queuedPath.c_str());
            continue;
        }
        if (step.kind == TextAtAnswer || step.kind == FoundTextAtAnswer) {
            ReadTextAt(player, answer, text);
            continue;
        }
        if (step.kind != FoundRequest && step.kind != FoundTitleRead) player = FindWindowA(playerClass, nullptr);
        switch (step.kind) {
        case Command: SendMessageA(player, WM_COMMAND, step.wParam, 0); break;
        case Request: sink = SendMessageA(player, WM_USER, step.wParam, step.lParam); break;
        case TimedRequest:
        case FoundRequest:
            answer = Ask(player, step.wParam, step.lParam);
            sink = static_cast<LRESULT>(answer);
            break;
        case LookupAlone: sink = reinterpret_cast<LRESULT>(player); break;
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
        case Show: ShowWindow(player, static_cast<int>(step.wParam)); break;
        case PlayingTitleRead:
        case FoundTitleRead: {
            WCHAR* title = static_cast<WCHAR*>(HeapAlloc(GetProcessHeap(), 0, 3 * 2049));
            int units = GetWindowTextW(player, title, procedures::titleCapacity);
            char ansi[512];
            sink = WideCharToMultiByte(CP_ACP, 0, title, units, ansi, sizeof ansi, nullptr, nullptr);
            HeapFree(GetProcessHeap(), 0, title);
            break;
        }
        case CopyPath: {
            WCHAR wide[MAX_PATH];
            int units = MultiByteToWideChar(CP_ACP, 0, queuedPath.c_str(), -1, wide, MAX_PATH);
            COPYDATASTRUCT data{CopyWidePath, static_cast<DWORD>(units * sizeof(WCHAR)), wide};
            DWORD_PTR taken = 0;
            SendMessageTimeoutA(player, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_BLOCK | SMTO_ABORTIFHUNG,
                                2000, &taken);
            sink = static_cast<LRESULT>(taken);
            break;
        }
        case TextScratch:
        case PathCheck:
        case TextAtAnswer:
        case FoundTextAtAnswer: break;
        }
    }
}

// The messages of a case's steps, in order, as the stand-in logs them.
std::vector<wine_host::PlayerMessage> ExpectedMessages(const Case& c) {
    std::vector<wine_host::PlayerMessage> messages;
    for (const Step& step : c.steps) {
        if (step.kind == Command) messages.push_back({WM_COMMAND, static_cast<std::uint32_t>(step.wParam), 0});
        else if (step.kind == Request || step.kind == TimedRequest || step.kind == FoundRequest)
            messages.push_back(
                {WM_USER, static_cast<std::uint32_t>(step.wParam), static_cast<std::uint32_t>(step.lParam)});
        else if (step.kind == CopyPath)
            messages.push_back({WM_COPYDATA, CopyWidePath, static_cast<std::uint32_t>((queuedPath.size() + 1) * 2)});
    }
    return messages;
}

int PlatformCallsOf(const Case& c) {
    int calls = 0;
    for (const Step& step : c.steps) {
        switch (step.kind) {
        case LookupAlone:
        case FoundRequest: calls += 1; break;
        case FoundTitleRead: calls += 4; break;
        case PlayingTitleRead: calls += 5; break;
        case TextAtAnswer:
        case FoundTextAtAnswer: calls += 6; break;  // with one piece of memory read
        default: calls += 2; break;
        }
    }
    return calls;
}

// ---- The stand-in --------------------------------------------------------------------

// The realistic stand-in, answering as the real player does, with the effects that hold
// a sender or end the player left out (EffectLeftOut). playlist: "" for its own playlist,
// else a control command "playlist N [TITLE]".
bool StartRealisticStandin(wine_host::Standin& standin, bool logsMessages, const std::string& playlist = "") {
    wine_host::StandinOptions options;
    options.mode = "realistic";
    options.logsMessages = logsMessages;
    return wine_host::StartStandin(standin, options) && wine_host::ControlStandin(standin, "effects off") &&
           (playlist.empty() || wine_host::ControlStandin(standin, playlist));
}

// Before each case, untimed: shuffle and repeat off, entry 3 (index 2) playing from its
// start, so that every case meets the player in the state its steps were written for.
void PutPlayerInPlace() {
    HWND player = FindWindowA(playerClass, nullptr);
    Ask(player, 0, RequestShuffle);
    Ask(player, 0, RequestRepeat);
    Ask(player, playingEntry, RequestSetPlaylistPosition);
    SendMessageA(player, WM_COMMAND, CommandPlay, 0);
}

// The stand-in's log of what one side sent.
std::vector<wine_host::PlayerMessage> MessagesOf(const wine_host::Standin& standin,
                                                 void (*side)(const Case&, Procedure), const Case& c,
                                                 Procedure procedure) {
    PutPlayerInPlace();
    wine_host::ControlStandin(standin, "clear");
    side(c, procedure);
    return wine_host::ReadPlayerLog(standin);
}

std::vector<char> DataBufferFor(const Case& c) {
    std::vector<char> buffer(10240, '\0');
    std::strcpy(buffer.data(), c.dataText.c_str());
    return buffer;
}

// What the last CallOnce left in the buffer, and its result.
std::string lastAnswer;

void CallOnce(const Case& c, Procedure procedure) {
    std::vector<char> buffer = DataBufferFor(c);
    int result = procedure(nullptr, 0, buffer.data(), 0, 0, 0);
    lastAnswer = result == 3 ? buffer.data() : result == 1 ? "(Continue)" : "(RunCommand)";
}

// An answer as the table shows it: cut at 32 bytes, with no character that would break a row.
std::string AnswerShown(const std::string& answer) {
    if (answer.size() >= 1 && answer[0] == '(') return answer;
    std::string shown;
    for (char c : answer.substr(0, 32)) shown += c == '|' || c == '`' ? '?' : c;
    return "`" + shown + (answer.size() > 32 ? "...`" : "`");
}

void BareOnce(const Case& c, Procedure) {
    MakeBareCalls(c);
}

Procedure Export(HMODULE library, const char* name) {
    return reinterpret_cast<Procedure>(reinterpret_cast<void*>(wine_host::ExportByName(library, name)));
}

// ---- Timing ------------------------------------------------------------------------

// A procedure call and a run of its bare calls, timed alternately (TimeAlternately); the
// script's text is put back before each call, since the last call replaced it.
AlternateMedians TimeCase(const Case& c, Procedure procedure, int calls) {
    std::vector<char> buffer = DataBufferFor(c);
    return TimeAlternately(
        calls, [&] { procedure(nullptr, 0, buffer.data(), 0, 0, 0); }, [&] { MakeBareCalls(c); },
        [&](int side) {
            if (side == 0) std::strcpy(buffer.data(), c.dataText.c_str());
        });
}

void PrintTable(HMODULE library, const std::vector<Case>& cases, const std::vector<Procedure>& procedures,
                const std::vector<std::string>& answers, int calls) {
    BeginSection("Wine: each procedure against its bare calls");
    std::printf(
        "The real 32-bit DLL against the realistic stand-in (version 5.9, texts in its memory), entry %u "
        "playing; %zu rows, %d pairs each, timed alternately.\n\n",
        playingEntry + 1, cases.size(), calls);
    std::printf(
        "| wine: procedure | data | answer | messages | platform calls | procedure us | bare calls us | "
        "difference us | ratio |\n");
    std::printf("|---|---|---|---|---:|---:|---:|---:|---:|\n");
    double highestRatio = 0;
    std::string highestName, leftOut;
    wine_host::Standin standin;
    if (!StartRealisticStandin(standin, false)) {
        std::printf("(the stand-in did not come up)\n");
        EndSection();
        return;
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
        HandshakeFor(library, cases[i].utf8Host);
        PutPlayerInPlace();
        AlternateMedians t = TimeCase(cases[i], procedures[i], calls);
        double ratio = t.a / t.b;
        if (ratio > highestRatio) {
            highestRatio = ratio;
            highestName = CaseName(cases[i]);
        }
        const char* effect = EffectLeftOut(cases[i]);
        std::printf("| %s%s | %s | %s | %s | %d | %.2f | %.2f | %+.2f | %.3f |\n", CaseName(cases[i]).c_str(),
                    effect != nullptr ? "\\*" : "", DataShown(cases[i]).c_str(), AnswerShown(answers[i]).c_str(),
                    MessagesShown(cases[i]).c_str(), PlatformCallsOf(cases[i]), t.a, t.b, t.a - t.b, ratio);
        if (effect != nullptr) leftOut += std::string(leftOut.empty() ? "" : "; ") + cases[i].procedure + ": " + effect;
        std::fflush(stdout);
    }
    wine_host::StopStandin(standin);
    std::printf(
        "\nanswer: what the procedure gave in the check before timing (the first call; a NowPlayingIfChanged "
        "called again gives the empty text). ratio = median procedure time / median bare-calls time. messages: a "
        "command id, or a request's "
        "argument/code, in order; text: the answered address read from the player's memory; title: its "
        "window title; file: the drive type and attributes of the path; copy 1100: the path sent as "
        "WM_COPYDATA. bare calls = the same FindWindowA before each SendMessageA (the quiet procedures: "
        "SendMessageTimeoutA; NowPlaying one lookup for all), ShowWindow, GetWindowTextA or W, the memory "
        "read (GetWindowThreadProcessId, OpenProcess, IsWow64Process, ReadProcessMemory, CloseHandle) and "
        "WideCharToMultiByte, made directly; platform calls counts them with one piece of memory read.\n");
    if (!leftOut.empty())
        std::printf(
            "\\* The stand-in answers and changes its state but leaves out what would stop a thousand calls "
            "(%s).\n",
            leftOut.c_str());
    std::printf("\nHighest ratio %.3f (%s); goal at most 1.05: %s.\n", highestRatio, highestName.c_str(),
                highestRatio <= 1.05 ? "met" : "missed");
    EndSection();
}

// NowPlayingIfChanged against NowPlaying, and NowPlaying against the three quiet calls
// that a script makes for the same facts (GetPlayingTitle, GetTrackPosMs,
// GetTrackLengthMs), each pair timed alternately.
void TimeLineAgainstOthers(HMODULE library, int calls) {
    Procedure line = Export(library, "NowPlaying"), ifChanged = Export(library, "NowPlayingIfChanged");
    Procedure three[3] = {Export(library, "GetPlayingTitle"), Export(library, "GetTrackPosMs"),
                          Export(library, "GetTrackLengthMs")};
    HandshakeFor(library, false);
    std::vector<char> a(10240, '\0'), b(10240, '\0');
    auto again = [&](int) {
        std::strcpy(a.data(), lineTemplate);
        std::strcpy(b.data(), lineTemplate);
    };
    wine_host::Standin standin;
    if (!StartRealisticStandin(standin, false)) return;
    PutPlayerInPlace();
    AlternateMedians changed = TimeAlternately(
        calls, [&] { ifChanged(nullptr, 0, a.data(), 0, 0, 0); }, [&] { line(nullptr, 0, b.data(), 0, 0, 0); }, again);
    PutPlayerInPlace();
    AlternateMedians separate = TimeAlternately(
        calls, [&] { line(nullptr, 0, a.data(), 0, 0, 0); },
        [&] {
            for (Procedure procedure : three) procedure(nullptr, 0, b.data(), 0, 0, 0);
        },
        again);
    wine_host::StopStandin(standin);
    BeginSection("Wine: NowPlaying against the calls it stands for");
    std::printf("The realistic stand-in, entry %u playing; template `%s`; %d pairs each, timed alternately.\n\n",
                playingEntry + 1, lineTemplate, calls);
    std::printf("| wine: procedure | us | against | us | ratio |\n|---|---:|---|---:|---:|\n");
    std::printf("| NowPlayingIfChanged, the same line again (no change) | %.2f | NowPlaying | %.2f | %.3f |\n",
                changed.a, changed.b, changed.a / changed.b);
    std::printf(
        "| NowPlaying | %.2f | GetPlayingTitle, GetTrackPosMs, GetTrackLengthMs one after another | %.2f | "
        "%.3f |\n",
        separate.a, separate.b, separate.a / separate.b);
    EndSection();
}

// NowPlaying over templates of 1, 16 and 128 KB, half of them nested conditions and half
// braces that open nothing, for a host with room for them, the three sizes in turn: what
// each KB beyond the first costs, which a reading linear in the template's length keeps
// the same at both sizes.
void TimeLongTemplates(HMODULE library, int calls) {
    Procedure line = Export(library, "NowPlaying");
    struct {
        DWORD mVersion;
        HWND mHwnd;
        BOOL mKeep, mUnicode;
        DWORD mBeta, mBytes;
    } info = {7u | (85u << 16), nullptr, TRUE, FALSE, 0, 300000};
    if (FARPROC loadDll = GetProcAddress(library, "LoadDll"))
        reinterpret_cast<LoadDllProcedure>(reinterpret_cast<void*>(loadDll))(&info);
    const std::size_t sizes[] = {1024, 16 * 1024, 128 * 1024};
    std::string formats[3];
    for (int s = 0; s < 3; ++s) {
        const std::size_t depth = sizes[s] / 2 / 9;  // "{?title:" and its "}"
        for (std::size_t i = 0; i < depth; ++i) formats[s] += "{?title:";
        formats[s] += std::string(depth, '}');
        while (formats[s].size() + 2 <= sizes[s]) formats[s] += "{a";
    }
    wine_host::Standin standin;
    if (!StartRealisticStandin(standin, false)) return;
    PutPlayerInPlace();
    std::vector<char> buffer(300000, '\0');
    std::vector<double> times[3];
    for (int call = 0; call < calls; ++call) {
        for (int s = 0; s < 3; ++s) {
            std::memcpy(buffer.data(), formats[s].c_str(), formats[s].size() + 1);
            double start = Seconds();
            line(nullptr, 0, buffer.data(), 0, 0, 0);
            times[s].push_back((Seconds() - start) * 1e6);
        }
    }
    wine_host::StopStandin(standin);
    double medians[3] = {Median(times[0]), Median(times[1]), Median(times[2])};
    BeginSection("Wine: NowPlaying over long templates");
    std::printf(
        "Templates half nested `{?title:` conditions, half `{a` that opens nothing; a host of 300,000 bytes; "
        "the realistic stand-in playing; %d calls of each size, the sizes in turn.\n\n",
        calls);
    std::printf("| template | us | each KB beyond the first, us |\n|---|---:|---:|\n");
    std::printf("| 1 KB | %.0f | |\n| 16 KB | %.0f | %.1f |\n| 128 KB | %.0f | %.1f |\n", medians[0], medians[1],
                (medians[1] - medians[0]) / 15, medians[2], (medians[2] - medians[0]) / 127);
    std::printf("\nA reading linear in the template's length costs about the same per KB at both sizes.\n");
    EndSection();
}

std::string Beside(const char* fileName) {
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string directory(path, length);
    std::size_t slash = directory.find_last_of("\\/");
    return (slash == std::string::npos ? std::string() : directory.substr(0, slash + 1)) + fileName;
}

// ---- FindTrack over a long playlist ----------------------------------------------------

// The bare reads of every title that a first search makes: the lookup, 124, 125, the
// player's process opened once, and for each entry from the one after the current, 213
// and the read of its title (to each page's end until the terminator).
void ReadEveryTitle() {
    HWND player = FindWindowA(playerClass, nullptr);
    DWORD_PTR count = Ask(player, 0, RequestPlaylistLength), position = Ask(player, 0, RequestPlaylistPosition);
    DWORD processId = 0;
    GetWindowThreadProcessId(player, &processId);
    HANDLE process = OpenProcess(PROCESS_VM_READ | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    BOOL wow64 = FALSE;
    IsWow64Process(GetCurrentProcess(), &wow64);
    if (wow64) IsWow64Process(process, &wow64);
    static unsigned char text[4096];
    for (DWORD_PTR step = 1; step <= count; ++step) {
        DWORD_PTR address = Ask(player, (position + step) % count, RequestEntryTitleWide);
        for (std::size_t have = 0; have < sizeof text;) {
            SIZE_T piece = 4096 - (address + have) % 4096, read = 0;
            if (piece > sizeof text - have) piece = sizeof text - have;
            if (!ReadProcessMemory(process, reinterpret_cast<const void*>(address + have), text + have, piece, &read))
                break;
            std::size_t end = have + piece;
            while (have < end && (text[have] != 0 || text[have + 1] != 0)) have += 2;
            if (have < end) break;
        }
    }
    CloseHandle(process);
}

// One search, on this thread (the host's own, with its 2 s) or, as the host's
// asynchronous call makes it, on a thread of its own (60 s): its time and answer.
struct SearchOutcome {
    double ms;
    std::string answer;
};

struct SearchCall {
    Procedure findTrack;
    HWND owner;
    std::string words;
    SearchOutcome outcome;
    static DWORD WINAPI Run(void* call) {
        SearchCall& c = *static_cast<SearchCall*>(call);
        std::vector<char> buffer(10240, '\0');
        std::strcpy(buffer.data(), c.words.c_str());
        double start = Seconds();
        c.findTrack(c.owner, 0, buffer.data(), 0, 0, 0);
        c.outcome = {(Seconds() - start) * 1e3, buffer.data()};
        return 0;
    }
};

SearchOutcome Search(Procedure findTrack, HWND owner, const std::string& words, bool offHostThread) {
    SearchCall call{findTrack, owner, words, {}};
    if (!offHostThread) {
        SearchCall::Run(&call);
        return call.outcome;
    }
    HANDLE thread = CreateThread(nullptr, 0, SearchCall::Run, &call, 0, nullptr);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    return call.outcome;
}

std::string Answers(const std::vector<SearchOutcome>& outcomes) {
    std::string all;
    for (const SearchOutcome& o : outcomes) {
        std::string shown = o.answer.empty() ? "empty" : "`" + o.answer + "`";
        if (all.find(shown) == std::string::npos) all += (all.empty() ? "" : ", ") + shown;
    }
    return all;
}

double MedianMs(const std::vector<SearchOutcome>& outcomes) {
    std::vector<double> ms;
    for (const SearchOutcome& o : outcomes) ms.push_back(o.ms);
    return Median(ms);
}

// Each round starts a stand-in of its own with a playlist of entries titles, which no
// search has kept yet, the last of them "Marla Quinn - Harbour Lights": a first search
// of words that no title holds, off the host's thread, and the bare reads of every title,
// in alternating order; then on the host's thread the same words again and a new query
// that finds the last entry, both served by the kept titles. Then, on a stand-in of its
// own, a first search on the host's thread.
void TimeFindTrack(Procedure findTrack, int entries, int rounds) {
    const std::string playlist = "playlist " + std::to_string(entries) + " Marla Quinn - Harbour Lights";
    const char noMatch[] = "no title holds these words", newQuery[] = "harbour lights";
    std::vector<SearchOutcome> first, again, other, firstOnHostThread;
    std::vector<double> bareMs;
    HWND owner = CreateWindowExA(0, "STATIC", "host", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    for (int round = 0; round < rounds; ++round) {
        wine_host::Standin standin;
        if (!StartRealisticStandin(standin, false, playlist)) break;
        for (int half = 0; half < 2; ++half) {
            if ((half == 0) == (round % 2 == 0)) {
                first.push_back(Search(findTrack, owner, noMatch, true));
            } else {
                double start = Seconds();
                ReadEveryTitle();
                bareMs.push_back((Seconds() - start) * 1e3);
            }
        }
        again.push_back(Search(findTrack, owner, noMatch, false));
        other.push_back(Search(findTrack, owner, newQuery, false));
        wine_host::StopStandin(standin);
        if (!StartRealisticStandin(standin, false, playlist)) break;
        firstOnHostThread.push_back(Search(findTrack, owner, noMatch, false));
        wine_host::StopStandin(standin);
    }
    DestroyWindow(owner);
    BeginSection("Wine: FindTrack over a long playlist");
    std::printf(
        "The realistic stand-in with a playlist of %d entries (`Entry 00001 - Filler` and on, the last "
        "`Marla Quinn - Harbour Lights`), a stand-in of its own for each of %d rounds, so that the first "
        "search finds nothing kept; medians of the rounds. The first search and the bare reads of every "
        "title run in alternating order.\n\n",
        entries, static_cast<int>(first.size()));
    if (first.empty()) {
        std::printf("(the stand-in did not come up)\n");
        EndSection();
        return;
    }
    double firstMs = MedianMs(first), bare = Median(bareMs);
    bool firstWhole = Answers(first) == "empty";
    std::printf(
        "| wine: search | words | answers | ms | against | ms | ratio | goal |\n"
        "|---|---|---|---:|---|---:|---:|---|\n");
    std::printf(
        "| a first search, off the host's thread (60 s) | `%s` | %s | %.1f | the bare reads of every title | "
        "%.1f | %.3f | at most 1.10: %s |\n",
        noMatch, Answers(first).c_str(), firstMs, bare, firstMs / bare,
        !firstWhole             ? "not compared, a search did not read every entry"
        : firstMs <= 1.1 * bare ? "met"
                                : "missed");
    const struct {
        const char* name;
        const char* words;
        const std::vector<SearchOutcome>& outcomes;
    } seconds[] = {{"then the same words, on the host's thread (2 s)", noMatch, again},
                   {"then a new query, on the host's thread (2 s)", newQuery, other}};
    for (const auto& second : seconds) {
        double ms = MedianMs(second.outcomes);
        std::printf("| %s | `%s` | %s | %.2f | the first search | %.1f | %.6f | at most 0.05: %s |\n", second.name,
                    second.words, Answers(second.outcomes).c_str(), ms, firstMs, ms / firstMs,
                    !firstWhole            ? "not compared"
                    : ms <= 0.05 * firstMs ? "met"
                                           : "missed");
    }
    std::printf("| a first search, on the host's thread (2 s) | `%s` | %s | %.1f | | | | |\n", noMatch,
                Answers(firstOnHostThread).c_str(), MedianMs(firstOnHostThread));
    std::printf(
        "\nAnswers: empty, every entry searched and none matches; `0`, the search stopped at its time limit; a "
        "number, the entry found. The bare reads: FindWindowA, 124, 125, the player's process opened once, and "
        "for each entry 213 and the read of its title from the player's memory.\n");
    EndSection();
}

int Fail(const std::string& text) {
    std::fprintf(stderr, "tinderbolt-wine-benchmark: %s\n", text.c_str());
    return 1;
}

}  // namespace

// Each change of the waits: the realistic player goes on to its next entry, as at a
// track's end.
void NextTrack(int) {
    SendMessageA(FindWindowA(playerClass, nullptr), WM_COMMAND, CommandNext, 0);
}

int main(int argc, char** argv) {
    std::string dllPath = Beside("Tinderbolt.dll");
    int idleSeconds = 60;
    std::string standinPath = Beside("winamp-standin.exe");
    int calls = 1000, entries = 50000, searchRounds = 3;
    bool checkOnly = false;
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        bool hasValue = i + 1 < argc;
        if (option == "--dll" && hasValue) dllPath = argv[++i];
        else if (option == "--standin" && hasValue) standinPath = argv[++i];
        else if (option == "--calls" && hasValue) calls = std::max(1, std::atoi(argv[++i]));
        else if (option == "--idle-seconds" && hasValue) idleSeconds = std::max(1, std::atoi(argv[++i]));
        else if (option == "--entries" && hasValue) entries = std::max(1, std::atoi(argv[++i]));
        else if (option == "--search-rounds" && hasValue) searchRounds = std::max(1, std::atoi(argv[++i]));
        else if (option == "--check-only") checkOnly = true;
        else
            return Fail(
                "usage: tinderbolt-wine-benchmark [--dll PATH] [--standin PATH] [--calls N] [--idle-seconds N] "
                "[--entries N] [--search-rounds N] [--check-only]");
    }

    wine_host::standinProgram = standinPath;
    char temporary[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temporary);
    wine_host::scratchDirectory = temporary;
    if (!wine_host::scratchDirectory.empty() && wine_host::scratchDirectory.back() == '\\')
        wine_host::scratchDirectory.pop_back();
    // A file that exists, for EnqueueFile to queue.
    queuedPath = wine_host::scratchDirectory + "\\Marla Quinn - Harbour Lights.mp3";
    HANDLE file =
        CreateFileA(queuedPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return Fail("cannot make " + queuedPath);
    CloseHandle(file);

    HMODULE library = wine_host::LoadTinderbolt(dllPath);
    if (library == nullptr) return Fail("cannot load " + dllPath);
    const std::vector<Case> cases = MakeCases();
    std::vector<Procedure> procedures;
    for (const Case& c : cases) {
        Procedure procedure = Export(library, c.procedure);
        if (procedure == nullptr) return Fail(std::string("no export ") + c.procedure);
        procedures.push_back(procedure);
    }
    if (wine_host::FindPlayerWindow() != nullptr) return Fail("a player window is open already");
    // A box would stop the run until someone closes it: the capture closes each and counts it.
    wine_host::BeginBoxCapture();

    // Both sides must send the same messages.
    wine_host::Standin standin;
    if (!StartRealisticStandin(standin, true)) return Fail("the logging stand-in did not come up");
    bool same = true;
    std::vector<std::string> answers;
    for (std::size_t i = 0; i < procedures.size(); ++i) {
        HandshakeFor(library, cases[i].utf8Host);
        std::vector<wine_host::PlayerMessage> fromProcedure = MessagesOf(standin, CallOnce, cases[i], procedures[i]);
        answers.push_back(lastAnswer);
        std::vector<wine_host::PlayerMessage> fromBareCalls = MessagesOf(standin, BareOnce, cases[i], procedures[i]);
        std::vector<wine_host::PlayerMessage> expected = ExpectedMessages(cases[i]);
        if (fromProcedure != expected || fromBareCalls != expected) {
            std::fprintf(stderr, "%s sent:\n%sits bare calls sent:\n%sexpected:\n%s", CaseName(cases[i]).c_str(),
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
    if (checkOnly) {
        std::printf("Every procedure and its bare calls send the same messages.\n");
        for (std::size_t i = 0; i < cases.size(); ++i)
            std::printf("%s %s -> %s\n", CaseName(cases[i]).c_str(), DataShown(cases[i]).c_str(), answers[i].c_str());
        return 0;
    }

    PrintTable(library, cases, procedures, answers, calls);
    TimeLineAgainstOthers(library, calls);
    TimeLongTemplates(library, std::max(3, calls / 50));
    TimeFindTrack(Export(library, "FindTrack"), entries, searchRounds);
    wine_host::EndBoxCapture();
    if (!wine_host::CapturedBoxes().empty())
        return Fail("a procedure showed the box \"" + wine_host::CapturedBoxes()[0].text + "\" while timed");

    // For scale: the one procedure with no platform call at all.
    if (Procedure version = Export(library, "GetTinderboltVersion")) {
        char buffer[64];
        constexpr int versionCalls = 100000;
        double start = Seconds();
        for (int i = 0; i < versionCalls; ++i) version(nullptr, 0, buffer, 0, 0, 0);
        BeginSection("Wine: a call with no platform call");
        std::printf("GetTinderboltVersion, which sends nothing: %.3f us per call, over %d calls.\n",
                    (Seconds() - start) * 1e6 / versionCalls, versionCalls);
        EndSection();
    }
    // The waits, against a realistic stand-in of their own that plays from its first
    // entry, with repeat on, so that the next entry after the last is the first.
    HandshakeFor(library, false);
    wine_host::Standin waitStandin;
    if (!StartRealisticStandin(waitStandin, false)) return Fail("the stand-in did not come up");
    Ask(FindWindowA(playerClass, nullptr), 1, RequestRepeat);
    SendMessageA(FindWindowA(playerClass, nullptr), WM_COMMAND, CommandPlay, 0);
    bool waited = TimeWaits(library, "the player (the realistic stand-in going on to its next entry)", NextTrack, 20,
                            idleSeconds);
    wine_host::StopStandin(waitStandin);
    if (!waited) return Fail("a wait did not answer as it should");
    return 0;
}
