// --follow: NowPlaying once, then WaitForChange after WaitForChange on a thread of its
// own, with a real parameters buffer and a window of the main thread as the owner, as a
// host's asynchronous call makes it. The main thread keeps that window answering,
// prints or writes each line, and on Ctrl+C or the end of a piped input calls
// StopWaiting and UnloadDll(0), as a host does before it unloads the DLL.
#include "tools/host-console/follow.h"

#include "tools/host-console/follow_rules.h"
#include "tools/host-console/line_file.h"
#include "tools/host-console/utf8.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

typedef std::int32_t(WINAPI* HostProcedure)(HWND ownerWindow, HWND activeWindow, char* dataBuffer, char* parameters,
                                            BOOL show, BOOL nopause);
typedef int(WINAPI* UnloadProcedure)(int);

constexpr char waitAlias[] = "follow";
constexpr DWORD longestWaitSeconds = 3600;  // then the next wait, which goes on from the last report
constexpr DWORD shortestWaitMs = 900;       // a wait over sooner was refused, not timed out
constexpr DWORD retryWriteEveryMs = 1000;   // while a reader holds the file
constexpr DWORD endOfWaitMs = 400;          // after StopWaiting, of the half second to exit in
constexpr DWORD historyTailBytes = 16384;

HANDLE stopRequested = nullptr;  // manual-reset: Ctrl+C, the input's end, or a wait refused

BOOL WINAPI OnConsoleControl(DWORD event) {
    SetEvent(stopRequested);
    // Closing the window, logging off and shutting down end the process when this
    // returns: give the main thread its half second to stop the wait and unload first.
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) Sleep(2 * endOfWaitMs);
    return TRUE;
}

// Reads a piped input to its end, which asks the follow to stop.
DWORD WINAPI WatchInput(void*) {
    char chunk[256];
    DWORD got = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), chunk, sizeof chunk, &got, nullptr) && got > 0) {
    }
    SetEvent(stopRequested);
    return 0;
}

// ---- The waits ------------------------------------------------------------------

struct Waits {
    HostProcedure waitForChange;
    HWND owner;
    std::string data;  // "SECONDS ALIAS TEMPLATE" in the host's text
    std::size_t capacity;
    CRITICAL_SECTION lock;
    std::vector<std::string> lines;  // reported, in the host's text, not yet taken
    HANDLE lineReady;                // auto-reset
    bool refused;
};

DWORD WINAPI RunWaits(void* parameter) {
    Waits& waits = *static_cast<Waits*>(parameter);
    std::vector<char> data(waits.capacity), parameters(waits.capacity);
    for (;;) {
        std::memcpy(data.data(), waits.data.c_str(), waits.data.size() + 1);
        parameters[0] = '\0';
        DWORD startedAt = GetTickCount();
        std::int32_t result = waits.waitForChange(waits.owner, nullptr, data.data(), parameters.data(), FALSE, FALSE);
        if (WaitForSingleObject(stopRequested, 0) == WAIT_OBJECT_0) return 0;
        if (result == 2) {
            parameters.back() = '\0';
            EnterCriticalSection(&waits.lock);
            waits.lines.push_back(parameters.data());
            LeaveCriticalSection(&waits.lock);
            SetEvent(waits.lineReady);
        } else if (result != 1 || GetTickCount() - startedAt < shortestWaitMs) {
            waits.refused = true;
            SetEvent(stopRequested);
            return 0;
        }
    }
}

// ---- The file and the history ------------------------------------------------------

