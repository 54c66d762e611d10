#include "tests/wine/wine_host.h"

#include "tools/player-standin/control.h"

#include <cstdio>
#include <cstring>
#include <sstream>

// The call goes through assembly so that the stack pointer can be read before the
// six pushes and after the return, exactly where the host would see it. The
// callee-saved registers are loaded with markers and compared on return. The saved
// values live in memory, not in a register that the callee might break.
asm(R"(
    .data
tb_saved_esp: .long 0
tb_saved_ebp: .long 0
    .text
    .globl _tb_call_six
_tb_call_six:
    push %ebp
    mov %esp, %ebp
    push %ebx
    push %esi
    push %edi
    mov 12(%ebp), %edx
    mov %esp, tb_saved_esp
    mov %ebp, tb_saved_ebp
    pushl 20(%edx)
    pushl 16(%edx)
    pushl 12(%edx)
    pushl 8(%edx)
    pushl 4(%edx)
    pushl (%edx)
    mov 8(%ebp), %eax
    mov $0x5ee5eb00, %ebx
    mov $0x5ee5e510, %esi
    mov $0x5ee5ed10, %edi
    call *%eax
    mov %esp, %ecx
    sub tb_saved_esp, %ecx
    mov $1, %edx
    cmp $0x5ee5eb00, %ebx
    je 1f
    xor %edx, %edx
1:  cmp $0x5ee5e510, %esi
    je 2f
    xor %edx, %edx
2:  cmp $0x5ee5ed10, %edi
    je 3f
    xor %edx, %edx
3:  cmp tb_saved_ebp, %ebp
    je 4f
    xor %edx, %edx
4:  mov tb_saved_esp, %esp
    mov tb_saved_ebp, %ebp
    mov 16(%ebp), %ebx
    mov %ecx, (%ebx)
    mov 20(%ebp), %ebx
    mov %edx, (%ebx)
    pop %edi
    pop %esi
    pop %ebx
    pop %ebp
    ret
)");

// The thunk above pushes arguments[5] first and arguments[0] last, so arguments[0] is the callee's
// first argument. A callee that removes its 24 bytes gives a stackOffset of 0; one that removes
// none gives -24. The thunk restores the stack from its saved copy either way. The saved pointers
// are single static slots, so calls must not nest or overlap between threads.
extern "C" std::int32_t tb_call_six(FARPROC procedure, const std::uint32_t* arguments, std::int32_t* stackOffset,
                                    std::uint32_t* registersKept);

namespace wine_host {

// ---- The library --------------------------------------------------------------

HMODULE LoadTinderbolt(const std::string& path) {
    return LoadLibraryA(path.c_str());
}

FARPROC ExportByName(HMODULE library, const char* name) {
    return GetProcAddress(library, name);
}

FARPROC ExportByOrdinal(HMODULE library, int ordinal) {
    // GetProcAddress takes a pointer value whose high word is zero as an ordinal, so the number
    // itself travels in the name parameter.
    return GetProcAddress(library, reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(ordinal)));
}

const std::uint32_t junkArguments[4] = {0xDEADBEEF, 0x80000001, 0xFFFFFFFF, 0x12345678};

CallOutcome CallWithArguments(FARPROC procedure, const std::uint32_t arguments[6]) {
    CallOutcome outcome;
    std::uint32_t kept = 0;
    outcome.result = tb_call_six(procedure, arguments, &outcome.stackOffset, &kept);
    // The thunk writes 1 only when EBX, ESI, EDI and EBP all came back intact, and 0 as soon as
    // one differs.
    outcome.calleeSavedRegistersKept = kept == 1;
    return outcome;
}

CallOutcome CallLikeHost(FARPROC procedure, HWND owner, char* dataBuffer) {
    const std::uint32_t arguments[6] = {
        static_cast<std::uint32_t>(reinterpret_cast<ULONG_PTR>(owner)), junkArguments[0],
        static_cast<std::uint32_t>(reinterpret_cast<ULONG_PTR>(dataBuffer)), junkArguments[1], junkArguments[2],
        junkArguments[3]};
    return CallWithArguments(procedure, arguments);
}

// ---- The player stand-in --------------------------------------------------------

std::string standinProgram;
std::string scratchDirectory;

bool operator==(const PlayerMessage& a, const PlayerMessage& b) {
    return a.message == b.message && a.wParam == b.wParam && a.lParam == b.lParam;
}

