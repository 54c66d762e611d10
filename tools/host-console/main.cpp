// tinderbolt-host: calls one procedure of a DLL of the host's calling convention
// (six 32-bit stdcall arguments, a 32-bit result) and prints what a script would get.
//
// Usage: tinderbolt-host [--dll PATH] [--capacity BYTES] [--auto-ok] PROCEDURE [DATA]
//
// The data buffer holds DATA on entry and has the stated capacity (default 4096, room for the longest text the library writes).
// Output: one line, PROCEDURE ["DATA"] -> RESULT "BUFFER TEXT", where RESULT is
// Continue, RunCommand or ReturnValue. Message boxes appear as the host's would;
// with --auto-ok each one is printed instead and answered with OK, so that runs need
// nobody at the keyboard.
// Exit status: 0 for a result of 1, 2 or 3; 1 for any other result; 2 when the DLL
// or the procedure can't be had; 3 when the procedure wrote past the buffer.
#include <windows.h>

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
    std::fputs("usage: tinderbolt-host [--dll PATH] [--capacity BYTES] [--auto-ok] PROCEDURE [DATA]\n", stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string dllPath = DllBesideProgram();
    std::size_t capacity = 4096;
    bool autoOk = false;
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
        } else {
            return Usage();
        }
    }
    if (at >= argc || argc - at > 2) return Usage();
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
    if (result >= 1 && result <= 3) std::printf(" -> %s \"%s\"\n", resultNames[result], buffer.data());
    else std::printf(" -> %ld (not a result the host knows)\n", static_cast<long>(result));
    std::fflush(stdout);
    if (overran) {
        std::fprintf(stderr, "tinderbolt-host: %s wrote past the data buffer's %u bytes\n", procedureName,
                     static_cast<unsigned>(capacity));
        return 3;
    }
    return result >= 1 && result <= 3 ? 0 : 1;
}
