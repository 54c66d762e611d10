// The player stand-in as a process of its own: started, driven over its control
// channel, read back from its log, and stopped.
#include "tests/wine/harness/wine_host.h"

#include "tools/player-standin/control.h"

#include <cstdio>
#include <cstring>
#include <sstream>

namespace wine_host {

void PumpSentMessagesFor(DWORD milliseconds) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, milliseconds, QS_SENDMESSAGE);
    MSG message;
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
}

bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        if (done()) return true;
        // Asked once more at the deadline, so a condition that came true since the last look still
        // counts. done may thus run twice in a row and must bear repeating.
        if (GetTickCount() - start >= timeoutMs) return done();
        PumpSentMessagesFor(10);
    }
}

std::string standinProgram;
std::string scratchDirectory;

bool operator==(const PlayerMessage& a, const PlayerMessage& b) {
    return a.message == b.message && a.wParam == b.wParam && a.lParam == b.lParam;
}

std::string FormatPlayerLog(const std::vector<PlayerMessage>& log) {
    std::ostringstream out;
    if (log.empty()) out << "  (no messages)\n";
    for (const PlayerMessage& row : log)
        out << "  "
            << (row.message == WM_COMMAND    ? "WM_COMMAND"
                : row.message == WM_USER     ? "WM_USER"
                : row.message == WM_COPYDATA ? "WM_COPYDATA"
                                             : "?")
            << ' ' << row.wParam << ' ' << row.lParam << '\n';
    return out.str();
}

namespace {

// The stand-in's window made by one process, if it has made it yet.
HWND FindWindowOfProcess(DWORD processId) {
    // Several windows can share the class, so each top-level one is matched by its process id;
    // passing the last window resumes the search after it.
    for (HWND window = FindWindowExA(nullptr, nullptr, "WinAmp v1.x", nullptr); window != nullptr;
         window = FindWindowExA(nullptr, window, "WinAmp v1.x", nullptr)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == processId) return window;
    }
    return nullptr;
}

int logCounter = 0;

}  // namespace

bool StartStandin(Standin& standin, const StandinOptions& options) {
    standin = Standin();
    std::string commandLine = "\"" + standinProgram + "\"";
    if (options.logsMessages) {
        standin.logPath = scratchDirectory + "\\standin-" + std::to_string(GetCurrentProcessId()) + "-" +
                          std::to_string(++logCounter) + ".log";
        commandLine += " --log \"" + standin.logPath + "\"";
    }
    if (options.hidden) commandLine += " --hidden";
    if (!options.mode.empty()) commandLine += " --mode " + options.mode;
    // Added as they are, so an argument with spaces must bring its own quotes.
    for (const std::string& argument : options.extraArguments) commandLine += " " + argument;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &standin.process))
        return false;
    WaitUntil([&] {
        standin.window = FindWindowOfProcess(standin.process.dwProcessId);
        // A process that has ended will make no window, so its exit ends the wait early.
        return standin.window != nullptr || WaitForSingleObject(standin.process.hProcess, 0) == WAIT_OBJECT_0;
    });
    // The process handles stay in standin, so StopStandin can still end a process that showed no
    // window.
    if (standin.window == nullptr) return false;
    // The title goes over the control channel, which takes any length and any byte.
    return !options.mode.empty() || ControlStandin(standin, "title " + options.title);
}

void StopStandin(Standin& standin) {
    // No handle means never started or already stopped, so a second call does nothing.
    if (standin.process.hProcess == nullptr) return;
    if (standin.window != nullptr && IsWindow(standin.window)) ControlStandin(standin, "quit");
    if (WaitForSingleObject(standin.process.hProcess, patienceMs) != WAIT_OBJECT_0)
        TerminateProcess(standin.process.hProcess, 1);
    CloseHandle(standin.process.hThread);
    CloseHandle(standin.process.hProcess);
    if (!standin.logPath.empty()) DeleteFileA(standin.logPath.c_str());
    standin = Standin();
}

bool ControlStandin(const Standin& standin, const std::string& command) {
    return SendStandinControl(standin.window, command.c_str());
}

std::vector<PlayerMessage> ReadPlayerLog(const Standin& standin) {
    std::vector<PlayerMessage> log;
    std::FILE* file = std::fopen(standin.logPath.c_str(), "rb");
    // A log that can't be opened reads the same as one without messages.
    if (file == nullptr) return log;
    char line[128];
    while (std::fgets(line, sizeof line, file) != nullptr) {
        char name[16];
        unsigned long wParam = 0, lParam = 0;
        // "WM_USER 0 105" gives wParam 0 and lParam 105. A line without all three parts, such as
        // one cut short, is skipped. The width 15 leaves room for the terminator in name.
        if (std::sscanf(line, "%15s %lu %lu", name, &wParam, &lParam) != 3) continue;
        // An unknown name becomes message 0 and keeps its row, so it shows up as a difference
        // instead of vanishing.
        UINT message = std::strcmp(name, "WM_COMMAND") == 0    ? WM_COMMAND
                       : std::strcmp(name, "WM_USER") == 0     ? WM_USER
                       : std::strcmp(name, "WM_COPYDATA") == 0 ? WM_COPYDATA
                                                               : 0;
        log.push_back({message, static_cast<std::uint32_t>(wParam), static_cast<std::uint32_t>(lParam)});
    }
    std::fclose(file);
    return log;
}

HWND FindPlayerWindow() {
    return FindWindowA("WinAmp v1.x", nullptr);
}

HWND WaitForPlayerWindow(DWORD timeoutMs) {
    // The look comes before the test of the limit, so a timeout of 0 still looks once; 25 allows
    // four looks, at 0, 10, 20 and 30.
    for (DWORD waited = 0;; waited += 10) {
        HWND window = FindPlayerWindow();
        if (window != nullptr || waited >= timeoutMs) return window;
        PumpSentMessagesFor(10);
    }
}

bool WaitForNoPlayerWindow(DWORD timeoutMs) {
    for (DWORD waited = 0;; waited += 10) {
        if (FindPlayerWindow() == nullptr) return true;
        if (waited >= timeoutMs) return false;
        PumpSentMessagesFor(10);
    }
}

}  // namespace wine_host
