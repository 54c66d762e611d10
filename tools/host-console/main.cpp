// tinderbolt-host: calls one procedure of a DLL of the host's calling convention
// (six pointer-sized stdcall arguments, a 32-bit result), or several in one load with
// --calls, and prints what a script would get. Its options are in helpText below, which
// --help prints.
//
// Its arguments are read in UTF-16 from the command line, whatever the ANSI code page,
// and the data text goes to the DLL as the host would pass it: UTF-8 to a host of 7.0
// or later, in the ANSI code page to an older one or without a handshake.
//
// With --host-version the buffer is that host's (900, 4151 or 4200 bytes, mBytes / 2
// before 7.84, mBytes from then on) unless --capacity says otherwise, and the text
// printed is what the host reads: from 7.0 on UTF-8 (bytes that are not UTF-8 as
// Latin-1), printed in UTF-8, or on a console as the characters themselves; before that
// the ANSI bytes as they are.
#include <windows.h>

#include "tools/host-console/follow.h"
#include "tools/host-console/media_report.h"
#include "tools/host-console/utf8.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

typedef std::int32_t(WINAPI* HostProcedure)(HWND ownerWindow, HWND activeWindow, char* dataBuffer, char* parameters,
                                            BOOL show, BOOL nopause);

// Indexed by the procedure's result. Slot 0 is a null filler so that results 1 to 3 index
// directly; check the range before the lookup.
const char* const resultNames[] = {nullptr, "Continue", "RunCommand", "ReturnValue"};

// Bytes past the stated capacity that are watched for writes the host would not survive.
constexpr std::size_t guardBytes = 8192;
// Untouched bytes are recognised by this value, so a stray write of the same value goes unnoticed.
constexpr char guardMarker = static_cast<char>(0xCD);

// ---- Unattended message boxes ----------------------------------------------------

HHOOK boxHook = nullptr;

// Indents the lines after each newline so that they stand under the heading. The flush puts the
// text out while the DLL's procedure is still running, so it is not lost if the call then hangs or
// crashes.
void PrintBox(const char* caption, const char* text) {
    std::printf("[message box \"%s\"] ", caption);
    for (const char* c = text; *c != '\0'; ++c) {
        std::putchar(*c);
        if (*c == '\n') std::fputs("    ", stdout);
    }
    std::puts("\n[OK]");
    std::fflush(stdout);
}

BOOL CALLBACK FindBoxText(HWND child, LPARAM textAddress) {
    std::string& text = *reinterpret_cast<std::string*>(textAddress);
    char className[16] = {};
    GetClassNameA(child, className, sizeof className);
    if (lstrcmpiA(className, "Static") != 0 || (GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) return TRUE;
    std::vector<char> buffer(static_cast<std::size_t>(GetWindowTextLengthA(child)) + 1);
    GetWindowTextA(child, buffer.data(), static_cast<int>(buffer.size()));
    if (buffer[0] == '\0') return TRUE;
    text = buffer.data();
    return FALSE;
}

// From the box's own modal loop, once it has its text.
void CALLBACK PrintAndCloseBox(HWND box, UINT, UINT_PTR timer, DWORD) {
    // A window timer repeats until it is killed. Stopping it first keeps one box from being
    // printed and answered again while this callback works.
    KillTimer(box, timer);
    char caption[512] = {};
    GetWindowTextA(box, caption, sizeof caption);
    std::string text;
    EnumChildWindows(box, FindBoxText, reinterpret_cast<LPARAM>(&text));
    PrintBox(caption, text.c_str());
    // This is the message that a press of OK sends. It is posted, so this callback returns first
    // and the box's own loop then handles it and closes the box.
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
}

// Runs in the thread that shows the box, just before a window is activated. The return value comes
// from the next hook, because a nonzero one would prevent the activation.
LRESULT CALLBACK WatchForBoxes(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE) {
        HWND window = reinterpret_cast<HWND>(wParam);
        char className[16] = {};
        GetClassNameA(window, className, sizeof className);
        // Wine activates a box before it has filled in its text; read it a moment later.
        if (std::strcmp(className, "#32770") == 0) SetTimer(window, 1, USER_TIMER_MINIMUM, PrintAndCloseBox);
    }
    return CallNextHookEx(boxHook, code, wParam, lParam);
}

