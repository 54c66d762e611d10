// The system's media sessions through WinRT, on the media worker thread. combase.dll
// is loaded at run time, so the library imports nothing new and still loads where
// there is no WinRT; every asynchronous operation is polled against a deadline.
#include "media/media_source.h"
#include "platform/winrt_abi.h"

namespace {

constexpr DWORD pollMs = 5;

enum CombaseFunction {
    RoInitializeAt,
    RoUninitializeAt,
    RoGetActivationFactoryAt,
    WindowsCreateStringReferenceAt,
    WindowsDeleteStringAt,
    WindowsGetStringRawBufferAt,
    combaseFunctionCount,
};
const char* const combaseFunctionNames[combaseFunctionCount] = {
    "RoInitialize",          "RoUninitialize",        "RoGetActivationFactory", "WindowsCreateStringReference",
    "WindowsDeleteString",   "WindowsGetStringRawBuffer",
};

constexpr auto combaseName = WinrtWidened("combase.dll");

HMODULE combase = nullptr;
FARPROC combaseFunctions[combaseFunctionCount];
bool leaveApartment = false;  // RoInitialize succeeded here and is to be balanced
MediaSessionManager* manager = nullptr;
MediaSession* sessions[mostMediaSessions];  // of the latest read
std::size_t sessionCount = 0;

template <typename Function>
Function Combase(CombaseFunction at) {
    // Through the one function type that every other converts to without complaint.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(combaseFunctions[at]));
}

void Release(void* object) {
    if (object != nullptr) static_cast<WinrtInspectable*>(object)->vtbl->Release(object);
}

bool Failed(HRESULT result) {
    return !WinrtSucceeded(result);
}

bool DeadlinePassed(DWORD deadline) {
    return static_cast<LONG>(deadline - GetTickCount()) <= 0;
}

// Polls until the operation is no longer started or the deadline passes; the status
// then (asyncStarted on the time-out). *info is for FinishOperation.
std::int32_t AwaitOperation(void* operation, WinrtAsyncInfo** info, DWORD deadline) {
    WinrtInspectable* inspectable = static_cast<WinrtInspectable*>(operation);
    *info = nullptr;
    if (Failed(inspectable->vtbl->QueryInterface(operation, &iidAsyncInfo, reinterpret_cast<void**>(info))) ||
        *info == nullptr) {
        *info = nullptr;
        return asyncError;
    }
    for (;;) {
        std::int32_t status;
        if (Failed((*info)->vtbl->get_Status(*info, &status))) return asyncError;
        if (status != asyncStarted || DeadlinePassed(deadline)) return status;
        Sleep(pollMs);
    }
}

// Closes a finished operation; one still running is cancelled, and closed only once
// the cancel has ended it (Close while started is an illegal call).
void FinishOperation(WinrtAsyncInfo* info, std::int32_t status) {
    if (info == nullptr) return;
    if (status == asyncStarted) {
        info->vtbl->Cancel(info);
        if (Failed(info->vtbl->get_Status(info, &status))) status = asyncStarted;
    }
    if (status != asyncStarted) info->vtbl->Close(info);
    Release(info);
}

// A string that the system handed out, copied and deleted; null is the empty text.
void TakeString(HSTRING string, WCHAR* into, std::size_t capacity) {
    into[0] = 0;
    if (string == nullptr) return;
    std::uint32_t length = 0;
    const WCHAR* text = Combase<WindowsGetStringRawBufferFunction>(WindowsGetStringRawBufferAt)(string, &length);
    if (text != nullptr) CopyMediaText(into, capacity, text, length);
    Combase<WindowsDeleteStringFunction>(WindowsDeleteStringAt)(string);
}

typedef HRESULT(WINAPI* StringGetter)(void* self, HSTRING* text);

void ReadString(void* object, StringGetter getter, WCHAR* into, std::size_t capacity) {
    HSTRING string = nullptr;
    if (Failed(getter(object, &string))) string = nullptr;  // an out value of a failed call is not ours
    TakeString(string, into, capacity);
}

void ReadPlaybackInfo(MediaSession* session, MediaSessionCopy& copy) {
    MediaPlaybackInfo* info = nullptr;
    if (Failed(session->vtbl->GetPlaybackInfo(session, &info)) || info == nullptr) return;
    std::int32_t status;
    if (!Failed(info->vtbl->get_PlaybackStatus(info, &status))) copy.status = status;
    WinrtDoubleReference* rate = nullptr;
    if (!Failed(info->vtbl->get_PlaybackRate(info, &rate)) && rate != nullptr)
        copy.rateKnown = !Failed(rate->vtbl->get_Value(rate, &copy.rate));
    Release(rate);
    Release(info);
}

void ReadTimeline(MediaSession* session, MediaSessionCopy& copy) {
    MediaTimeline* timeline = nullptr;
    if (Failed(session->vtbl->GetTimelineProperties(session, &timeline)) || timeline == nullptr) return;
    copy.timelineKnown = !Failed(timeline->vtbl->get_StartTime(timeline, &copy.startTicks)) &&
                         !Failed(timeline->vtbl->get_EndTime(timeline, &copy.endTicks)) &&
                         !Failed(timeline->vtbl->get_Position(timeline, &copy.positionTicks)) &&
                         !Failed(timeline->vtbl->get_LastUpdatedTime(timeline, &copy.lastUpdatedTicks));
    copy.startTicks = WithinSpan(copy.startTicks);
    copy.endTicks = WithinSpan(copy.endTicks);
    copy.positionTicks = WithinSpan(copy.positionTicks);
    Release(timeline);
}

void ReadMediaProperties(MediaSession* session, MediaSessionCopy& copy, DWORD deadline) {
    WinrtAsyncObjectOperation* operation = nullptr;
    if (Failed(session->vtbl->TryGetMediaPropertiesAsync(session, &operation)) || operation == nullptr) return;
    WinrtAsyncInfo* info;
    std::int32_t status = AwaitOperation(operation, &info, deadline);
    MediaProperties* properties = nullptr;
    if (status == asyncCompleted && Failed(operation->vtbl->GetResults(operation, reinterpret_cast<void**>(&properties))))
        properties = nullptr;
    FinishOperation(info, status);
    Release(operation);
    if (properties == nullptr) return;
    ReadString(properties, properties->vtbl->get_Title, copy.title, mediaTitleUnits);
    ReadString(properties, properties->vtbl->get_Artist, copy.artist, mediaNameUnits);
    ReadString(properties, properties->vtbl->get_AlbumTitle, copy.album, mediaNameUnits);
    Release(properties);
}

void ReadSession(MediaSession* session, MediaSessionCopy& copy, DWORD deadline) {
    copy.app[0] = copy.title[0] = copy.artist[0] = copy.album[0] = 0;
    copy.status = -1;
    copy.timelineKnown = copy.rateKnown = false;
    copy.startTicks = copy.endTicks = copy.positionTicks = copy.lastUpdatedTicks = 0;
    copy.rate = 1.0;
    ReadString(session, session->vtbl->get_SourceAppUserModelId, copy.app, mediaAppUnits);
    ReadPlaybackInfo(session, copy);
    ReadTimeline(session, copy);
    ReadMediaProperties(session, copy, deadline);
}

bool SameText(const WCHAR* a, const WCHAR* b) {
    while (*a != 0 && *a == *b) ++a, ++b;
    return *a == *b;
}

// The index of the system's current session among those read: the first with its app
// id. Two sessions of one app (two browser windows) differ in the choice only when
// neither plays, and then either is a fair answer.
int IndexOfCurrent(const MediaSnapshot& snapshot) {
    MediaSession* current = nullptr;
    if (Failed(manager->vtbl->GetCurrentSession(manager, &current)) || current == nullptr) return -1;
    WCHAR app[mediaAppUnits];
    ReadString(current, current->vtbl->get_SourceAppUserModelId, app, mediaAppUnits);
    Release(current);
    for (std::size_t i = 0; i < snapshot.count; ++i)
        if (SameText(snapshot.sessions[i].app, app)) return static_cast<int>(i);
    return -1;
}

void ReleaseSessions() {
    for (std::size_t i = 0; i < sessionCount; ++i) Release(sessions[i]);
    sessionCount = 0;
}

bool LoadCombase() {
    // Every Windows that has combase.dll knows this flag; where it is unknown, so is WinRT.
    combase = LoadLibraryExW(combaseName.text, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (combase == nullptr) return false;
    for (int i = 0; i < combaseFunctionCount; ++i) {
        combaseFunctions[i] = GetProcAddress(combase, combaseFunctionNames[i]);
        if (combaseFunctions[i] == nullptr) return false;
    }
    return true;
}

// The MTA; a thread already in another apartment stays there, unbalanced.
bool EnterApartment() {
    HRESULT entered = Combase<RoInitializeFunction>(RoInitializeAt)(winrtMultiThreaded);
    leaveApartment = WinrtSucceeded(entered);
    return leaveApartment || entered == winrtChangedMode;
}

bool RequestManager(DWORD deadline) {
    WinrtStringHeader header;
    HSTRING className = nullptr;
    if (Failed(Combase<WindowsCreateStringReferenceFunction>(WindowsCreateStringReferenceAt)(
            mediaSessionManagerClassNameWide.text, mediaSessionManagerClassNameLength, &header, &className)))
        return false;
    MediaSessionManagerStatics* statics = nullptr;
    if (Failed(Combase<RoGetActivationFactoryFunction>(RoGetActivationFactoryAt)(
            className, &iidMediaSessionManagerStatics, reinterpret_cast<void**>(&statics))) ||
        statics == nullptr)
        return false;
    WinrtAsyncObjectOperation* operation = nullptr;
    HRESULT requested = statics->vtbl->RequestAsync(statics, &operation);
    Release(statics);
    if (Failed(requested) || operation == nullptr) return false;
    WinrtAsyncInfo* info;
    std::int32_t status = AwaitOperation(operation, &info, deadline);
    if (status == asyncCompleted && Failed(operation->vtbl->GetResults(operation, reinterpret_cast<void**>(&manager))))
        manager = nullptr;
    FinishOperation(info, status);
    Release(operation);
    return manager != nullptr;
}

}  // namespace

bool OpenMediaSource(DWORD deadline) {
    return LoadCombase() && EnterApartment() && RequestManager(deadline);
}

bool ReadMediaSessions(MediaSnapshot* into, DWORD deadline) {
    ReleaseSessions();
    WinrtObjectVectorView* list = nullptr;
    std::uint32_t size = 0;
    if (Failed(manager->vtbl->GetSessions(manager, &list)) || list == nullptr) return false;
    if (Failed(list->vtbl->get_Size(list, &size))) {
        Release(list);
        return false;
    }
    while (sessionCount < size && sessionCount < mostMediaSessions) {
        MediaSession* session = nullptr;
        if (Failed(list->vtbl->GetAt(list, static_cast<std::uint32_t>(sessionCount), reinterpret_cast<void**>(&session))) ||
            session == nullptr)
            break;  // the list changed under us: what was read stands
        sessions[sessionCount] = session;
        ReadSession(session, into->sessions[sessionCount], deadline);
        ++sessionCount;
    }
    Release(list);
    into->count = sessionCount;
    into->current = IndexOfCurrent(*into);
    return true;
}

int RunMediaControl(int session, MediaControl control, std::int64_t positionTicks, DWORD deadline) {
    typedef HRESULT(WINAPI * ControlRequest)(void* self, WinrtAsyncBooleanOperation** operation);
    // By MediaControl, but for SeekTo, which takes the position.
    static const ControlRequest MediaSessionVtbl::*const requests[] = {
        &MediaSessionVtbl::TryPlayAsync,           &MediaSessionVtbl::TryPauseAsync,
        &MediaSessionVtbl::TryTogglePlayPauseAsync, &MediaSessionVtbl::TryStopAsync,
        &MediaSessionVtbl::TrySkipNextAsync,       &MediaSessionVtbl::TrySkipPreviousAsync,
    };
    if (session < 0 || static_cast<std::size_t>(session) >= sessionCount) return -1;
    MediaSession* target = sessions[session];
    WinrtAsyncBooleanOperation* operation = nullptr;
    HRESULT asked = control == MediaControl::SeekTo
                        ? target->vtbl->TryChangePlaybackPositionAsync(target, positionTicks, &operation)
                        : (target->vtbl->*requests[static_cast<int>(control)])(target, &operation);
    if (Failed(asked) || operation == nullptr) return -1;
    WinrtAsyncInfo* info;
    std::int32_t status = AwaitOperation(operation, &info, deadline);
    WinrtBoolean accepted = 0;
    int answer = -1;
    if (status == asyncCompleted && !Failed(operation->vtbl->GetResults(operation, &accepted))) answer = accepted ? 1 : 0;
    FinishOperation(info, status);
    Release(operation);
    return answer;
}

void CloseMediaSource() {
    ReleaseSessions();
    Release(manager);
    manager = nullptr;
    if (leaveApartment) Combase<RoUninitializeFunction>(RoUninitializeAt)();
    leaveApartment = false;
    if (combase != nullptr) FreeLibrary(combase);
    combase = nullptr;
}
