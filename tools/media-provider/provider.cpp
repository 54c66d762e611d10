// The fake provider DLL: stands in for the system's in-box component that activates
// Windows.Media.Control.GlobalSystemMediaTransportControlsSessionManager. combase finds it
// through the class's DllPath in the registry and calls DllGetActivationFactory.
//
// Its media sessions come from the script file named by TINDERBOLT_FAKE_MEDIA_SCRIPT
// (fake_script.h), read again whenever the file changed, so a test can change the world
// between steps. Every Try* request is appended to the script's log file.
#include "tools/media-provider/fake_script.h"

#include <string>

namespace {

FakeMediaWorld world;
std::string logPath;
FILETIME scriptWritten;
DWORD scriptBytes = 0xFFFFFFFFu;

std::int64_t TickMs() {
    return static_cast<std::int64_t>(GetTickCount64());
}

// Operations complete on threads of their own, as the system's do.
struct LaterWork {
    std::int64_t delayMs;
    void (*work)(void*);
    void* context;
};

DWORD WINAPI RunLaterWork(void* parameter) {
    LaterWork later = *static_cast<LaterWork*>(parameter);
    delete static_cast<LaterWork*>(parameter);
    if (later.delayMs > 0) Sleep(static_cast<DWORD>(later.delayMs));
    later.work(later.context);
    return 0;
}

void RunLater(std::int64_t delayMs, void (*work)(void*), void* context) {
    LaterWork* later = new LaterWork{delayMs, work, context};
    HANDLE thread = CreateThread(nullptr, 0, RunLaterWork, later, 0, nullptr);
    if (thread != nullptr) CloseHandle(thread);
    else RunLaterWork(later);
}

void Stall(std::int64_t ms) {
    Sleep(static_cast<DWORD>(ms));
}

std::int64_t NowFileTime() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime);
}

// Reads the script again if the file changed since it was last read. A script that can't
// be read leaves the world as it was, and says so on the debugger's channel.
void ReloadScript(FakeMediaWorld*) {
    // The whole check under the world's lock: the library's worker and a test's own
    // calls may both come here at once.
    FakeWorldLock lock(world);
    char path[MAX_PATH];
    const DWORD length = GetEnvironmentVariableA("TINDERBOLT_FAKE_MEDIA_SCRIPT", path, sizeof path);
    if (length == 0 || length >= sizeof path) return;
    WIN32_FILE_ATTRIBUTE_DATA attributes;
    if (!GetFileAttributesExA(path, GetFileExInfoStandard, &attributes)) return;
    if (CompareFileTime(&attributes.ftLastWriteTime, &scriptWritten) == 0 && attributes.nFileSizeLow == scriptBytes)
        return;
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    std::string text(attributes.nFileSizeLow, '\0');
    DWORD read = 0;
    const BOOL whole = ReadFile(file, &text[0], attributes.nFileSizeLow, &read, nullptr) && read == text.size();
    CloseHandle(file);
    if (!whole) return;
    int badLine = 0;
    std::string newLogPath;
    if (!ReadFakeScript(text, NowFileTime(), &world, &newLogPath, &badLine)) {
        char message[MAX_PATH + 64];
        wsprintfA(message, "fake-media-provider: %s: line %d is not understood\n", path, badLine);
        OutputDebugStringA(message);
        return;
    }
    logPath = newLogPath;
    scriptWritten = attributes.ftLastWriteTime;
    scriptBytes = attributes.nFileSizeLow;
}

void LogRequest(FakeMediaWorld*, const FakeControlRequest& request) {
    std::string path;
    {
        FakeWorldLock lock(world);
        path = logPath;
    }
    if (path.empty()) return;
    HANDLE file = CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    const std::string line = FakeRequestLine(request) + "\r\n";
    DWORD written;
    WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    CloseHandle(file);
}

bool Prepared() {
    if (world.createString != nullptr) return true;
    HMODULE combase = LoadLibraryW(L"combase.dll");
    if (combase == nullptr) return false;
    world.createString = reinterpret_cast<WindowsCreateStringFunction>(
        reinterpret_cast<void*>(GetProcAddress(combase, "WindowsCreateString")));
    world.nowMs = TickMs;
    world.runLater = RunLater;
    world.stall = Stall;
    world.beforeRead = ReloadScript;
    world.afterRequest = LogRequest;
    return world.createString != nullptr;
}

bool IsManagerClass(HSTRING className) {
    HMODULE combase = GetModuleHandleW(L"combase.dll");
    auto rawBuffer = reinterpret_cast<WindowsGetStringRawBufferFunction>(
        reinterpret_cast<void*>(GetProcAddress(combase, "WindowsGetStringRawBuffer")));
    if (rawBuffer == nullptr) return false;
    std::uint32_t length = 0;
    const WCHAR* name = rawBuffer(className, &length);
    if (length != mediaSessionManagerClassNameLength) return false;
    for (std::uint32_t i = 0; i < length; ++i)
        if (name[i] != mediaSessionManagerClassNameWide.text[i]) return false;
    return true;
}

}  // namespace

extern "C" __declspec(dllexport) HRESULT WINAPI DllGetActivationFactory(HSTRING className, void** factory) {
    if (factory == nullptr) return winrtInvalidPointer;
    *factory = nullptr;
    if (!Prepared()) return winrtFailed;
    if (!IsManagerClass(className)) return winrtClassNotRegistered;
    ReloadScript(&world);
    return FakeGetActivationFactory(&world, &iidActivationFactory, factory);
}

// Objects outlive any one call, so the DLL stays for the process's life.
extern "C" __declspec(dllexport) HRESULT WINAPI DllCanUnloadNow() {
    return winrtFalse;
}