// ---- The call ------------------------------------------------------------------

// The command line's arguments as the system holds them (UTF-16), each in UTF-8 here.
std::vector<std::string> CommandLineArguments() {
    std::vector<std::string> arguments;
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) return arguments;
    for (int i = 0; i < count; ++i) arguments.push_back(Utf8(wide[i], -1).c_str());
    LocalFree(wide);
    return arguments;
}

std::string DllBesideProgram() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::string directory = Utf8(path, -1).c_str();
    directory.erase(directory.find_last_of('\\') + 1);
    return directory + "Tinderbolt.dll";
}

const char synopsis[] =
    "usage: tinderbolt-host [--dll PATH] [--capacity BYTES] [--auto-ok] [--nopause] [--async]\n"
    "                       [--host-version MAJOR.MINOR [--host-bytes BYTES]]\n"
    "                       (PROCEDURE [DATA] | --calls FILE)\n"
    "       tinderbolt-host [--dll PATH] [--host-version MAJOR.MINOR [--host-bytes BYTES]]\n"
    "                       [--write FILE] [--history FILE] [--select LIST] --follow TEMPLATE\n"
    "       tinderbolt-host --media-report\n";

const char helpText[] =
    "Calls one procedure of Tinderbolt.dll as a chat client's script engine does, and\n"
    "prints what a script gets back: PROCEDURE [\"DATA\"] -> RESULT \"BUFFER TEXT\".\n"
    "\n"
    "  PROCEDURE            an exported procedure, such as GetTrackName or PlayTrack\n"
    "  DATA                 the text that the script passes (SetVolume, SetPanning,\n"
    "                       PlayTrack, SeekTo and RawCommand read a number from it);\n"
    "                       for UnloadDll, the host's mTimeout: 0 a script unloads the\n"
    "                       DLL, 1 it went unused for ten minutes, 2 the host exits\n"
    "  --dll PATH           the DLL to load (default: Tinderbolt.dll beside this program)\n"
    "  --capacity BYTES     the data buffer's size (default 4096, or with --host-version\n"
    "                       that host's buffer)\n"
    "  --auto-ok            print each message box and answer it with OK, rather than\n"
    "                       wait for someone to press it\n"
    "  --nopause            call as a host does from a routine that must not be held\n"
    "                       up (the sixth argument TRUE): no message box, the player's\n"
    "                       commands posted rather than waited for\n"
    "  --async              call it on a thread of its own, as a host's asynchronous call\n"
    "                       ($dllcall) does, with a window of this program's own thread\n"
    "                       as the owner and a parameters buffer as large as the data\n"
    "                       buffer; for RunCommand print the command line as the host\n"
    "                       runs it, $1- replaced by the parameters' text; any other\n"
    "                       result with the buffer as the call left it (a value is lost:\n"
    "                       the host runs only a command from such a call)\n"
    "  --host-version M.NN  first make the load handshake (LoadDll) as a host of that\n"
    "                       version does, the minor number in two digits as the host\n"
    "                       reports it (7.85; 6.01 for 6.1), and read the buffer as that\n"
    "                       host does: UTF-8 from 7.0 on; ANSI before, and without it\n"
    "  --host-bytes BYTES   the buffer size that hosts from 7.64 on pass in the\n"
    "                       handshake (needed for them, ignored for older hosts)\n"
    "  --calls FILE         several calls in one load of the DLL, one a line of FILE\n"
    "                       (- for standard input) in UTF-8: PROCEDURE, then after one\n"
    "                       space the DATA, up to the line's end; blank lines are\n"
    "                       passed over. So SelectMediaApp and then GetMediaApp, or\n"
    "                       FindTrack and then PlayTrack, see what the first one did\n"
    "  --follow TEMPLATE    print NowPlaying's line for TEMPLATE at once, then each new\n"
    "                       line as WaitForChange reports it, one a line in UTF-8 (an\n"
    "                       empty line when nothing plays), until Ctrl+C or the end of\n"
    "                       a piped input; as a host of 7.85 with 8192 bytes unless\n"
    "                       --host-version says otherwise\n"
    "  --write FILE         with --follow: each line replaces FILE's text whole rather\n"
    "                       than being printed (a reader sees the old line or the new)\n"
    "  --history FILE       with --follow: each new line added to FILE after the local\n"
    "                       time (2027-01-04T21:15:03+01:00 LINE); no empty lines, and\n"
    "                       no line the same as the one before it\n"
    "  --select LIST        with --follow: SelectMediaApp with LIST first\n"
    "  --media-report       print every media session's raw fields as Windows gives\n"
    "                       them, and how long each step took, for a bug report\n"
    "  --help               this text\n"
    "\n"
    "The arguments may be in any language: DATA goes to the DLL in UTF-8 for a host of\n"
    "7.0 or later, and in the ANSI code page otherwise, as those hosts pass it.\n"
    "\n"
    "Exit status: 0 for a result that the host knows (Continue, RunCommand, ReturnValue),\n"
    "1 for any other, 2 when an option is wrong or the DLL or the procedure can't be had,\n"
    "3 when the procedure wrote past the buffer or the handshake into the host's fields.\n"
    "With --calls the run stops at a call that gives 2 or 3, and otherwise gives the\n"
    "highest status of its calls. --follow ends with 0 when it was stopped, 2 when FILE\n"
    "can't be written, 1 when the DLL refused the wait.\n";

