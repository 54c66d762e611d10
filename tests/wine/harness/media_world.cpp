// The fake provider's script, log and registration, and bare WinRT calls through combase.
#include "tests/wine/harness/media_world.h"

#include "tests/wine/harness/wine_host.h"

#include <objbase.h>

#include <fstream>
#include <sstream>

namespace media_world {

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

std::string ScriptPath() { return wine_host::scratchDirectory + "\\fake-media-script.txt"; }
std::string LogPath() { return wine_host::scratchDirectory + "\\fake-media-requests.log"; }

std::string DllPathIn(REGSAM view) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, classKey, 0, KEY_QUERY_VALUE | view, &key) != ERROR_SUCCESS) return "";
    char path[MAX_PATH] = {};
    DWORD bytes = sizeof path - 1;
    const LONG read = RegQueryValueExA(key, "DllPath", nullptr, nullptr, reinterpret_cast<BYTE*>(path), &bytes);
    RegCloseKey(key);
    return read == ERROR_SUCCESS ? std::string(path) : std::string();
}

void SetDllPathIn(REGSAM view, const std::string& path) {
    if (path.empty()) return;
    HKEY key;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, classKey, 0, nullptr, 0, KEY_SET_VALUE | view, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return;
    RegSetValueExA(key, "DllPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                   static_cast<DWORD>(path.size() + 1));
    RegCloseKey(key);
}

template <typename Function>
Function Find(HMODULE module, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

std::wstring TextOf(const Combase& combase, HSTRING string) {
    std::uint32_t length = 0;
    const WCHAR* text = combase.WindowsGetStringRawBuffer(string, &length);
    std::wstring copy(text, length);
    combase.WindowsDeleteString(string);
    return copy;
}

}  // namespace

void WriteScript(const std::string& script) {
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
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

Registration Registered() { return {DllPathIn(KEY_WOW64_64KEY), DllPathIn(KEY_WOW64_32KEY)}; }

void Unregister() {
    RegDeleteKeyExA(HKEY_LOCAL_MACHINE, classKey, KEY_WOW64_64KEY, 0);
    RegDeleteKeyExA(HKEY_LOCAL_MACHINE, classKey, KEY_WOW64_32KEY, 0);
}

void Register(const Registration& registration) {
    SetDllPathIn(KEY_WOW64_64KEY, registration.path64);
    SetDllPathIn(KEY_WOW64_32KEY, registration.path32);
}

bool LoadCombase(Combase* combase) {
    combase->module = LoadLibraryExW(L"combase.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (combase->module == nullptr) return false;
    combase->RoInitialize = Find<RoInitializeFunction>(combase->module, "RoInitialize");
    combase->RoUninitialize = Find<RoUninitializeFunction>(combase->module, "RoUninitialize");
    combase->RoGetActivationFactory = Find<RoGetActivationFactoryFunction>(combase->module, "RoGetActivationFactory");
    combase->WindowsCreateStringReference =
        Find<WindowsCreateStringReferenceFunction>(combase->module, "WindowsCreateStringReference");
    combase->WindowsDeleteString = Find<WindowsDeleteStringFunction>(combase->module, "WindowsDeleteString");
    combase->WindowsGetStringRawBuffer =
        Find<WindowsGetStringRawBufferFunction>(combase->module, "WindowsGetStringRawBuffer");
    return combase->RoInitialize && combase->RoUninitialize && combase->RoGetActivationFactory &&
           combase->WindowsCreateStringReference && combase->WindowsDeleteString && combase->WindowsGetStringRawBuffer;
}

std::int32_t AwaitOperation(void* operation, DWORD timeoutMs) {
    WinrtAsyncInfo* info = nullptr;
    if (!WinrtSucceeded(static_cast<WinrtInspectable*>(operation)->vtbl->QueryInterface(
            operation, &iidAsyncInfo, reinterpret_cast<void**>(&info))))
        return asyncError;
    const DWORD start = GetTickCount();
    std::int32_t status = asyncStarted;
    while (info->vtbl->get_Status(info, &status) == winrtOk && status == asyncStarted &&
           GetTickCount() - start < timeoutMs)
        Sleep(1);
    ReleaseObject(info);
    return status;
}

MediaSessionManager* RequestManager(const Combase& combase, HRESULT* failure) {
    HRESULT ignored;
    if (failure == nullptr) failure = &ignored;
    WinrtStringHeader header;
    HSTRING className = nullptr;
    *failure = combase.WindowsCreateStringReference(mediaSessionManagerClassNameWide.text,
                                                    mediaSessionManagerClassNameLength, &header, &className);
    if (!WinrtSucceeded(*failure)) return nullptr;
    MediaSessionManagerStatics* statics = nullptr;
    *failure = combase.RoGetActivationFactory(className, &iidMediaSessionManagerStatics, reinterpret_cast<void**>(&statics));
    if (!WinrtSucceeded(*failure)) return nullptr;
    WinrtAsyncObjectOperation* operation = nullptr;
    *failure = statics->vtbl->RequestAsync(statics, &operation);
    ReleaseObject(statics);
    if (!WinrtSucceeded(*failure)) return nullptr;
    void* manager = nullptr;
    if (AwaitOperation(operation, 2000) == asyncCompleted) *failure = operation->vtbl->GetResults(operation, &manager);
    else *failure = winrtIllegalMethodCall;
    ReleaseObject(operation);
    return static_cast<MediaSessionManager*>(manager);
}

bool ReadCurrentSession(const Combase& combase, MediaSessionManager* manager, SessionTexts* texts) {
    MediaSession* session = nullptr;
    if (manager->vtbl->GetCurrentSession(manager, &session) != winrtOk || session == nullptr) return false;
    HSTRING appId = nullptr;
    bool read = session->vtbl->get_SourceAppUserModelId(session, &appId) == winrtOk;
    texts->appId = TextOf(combase, appId);
    WinrtAsyncObjectOperation* operation = nullptr;
    read = read && session->vtbl->TryGetMediaPropertiesAsync(session, &operation) == winrtOk;
    MediaProperties* properties = nullptr;
    read = read && AwaitOperation(operation, 2000) == asyncCompleted &&
           operation->vtbl->GetResults(operation, reinterpret_cast<void**>(&properties)) == winrtOk &&
           properties != nullptr;
    ReleaseObject(operation);
    if (read) {
        HSTRING title = nullptr, artist = nullptr;
        read = properties->vtbl->get_Title(properties, &title) == winrtOk &&
               properties->vtbl->get_Artist(properties, &artist) == winrtOk;
        texts->title = TextOf(combase, title);
        texts->artist = TextOf(combase, artist);
    }
    ReleaseObject(properties);
    ReleaseObject(session);
    return read;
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
    if (SUCCEEDED(entered)) CoUninitialize();
    return 0;
}

}  // namespace

void RunInApartment(DWORD apartment, void (*work)(void* context), void* context) {
    ApartmentWork job = {apartment, work, context};
    HANDLE thread = CreateThread(nullptr, 0, ApartmentThread, &job, 0, nullptr);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
}

}  // namespace media_world