std::string FormatPlayerLog(const std::vector<PlayerMessage>& log) {
    std::ostringstream out;
    // An empty log gets a line of its own, so a failed comparison never prints nothing. A WM_USER
    // row with wParam 0 and lParam 105 prints as "WM_USER 0 105".
    if (log.empty()) out << "  (no messages)\n";
    for (const PlayerMessage& row : log)
        out << "  " << (row.message == WM_COMMAND ? "WM_COMMAND" : row.message == WM_USER ? "WM_USER" : "?") << ' '
            << row.wParam << ' ' << row.lParam << '\n';
    return out.str();
}

namespace {

// The stand-in's window made by one process, if it has made it yet.
HWND FindWindowOfProcess(DWORD processId) {
    // Walks the top-level windows of the class, each search resuming after the last hit. The
    // process id decides, because another process may own a window of the same class.
    for (HWND window = FindWindowExA(nullptr, nullptr, "WinAmp v1.x", nullptr); window != nullptr;
         window = FindWindowExA(nullptr, window, "WinAmp v1.x", nullptr)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == processId) return window;
    }
    return nullptr;
}

// Waiting while letting the thread's own windows answer whatever is sent to them.
void PumpSentMessagesFor(DWORD milliseconds) {
    // Returns early when a sent message arrives, so milliseconds is an upper bound. Posted
    // messages do not end the wait.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, milliseconds, QS_SENDMESSAGE);
    MSG message;
    // Peeking is what delivers the pending sent messages; PM_NOREMOVE leaves posted ones in the
    // queue for whoever handles them.
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
}

int logCounter = 0;

}  // namespace

bool StartStandin(Standin& standin, const StandinOptions& options) {
    standin = Standin();
    standin.logPath = scratchDirectory + "\\standin-" + std::to_string(GetCurrentProcessId()) + "-" +
                      std::to_string(++logCounter) + ".log";
    std::string commandLine = "\"" + standinProgram + "\" --log \"" + standin.logPath + "\"";
    if (options.hidden) commandLine += " --hidden";
    // These go in unquoted, so an argument with spaces must bring its own quotes.
    for (const std::string& argument : options.extraArguments) commandLine += " " + argument;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &standin.process))
        return false;
    // Up to 1000 rounds of at most 10 ms each, so about ten seconds. A process that exits early
    // ends the wait at once. On failure from here on the handles stay in standin, and StopStandin
    // still has to release them.
    for (int tries = 0; tries < 1000 && standin.window == nullptr; ++tries) {
        if (WaitForSingleObject(standin.process.hProcess, 0) == WAIT_OBJECT_0) break;
        standin.window = FindWindowOfProcess(standin.process.dwProcessId);
        if (standin.window == nullptr) PumpSentMessagesFor(10);
    }
    // The title goes over the control channel, which takes any length and any byte.
    return standin.window != nullptr && ControlStandin(standin, "title " + options.title);
}

void StopStandin(Standin& standin) {
    if (standin.process.hProcess == nullptr) return;
    if (standin.window != nullptr && IsWindow(standin.window)) ControlStandin(standin, "quit");
    if (WaitForSingleObject(standin.process.hProcess, 5000) != WAIT_OBJECT_0)
        TerminateProcess(standin.process.hProcess, 1);
    CloseHandle(standin.process.hThread);
    CloseHandle(standin.process.hProcess);
    DeleteFileA(standin.logPath.c_str());
    standin = Standin();
}

bool ControlStandin(const Standin& standin, const std::string& command) {
    return SendStandinControl(standin.window, command.c_str());
}

std::vector<PlayerMessage> ReadPlayerLog(const Standin& standin) {
    std::vector<PlayerMessage> log;
    std::FILE* file = std::fopen(standin.logPath.c_str(), "rb");
    // A log file that cannot be opened reads as an empty log, the same as one without messages.
    if (file == nullptr) return log;
    char line[128];
    while (std::fgets(line, sizeof line, file) != nullptr) {
        char name[16];
        unsigned long wParam = 0, lParam = 0;
        // A row is a name and two decimal numbers, such as "WM_USER 0 105"; lines of another shape
        // are skipped. The width 15 leaves room for the terminator in name.
        if (std::sscanf(line, "%15s %lu %lu", name, &wParam, &lParam) != 3) continue;
        // An unknown name is kept as message 0, which FormatPlayerLog prints as "?".
        UINT message = std::strcmp(name, "WM_COMMAND") == 0 ? WM_COMMAND : std::strcmp(name, "WM_USER") == 0 ? WM_USER : 0;
        log.push_back({message, static_cast<std::uint32_t>(wParam), static_cast<std::uint32_t>(lParam)});
    }
    std::fclose(file);
    return log;
}

