// What following the line costs over a stretch without a change, side by side: a
// NowPlayingIfChanged timer once a second, a WaitForChange, and the host console's
// --follow in a process of its own. For each: the messages the player stand-in got (its
// log) and the CPU time of the calling process: GetProcessTimes for this one; for the
// console, whose times Wine gives only to the process itself, its Unix process's
// /proc/PID/stat through Wine's Z: drive, found by its command line. wineserver's own
// time, which the messages cost as well, is in neither.
#include "benchmarks/wine/timing.h"
#include "benchmarks/wine/wait_timing.h"
#include "tests/wine/harness/wine_host.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

typedef int(WINAPI* Procedure)(HWND, HWND, char*, char*, BOOL, BOOL);

std::string Beside(const char* name) {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string directory = path;
    return directory.substr(0, directory.find_last_of('\\') + 1) + name;
}

std::string ReadAll(const std::string& path) {
    HANDLE file =
        CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "";
    std::string text;
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0) text.append(chunk, got);
    CloseHandle(file);
    return text;
}

// The /proc folder of the Unix process whose command line holds every one of marks.
std::string UnixProcessWith(const std::vector<std::string>& marks) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA("Z:\\proc\\*", &found);
    if (search == INVALID_HANDLE_VALUE) return "";
    std::string match;
    do {
        if (found.cFileName[0] < '0' || found.cFileName[0] > '9') continue;
        std::string folder = std::string("Z:\\proc\\") + found.cFileName;
        std::string commandLine = ReadAll(folder + "\\cmdline");
        bool all = !commandLine.empty();
        for (const std::string& mark : marks) all = all && commandLine.find(mark) != std::string::npos;
        if (all) match = folder;
    } while (match.empty() && FindNextFileA(search, &found));
    FindClose(search);
    return match;
}

// User and system time of a /proc folder's process (fields 14 and 15 of stat, in ticks
// of 1/100 s); -1 when unknown.
double UnixCpuSeconds(const std::string& folder) {
    std::string stat = folder.empty() ? "" : ReadAll(folder + "\\stat");
    std::size_t at = stat.rfind(')');
    if (at == std::string::npos) return -1;
    const char* field = stat.c_str() + at + 2;  // field 3
    for (int number = 3; number < 14 && field != nullptr; ++number) {
        field = std::strchr(field, ' ');
        if (field != nullptr) ++field;
    }
    if (field == nullptr) return -1;
    char* end = nullptr;
    double user = std::strtod(field, &end);
    return (user + std::strtod(end, nullptr)) / 100;
}

double ProcessCpu(HANDLE process) {
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return -1;
    auto seconds = [](const FILETIME& t) {
        return static_cast<double>(static_cast<ULONGLONG>(t.dwHighDateTime) << 32 | t.dwLowDateTime) / 1e7;
    };
    return seconds(kernel) + seconds(user);
}

struct Cost {
    std::size_t messages;
    double callerCpu, wall;
};

// Runs for seconds between the two marks, the stand-in's log cleared at the first.
struct Measure {
    const wine_host::Standin& standin;
    std::string unixProcess;  // empty: this process
    double cpu0 = 0, wall0 = 0;

    double Cpu() const { return unixProcess.empty() ? ProcessCpu(GetCurrentProcess()) : UnixCpuSeconds(unixProcess); }
    void Begin() {
        wine_host::ControlStandin(standin, "clear");
        cpu0 = Cpu();
        wall0 = Seconds();
    }
    Cost End() {
        Cost cost;
        cost.wall = Seconds() - wall0;
        cost.callerCpu = Cpu() - cpu0;
        cost.messages = wine_host::ReadPlayerLog(standin).size();
        return cost;
    }
};

void PrintRow(const char* what, const Cost& cost) {
    std::printf("| %s | %.0f | %zu | %.3f | %.2f%% |\n", what, cost.wall, cost.messages, cost.callerCpu,
                100 * cost.callerCpu / cost.wall);
    std::fflush(stdout);
}