// Returns the exit status for a wrong option, so that main can end with "return Usage();". The
// text goes to stderr, which leaves stdout to the results.
int Usage() {
    std::fputs(synopsis, stderr);
    std::fputs("(tinderbolt-host --help says what each option does)\n", stderr);
    return 2;
}

// An option that can't be taken: why, then the usage.
int Refuse(const std::string& why) {
    std::fprintf(stderr, "tinderbolt-host: %s\n", why.c_str());
    return Usage();
}

// ---- The host ------------------------------------------------------------------

// What a host of this kind passes to LoadDll; hosts before 7.0 pass the first three
// fields, before 7.51 four, before 7.64 five.
struct LoadInfo {
    // The major number is in the low word and the minor in the high word: 7.85 is 7 + 85 * 65536 =
    // 0x00550007. Keep the order of the fields, since an older host's structure is a leading part
    // of this one and LoadInfoBytes measures it by field offsets.
    DWORD mVersion;
    HWND mHwnd;
    BOOL mKeep;
    BOOL mUnicode;
    DWORD mBeta;
    DWORD mBytes;
};
typedef void(WINAPI* LoadDllProcedure)(LoadInfo*);

// What the options say about the host. handshake becomes true once a version has been accepted,
// and bytesGiven tells a typed 0 from an option left out, as bytes is 0 in both cases.
struct Host {
    bool handshake = false;
    unsigned major = 0, minor = 0;
    DWORD bytes = 0;
    bool bytesGiven = false;
};

// The minor number compares as a whole number, not as a decimal fraction: 6.01 has minor 1 and is
// below 6.32. That is why ParseVersion insists on two digits.
bool AtLeast(const Host& host, unsigned major, unsigned minor) {
    return host.major > major || (host.major == major && host.minor >= minor);
}

bool ReadsUtf8(const Host& host) {
    return host.handshake && AtLeast(host, 7, 0);
}

// Tests run from the newest host down and the first match decides, so their order matters. With
// --host-bytes 10240, version 7.85 gives 10240 and 7.64 gives 5120; 7.53 gives 4200 whatever the
// option says. A size of 1 halves to 0, which main refuses.
std::size_t HostCapacity(const Host& host) {
    if (AtLeast(host, 7, 84)) return host.bytes;
    if (AtLeast(host, 7, 64)) return host.bytes / 2;
    if (AtLeast(host, 7, 53)) return 4200;
    if (AtLeast(host, 6, 32)) return 4151;
    return 900;
}