HWND FindPlayerWindow() {
    return FindWindowA("WinAmp v1.x", nullptr);
}

HWND WaitForPlayerWindow(DWORD timeoutMs) {
    // The window is looked for before the time is checked, so a timeout of 0 still looks once.
    // With 25 it looks at counts 0, 10, 20 and 30. The count assumes full 10 ms rounds, so the
    // real wait can be shorter when sent messages cut rounds short.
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

// ---- Other programs ----------------------------------------------------------------

ProgramRun RunProgram(const std::string& commandLine) {
    // This exit code, 0xFFFFFFFF with no output, is what the caller gets when the pipe or the
    // process could not be created.
    ProgramRun run{static_cast<DWORD>(-1), ""};
    SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 0)) return run;
    // The child needs only the write end, so the read end is kept out of its inherited handles.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    PROCESS_INFORMATION process = {};
    std::string line = commandLine;
    BOOL started = CreateProcessA(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
    // Our copy of the write end must go before reading starts: while it is open the pipe never
    // counts as closed, and the loop below would not end.
    CloseHandle(writeEnd);
    if (!started) {
        CloseHandle(readEnd);
        return run;
    }
    // The program's windows may send to ours (activation does), so never block on the pipe.
    for (;;) {
        DWORD available = 0;
        if (!PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr)) break;  // closed: the program ended
        if (available == 0) {
            PumpSentMessagesFor(10);
            continue;
        }
        // Asks for no more than is already waiting, so ReadFile returns without blocking.
        std::string chunk(available, '\0');
        DWORD got = 0;
        if (!ReadFile(readEnd, &chunk[0], available, &got, nullptr)) break;
        run.output.append(chunk, 0, got);
    }
    // The pipe can close a little before the process has ended, and the exit code is final only
    // after that.
    WaitForSingleObject(process.hProcess, INFINITE);
    GetExitCodeProcess(process.hProcess, &run.exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    CloseHandle(readEnd);
    std::string text;
    // Drops every carriage return, not just those before a line feed.
    for (char c : run.output)
        if (c != '\r') text += c;
    run.output = text;
    return run;
}

// ---- Message boxes ----------------------------------------------------------------

