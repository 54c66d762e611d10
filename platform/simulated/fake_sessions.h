// A fake of the system's media sessions (Windows.Media.Control) over plain data: the
// manager's activation factory and statics, the manager, its sessions and everything they
// hand out, at the binary interface of platform/winrt_abi.h. A test tool: the simulated
// platform gives the library media sessions through it, and the fake provider DLL gives
// them to the real DLL under Wine.
//
// Every object reads the world when it is asked, under the world's lock, so a test may
// change the world between steps (take FakeWorldLock while changing it). A session object
// is its position in `sessions`; once that position is gone its calls fail. Strings are
// made with the combase function the world is given; an empty text is handed out as the
// null HSTRING, as the system does.
#pragma once

#include "platform/winrt_abi.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

typedef std::basic_string<WCHAR> FakeText;

// How an asynchronous operation completes: get_Status answers Started until then, and
// its Completed handler runs when it does, as the system's operations do.
enum class FakeCompletion {
    AtOnce,     // before it is handed out: a handler set on it runs at once
    AfterTime,  // on another thread (the world's runLater), `delayMs` after its start
    WithError,  // at once, with status Error and `error` as the error code
    Never,
};

struct FakeOperationScript {
    FakeCompletion completion = FakeCompletion::AtOnce;
    std::int64_t delayMs = 0;
    HRESULT error = winrtFailed;
};

// The session's requests, in the order of the playback controls' getters where they
// have one. The last five take a value.
enum class FakeControl {
    Play,
    Pause,
    Stop,
    Record,
    FastForward,
    Rewind,
    Next,
    Previous,
    ChannelUp,
    ChannelDown,
    TogglePlayPause,
    Shuffle,
    AutoRepeat,
    PlaybackRate,
    Position,
};
constexpr int fakeControlCount = 15;
const char* FakeControlName(FakeControl control);

// One request a session was asked, as it arrived.
struct FakeControlRequest {
    int session;  // position in the world's sessions
    FakeControl control;
    std::int64_t value;  // Position: ticks; AutoRepeat: the mode; Shuffle: 0 or 1
    double rate;         // PlaybackRate
};

struct FakeSession {
    FakeText appId;
    HRESULT appIdResult = winrtOk;

    // TryGetMediaPropertiesAsync; without properties it completes with a null result.
    FakeOperationScript propertiesOperation;
    bool hasProperties = true;
    FakeText title, subtitle, albumArtist, artist, albumTitle;
    std::int32_t trackNumber = 0;
    std::int32_t albumTrackCount = 0;
    std::vector<FakeText> genres;
    bool hasPlaybackType = false;  // else the reference is null
    std::int32_t playbackType = mediaTypeUnknown;

    // GetTimelineProperties: 100 ns ticks, and the FILETIME of the last update.
    HRESULT timelineResult = winrtOk;
    std::int64_t startTicks = 0, endTicks = 0, minSeekTicks = 0, maxSeekTicks = 0, positionTicks = 0;
    std::int64_t lastUpdatedFileTime = 0;

    // GetPlaybackInfo; each reference is null unless it has a value. A stall holds the
    // synchronous call that long (the world's stall) before it answers.
    HRESULT playbackInfoResult = winrtOk;
    std::int64_t playbackInfoStallMs = 0;
    std::int32_t status = mediaStatusClosed;
    bool hasRate = false;
    double rate = 1.0;
    bool hasShuffle = false;
    bool shuffleActive = false;
    bool hasRepeatMode = false;
    std::int32_t repeatMode = mediaRepeatNone;
    bool enabled[fakeControlCount] = {true, true, true, true, true, true, true, true,
                                      true, true, true, true, true, true, true};

    // The Try* requests: how they complete and what the app answers to each.
    FakeOperationScript controlOperation;
    bool accepts[fakeControlCount] = {true, true, true, true, true, true, true, true,
                                      true, true, true, true, true, true, true};
};