// The offset of the first field that a host lacks is the size of what it does pass, alignment
// included. For 6.35 that is 12 bytes in a 32-bit build and 20 in a 64-bit one, where the window
// handle is wider and aligned to 8.
std::size_t LoadInfoBytes(const Host& host) {
    if (!AtLeast(host, 7, 0)) return offsetof(LoadInfo, mUnicode);
    if (!AtLeast(host, 7, 51)) return offsetof(LoadInfo, mBeta);
    if (!AtLeast(host, 7, 64)) return offsetof(LoadInfo, mBytes);
    return sizeof(LoadInfo);
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Empty when the text is a version as hosts report theirs; otherwise why it is not.
// Hosts give the minor number in two digits, so one digit other than 0 has two
// readings, and the console takes neither.
std::string ParseVersion(const std::string& text, Host* host) {
    // Without a dot, substr takes the whole text as the major number and the minor stays empty, so
    // "7" and "7." both get the message about a missing minor number. In "7.8.5" the second dot
    // falls into the minor text and fails the digit test.
    std::size_t dot = text.find('.');
    std::string majorText = text.substr(0, dot);
    std::string minorText = dot == std::string::npos ? "" : text.substr(dot + 1);
    // Four digits at most, so the major number fits the low word of mVersion and cannot run into
    // the minor number above it.
    bool digitsOnly = !majorText.empty() && majorText.size() <= 4;
    for (char c : majorText + minorText) digitsOnly = digitsOnly && IsDigit(c);
    if (!digitsOnly) return "--host-version takes MAJOR.MINOR, such as 7.85 or 6.01, not \"" + text + "\"";
    if (minorText.empty())
        return "--host-version " + text + " has no minor number; hosts report theirs as MAJOR.MINOR, such as " +
               majorText + ".00 or 7.85";
    // "7.8" could mean 7.08 or 7.80 and is turned down, while "7.0" has one meaning and passes.
    if (minorText.size() == 1 && minorText != "0")
        return "--host-version " + text + " can be read two ways: " + majorText + ".0" + minorText + " or " +
               majorText + "." + minorText + "0; give the minor number in two digits";
    if (minorText.size() > 2) return "--host-version " + text + ": hosts report the minor number in two digits";
    // The host is changed only after all checks have passed, so a refused text leaves it as it
    // was. Base 10 is given explicitly, so the leading zero of "08" does not matter.
    host->handshake = true;
    host->major = static_cast<unsigned>(std::strtoul(majorText.c_str(), nullptr, 10));
    host->minor = static_cast<unsigned>(std::strtoul(minorText.c_str(), nullptr, 10));
    return "";
}

// Calls LoadDll, when the DLL has it, with exactly the fields this host has; false when
// the DLL wrote into them or past them.
bool MakeHandshake(HMODULE library, const Host& host) {
    FARPROC exported = GetProcAddress(library, "LoadDll");
    if (exported == nullptr) return true;  // optional: a host calls it only when it is there
    LoadInfo full = {
        static_cast<DWORD>(host.major | (host.minor << 16)), GetConsoleWindow(), TRUE, FALSE, 0, host.bytes};
    std::size_t bytes = LoadInfoBytes(host);
    std::vector<char> passed(bytes + guardBytes, guardMarker);
    std::memcpy(passed.data(), &full, bytes);
    std::vector<char> before = passed;
    reinterpret_cast<LoadDllProcedure>(reinterpret_cast<void*>(exported))(reinterpret_cast<LoadInfo*>(passed.data()));
    return passed == before;
}

// The text as a host that reads UTF-8 reads it: well-formed UTF-8 as what it encodes,
// every other byte as the Latin-1 character of that value.
std::wstring ReadAsUtf8Host(const char* text) {
    std::wstring read;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    for (std::size_t at = 0; bytes[at] != 0;) {
        unsigned char lead = bytes[at];
        std::size_t count = lead >= 0xC2 && lead <= 0xDF   ? 2
                            : lead >= 0xE0 && lead <= 0xEF ? 3
                            : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                           : 1;
        unsigned long codePoint = count == 1 ? lead : lead & (0x7F >> count);
        bool wellFormed = count > 1;
        for (std::size_t k = 1; k < count && wellFormed; ++k) {
            unsigned char low = 0x80, high = 0xBF;
            if (k == 1 && lead == 0xE0) low = 0xA0;
            if (k == 1 && lead == 0xED) high = 0x9F;
            if (k == 1 && lead == 0xF0) low = 0x90;
            if (k == 1 && lead == 0xF4) high = 0x8F;
            wellFormed = bytes[at + k] >= low && bytes[at + k] <= high;
            codePoint = (codePoint << 6) | (bytes[at + k] & 0x3F);
        }
        if (!wellFormed) {
            read += static_cast<wchar_t>(lead);
            at += 1;
        } else if (codePoint >= 0x10000) {
            read += static_cast<wchar_t>(0xD800 + ((codePoint - 0x10000) >> 10));
            read += static_cast<wchar_t>(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
            at += count;
        } else {
            read += static_cast<wchar_t>(codePoint);
            at += count;
        }
    }
    return read;
}

// Characters to the console as themselves; into a pipe or a file as UTF-8.
void PrintCharacters(const std::wstring& text) {
    std::fflush(stdout);
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0, written = 0;
    if (GetConsoleMode(out, &mode)) {
        WriteConsoleW(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        return;
    }
    std::string utf8 = Utf8(text.data(), static_cast<int>(text.size()));
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
}

// The data text as this host passes it: UTF-8 from 7.0 on, the ANSI code page before.
std::string HostText(const Host& host, const std::string& utf8) {
    if (ReadsUtf8(host)) return utf8;
    std::wstring wide = Wide(utf8);
    int bytes =
        WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string ansi(static_cast<std::size_t>(bytes > 0 ? bytes : 0), '\0');
    if (bytes > 0)
        WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), &ansi[0], bytes, nullptr, nullptr);
    return ansi;
}

// The host that --follow plays, for the two readers below.
const Host* followedHost = nullptr;

std::wstring ReadAsFollowedHost(const char* text) {
    if (ReadsUtf8(*followedHost)) return ReadAsUtf8Host(text);
    int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length > 1 ? length - 1 : 0), L'\0');
    if (length > 1) MultiByteToWideChar(CP_ACP, 0, text, -1, &wide[0], length);
    return wide;
}