namespace {

HHOOK boxHook = nullptr;
std::vector<CapturedBox> boxes;
std::vector<std::function<void()>> actions;
// Boxes already given a timer and not yet destroyed. A box can be activated repeatedly, and this
// keeps it from being recorded twice.
std::vector<HWND> openBoxes;

struct BoxParts {
    std::string text;
    unsigned buttons = 0;  // bit n: a visible button with id n
    HICON icon = nullptr;
};

BOOL CALLBACK ReadBoxPart(HWND child, LPARAM partsAddress) {
    BoxParts& parts = *reinterpret_cast<BoxParts*>(partsAddress);
    if (!IsWindowVisible(child)) return TRUE;
    char className[32] = {};
    GetClassNameA(child, className, sizeof className);
    LONG style = GetWindowLongA(child, GWL_STYLE);
    if (lstrcmpiA(className, "Button") == 0) {
        int id = GetDlgCtrlID(child);
        // The range check keeps the shift within 32 bits. Yes (6) and No (7) together give 0xC0.
        if (id >= 0 && id < 32) parts.buttons |= 1u << id;
    } else if (lstrcmpiA(className, "Static") == 0) {
        if ((style & SS_TYPEMASK) == SS_ICON) {
            // The first visible static control with text supplies the box's text; icon controls
            // are told apart by their style and give only their handle.
            parts.icon = reinterpret_cast<HICON>(SendMessageA(child, STM_GETICON, 0, 0));
        } else if (parts.text.empty()) {
            char text[4096] = {};
            GetWindowTextA(child, text, sizeof text);
            parts.text = text;
        }
    }
    return TRUE;
}

// The MB_ bits that give a box with these buttons and this icon.
UINT StyleOfBox(HWND box, const BoxParts& parts) {
    struct ButtonSet {
        unsigned buttons;
        UINT style;
    };
    const ButtonSet buttonSets[] = {
        {1u << IDOK, MB_OK},
        {1u << IDOK | 1u << IDCANCEL, MB_OKCANCEL},
        {1u << IDABORT | 1u << IDRETRY | 1u << IDIGNORE, MB_ABORTRETRYIGNORE},
        {1u << IDYES | 1u << IDNO | 1u << IDCANCEL, MB_YESNOCANCEL},
        {1u << IDYES | 1u << IDNO, MB_YESNO},
        {1u << IDRETRY | 1u << IDCANCEL, MB_RETRYCANCEL},
    };
    const unsigned helpButton = 1u << IDHELP;
    // All type bits set marks an unknown set, and stays unless a row matches exactly. OK (1) and
    // Cancel (2) give 6, which matches MB_OKCANCEL. Help is masked out of the comparison and added
    // afterwards.
    UINT style = MB_TYPEMASK;  // no known set of buttons
    for (const ButtonSet& set : buttonSets)
        if ((parts.buttons & ~helpButton) == set.buttons) style = set.style;
    if (parts.buttons & helpButton) style |= MB_HELP;
    struct StandardIcon {
        LPCSTR name;
        UINT style;
    };
    const StandardIcon icons[] = {{IDI_HAND, MB_ICONHAND},
                                  {IDI_QUESTION, MB_ICONQUESTION},
                                  {IDI_EXCLAMATION, MB_ICONEXCLAMATION},
                                  {IDI_ASTERISK, MB_ICONASTERISK}};
    if (parts.icon != nullptr) {
        UINT iconStyle = MB_ICONMASK;  // an icon that is none of the standard ones
        // The system's standard icons are shared, so loading one again gives the same handle and
        // comparing handles is enough.
        for (const StandardIcon& icon : icons)
            if (LoadIconA(nullptr, icon.name) == parts.icon) iconStyle = icon.style;
        style |= iconStyle;
    }
    if (GetWindowLongA(box, GWL_EXSTYLE) & WS_EX_TOPMOST) style |= MB_SYSTEMMODAL;
    return style;
}

bool IsMessageBox(HWND window) {
    char className[16] = {};
    GetClassNameA(window, className, sizeof className);
    // This is the system's dialog class, so other dialogs that use it are captured too.
    return std::strcmp(className, "#32770") == 0;
}

// Runs from the box's own modal loop, once the box is fully set up: Wine activates
// a box before it has filled in its text, so the activation is too early to read it.
void CALLBACK ReadAndCloseBox(HWND box, UINT, UINT_PTR timer, DWORD) {
    // Timers repeat, and an action may pump messages while the box is open; without this the same
    // box would be read again.
    KillTimer(box, timer);
    BoxParts parts;
    EnumChildWindows(box, ReadBoxPart, reinterpret_cast<LPARAM>(&parts));
    char caption[1024] = {};
    GetWindowTextA(box, caption, sizeof caption);
    // Taken before the box is added, so the first box since the last clear runs actions[0]. The
    // action runs after the box is recorded and can already find it in CapturedBoxes. Boxes
    // without an action are just closed.
    std::size_t index = boxes.size();
    boxes.push_back({parts.text, caption, GetWindow(box, GW_OWNER), StyleOfBox(box, parts)});
    if (index < actions.size() && actions[index]) actions[index]();
    // Posted rather than sent, so the box closes from its own loop after this callback has
    // returned.
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
}

LRESULT CALLBACK WatchForBoxes(int code, WPARAM wParam, LPARAM lParam) {
    HWND window = reinterpret_cast<HWND>(wParam);
    if (code == HCBT_ACTIVATE && IsMessageBox(window)) {
        bool seen = false;
        for (HWND open : openBoxes) seen = seen || open == window;
        if (!seen) {
            openBoxes.push_back(window);
            SetTimer(window, 1, USER_TIMER_MINIMUM, ReadAndCloseBox);
        }
    } else if (code == HCBT_DESTROYWND) {
        // Window handles can be reused, so a destroyed box is forgotten; otherwise a later box
        // with the same handle would pass as seen and stay open.
        for (std::size_t i = 0; i < openBoxes.size(); ++i)
            if (openBoxes[i] == window) openBoxes.erase(openBoxes.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return CallNextHookEx(boxHook, code, wParam, lParam);
}

}  // namespace

void BeginBoxCapture() {
    // A second call keeps the hook already installed. The hook covers only the calling thread, so
    // boxes shown by other threads are not captured.
    if (boxHook == nullptr) boxHook = SetWindowsHookExA(WH_CBT, WatchForBoxes, nullptr, GetCurrentThreadId());
}

void EndBoxCapture() {
    if (boxHook != nullptr) UnhookWindowsHookEx(boxHook);
    boxHook = nullptr;
}

std::vector<CapturedBox>& CapturedBoxes() {
    return boxes;
}

std::vector<std::function<void()>>& BoxActions() {
    return actions;
}

void ClearBoxes() {
    // Restarts the numbering that pairs boxes with actions. The list of open boxes is left alone,
    // since it follows real windows.
    boxes.clear();
    actions.clear();
}

}  // namespace wine_host
