// The fake provider's script, log and registration, and bare WinRT calls through combase.
#include "tests/wine/harness/media_world.h"

#include "tests/wine/harness/wine_host.h"

#include <objbase.h>

#include <fstream>
#include <sstream>

namespace media_world {

// Drives the fake media provider from a test: a script file says what it serves, a log file tells
// what it was asked, and registry values name the DLL for its class. The script and log have fixed
// names in wine_host::scratchDirectory, which must be set first. RequestManager and
// ReadCurrentSession go through the library's own reader, on a thread that RunInApartment can
// supply.
const char playerAndBrowser[] =
    "session chrome\n"
    "  title New Tab\n"
    "  status Paused\n"
    "session Spotify.exe\n"
    "  title Harbour Lights\n"
    "  artist Marla Quinn\n"
    "  album Tidewater\n"
    "  status Playing\n"
    "  end-ms 245000\n"
    "  position-ms 60000\n"
    "  updated-ms-ago 1000\n"
    "  rate 1\n";

namespace {

const char classKey[] =
    "Software\\Microsoft\\WindowsRuntime\\ActivatableClassId\\"
    "Windows.Media.Control.GlobalSystemMediaTransportControlsSessionManager";

std::string ScriptPath() {
    return wine_host::scratchDirectory + "\\fake-media-script.txt";
}
std::string LogPath() {
    return wine_host::scratchDirectory + "\\fake-media-requests.log";
}

// A missing key, a missing value and a path too long for the buffer all give an empty string,
// which Registration takes as not registered.
std::string DllPathIn(REGSAM view) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, classKey, 0, KEY_QUERY_VALUE | view, &key) != ERROR_SUCCESS) return "";
    char path[MAX_PATH] = {};
    // One byte is held back because a registry string may be stored without its terminator; the
    // zeroed last byte then ends it.
    DWORD bytes = sizeof path - 1;
    const LONG read = RegQueryValueExA(key, "DllPath", nullptr, nullptr, reinterpret_cast<BYTE*>(path), &bytes);
    RegCloseKey(key);
    return read == ERROR_SUCCESS ? std::string(path) : std::string();
}

void SetDllPathIn(REGSAM view, const std::string& path) {
    // An empty path means the class was absent from this view, so putting things back must not
    // create the key.
    if (path.empty()) return;
    HKEY key;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, classKey, 0, nullptr, 0, KEY_SET_VALUE | view, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return;
    RegSetValueExA(key, "DllPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                   static_cast<DWORD>(path.size() + 1));
    RegCloseKey(key);
}

}  // namespace

void WriteScript(const std::string& script) {
    // Programs started after this inherit the variable; those already running don't see it.
    SetEnvironmentVariableA("TINDERBOLT_FAKE_MEDIA_SCRIPT", ScriptPath().c_str());
    DeleteFileA(LogPath().c_str());
    std::ofstream file(ScriptPath(), std::ios::binary | std::ios::trunc);
    file << "log " << LogPath() << "\n" << script;
}

std::vector<std::string> Requests() {
    std::ifstream file(LogPath(), std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(file, line)) {
        // The file is read in binary mode, so a carriage return before the newline is still there.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Take this before Unregister, since Register can only restore the paths kept here.
Registration Registered() {
    return {DllPathIn(KEY_WOW64_64KEY), DllPathIn(KEY_WOW64_32KEY)};
}

void Unregister() {
    // Each view has its own key. Results are ignored, so an absent class is no error.
    RegDeleteKeyExA(HKEY_LOCAL_MACHINE, classKey, KEY_WOW64_64KEY, 0);
    RegDeleteKeyExA(HKEY_LOCAL_MACHINE, classKey, KEY_WOW64_32KEY, 0);
}

void Register(const Registration& registration) {
    SetDllPathIn(KEY_WOW64_64KEY, registration.path64);
    SetDllPathIn(KEY_WOW64_32KEY, registration.path32);
}

MediaSessionManager* RequestManager(HRESULT* failure) {
    HRESULT ignored;
    if (failure == nullptr) failure = &ignored;
    WinrtReference<MediaSessionManagerStatics> statics;
    MediaSessionManager* manager = nullptr;
    *failure = ActivateMediaManagerStatics(statics.Put());
    // The reader takes a deadline in ticks, not a duration: two seconds from now. If activation
    // failed, manager stays null and *failure keeps that first error.
    if (WinrtSucceeded(*failure)) *failure = RequestMediaManager(statics.Get(), GetTickCount() + 2000, &manager);
    return manager;
}

bool ReadCurrentSession(MediaSessionManager* manager, MediaSessionCopy* fields) {
    KeptSessions kept;
    if (!ListMediaSessions(manager, &kept)) return false;
    // Static storage keeps the array off the stack but shares it between calls, so only one thread
    // at a time may be in here.
    static MediaSessionCopy read[mostMediaSessions];
    const std::size_t count = kept.count;
    ReadKeptSessionFields(kept, read, GetTickCount() + 2000);
    ReleaseKeptSessions(&kept);
    const int current = IndexOfApp(read, count, kept.currentApp);
    if (current < 0) return false;
    *fields = read[current];
    return true;
}

namespace {

struct ApartmentWork {
    DWORD apartment;
    void (*work)(void*);
    void* context;
};

DWORD WINAPI ApartmentThread(void* parameter) {
    ApartmentWork* job = static_cast<ApartmentWork*>(parameter);
    const HRESULT entered = CoInitializeEx(nullptr, job->apartment);
    job->work(job->context);
    // Only a successful CoInitializeEx may be balanced, and that includes S_FALSE.
    if (SUCCEEDED(entered)) CoUninitialize();
    return 0;
}

}  // namespace

void RunInApartment(DWORD apartment, void (*work)(void* context), void* context) {
    ApartmentWork job = {apartment, work, context};
    HANDLE thread = CreateThread(nullptr, 0, ApartmentThread, &job, 0, nullptr);
    // The job lies on this stack frame, so the function must not return before the thread ends.
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
}

}  // namespace media_world
