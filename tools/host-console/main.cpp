// tinderbolt-host: calls one procedure of a DLL of the host's calling convention
// (six 32-bit stdcall arguments, a 32-bit result) and prints what a script would get.
//
// Usage: tinderbolt-host [--dll PATH] [--capacity BYTES] [--auto-ok]
//                        [--host-version MAJOR.MINOR [--host-bytes BYTES]] PROCEDURE [DATA]
//
// The data buffer holds DATA on entry and has the stated capacity (default 4096, room
// for the longest text the library writes).
// --host-version makes the load handshake (LoadDll, when the DLL has it) as a host of
// that version does, with the minor number as the host reports it (7.85, 6.01 for
// 6.1); --host-bytes is the mBytes that hosts from 7.64 on pass, and they need it.
// The buffer is then that host's (900, 4151 or 4200 bytes, mBytes / 2 before 7.84,
// mBytes from then on) unless --capacity says otherwise. Without it, no handshake.
// Output: one line, PROCEDURE ["DATA"] -> RESULT "BUFFER TEXT", where RESULT is
// Continue, RunCommand or ReturnValue, and the text is what the host reads: from 7.0
// on UTF-8 (bytes that are not UTF-8 as Latin-1), printed in UTF-8, or on a console
// as the characters themselves; before that the ANSI bytes as they are. Message
// boxes appear as the host's would; with --auto-ok each one is printed instead and
// answered with OK, so that runs need nobody at the keyboard.
// Exit status: 0 for a result of 1, 2 or 3; 1 for any other result; 2 when the DLL
// or the procedure can't be had; 3 when the procedure wrote past the buffer, or the
// handshake wrote into the host's structure.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

typedef std::int32_t(WINAPI* HostProcedure)(HWND ownerWindow, std::uint32_t, char* dataBuffer, std::uint32_t,
                                            std::uint32_t, std::uint32_t);

const char* const resultNames[] = {nullptr, "Continue", "RunCommand", "ReturnValue"};

// Bytes past the stated capacity that are watched for writes the host would not survive.
constexpr std::size_t guardBytes = 8192;
constexpr char guardMarker = static_cast<char>(0xCD);

// ---- Unattended message boxes ----------------------------------------------------

HHOOK boxHook = nullptr;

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
    if (lstrcmpiA(className, "Static") != 0 || (GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
        return TRUE;
    std::vector<char> buffer(static_cast<std::size_t>(GetWindowTextLengthA(child)) + 1);
    GetWindowTextA(child, buffer.data(), static_cast<int>(buffer.size()));
    if (buffer[0] == '\0') return TRUE;
    text = buffer.data();
    return FALSE;
}

// From the box's own modal loop, once it has its text.
void CALLBACK PrintAndCloseBox(HWND box, UINT, UINT_PTR timer, DWORD) {
    KillTimer(box, timer);
    char caption[512] = {};
    GetWindowTextA(box, caption, sizeof caption);
    std::string text;
    EnumChildWindows(box, FindBoxText, reinterpret_cast<LPARAM>(&text));
    PrintBox(caption, text.c_str());
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
}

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

std::string DllBesideProgram() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string directory(path);
    directory.erase(directory.find_last_of('\\') + 1);
    return directory + "Tinderbolt.dll";
}

int Usage() {
    std::fputs("usage: tinderbolt-host [--dll PATH] [--capacity BYTES] [--auto-ok]\n"
               "                       [--host-version MAJOR.MINOR [--host-bytes BYTES]] PROCEDURE [DATA]\n",
               stderr);
    return 2;
}

// ---- The host ------------------------------------------------------------------

// What a host of this kind passes to LoadDll; hosts before 7.0 pass the first three
// fields, before 7.51 four, before 7.64 five.
struct LoadInfo {
    DWORD mVersion;
    HWND mHwnd;
    BOOL mKeep;
    BOOL mUnicode;
    DWORD mBeta;
    DWORD mBytes;
};
typedef void(WINAPI* LoadDllProcedure)(LoadInfo*);

struct Host {
    bool handshake = false;
    unsigned major = 0, minor = 0;
    DWORD bytes = 0;
    bool bytesGiven = false;
};

bool AtLeast(const Host& host, unsigned major, unsigned minor) {
    return host.major > major || (host.major == major && host.minor >= minor);
}

bool ReadsUtf8(const Host& host) {
    return host.handshake && AtLeast(host, 7, 0);
}

std::size_t HostCapacity(const Host& host) {
    if (AtLeast(host, 7, 84)) return host.bytes;
    if (AtLeast(host, 7, 64)) return host.bytes / 2;
    if (AtLeast(host, 7, 53)) return 4200;
    if (AtLeast(host, 6, 32)) return 4151;
    return 900;
}

std::size_t LoadInfoBytes(const Host& host) {
    if (!AtLeast(host, 7, 0)) return offsetof(LoadInfo, mUnicode);
    if (!AtLeast(host, 7, 51)) return offsetof(LoadInfo, mBeta);
    if (!AtLeast(host, 7, 64)) return offsetof(LoadInfo, mBytes);
    return sizeof(LoadInfo);
}

bool ParseVersion(const char* text, Host* host) {
    char* end = nullptr;
    unsigned long major = std::strtoul(text, &end, 10);
    if (end == text || *end != '.' || end[1] < '0' || end[1] > '9') return false;
    const char* minorText = end + 1;
    unsigned long minor = std::strtoul(minorText, &end, 10);
    if (*end != '\0' || major > 0xFFFF || minor > 0xFFFF) return false;
    host->handshake = true;
    host->major = static_cast<unsigned>(major);
    host->minor = static_cast<unsigned>(minor);
    return true;
}