std::string FollowedHostText(const std::string& utf8) {
    return HostText(*followedHost, utf8);
}

// ---- The asynchronous call ------------------------------------------------------

struct AsyncCall {
    HostProcedure procedure;
    HWND owner;
    char* data;
    char* parameters;
    BOOL nopause;
    std::int32_t result;
};

DWORD WINAPI RunAsyncCall(void* parameter) {
    AsyncCall& call = *static_cast<AsyncCall*>(parameter);
    call.result = call.procedure(call.owner, nullptr, call.data, call.parameters, FALSE, call.nopause);
    return 0;
}

// As a host's asynchronous call: on a new thread, the host's main window (here a window of
// this thread, which answers what is sent to it meanwhile) as the owner. 0 when no thread
// could be had.
std::int32_t CallOnAThreadOfItsOwn(HostProcedure procedure, char* data, char* parameters, BOOL nopause) {
    HWND owner =
        CreateWindowExA(0, "STATIC", "tinderbolt-host", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    AsyncCall call = {procedure, owner, data, parameters, nopause, 0};
    HANDLE thread = CreateThread(nullptr, 0, RunAsyncCall, &call, 0, nullptr);
    if (thread == nullptr) {
        std::fprintf(stderr, "tinderbolt-host: no thread for the call (error %lu)\n", GetLastError());
        return 0;
    }
    while (MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    }
    CloseHandle(thread);
    if (owner != nullptr) DestroyWindow(owner);
    return call.result;
}

// The command line as the host runs it: each $1- is the parameters' text.
std::string CommandAsRun(const char* command, const char* parameters) {
    std::string line = command;
    for (std::size_t at = 0; (at = line.find("$1-", at)) != std::string::npos; at += std::strlen(parameters))
        line.replace(at, 3, parameters);
    return line;
}

struct Options {
    std::string dllPath = DllBesideProgram();
    std::size_t capacity = 4096;
    bool autoOk = false;
    BOOL nopause = FALSE;
    bool async = false;
    Host host;
};

// One call as the host makes it, and its line; the exit status that it gives.
int CallProcedure(HMODULE library, const Options& options, const std::string& procedureName,
                  const std::string* dataText) {
    if (procedureName == "LoadDll") {
        std::fputs(
            "tinderbolt-host: LoadDll is the load handshake, which a host makes once as it loads the DLL,\n"
            "not a procedure for scripts; --host-version makes it before the call, as such a host does:\n"
            "    tinderbolt-host --host-version 7.85 --host-bytes 10240 GetPlayingTitle\n",
            stderr);
        return 2;
    }
    const std::string data = HostText(options.host, dataText != nullptr ? *dataText : "");
    const std::size_t capacity = options.capacity;
    if (data.size() + 1 > capacity) {
        std::fprintf(stderr, "tinderbolt-host: the data text needs %u bytes; the buffer has %u\n",
                     static_cast<unsigned>(data.size() + 1), static_cast<unsigned>(capacity));
        return 2;
    }
    FARPROC exported = GetProcAddress(library, procedureName.c_str());
    if (exported == nullptr) {
        std::fprintf(stderr, "tinderbolt-host: %s has no procedure named %s\n", options.dllPath.c_str(),
                     procedureName.c_str());
        return 2;
    }
    if (procedureName == "UnloadDll") {
        // The question a host asks before it unloads the DLL: DATA is mTimeout (0 a script
        // unloads it, 1 unused for ten minutes, 2 the host exits).
        typedef int(WINAPI * UnloadProcedure)(int);
        int timeout = std::atoi(data.c_str());
        int answer = reinterpret_cast<UnloadProcedure>(reinterpret_cast<void*>(exported))(timeout);
        std::printf("UnloadDll %d -> %d (%s)\n", timeout, answer, answer == 0 ? "keep it loaded" : "let it go");
        std::fflush(stdout);
        return answer == 0 || answer == 1 ? 0 : 1;
    }
    // Through void*, as GetProcAddress's result has no type of its own.
    HostProcedure procedure = reinterpret_cast<HostProcedure>(reinterpret_cast<void*>(exported));

    std::vector<char> buffer(capacity + guardBytes, guardMarker);
    std::memcpy(buffer.data(), data.c_str(), data.size() + 1);
    std::vector<char> parameters(capacity + guardBytes, guardMarker);
    parameters[0] = '\0';
    if (options.autoOk) boxHook = SetWindowsHookExA(WH_CBT, WatchForBoxes, nullptr, GetCurrentThreadId());

    // The host's own window owns the boxes; a console program has its console's, if any.
    std::int32_t result = options.async
                              ? CallOnAThreadOfItsOwn(procedure, buffer.data(), parameters.data(), options.nopause)
                              : procedure(GetConsoleWindow(), nullptr, buffer.data(), nullptr, FALSE, options.nopause);

    if (boxHook != nullptr) UnhookWindowsHookEx(boxHook);
    boxHook = nullptr;
    bool overran = false;
    for (std::size_t i = capacity; i < buffer.size() && !overran; ++i)
        overran = buffer[i] != guardMarker || parameters[i] != guardMarker;
    buffer[capacity - 1 + (overran ? guardBytes : 0)] = '\0';
    parameters[capacity - 1 + (overran ? guardBytes : 0)] = '\0';
    // The asynchronous call's answer: only a command has an effect, with $1- from parameters.
    std::string shown = options.async && result == 2 ? CommandAsRun(buffer.data(), parameters.data()) : buffer.data();
    if (options.async) std::printf("(asynchronous) ");

    std::printf("%s", procedureName.c_str());
    if (dataText != nullptr) {
        std::printf(" \"");
        PrintCharacters(Wide(*dataText));
        std::printf("\"");
    }
    if (result >= 1 && result <= 3 && ReadsUtf8(options.host)) {
        std::printf(" -> %s \"", resultNames[result]);
        PrintCharacters(ReadAsUtf8Host(shown.c_str()));
        std::printf("\"\n");
    } else if (result >= 1 && result <= 3) std::printf(" -> %s \"%s\"\n", resultNames[result], shown.c_str());
    else std::printf(" -> %ld (not a result the host knows)\n", static_cast<long>(result));
    if (options.async && result == 3)
        std::puts("(a value from an asynchronous call is lost: the host runs only a command, then the alias)");
    std::fflush(stdout);
    if (overran) {
        std::fprintf(stderr, "tinderbolt-host: %s wrote past the data or parameters buffer's %u bytes\n",
                     procedureName.c_str(), static_cast<unsigned>(capacity));
        return 3;
    }
    return result >= 1 && result <= 3 ? 0 : 1;
}

// The lines of a --calls file ("-": standard input), UTF-8 with or without a byte-order
// mark, line ends CR LF or LF; false when it can't be read.
bool ReadCallLines(const std::string& path, std::vector<std::string>* lines) {
    HANDLE file = path == "-" ? GetStdHandle(STD_INPUT_HANDLE)
                              : CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                            FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE || file == nullptr) return false;
    std::string text;
    char chunk[4096];
    DWORD got = 0;
    bool read = true;
    while ((read = ReadFile(file, chunk, sizeof chunk, &got, nullptr) != FALSE) && got > 0) text.append(chunk, got);
    // A pipe whose writer has gone ends with ERROR_BROKEN_PIPE: that is its end, not a fault.
    if (!read && GetLastError() == ERROR_BROKEN_PIPE) read = true;
    if (path != "-") CloseHandle(file);
    if (!read) return false;
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines->push_back(line);
        start = end + 1;
    }
    return true;
}

}  // namespace

