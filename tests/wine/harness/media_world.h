// The fake media-session provider as the Wine programs drive it: its script and request
// log (tools/media-provider/fake_script.h), its registration in the prefix, and the
// sessions read through it by the library's own reader.
#pragma once

#include "media/session_reader.h"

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

// The library's own reader (media/session_reader.h) on the calling thread, which must
// be in the multithreaded apartment: combase is loaded first (LoadCombase).
// The manager through the class's activation factory and RequestAsync; null where it
// can't be had, *failure then the first failure.
MediaSessionManager* RequestManager(HRESULT* failure = nullptr);
// The current session's fields as the library reads them; false without one.
bool ReadCurrentSession(MediaSessionManager* manager, MediaSessionCopy* fields);

// Runs work on a thread of its own that is in the given apartment (COINIT_ values) for
// its whole life, and waits for it.
void RunInApartment(DWORD apartment, void (*work)(void* context), void* context);

template <typename Interface>
void ReleaseObject(Interface* object) {
    ReleaseWinrtObject(object);
}

}  // namespace media_world