// Calls LoadDll, when the DLL has it, with exactly the fields this host has; false when
// the DLL wrote into them or past them.
bool MakeHandshake(HMODULE library, const Host& host) {
    FARPROC exported = GetProcAddress(library, "LoadDll");
    if (exported == nullptr) return true;  // optional: a host calls it only when it is there
    LoadInfo full = {static_cast<DWORD>(host.major | (host.minor << 16)), GetConsoleWindow(), TRUE, FALSE, 0,
                     host.bytes};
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
        std::size_t count = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                          : lead >= 0xF0 && lead <= 0xF4 ? 4 : 1;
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
    int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                    nullptr);
    std::string utf8(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &utf8[0], bytes, nullptr, nullptr);
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
}

}  // namespace

int main(int argc, char** argv) {
    std::string dllPath = DllBesideProgram();
    std::size_t capacity = 4096;
    bool autoOk = false;
    bool capacityGiven = false;
    Host host;
    int at = 1;
    for (; at < argc && std::strncmp(argv[at], "--", 2) == 0; ++at) {
        std::string option = argv[at];
        if (option == "--auto-ok") {
            autoOk = true;
        } else if (option == "--dll" && at + 1 < argc) {
            dllPath = argv[++at];
        } else if (option == "--capacity" && at + 1 < argc) {
            char* end = nullptr;
            unsigned long value = std::strtoul(argv[++at], &end, 10);
            if (*end != '\0' || value == 0 || value > (1ul << 24)) return Usage();
            capacity = value;
            capacityGiven = true;
        } else if (option == "--host-version" && at + 1 < argc) {
            if (!ParseVersion(argv[++at], &host)) return Usage();
        } else if (option == "--host-bytes" && at + 1 < argc) {
            char* end = nullptr;
            unsigned long value = std::strtoul(argv[++at], &end, 10);
            if (*end != '\0' || end == argv[at]) return Usage();
            host.bytes = static_cast<DWORD>(value);
            host.bytesGiven = true;
        } else {
            return Usage();
        }
    }
    if (at >= argc || argc - at > 2) return Usage();
    if (host.bytesGiven && !host.handshake) return Usage();
    if (host.handshake && AtLeast(host, 7, 64) && !host.bytesGiven) {
        std::fputs("tinderbolt-host: hosts from 7.64 on pass their buffer's size: give --host-bytes\n", stderr);
        return 2;
    }
    if (host.handshake && !capacityGiven) {
        capacity = HostCapacity(host);
        if (capacity == 0 || capacity > (1ul << 24)) {
            std::fprintf(stderr, "tinderbolt-host: a buffer of %lu bytes can't be given; use --capacity\n",
                         static_cast<unsigned long>(capacity));
            return 2;
        }
    }
    const char* procedureName = argv[at];
    const char* dataText = at + 1 < argc ? argv[at + 1] : nullptr;

    std::string data = dataText != nullptr ? dataText : "";
    if (data.size() + 1 > capacity) {
        std::fprintf(stderr, "tinderbolt-host: the data text needs %u bytes; the buffer has %u\n",
                     static_cast<unsigned>(data.size() + 1), static_cast<unsigned>(capacity));
        return 2;
    }
    HMODULE library = LoadLibraryA(dllPath.c_str());
    if (library == nullptr) {
        std::fprintf(stderr, "tinderbolt-host: cannot load %s (error %lu)\n", dllPath.c_str(), GetLastError());
        return 2;
    }
    FARPROC exported = GetProcAddress(library, procedureName);
    if (exported == nullptr) {
        std::fprintf(stderr, "tinderbolt-host: %s has no procedure named %s\n", dllPath.c_str(), procedureName);
        return 2;
    }
    if (host.handshake && !MakeHandshake(library, host)) {
        std::fputs("tinderbolt-host: LoadDll wrote into the host's LOADINFO\n", stderr);
        return 3;
    }
    // Through void*, as GetProcAddress's result has no type of its own.
    HostProcedure procedure = reinterpret_cast<HostProcedure>(reinterpret_cast<void*>(exported));

    std::vector<char> buffer(capacity + guardBytes, guardMarker);
    std::memcpy(buffer.data(), data.c_str(), data.size() + 1);
    if (autoOk) boxHook = SetWindowsHookExA(WH_CBT, WatchForBoxes, nullptr, GetCurrentThreadId());

    // The host's own window owns the boxes; a console program has its console's, if any.
    std::int32_t result = procedure(GetConsoleWindow(), 0, buffer.data(), 0, 0, 0);

    if (boxHook != nullptr) UnhookWindowsHookEx(boxHook);
    bool overran = false;
    for (std::size_t i = capacity; i < buffer.size() && !overran; ++i) overran = buffer[i] != guardMarker;
    buffer[capacity - 1 + (overran ? guardBytes : 0)] = '\0';

    std::printf("%s", procedureName);
    if (dataText != nullptr) std::printf(" \"%s\"", dataText);
    if (result >= 1 && result <= 3 && ReadsUtf8(host)) {
        std::printf(" -> %s \"", resultNames[result]);
        PrintCharacters(ReadAsUtf8Host(buffer.data()));
        std::printf("\"\n");
    } else if (result >= 1 && result <= 3)
        std::printf(" -> %s \"%s\"\n", resultNames[result], buffer.data());
    else std::printf(" -> %ld (not a result the host knows)\n", static_cast<long>(result));
    std::fflush(stdout);
    if (overran) {
        std::fprintf(stderr, "tinderbolt-host: %s wrote past the data buffer's %u bytes\n", procedureName,
                     static_cast<unsigned>(capacity));
        return 3;
    }
    return result >= 1 && result <= 3 ? 0 : 1;
}