int Fail(const std::string& text) {
    std::fprintf(stderr, "tinderbolt-wine-follow-benchmark: %s\n", text.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string dllPath = Beside("Tinderbolt.dll"), standinPath = Beside("winamp-standin.exe"),
                consolePath = Beside("tinderbolt-host.exe");
    int idleSeconds = 60;
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        bool hasValue = i + 1 < argc;
        if (option == "--dll" && hasValue) dllPath = argv[++i];
        else if (option == "--standin" && hasValue) standinPath = argv[++i];
        else if (option == "--console" && hasValue) consolePath = argv[++i];
        else if (option == "--idle-seconds" && hasValue) idleSeconds = std::max(1, std::atoi(argv[++i]));
        else
            return Fail(
                "usage: tinderbolt-wine-follow-benchmark [--dll PATH] [--standin PATH] [--console PATH] "
                "[--idle-seconds N]");
    }
    wine_host::standinProgram = standinPath;
    char temporary[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temporary);
    wine_host::scratchDirectory = temporary;
    if (!wine_host::scratchDirectory.empty() && wine_host::scratchDirectory.back() == '\\')
        wine_host::scratchDirectory.pop_back();

    HMODULE library = wine_host::LoadTinderbolt(dllPath);
    if (library == nullptr) return Fail("cannot load " + dllPath);
    Procedure ifChanged =
        reinterpret_cast<Procedure>(reinterpret_cast<void*>(GetProcAddress(library, "NowPlayingIfChanged")));
    Procedure stopWaiting =
        reinterpret_cast<Procedure>(reinterpret_cast<void*>(GetProcAddress(library, "StopWaiting")));
    if (ifChanged == nullptr || stopWaiting == nullptr) return Fail("no NowPlayingIfChanged or StopWaiting");
    if (wine_host::FindPlayerWindow() != nullptr) return Fail("a player window is open already");

    wine_host::StandinOptions options;
    options.title = "1. Marla Quinn - Harbour Lights - Winamp";
    // As the Wine benchmark's stand-in answers.
    options.extraArguments = {"--mode scripted",    "--answer 0 0 8337", "--answer 104 0 1", "--answer 105 0 187250",
                              "--answer 105 1 245", "--answer 124 0 42", "--answer 125 0 6", "--answer 126 0 44100",
                              "--answer 126 1 192", "--answer 126 2 2"};
    wine_host::Standin standin;
    if (!wine_host::StartStandin(standin, options)) return Fail("the stand-in did not come up");
    Measure measure{standin, ""};
    std::printf("\n@@ section: Following the line for %d s without a change\n\n", idleSeconds);
    std::printf(
        "| over a stretch without a change, template `{title}` | s | messages to the player | "
        "CPU of the caller s | of one core |\n");
    std::printf("|---|---:|---:|---:|---:|\n");

    // A script's timer: NowPlayingIfChanged once a second.
    char buffer[4096];
    std::strcpy(buffer, "{title}");
    ifChanged(nullptr, nullptr, buffer, nullptr, FALSE, FALSE);
    measure.Begin();
    for (int second = 0; second < idleSeconds; ++second) {
        std::strcpy(buffer, "{title}");
        ifChanged(nullptr, nullptr, buffer, nullptr, FALSE, FALSE);
        wine_host::PumpSentMessagesFor(1000);
    }
    Cost timer = measure.End();
    PrintRow("`NowPlayingIfChanged` on a timer, once a second", timer);

    // The wait, as a host's asynchronous call makes it.
    HWND owner = CreateWindowExA(0, "STATIC", "host", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    TimedWait wait;
    HANDLE thread = StartTimedWait(wait, library, owner, "86400 np.changed {title}");
    if (thread == nullptr) return Fail("no thread for the wait");
    wine_host::PumpSentMessagesFor(1000);  // past its start
    measure.Begin();
    wine_host::PumpSentMessagesFor(static_cast<DWORD>(idleSeconds) * 1000);
    Cost waited = measure.End();
    stopWaiting(owner, nullptr, nullptr, nullptr, FALSE, FALSE);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    PrintRow("`WaitForChange`", waited);
    if (wait.result != 1) return Fail("the wait answered " + std::to_string(wait.result) + " without a change");

    // The console, in a process of its own, stopped by the end of its input.
    SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
    HANDLE inputRead = nullptr, inputWrite = nullptr;
    CreatePipe(&inputRead, &inputWrite, &inheritable, 0);
    SetHandleInformation(inputWrite, HANDLE_FLAG_INHERIT, 0);
    HANDLE nul =
        CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inputRead;
    startup.hStdOutput = nul;
    startup.hStdError = nul;
    std::string line = "\"" + consolePath + "\" --dll \"" + dllPath + "\" --follow {title}";
    PROCESS_INFORMATION console = {};
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &console))
        return Fail("cannot start " + consolePath);
    CloseHandle(inputRead);
    Sleep(2000);  // loaded, the line printed, into its wait
    // Its Unix process by its arguments as this run gave them.
    Measure followed{standin, UnixProcessWith({"tinderbolt-host.exe", dllPath, "--follow"})};
    if (followed.unixProcess.empty()) return Fail("the console's Unix process can't be found in /proc");
    followed.Begin();
    Sleep(static_cast<DWORD>(idleSeconds) * 1000);
    Cost follow = followed.End();
    CloseHandle(inputWrite);
    double closedAt = Seconds();
    WaitForSingleObject(console.hProcess, 60000);
    double endedIn = Seconds() - closedAt;
    PrintRow("`tinderbolt-host --follow {title}`", follow);
    std::printf(
        "\nThe caller's CPU is that of the process that calls (this program, or the console); the\n"
        "stand-in's and wineserver's own are not counted, and Wine counts it in steps of 10 ms.\n"
        "The console ended %.3f s after its input did (goal: within 0.5 s).\n",
        endedIn);
    std::printf("Goal, the wait at most the timer's messages and CPU: %s. Goal, --follow at most 1%% of a core: %s.\n",
                waited.messages <= timer.messages && waited.callerCpu <= timer.callerCpu ? "met" : "missed",
                follow.callerCpu <= 0.01 * follow.wall ? "met" : "missed");
    std::printf("@@ end\n");
    std::fflush(stdout);
    CloseHandle(console.hThread);
    CloseHandle(console.hProcess);
    CloseHandle(nul);
    wine_host::StopStandin(standin);
    DestroyWindow(owner);
    return 0;
}