constexpr int fakeSessionIdentities = 64;  // positions beyond get a new object each time

struct FakeMediaWorld {
    // Handed in: the string maker (the real or the simulated combase's); a clock in ms;
    // work to run on another thread after a delay, as the system completes an operation
    // (none: an operation that completes after a time does so only when its status is
    // read once the clock has passed it); and a wait that holds the calling thread.
    WindowsCreateStringFunction createString = nullptr;
    std::int64_t (*nowMs)() = nullptr;
    void (*runLater)(std::int64_t delayMs, void (*work)(void* context), void* context) = nullptr;
    void (*stall)(std::int64_t ms) = nullptr;
    // Optional, called without the lock held: before RequestAsync, GetCurrentSession and
    // GetSessions read the world (the provider DLL reloads its script there), and after a
    // request was logged.
    void (*beforeRead)(FakeMediaWorld* world) = nullptr;
    void (*afterRequest)(FakeMediaWorld* world, const FakeControlRequest& request) = nullptr;

    std::int64_t activationStallMs = 0;  // the factory is handed out after this stall
    HRESULT requestResult = winrtOk;     // RequestAsync's own answer
    FakeOperationScript requestOperation;
    HRESULT currentSessionResult = winrtOk;
    HRESULT sessionsResult = winrtOk;
    int currentSession = -1;  // a position in sessions; else GetCurrentSession gives null
    std::vector<FakeSession> sessions;
    // A manager that goes on giving, from GetSessions and GetCurrentSession, the sessions
    // that stood when it was made, though apps start and end since; only a manager of a
    // new RequestAsync sees them (C++/WinRT issue 1310).
    bool managersFrozen = false;
    // The media service's restarts. Every manager and session object made before the
    // latest one answers RPC_S_SERVER_UNAVAILABLE from then on, as a proxy to a process
    // that ended does (the 0x800706BA that projects reading these sessions report).
    std::atomic<int> serviceRestarts{0};

    // What happened, for the tests to read (under the lock).
    std::vector<FakeControlRequest> requests;
    int requestAsyncCalls = 0;
    int statusPolls = 0;
    int cancels = 0;  // Cancel on an operation still started
    int closes = 0;
    std::atomic<int> handlersNotAgile{0};  // Completed handlers without IAgileObject or their own interface

    std::atomic<int> liveObjects{0};  // every fake object made and not yet released
    // While a session's object lives, every call that hands that session out hands out
    // the same object, as the system's manager does: one session, one identity.
    void* liveSessions[fakeSessionIdentities] = {};
    std::atomic_flag identityLock = ATOMIC_FLAG_INIT;  // the fake's own, for liveSessions alone
    std::atomic_flag lock = ATOMIC_FLAG_INIT;
};

// Holds the world's lock for a scope.
struct FakeWorldLock {
    explicit FakeWorldLock(FakeMediaWorld& world);
    ~FakeWorldLock();
    FakeWorldLock(const FakeWorldLock&) = delete;
    FakeWorldLock& operator=(const FakeWorldLock&) = delete;
    FakeMediaWorld& world;
};

// As a provider's DllGetActivationFactory, or the system's RoGetActivationFactory for the
// manager's class: the factory, which answers the manager's statics,
// IActivationFactory, IInspectable, IUnknown and IAgileObject. The world must outlive
// every object it hands out.
HRESULT FakeGetActivationFactory(FakeMediaWorld* world, const GUID* iid, void** factory);

// Sessions as real apps publish them, by name, each after its public source (see
// fake_sessions.cpp): "firefox-no-position", "tidal", "apple-music", "album-artist-only",
// "spotify-ad" and "chrome-no-metadata". *session becomes the profile's, stamped at
// nowFileTime (a FILETIME); false, with it untouched, for a name that is none of them.
bool FakeAppProfile(const std::string& name, std::int64_t nowFileTime, FakeSession* session);
