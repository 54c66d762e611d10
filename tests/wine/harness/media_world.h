// The fake media-session provider as the Wine programs drive it: its script and request
// log (tools/media-provider/fake_script.h), its registration in the prefix, and the bare
// WinRT calls through combase that a media app's reader makes.
#pragma once

#include "platform/winrt_abi.h"

#include <string>
#include <vector>

namespace media_world {

// Two sessions: a paused browser (chrome, "New Tab") first, then a playing music app
// (Spotify.exe, "Harbour Lights" by Marla Quinn from Tidewater, 245 s, 60 s in, updated
// a second ago, at rate 1).
extern const char playerAndBrowser[];

// Writes the provider's script and points TINDERBOLT_FAKE_MEDIA_SCRIPT at it; a "log"
// line for the request log is added, and the log emptied.
void WriteScript(const std::string& script);
// The requests the provider was asked since the last script, a line each
// ("Position 0 1250999990123 0").
std::vector<std::string> Requests();

// The class's DllPath in each registry view (64-bit, 32-bit); empty where it is not registered.
struct Registration {
    std::string path64;
    std::string path32;
};
Registration Registered();
// Removes the class in both views, and puts it back as it was.
void Unregister();
void Register(const Registration& registration);

// combase's functions, found as the library finds them.
struct Combase {
    HMODULE module = nullptr;
    RoInitializeFunction RoInitialize = nullptr;
    RoUninitializeFunction RoUninitialize = nullptr;
    RoGetActivationFactoryFunction RoGetActivationFactory = nullptr;
    WindowsCreateStringReferenceFunction WindowsCreateStringReference = nullptr;
    WindowsDeleteStringFunction WindowsDeleteString = nullptr;
    WindowsGetStringRawBufferFunction WindowsGetStringRawBuffer = nullptr;
};
bool LoadCombase(Combase* combase);

// Polls get_Status every millisecond until the operation is over or timeoutMs passed;
// the final status (asyncStarted on a time-out).
std::int32_t AwaitOperation(void* operation, DWORD timeoutMs);

// The manager through the class's activation factory and RequestAsync, on the calling
// thread (which must be in the multithreaded apartment). Null where it can't be had.
MediaSessionManager* RequestManager(const Combase& combase, HRESULT* failure = nullptr);
// The current session's title, artist and app id as the system hands them out: the
// media properties, read with get_Title and get_Artist.
struct SessionTexts {
    std::wstring appId, title, artist;
};
bool ReadCurrentSession(const Combase& combase, MediaSessionManager* manager, SessionTexts* texts);

// Runs work on a thread of its own that is in the given apartment (COINIT_ values) for
// its whole life, and waits for it.
void RunInApartment(DWORD apartment, void (*work)(void* context), void* context);

template <typename Interface>
void ReleaseObject(Interface* object) {
    if (object != nullptr) reinterpret_cast<WinrtInspectable*>(object)->vtbl->Release(object);
}

}  // namespace media_world
