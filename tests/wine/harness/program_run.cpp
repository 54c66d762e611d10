// Another program (the host console) run to its end, its output captured.
#include "tests/wine/harness/wine_host.h"

namespace wine_host {

// Runs a program with its output and errors joined in one pipe, and returns its exit code and the
// text without carriage returns. The loop polls the pipe and handles sent messages between looks,
// until the pipe closes or limitMs has passed. A program still running at the limit is terminated
// and reported with exit code WAIT_TIMEOUT. If it can't be started, the exit code stays -1 and the
// output holds the reason. commandLine is read as UTF-8.
ProgramRun RunProgram(const std::string& commandLine, DWORD limitMs, const std::string& inputFile) {
    ProgramRun run{static_cast<DWORD>(-1), ""};
    SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 0)) {
        run.output = "CreatePipe failed with error " + std::to_string(GetLastError());
        return run;
    }
    // Both ends were created inheritable, but only the write end is meant for the child.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    HANDLE input = INVALID_HANDLE_VALUE;
    if (!inputFile.empty()) {
        input = CreateFileA(inputFile.c_str(), GENERIC_READ, FILE_SHARE_READ, &inheritable, OPEN_EXISTING, 0, nullptr);
        if (input == INVALID_HANDLE_VALUE) {
            run.output = "CreateFile failed with error " + std::to_string(GetLastError()) + " for " + inputFile;
            CloseHandle(readEnd);
            CloseHandle(writeEnd);
            return run;
        }
    }
    startup.hStdInput = input != INVALID_HANDLE_VALUE ? input : GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    PROCESS_INFORMATION process = {};
    // In UTF-16, so that an argument in any language arrives whatever the ANSI code page.
    std::wstring line(static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, commandLine.c_str(), -1, nullptr, 0)),
                      L'\0');
    MultiByteToWideChar(CP_UTF8, 0, commandLine.c_str(), -1, &line[0], static_cast<int>(line.size()));
    // CreateProcessW may write into the command line, so it gets a buffer of our own.
    BOOL started = CreateProcessW(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
    // Read before the handles are closed, as those calls can change the last error.
    DWORD startError = started ? 0 : GetLastError();
    // The pipe counts as closed only when its last write handle is gone. With ours open, the loop
    // would not notice the program's end.
    CloseHandle(writeEnd);
    if (input != INVALID_HANDLE_VALUE) CloseHandle(input);
    if (!started) {
        run.output = "CreateProcess failed with error " + std::to_string(startError);
        CloseHandle(readEnd);
        return run;
    }
    // The program's windows may send to ours (activation does), so never block on the pipe.
    const DWORD startTick = GetTickCount();
    bool ended = true;
    for (;;) {
        // A debugger it started may hold the pipe open after the program itself is gone.
        if (limitMs != INFINITE && GetTickCount() - startTick > limitMs) {
            // A program that has already exited keeps its real exit code, even if the pipe is
            // still open.
            ended = WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0;
            break;
        }
        DWORD available = 0;
        if (!PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr)) break;  // closed: the program ended
        if (available == 0) {
            PumpSentMessagesFor(10);
            continue;
        }
        std::string chunk(available, '\0');
        DWORD got = 0;
        if (!ReadFile(readEnd, &chunk[0], available, &got, nullptr)) break;
        run.output.append(chunk, 0, got);
    }
    if (ended) {
        // The pipe can close shortly before the process ends, and until then the exit code would
        // read STILL_ACTIVE.
        WaitForSingleObject(process.hProcess, INFINITE);
        GetExitCodeProcess(process.hProcess, &run.exitCode);
    } else {
        TerminateProcess(process.hProcess, WAIT_TIMEOUT);
        // TerminateProcess only starts the ending, so wait until it is complete.
        WaitForSingleObject(process.hProcess, INFINITE);
        run.exitCode = WAIT_TIMEOUT;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    CloseHandle(readEnd);
    std::string text;
    for (char c : run.output)
        if (c != '\r') text += c;
    run.output = text;
    return run;
}

}  // namespace wine_host
