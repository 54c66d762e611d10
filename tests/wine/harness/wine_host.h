// What a Windows test program needs to drive the real Tinderbolt.dll as the host
// does: load it, call an export with the host's six arguments (host_call.cpp, over
// the call thunk of call_thunk.h), run the player stand-in in a process of its own
// and read its log (standin_process.cpp), run another program (program_run.cpp),
// and capture every message box that the calling thread shows (box_capture.cpp).
// The Wine suite, the soak and the Wine benchmark all link it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace wine_host {

// ---- The library --------------------------------------------------------------

HMODULE LoadTinderbolt(const std::string& path);
// Every procedure the host calls, by its undecorated name or by its ordinal.
FARPROC ExportByName(HMODULE library, const char* name);
FARPROC ExportByOrdinal(HMODULE library, int ordinal);

// One of the host's six arguments: 32 bits on i386, 64 on x86-64.
typedef std::uintptr_t HostArgument;

// What came back from one call, and whether the callee kept the machine's calling
// convention: on i386 stdcall's (all 24 bytes of arguments removed, EBX, ESI, EDI and
// EBP as they were), on x86-64 the only one there is (RSP where it was at the call,
// RBX, RBP, RDI, RSI, R12 to R15 and XMM6 to XMM15 as they were).
struct CallOutcome {
    std::int32_t result;
    std::int32_t stackOffset;  // the stack pointer after the return against before the call; 0 when right
    bool calleeSavedRegistersKept;
};

// The host's values for the second, fourth, fifth and sixth arguments: junk, as a host
// may well leave in the three that the library never reads, and nopause FALSE.
extern const HostArgument junkArguments[4];

// Memory for what the host hands the library by address. On x86-64 it lies above
// 4 GiB, where an address cut to 32 bits shows (Wine puts heaps and stacks below it).
void* AllocateHostMemory(std::size_t bytes);
void FreeHostMemory(void* memory);
template <typename T>
struct HostMemory {
    typedef T value_type;
    HostMemory() = default;
    template <typename U>
    HostMemory(const HostMemory<U>&) {}
    T* allocate(std::size_t count) { return static_cast<T*>(AllocateHostMemory(count * sizeof(T))); }
    void deallocate(T* memory, std::size_t) { FreeHostMemory(memory); }
    template <typename U>
    bool operator==(const HostMemory<U>&) const {
        return true;
    }
    template <typename U>
    bool operator!=(const HostMemory<U>&) const {
        return false;
    }
};

// Calls procedure with (owner, junk, dataBuffer, junk, junk, junk).
CallOutcome CallLikeHost(FARPROC procedure, HWND owner, char* dataBuffer);
// The same from a host in a routine that must not be held up: nopause TRUE.
CallOutcome CallWithNopause(FARPROC procedure, HWND owner, char* dataBuffer);
// The same with every argument given.
CallOutcome CallWithArguments(FARPROC procedure, const HostArgument arguments[6]);

// ---- The player stand-in --------------------------------------------------------

struct PlayerMessage {
    UINT message;  // WM_COMMAND, WM_USER or WM_COPYDATA (wParam its kind, lParam its size)
    std::uint32_t wParam;
    std::uint32_t lParam;
};
bool operator==(const PlayerMessage& a, const PlayerMessage& b);
std::string FormatPlayerLog(const std::vector<PlayerMessage>& log);

struct StandinOptions {
    bool hidden = true;
    bool logsMessages = true;      // false: no log file, so that timing measures the messages alone
    std::string mode;              // empty: the scripted stand-in; else a mode that keeps its own titles
    std::string title = "Winamp";  // the scripted stand-in's title
    std::vector<std::string> extraArguments;
};

struct Standin {
    PROCESS_INFORMATION process = {};
    HWND window = nullptr;
    std::string logPath;  // empty when it logs nothing
};

// Where the stand-in program and its log files are; set once by the test program.
extern std::string standinProgram;
extern std::string scratchDirectory;

// Starts the stand-in and waits until its window exists. False when it did not come up.
bool StartStandin(Standin& standin, const StandinOptions& options = StandinOptions());
// Asks the stand-in to quit and waits for its process to end.
void StopStandin(Standin& standin);
bool ControlStandin(const Standin& standin, const std::string& command);
// The messages logged since the start or the last "clear".
std::vector<PlayerMessage> ReadPlayerLog(const Standin& standin);
// Waits, letting the thread's own windows answer whatever is sent to them meanwhile.
void PumpSentMessagesFor(DWORD milliseconds);
// How long a test waits for what takes well under a second on an idle machine (a window
// to appear, a process to end): far past what a loaded machine needs, and free when
// things go right.
constexpr DWORD patienceMs = 60000;
// Waits until done() holds, at most timeoutMs, answering what is sent to this thread
// meanwhile; done()'s last answer.
bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs = patienceMs);
// Any window of the player's class, whoever made it.
HWND FindPlayerWindow();
// Waits up to timeoutMs for a window of the player's class to appear (or to be gone).
HWND WaitForPlayerWindow(DWORD timeoutMs);
bool WaitForNoPlayerWindow(DWORD timeoutMs);

// ---- Other programs ----------------------------------------------------------------

struct ProgramRun {
    DWORD exitCode;
    std::string output;  // standard output and standard error together, CR LF made LF
};
// Runs a command line (UTF-8) to its end, answering messages sent to this thread meanwhile. A
// program still running after limitMs is ended, and its exit code is then WAIT_TIMEOUT. With
// an inputFile, the program reads that file as its standard input.
ProgramRun RunProgram(const std::string& commandLine, DWORD limitMs = INFINITE, const std::string& inputFile = "");

// ---- Message boxes ----------------------------------------------------------------

struct CapturedBox {
    std::string text;
    std::string caption;
    HWND owner;
    UINT style;  // MB_ button, icon and modality bits as read back from the box
};

// Installs a CBT hook on the calling thread; every message box that the thread
// shows from then on is read, handed to its action (if any) while it is still
// open, and then closed with OK.
void BeginBoxCapture();
void EndBoxCapture();
std::vector<CapturedBox>& CapturedBoxes();
// actions[i] runs while box number i (from 0, counted since the last clear) is open.
std::vector<std::function<void()>>& BoxActions();
void ClearBoxes();

}  // namespace wine_host