int main() {
    const std::vector<std::string> argv = CommandLineArguments();
    const std::size_t argc = argv.size();
    Options options;
    Host& host = options.host;
    bool capacityGiven = false;
    std::string callsPath;
    bool callsGiven = false;
    FollowOptions follow;
    bool followGiven = false;
    std::size_t at = 1;
    for (; at < argc && argv[at].compare(0, 2, "--") == 0; ++at) {
        const std::string& option = argv[at];
        if (option == "--help") {
            std::fputs(synopsis, stdout);
            std::fputs("\n", stdout);
            std::fputs(helpText, stdout);
            return 0;
        } else if (option == "--media-report") {
            return PrintMediaReport();
        } else if (option == "--auto-ok") {
            options.autoOk = true;
        } else if (option == "--nopause") {
            options.nopause = TRUE;
        } else if (option == "--async") {
            options.async = true;
        } else if (option == "--dll" && at + 1 < argc) {
            options.dllPath = argv[++at];
        } else if (option == "--capacity" && at + 1 < argc) {
            char* end = nullptr;
            unsigned long value = std::strtoul(argv[++at].c_str(), &end, 10);
            if (*end != '\0' || value == 0 || value > (1ul << 24)) return Usage();
            options.capacity = value;
            capacityGiven = true;
        } else if (option == "--host-version" && at + 1 < argc) {
            std::string why = ParseVersion(argv[++at], &host);
            if (!why.empty()) return Refuse(why);
        } else if (option == "--host-bytes" && at + 1 < argc) {
            char* end = nullptr;
            const char* text = argv[++at].c_str();
            unsigned long value = std::strtoul(text, &end, 10);
            if (*end != '\0' || end == text) return Usage();
            host.bytes = static_cast<DWORD>(value);
            host.bytesGiven = true;
        } else if (option == "--calls" && at + 1 < argc) {
            callsPath = argv[++at];
            callsGiven = true;
        } else if (option == "--follow" && at + 1 < argc) {
            follow.templateText = argv[++at];
            followGiven = true;
        } else if (option == "--write" && at + 1 < argc) {
            follow.writePath = argv[++at];
            follow.write = true;
        } else if (option == "--history" && at + 1 < argc) {
            follow.historyPath = argv[++at];
            follow.history = true;
        } else if (option == "--select" && at + 1 < argc) {
            follow.selectList = argv[++at];
            follow.select = true;
        } else {
            return Usage();
        }
    }
    if ((follow.write || follow.history || follow.select) && !followGiven)
        return Refuse("--write, --history and --select go with --follow");
    if (followGiven && (callsGiven || options.async || options.nopause))
        return Refuse("--follow makes its own calls: --calls, --async and --nopause don't go with it");
    if (followGiven ? at != argc : callsGiven ? at != argc : at >= argc || argc - at > 2) return Usage();
    if (host.bytesGiven && !host.handshake)
        return Refuse("--host-bytes is part of a host's handshake: give --host-version too");
    if (followGiven && !host.handshake) {
        // A current host, which reads UTF-8, so that every line arrives whole.
        host.handshake = true;
        host.major = 7;
        host.minor = 85;
        host.bytes = 8192;
        host.bytesGiven = true;
    }
    if (host.bytesGiven && !AtLeast(host, 7, 64))
        std::fprintf(stderr, "tinderbolt-host: hosts before 7.64 pass no buffer size; --host-bytes is ignored\n");
    if (host.handshake && AtLeast(host, 7, 64) && !host.bytesGiven) {
        std::fputs("tinderbolt-host: hosts from 7.64 on pass their buffer's size: give --host-bytes\n", stderr);
        return 2;
    }
    if (host.handshake && !capacityGiven) {
        options.capacity = HostCapacity(host);
        if (options.capacity == 0 || options.capacity > (1ul << 24)) {
            std::fprintf(stderr, "tinderbolt-host: a buffer of %lu bytes can't be given; use --capacity\n",
                         static_cast<unsigned long>(options.capacity));
            return 2;
        }
    }
    // Each call: its procedure, and its data text when it has one.
    struct Call {
        std::string procedure, data;
        bool hasData;
        std::size_t line;
    };
    std::vector<Call> calls;
    if (callsGiven) {
        std::vector<std::string> lines;
        if (!ReadCallLines(callsPath, &lines)) {
            std::fprintf(stderr, "tinderbolt-host: cannot read the calls in %s (error %lu)\n", callsPath.c_str(),
                         GetLastError());
            return 2;
        }
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].find_first_not_of(" \t") == std::string::npos) continue;
            std::size_t space = lines[i].find(' ');
            calls.push_back({lines[i].substr(0, space), space == std::string::npos ? "" : lines[i].substr(space + 1),
                             space != std::string::npos, i + 1});
        }
        if (calls.empty()) return Refuse("--calls " + callsPath + " holds no call");
    } else if (!followGiven) {
        calls.push_back({argv[at], at + 1 < argc ? argv[at + 1] : "", at + 1 < argc, 0});
    }
    // Refused before the DLL is loaded, as it always was.
    if (!callsGiven && !followGiven && calls[0].procedure == "LoadDll")
        return CallProcedure(nullptr, options, "LoadDll", nullptr);

    HMODULE library = LoadLibraryW(Wide(options.dllPath).c_str());
    if (library == nullptr) {
        DWORD error = GetLastError();
        std::fprintf(stderr, "tinderbolt-host: cannot load %s (error %lu)\n", options.dllPath.c_str(), error);
        if (error == ERROR_BAD_EXE_FORMAT)
            std::fputs(sizeof(void*) == 8
                           ? "It is not a 64-bit DLL, and this console is the 64-bit one (x64\\ in the zip).\n"
                             "For the 32-bit Tinderbolt.dll use the 32-bit console, tinderbolt-host.exe at the\n"
                             "top of the zip.\n"
                           : "It is not a 32-bit DLL, and this console is the 32-bit one. For the 64-bit\n"
                             "Tinderbolt.dll use the 64-bit console, x64\\tinderbolt-host.exe in the zip.\n",
                       stderr);
        return 2;
    }
    // A procedure that isn't there is named before the handshake, as a host would find it.
    if (!callsGiven && !followGiven && calls[0].procedure != "LoadDll" &&
        GetProcAddress(library, calls[0].procedure.c_str()) == nullptr)
        return CallProcedure(library, options, calls[0].procedure, nullptr);
    if (host.handshake && !MakeHandshake(library, host)) {
        std::fputs("tinderbolt-host: LoadDll wrote into the host's LOADINFO\n", stderr);
        return 3;
    }
    if (followGiven) {
        followedHost = &host;
        return Follow(FollowHost{library, options.capacity, ReadAsFollowedHost, FollowedHostText}, follow);
    }
    int status = 0;
    for (const Call& call : calls) {
        int callStatus = CallProcedure(library, options, call.procedure, call.hasData ? &call.data : nullptr);
        if (callStatus >= 2 && callsGiven) {
            std::fprintf(stderr, "tinderbolt-host: stopped at line %u of %s\n", static_cast<unsigned>(call.line),
                         callsPath.c_str());
            return callStatus;
        }
        if (callStatus > status) status = callStatus;
    }
    return status;
}