// Empty when path can take the line: a file, or none yet, in a folder that exists and
// that this program may write; otherwise why not. forFile names the option.
std::string CheckTarget(const std::string& option, const std::string& path) {
    if (path.empty()) return option + " needs a file name";
    if (follow_rules::IsDeviceName(path)) return option + " " + path + " is a device, not a file";
    std::wstring wide = Wide(path);
    DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return option + " " + path + " is a folder; give a file in it";
    wchar_t full[MAX_PATH * 2];
    wchar_t* name = nullptr;
    DWORD length = GetFullPathNameW(wide.c_str(), MAX_PATH * 2, full, &name);
    if (length == 0 || length >= MAX_PATH * 2 || name == nullptr) return option + " " + path + " is not a file name";
    std::wstring folder(full, static_cast<std::size_t>(name - full));
    DWORD folderAttributes = GetFileAttributesW(folder.c_str());
    if (folderAttributes == INVALID_FILE_ATTRIBUTES || !(folderAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return option + " " + path + ": the folder " + Utf8(folder) + " does not exist";
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        return option + " " + path + " is read-only";
    // Write access to the file, and to the folder for the file beside it; a reader that
    // holds the file is a sharing violation, which a later write gets past.
    HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD error = GetLastError();
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    if (file == INVALID_HANDLE_VALUE && error == ERROR_ACCESS_DENIED) return option + " " + path + ": no write access";
    if (file == INVALID_HANDLE_VALUE && error != ERROR_SHARING_VIOLATION)
        return option + " " + path + " can't be opened (error " + std::to_string(error) + ")";
    return "";
}

follow_rules::LocalTime LocalTimeNow() {
    SYSTEMTIME utc, local;
    GetSystemTime(&utc);
    if (!SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) local = utc;
    FILETIME utcTime, localTime;
    SystemTimeToFileTime(&utc, &utcTime);
    SystemTimeToFileTime(&local, &localTime);
    auto ticks = [](const FILETIME& time) {
        return static_cast<long long>((static_cast<unsigned long long>(time.dwHighDateTime) << 32) |
                                      time.dwLowDateTime);
    };
    int offset = static_cast<int>((ticks(localTime) - ticks(utcTime)) / 600000000LL);
    return {local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond, offset};
}

// The line of the history's last entry, so that a new run does not repeat it.
std::string LastLineOfHistory(const std::string& path) {
    HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "";
    LARGE_INTEGER size = {};
    std::string tail;
    if (GetFileSizeEx(file, &size)) {
        LARGE_INTEGER from;
        from.QuadPart = size.QuadPart > historyTailBytes ? size.QuadPart - historyTailBytes : 0;
        tail.resize(static_cast<std::size_t>(size.QuadPart - from.QuadPart));
        DWORD got = 0;
        if (!SetFilePointerEx(file, from, nullptr, FILE_BEGIN) || tail.empty() ||
            !ReadFile(file, &tail[0], static_cast<DWORD>(tail.size()), &got, nullptr))
            got = 0;
        tail.resize(got);
    }
    CloseHandle(file);
    return follow_rules::LastHistoryLine(tail);
}

bool AppendToHistory(const std::string& path, const std::string& entry) {
    HANDLE file =
        CreateFileW(Wide(path).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool wrote =
        WriteFile(file, entry.data(), static_cast<DWORD>(entry.size()), &written, nullptr) && written == entry.size();
    CloseHandle(file);
    return wrote;
}

// ---- The lines ------------------------------------------------------------------

struct Output {
    explicit Output(const FollowOptions& given) : options(given) {}
    const FollowOptions& options;
    std::string pending;  // a line the file does not hold yet
    bool writePending = false;
    bool toldHeld = false, toldWriteError = false, toldHistoryError = false;
    std::string lastInHistory;
};

// To the console as characters; into a pipe or a file as UTF-8. One line, flushed.
void PrintLine(const std::wstring& line) {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0, written = 0;
    if (GetConsoleMode(out, &mode)) {
        std::wstring text = line + L"\r\n";
        WriteConsoleW(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        return;
    }
    std::string utf8 = Utf8(line) + "\n";
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    std::fflush(stdout);
}

void TryWrite(Output& output) {
    DWORD error = ReplaceLineFile(output.options.writePath, output.pending);
    output.writePending = error != 0;
    if (error == 0) return;
    const char* path = output.options.writePath.c_str();
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED) {
        if (!output.toldHeld)
            std::fprintf(stderr,
                         "tinderbolt-host: %s is held open by another program, so it can't be replaced (error %lu);\n"
                         "the newest line goes into it as soon as that program lets go of it\n",
                         path, error);
        output.toldHeld = true;
    } else {
        if (!output.toldWriteError)
            std::fprintf(stderr, "tinderbolt-host: cannot write %s (error %lu); trying again\n", path, error);
        output.toldWriteError = true;
    }
    std::fflush(stderr);
}

void Emit(Output& output, const std::wstring& line) {
    const FollowOptions& options = output.options;
    std::string utf8 = Utf8(line);
    if (options.write) {
        output.pending = utf8;
        TryWrite(output);
    } else {
        PrintLine(line);
    }
    if (options.history && follow_rules::BelongsInHistory(output.lastInHistory, utf8)) {
        if (AppendToHistory(options.historyPath, follow_rules::HistoryEntry(LocalTimeNow(), utf8))) {
            output.lastInHistory = utf8;
        } else if (!output.toldHistoryError) {
            std::fprintf(stderr, "tinderbolt-host: cannot add to %s (error %lu)\n", options.historyPath.c_str(),
                         GetLastError());
            output.toldHistoryError = true;
        }
    }
}

// Waits for the thread while the owner window answers what is sent to it.
bool EndedWithin(HANDLE thread, DWORD limitMs) {
    DWORD start = GetTickCount();
    for (;;) {
        DWORD waited = GetTickCount() - start;
        if (waited >= limitMs) return WaitForSingleObject(thread, 0) == WAIT_OBJECT_0;
        if (MsgWaitForMultipleObjects(1, &thread, FALSE, limitMs - waited, QS_ALLINPUT) == WAIT_OBJECT_0) return true;
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    }
}

HostProcedure Procedure(HMODULE library, const char* name) {
    return reinterpret_cast<HostProcedure>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

}  // namespace

int Follow(const FollowHost& host, const FollowOptions& options) {
    for (const auto& target : {std::make_pair(options.write, std::string("--write ") + options.writePath),
                               std::make_pair(options.history, std::string("--history ") + options.historyPath)}) {
        if (!target.first) continue;
        std::size_t space = target.second.find(' ');
        std::string why = CheckTarget(target.second.substr(0, space), target.second.substr(space + 1));
        if (!why.empty()) {
            std::fprintf(stderr, "tinderbolt-host: %s\n", why.c_str());
            return 2;
        }
    }
    HostProcedure nowPlaying = Procedure(host.library, "NowPlaying");
    HostProcedure waitForChange = Procedure(host.library, "WaitForChange");
    HostProcedure stopWaiting = Procedure(host.library, "StopWaiting");
    HostProcedure selectMediaApp = Procedure(host.library, "SelectMediaApp");
    UnloadProcedure unload =
        reinterpret_cast<UnloadProcedure>(reinterpret_cast<void*>(GetProcAddress(host.library, "UnloadDll")));
    if (nowPlaying == nullptr || waitForChange == nullptr || stopWaiting == nullptr || unload == nullptr ||
        (options.select && selectMediaApp == nullptr)) {
        std::fputs(
            "tinderbolt-host: --follow needs a DLL with NowPlaying, WaitForChange, StopWaiting, UnloadDll\n"
            "and, for --select, SelectMediaApp\n",
            stderr);
        return 2;
    }
    const std::string templateText = host.hostText(options.templateText);
    Waits waits;
    waits.data = std::to_string(longestWaitSeconds) + " " + waitAlias + " " + templateText;
    waits.capacity = host.capacity;
    if (waits.data.size() + 1 > host.capacity) {
        std::fprintf(stderr,
                     "tinderbolt-host: the template and the wait's own words need %u bytes; the buffer has %u\n",
                     static_cast<unsigned>(waits.data.size() + 1), static_cast<unsigned>(host.capacity));
        return 2;
    }
    // The host's main window: a window of this thread, which keeps answering it.
    HWND owner =
        CreateWindowExW(0, L"STATIC", L"tinderbolt-host", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    std::vector<char> buffer(host.capacity);
    if (options.select) {
        std::string list = host.hostText(options.selectList);
        std::memcpy(buffer.data(), list.c_str(), (list.size() + 1 < host.capacity ? list.size() + 1 : host.capacity));
        buffer.back() = '\0';
        selectMediaApp(owner, nullptr, buffer.data(), nullptr, FALSE, FALSE);
    }

    Output output(options);
    if (options.history) output.lastInHistory = LastLineOfHistory(options.historyPath);
    std::memcpy(buffer.data(), templateText.c_str(), templateText.size() + 1);
    std::int32_t result = nowPlaying(owner, nullptr, buffer.data(), nullptr, FALSE, FALSE);
    buffer.back() = '\0';
    if (result != 3) {
        std::fprintf(stderr, "tinderbolt-host: NowPlaying answered %ld, not a value\n", static_cast<long>(result));
        return 1;
    }
    Emit(output, host.readAsHost(buffer.data()));

    stopRequested = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    waits.waitForChange = waitForChange;
    waits.owner = owner;
    waits.lineReady = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    waits.refused = false;
    InitializeCriticalSection(&waits.lock);
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
    if (GetFileType(GetStdHandle(STD_INPUT_HANDLE)) == FILE_TYPE_PIPE) {
        HANDLE watcher = CreateThread(nullptr, 0, WatchInput, nullptr, 0, nullptr);
        if (watcher != nullptr) CloseHandle(watcher);
    }
    HANDLE waitThread = CreateThread(nullptr, 0, RunWaits, &waits, 0, nullptr);
    if (waitThread == nullptr) {
        std::fprintf(stderr, "tinderbolt-host: no thread for the wait (error %lu)\n", GetLastError());
        return 1;
    }

    HANDLE events[] = {stopRequested, waits.lineReady};
    for (;;) {
        DWORD woke = MsgWaitForMultipleObjects(2, events, FALSE, output.writePending ? retryWriteEveryMs : INFINITE,
                                               QS_ALLINPUT);
        if (woke == WAIT_OBJECT_0) break;
        if (woke == WAIT_OBJECT_0 + 1) {
            EnterCriticalSection(&waits.lock);
            std::vector<std::string> lines;
            lines.swap(waits.lines);
            LeaveCriticalSection(&waits.lock);
            for (const std::string& line : lines) Emit(output, host.readAsHost(line.c_str()));
        } else if (woke == WAIT_TIMEOUT) {
            TryWrite(output);
        } else {
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        }
    }

    // As a host stops: the wait ended first, then the question before it unloads the DLL.
    buffer[0] = '\0';
    stopWaiting(owner, nullptr, buffer.data(), nullptr, FALSE, FALSE);
    bool ended = EndedWithin(waitThread, endOfWaitMs);
    if (ended) unload(0);
    else std::fputs("tinderbolt-host: the wait did not end in time; leaving without unloading the DLL\n", stderr);
    if (options.write) DeleteFileW(LineFileTemporary(options.writePath).c_str());
    if (waits.refused) {
        std::fputs(
            "tinderbolt-host: WaitForChange answered at once without a change; is it a host's own thread,\n"
            "or a DLL without it?\n",
            stderr);
        return 1;
    }
    return 0;
}
