/*
 * Reads the system's media sessions through WinRT vtables: it finds the functions of combase.dll
 * at run time, gets a session manager, picks a bounded set of its sessions and copies their fields
 * into plain structs. Control runs from LoadCombase and EnterMultithreadedApartment through
 * ActivateMediaManagerStatics and RequestMediaManager to ListMediaSessions and
 * ReadKeptSessionFields for a read; references must be released before FreeCombase. Asynchronous
 * calls pass through WatchOperation, AwaitCompletion and EndOperation, which share a counted
 * handler with the system. A getter that fails leaves a default in the copy, and a failure that
 * means a dead server is gathered in one flag.
 */
#include "media/session_reader.h"

#include "host/held.h"
#include "host/host_buffer.h"
#include "media/media_source.h"

CombaseFunctions combase;

namespace {

constexpr auto combaseName = WinrtWidened("combase.dll");

// A plain bool without a lock, which holds only because one thread uses the reader; the completion
// handler, which may run on another thread, doesn't touch it.
bool disconnected = false;  // since TakeDisconnection last asked

bool Failed(HRESULT result) {
    return !WinrtSucceeded(result);
}

// For the calls that every part of a session or manager begins with (an interface or a
// text it hands out): a server that is gone fails them all.
bool FailedNoting(HRESULT result) {
    // Or-ed in, so that a later call that succeeds can't hide an earlier disconnection.
    disconnected |= IsDisconnection(result);
    return Failed(result);
}

template <typename Function>
bool Find(const char* name, Function* into) {
    FARPROC found = GetProcAddress(combase.module, name);
    // Through the one function type that every other converts to without complaint.
    *into = reinterpret_cast<Function>(reinterpret_cast<void (*)()>(found));
    return found != nullptr;
}

// True when a getter of an interface succeeded and gave one; the out value of a failed
// call is not ours to release.
template <typename Interface>
bool Got(HRESULT result, WinrtReference<Interface>& holder) {
    // Take empties the holder without a Release, so its destructor has nothing to give back. A
    // call that succeeds but hands out null answers false as well, so callers needn't test the
    // pointer again.
    if (FailedNoting(result)) holder.Take();
    return holder.Get() != nullptr;
}

typedef HRESULT(WINAPI* StringGetter)(void* self, HSTRING* text);

// The target is always terminated: a failed getter becomes a null string, which CopyWinrtString
// turns into "".
void ReadText(void* object, StringGetter getter, WCHAR* into, std::size_t capacity) {
    WinrtString text;
    HSTRING* out = text.Put();
    // Whatever a failed getter left here is overwritten, or the holder would delete a string that
    // was never handed over.
    if (FailedNoting(getter(object, out))) *out = nullptr;
    CopyWinrtString(text.Get(), into, capacity);
}

// An exact comparison of UTF-16 units, case included. The loop stops at the first difference or at
// the end of a, so the last test is true only when both ended together.
bool SameText(const WCHAR* a, const WCHAR* b) {
    while (*a != 0 && *a == *b) ++a, ++b;
    return *a == *b;
}

// --- The completion handler ---

}  // namespace

// AsyncOperationCompletedHandler<T> for one operation: its event is set when the
// operation completes. It lives on the heap, counted, since the system may call it on
// any thread and release it after the waiting side has given up.
struct CompletionHandler {
    // Must stay the first member: a COM caller takes the object's address and reads the vtable
    // pointer from there.
    const WinrtCompletedHandlerVtbl* vtbl;
    // One reference is held by the WatchedOperation, and the system adds its own through
    // HandlerAddRef; the count is changed with interlocked calls because the two sides may be on
    // different threads.
    volatile LONG references;
    HANDLE completed;
    // The interface id of this operation's handler type, which differs with the result type;
    // HandlerQueryInterface answers to it, so one struct serves every kind of operation.
    GUID iid;
};

namespace {

ULONG WINAPI HandlerAddRef(void* self) {
    return static_cast<ULONG>(InterlockedIncrement(&static_cast<CompletionHandler*>(self)->references));
}

ULONG WINAPI HandlerRelease(void* self) {
    CompletionHandler* handler = static_cast<CompletionHandler*>(self);
    LONG left = InterlockedDecrement(&handler->references);
    // Whichever side lets go last closes the event and frees the block, so a late completion still
    // finds a valid event after the waiting side has timed out.
    if (left == 0) {
        CloseHandle(handler->completed);
        HeapFree(GetProcessHeap(), 0, handler);
    }
    return static_cast<ULONG>(left);
}

// Agile: the operation may complete on any thread.
HRESULT WINAPI HandlerQueryInterface(void* self, const GUID* iid, void** object) {
    if (object == nullptr) return winrtInvalidPointer;
    *object = nullptr;
    CompletionHandler* handler = static_cast<CompletionHandler*>(self);
    if (!SameGuid(*iid, iidUnknown) && !SameGuid(*iid, iidAgileObject) && !SameGuid(*iid, handler->iid))
        return winrtNoInterface;
    HandlerAddRef(self);
    *object = self;
    return winrtOk;
}

// The status argument is ignored: the event says only that the operation ended, and
// AwaitCompletion asks afterwards how it ended.
HRESULT WINAPI HandlerInvoke(void* self, void*, std::int32_t) {
    SetEvent(static_cast<CompletionHandler*>(self)->completed);
    return winrtOk;
}

// A WinRT delegate derives from IUnknown alone, so Invoke comes straight after Release, without
// the IInspectable slots that other WinRT objects have there.
constexpr WinrtCompletedHandlerVtbl handlerVtbl = {HandlerQueryInterface, HandlerAddRef, HandlerRelease, HandlerInvoke};

// The operation's status through IAsyncInfo (held in *info), asyncError where it can't be read.
std::int32_t StatusOf(void* operation, WinrtReference<WinrtAsyncInfo>& info) {
    WinrtInspectable* inspectable = static_cast<WinrtInspectable*>(operation);
    // The interface is left in the caller's holder, since EndOperation goes on to call Cancel and
    // Close on it. An empty holder afterwards means that it couldn't be had.
    if (!Got(inspectable->vtbl->QueryInterface(operation, &iidAsyncInfo, info.PutVoid()), info)) return asyncError;
    std::int32_t status;
    if (Failed(info->vtbl->get_Status(info.Get(), &status))) return asyncError;
    return status;
}

// --- Sessions ---

typedef HRESULT(WINAPI* EnabledGetter)(void* self, WinrtBoolean* enabled);
// By MediaControl: the getter that says whether the app takes it.
const EnabledGetter MediaPlaybackControlsVtbl::*const controlGetters[] = {
    &MediaPlaybackControlsVtbl::get_IsPlayEnabled,
    &MediaPlaybackControlsVtbl::get_IsPauseEnabled,
    &MediaPlaybackControlsVtbl::get_IsPlayPauseToggleEnabled,
    &MediaPlaybackControlsVtbl::get_IsStopEnabled,
    &MediaPlaybackControlsVtbl::get_IsNextEnabled,
    &MediaPlaybackControlsVtbl::get_IsPreviousEnabled,
    &MediaPlaybackControlsVtbl::get_IsPlaybackPositionEnabled,
};
static_assert(sizeof controlGetters / sizeof controlGetters[0] == static_cast<int>(MediaControl::SeekTo) + 1,
              "a getter for each control");

// Only a control that the app says is off counts as off: one whose getter fails is asked.
void ReadControls(MediaPlaybackInfo* info, MediaSessionCopy& copy) {
    WinrtReference<MediaPlaybackControls> controls;
    if (!Got(info->vtbl->get_Controls(info, controls.Put()), controls)) return;
    // The index in the table is the bit in disabledControls: a Stop that is off, at index 3, sets
    // 1 << 3 = 8. The table must therefore keep the order of MediaControl, of which the assertion
    // checks only the length.
    for (unsigned control = 0; control < sizeof controlGetters / sizeof controlGetters[0]; ++control) {
        WinrtBoolean enabled = 1;
        if (!Failed((controls->vtbl->*controlGetters[control])(controls.Get(), &enabled)) && enabled == 0)
            copy.disabledControls = static_cast<std::uint8_t>(copy.disabledControls | 1u << control);
    }
}

void ReadPlaybackInfo(MediaSession* session, MediaSessionCopy& copy) {
    WinrtReference<MediaPlaybackInfo> info;
    if (!Got(session->vtbl->GetPlaybackInfo(session, info.Put()), info)) return;
    std::int32_t status;
    // Read into a local first, so that a failed getter leaves the -1 that ReadSynchronousFields
    // put there.
    if (!Failed(info->vtbl->get_PlaybackStatus(info.Get(), &status))) copy.status = status;
    WinrtReference<WinrtDoubleReference> rate;
    // The rate is an optional value behind a reference of its own: an app that gives none hands
    // out null, and then rateKnown stays false and the rate stays 1.0.
    if (Got(info->vtbl->get_PlaybackRate(info.Get(), rate.Put()), rate))
        copy.rateKnown = !Failed(rate->vtbl->get_Value(rate.Get(), &copy.rate));
    ReadControls(info.Get(), copy);
}

void ReadTimeline(MediaSession* session, MediaSessionCopy& copy) {
    WinrtReference<MediaTimeline> timeline;
    if (!Got(session->vtbl->GetTimelineProperties(session, timeline.Put()), timeline)) return;
    const MediaTimelineVtbl* slots = timeline->vtbl;
    MediaTimeline* self = timeline.Get();
    // The chain stops at the first failure, so timelineKnown is true only when all four values
    // were read. The seek range is asked for separately, and its failure doesn't spoil the
    // timeline.
    copy.timelineKnown = !Failed(slots->get_StartTime(self, &copy.startTicks)) &&
                         !Failed(slots->get_EndTime(self, &copy.endTicks)) &&
                         !Failed(slots->get_Position(self, &copy.positionTicks)) &&
                         !Failed(slots->get_LastUpdatedTime(self, &copy.lastUpdatedTicks));
    copy.seekKnown = !Failed(slots->get_MinSeekTime(self, &copy.minSeekTicks)) &&
                     !Failed(slots->get_MaxSeekTime(self, &copy.maxSeekTicks));
    // The values come from the app and may be anything, so each length is clamped before others
    // use it. lastUpdatedTicks is left as read, being a point in time and not a length.
    copy.startTicks = WithinSpan(copy.startTicks);
    copy.endTicks = WithinSpan(copy.endTicks);
    copy.positionTicks = WithinSpan(copy.positionTicks);
    copy.minSeekTicks = WithinSpan(copy.minSeekTicks);
    copy.maxSeekTicks = WithinSpan(copy.maxSeekTicks);
}

void ReadSynchronousFields(MediaSession* session, MediaSessionCopy& copy) {
    // Everything is reset before the first call, since the readers below return early on a failure
    // and would otherwise leave the values of an earlier read in a reused copy.
    copy.app[0] = copy.title[0] = copy.artist[0] = copy.album[0] = copy.albumArtist[0] = 0;
    copy.trackNumber = 0;
    copy.disabledControls = 0;
    copy.status = -1;
    copy.timelineKnown = copy.seekKnown = copy.rateKnown = false;
    copy.startTicks = copy.endTicks = copy.positionTicks = copy.lastUpdatedTicks = 0;
    copy.minSeekTicks = copy.maxSeekTicks = 0;
    copy.rate = 1.0;
    ReadText(session, session->vtbl->get_SourceAppUserModelId, copy.app, mediaAppUnits);
    ReadPlaybackInfo(session, copy);
    ReadTimeline(session, copy);
}

// Ranks the first `listed` sessions (the current one 0, one that plays 1, any other 2)
// and keeps the first mostMediaSessions by rank, then by position.
void ChooseKept(WinrtObjectVectorView* list, std::uint32_t listed, const WCHAR* currentApp, bool* keep) {
    std::uint8_t rank[mostListedSessions];
    for (std::uint32_t i = 0; i < listed; ++i) {
        // A session that can't be fetched keeps the lowest rank but still has one, so the passes
        // below never read an unset entry.
        rank[i] = 2;
        WinrtReference<MediaSession> session;
        if (!Got(list->vtbl->GetAt(list, i, session.PutVoid()), session)) continue;
        WCHAR app[mediaAppUnits];
        ReadText(session.Get(), session->vtbl->get_SourceAppUserModelId, app, mediaAppUnits);
        WinrtReference<MediaPlaybackInfo> info;
        std::int32_t status = -1;
        if (Got(session->vtbl->GetPlaybackInfo(session.Get(), info.Put()), info) &&
            Failed(info->vtbl->get_PlaybackStatus(info.Get(), &status)))
            status = -1;
        // An empty currentApp matches nothing, or sessions without an app id would all pass for
        // the current one. The match is by app, so several sessions of that app all get rank 0.
        if (currentApp[0] != 0 && SameText(app, currentApp)) rank[i] = 0;
        else if (status == mediaStatusPlaying) rank[i] = 1;
    }
    std::size_t chosen = 0;
    // One pass for each rank, sharing one count. With room for two and ranks 2, 1, 0, 2, the first
    // pass keeps index 2 and the second index 1; only flags are set, so the caller still takes
    // them in list order, 1 and then 2.
    for (std::uint8_t wanted = 0; wanted < 3; ++wanted)
        for (std::uint32_t i = 0; i < listed && chosen < mostMediaSessions; ++i)
            if (rank[i] == wanted) keep[i] = true, ++chosen;
}

}  // namespace

void CopyWinrtString(HSTRING string, WCHAR* into, std::size_t capacity) {
    into[0] = 0;
    if (string == nullptr) return;
    std::uint32_t length = 0;
    // The raw buffer belongs to the string, so it is copied before the caller's holder can delete
    // that string.
    const WCHAR* text = combase.WindowsGetStringRawBuffer(string, &length);
    if (text != nullptr) CopyMediaText(into, capacity, text, length);
}

void ReleaseWinrtObject(void* object) {
    // Every WinRT interface begins with the same IUnknown slots, so Release can be called without
    // knowing the real type.
    if (object != nullptr) static_cast<WinrtInspectable*>(object)->vtbl->Release(object);
}

bool LoadCombase() {
    // Every Windows that has combase.dll knows this flag; where it is unknown, so is WinRT.
    combase.module = LoadLibraryExW(combaseName.text, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (combase.module == nullptr) return false;
    if (Find("RoInitialize", &combase.RoInitialize) && Find("RoUninitialize", &combase.RoUninitialize) &&
        Find("RoGetActivationFactory", &combase.RoGetActivationFactory) &&
        Find("WindowsCreateStringReference", &combase.WindowsCreateStringReference) &&
        Find("WindowsDeleteString", &combase.WindowsDeleteString) &&
        Find("WindowsGetStringRawBuffer", &combase.WindowsGetStringRawBuffer))
        return true;
    // The search stops at the first function missing, and this also clears the pointers already
    // found.
    FreeCombase();
    return false;
}

void FreeCombase() {
    if (combase.module != nullptr) FreeLibrary(combase.module);
    // Also clears the module handle, so a second call does nothing. Strings must be given back
    // before this, as their holder calls WindowsDeleteString through this table.
    combase = CombaseFunctions{};
}

// When it answers false, an operation that was given stays in watched without a handler:
// AwaitCompletion then fails at once, and EndOperation cancels or closes it and releases it.
bool WatchOperation(void* operation, const GUID& handlerIid, WatchedOperation* watched) {
    *watched->operation.Put() = operation;
    watched->handler.Release();
    if (operation == nullptr) return false;
    // Until Take below, the holder owns the block, so the early returns free it without going
    // through HandlerRelease, which expects a valid event.
    Held<HeapBlock> block = NewHeapBlock(sizeof(CompletionHandler));
    CompletionHandler* handler = block.As<CompletionHandler>();
    if (handler == nullptr) return false;
    // Manual-reset and initially unset: an operation that completes before the wait begins leaves
    // it set, and the wait returns at once.
    handler->completed = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (handler->completed == nullptr) return false;
    handler->vtbl = &handlerVtbl;
    // This first reference is the one that watched->handler gives back.
    handler->references = 1;
    handler->iid = handlerIid;
    // From here the handler's own count gives it back (HandlerRelease).
    *watched->handler.Put() = static_cast<CompletionHandler*>(block.Take());
    // put_Completed lies in the same slot of every IAsyncOperation<T>.
    WinrtAsyncObjectOperation* asked = static_cast<WinrtAsyncObjectOperation*>(operation);
    if (!Failed(asked->vtbl->put_Completed(operation, reinterpret_cast<WinrtCompletedHandler*>(handler)))) return true;
    watched->handler.Release();
    return false;
}

bool AwaitCompletion(WatchedOperation& watched, DWORD deadline) {
    if (!watched.handler) return false;
    // The signed difference stays right when the tick count wraps: a deadline of 0x10 seen at
    // 0xFFFFFFF0 leaves 32 ms. A deadline already past gives a negative number and so a wait of 0,
    // which still notices an operation that has completed.
    LONG left = static_cast<LONG>(deadline - GetTickCount());
    if (WaitForSingleObject(watched.handler->completed, left > 0 ? static_cast<DWORD>(left) : 0) != WAIT_OBJECT_0)
        return false;
    WinrtReference<WinrtAsyncInfo> info;
    // The event is set for a cancelled or failed operation too, so only the status tells whether
    // there are results to take.
    return StatusOf(watched.operation.Get(), info) == asyncCompleted;
}

void EndOperation(WatchedOperation& watched) {
    if (watched.operation) {
        WinrtReference<WinrtAsyncInfo> info;
        std::int32_t status = StatusOf(watched.operation.Get(), info);
        if (info && status == asyncStarted) {
            info->vtbl->Cancel(info.Get());
            // Cancel is only a request, so the status is read again. If it can't be read, the
            // operation counts as still running and is released without Close.
            if (Failed(info->vtbl->get_Status(info.Get(), &status))) status = asyncStarted;
        }
        if (info && status != asyncStarted) info->vtbl->Close(info.Get());
    }
    watched.operation.Release();
    // Drops only our reference; a handler that the operation still holds lives on until the system
    // releases it.
    watched.handler.Release();
}

bool EnterMultithreadedApartment(bool* leave) {
    HRESULT entered = combase.RoInitialize(winrtMultiThreaded);
    *leave = WinrtSucceeded(entered);
    return *leave || entered == winrtChangedMode;
}

HRESULT ActivateMediaManagerStatics(MediaSessionManagerStatics** statics) {
    *statics = nullptr;
    // The string reference is built inside this header and points at the constant text, so both
    // must outlive className. It isn't counted, hence the plain HSTRING that nothing deletes.
    WinrtStringHeader header;
    HSTRING className = nullptr;
    HRESULT result = combase.WindowsCreateStringReference(mediaSessionManagerClassNameWide.text,
                                                          mediaSessionManagerClassNameLength, &header, &className);
    if (Failed(result)) return result;
    WinrtReference<MediaSessionManagerStatics> made;
    result = combase.RoGetActivationFactory(className, &iidMediaSessionManagerStatics, made.PutVoid());
    // A success that gave no object is turned into a failure, so winrtOk always comes with statics
    // set.
    if (!Got(result, made)) return Failed(result) ? result : winrtFailed;
    *statics = made.Take();
    return winrtOk;
}

HRESULT RequestMediaManager(MediaSessionManagerStatics* statics, DWORD deadline, MediaSessionManager** manager) {
    *manager = nullptr;
    WinrtAsyncObjectOperation* operation = nullptr;
    HRESULT requested = statics->vtbl->RequestAsync(statics, &operation);
    if (Failed(requested)) return requested;
    WatchedOperation watched;
    // The answer can be ignored: without a handler AwaitResults fails at once, and it ends the
    // operation in either case.
    WatchOperation(operation, iidCompletedHandlerOfManager, &watched);
    void* made = nullptr;
    if (!AwaitResults<WinrtAsyncObjectOperation>(watched, deadline, &made) || made == nullptr)
        return winrtIllegalMethodCall;
    *manager = static_cast<MediaSessionManager*>(made);
    return winrtOk;
}

bool ListMediaSessions(MediaSessionManager* manager, KeptSessions* kept) {
    kept->count = 0;
    kept->currentApp[0] = 0;
    {
        // Only the app id is wanted, so this reference goes at the end of the block. Without a
        // current session currentApp stays empty, and that isn't a failure of the list.
        WinrtReference<MediaSession> current;
        if (Got(manager->vtbl->GetCurrentSession(manager, current.Put()), current))
            ReadText(current.Get(), current->vtbl->get_SourceAppUserModelId, kept->currentApp, mediaAppUnits);
    }
    WinrtReference<WinrtObjectVectorView> list;
    std::uint32_t size = 0;
    if (!Got(manager->vtbl->GetSessions(manager, list.Put()), list) || Failed(list->vtbl->get_Size(list.Get(), &size)))
        return false;
    bool keep[mostListedSessions] = {};
    // Bounds both the keep array and the calls made for ranking: of 100 sessions, the first 64 are
    // looked at.
    std::uint32_t listed = size < mostListedSessions ? size : static_cast<std::uint32_t>(mostListedSessions);
    if (size > mostMediaSessions) ChooseKept(list.Get(), listed, kept->currentApp, keep);
    for (std::uint32_t i = 0; i < listed && kept->count < mostMediaSessions; ++i) {
        if (size > mostMediaSessions && !keep[i]) continue;
        WinrtReference<MediaSession> session;
        if (!Got(list->vtbl->GetAt(list.Get(), i, session.PutVoid()), session))
            break;  // the list changed: what was read stands
        *kept->sessions[kept->count++].Put() = session.Take();
    }
    return true;
}

void ReleaseKeptSessions(KeptSessions* kept) {
    // Must run before the manager's next list is read into the same struct, since
    // ListMediaSessions sets the count to 0 without releasing. Clearing the count makes a second
    // call harmless.
    for (std::size_t i = 0; i < kept->count; ++i) kept->sessions[i].Release();
    kept->count = 0;
}

void ReadMediaSessionFields(MediaSession* const* sessions, std::size_t count, MediaSessionCopy* copies,
                            DWORD deadline) {
    // The array of operations below has a fixed size, so any sessions beyond it are left out and
    // their copies untouched.
    if (count > mostMediaSessions) count = mostMediaSessions;
    WatchedOperation properties[mostMediaSessions];
    for (std::size_t i = 0; i < count; ++i) {
        ReadSynchronousFields(sessions[i], copies[i]);
        WinrtAsyncObjectOperation* operation = nullptr;
        // A failed request becomes a null operation, which WatchOperation and AwaitResults accept,
        // so the second loop needs no special case.
        if (Failed(sessions[i]->vtbl->TryGetMediaPropertiesAsync(sessions[i], &operation))) operation = nullptr;
        WatchOperation(operation, iidCompletedHandlerOfMediaProperties, &properties[i]);
    }
    // Must visit every index, because AwaitResults is what ends each operation and
    // WatchedOperation has no destructor to do it. The deadline is shared: once it has passed, the
    // remaining waits are 0 ms, yet properties that arrived in time are still read.
    for (std::size_t i = 0; i < count; ++i) {
        WinrtReference<MediaProperties> read;
        if (!AwaitResults<WinrtAsyncObjectOperation>(properties[i], deadline, read.PutVoid()) || !read) continue;
        ReadText(read.Get(), read->vtbl->get_Title, copies[i].title, mediaTitleUnits);
        ReadText(read.Get(), read->vtbl->get_Artist, copies[i].artist, mediaNameUnits);
        ReadText(read.Get(), read->vtbl->get_AlbumTitle, copies[i].album, mediaNameUnits);
        ReadText(read.Get(), read->vtbl->get_AlbumArtist, copies[i].albumArtist, mediaNameUnits);
        if (Failed(read->vtbl->get_TrackNumber(read.Get(), &copies[i].trackNumber))) copies[i].trackNumber = 0;
    }
}

void ReadKeptSessionFields(const KeptSessions& kept, MediaSessionCopy* copies, DWORD deadline) {
    // Borrowed pointers: kept holds the references and must not be released before the read
    // returns.
    MediaSession* sessions[mostMediaSessions];
    for (std::size_t i = 0; i < kept.count; ++i) sessions[i] = kept.sessions[i].Get();
    ReadMediaSessionFields(sessions, kept.count, copies, deadline);
}

bool IsDisconnection(HRESULT result) {
    return result == rpcServerUnavailable || result == rpcCallFailed || result == rpcDisconnected ||
           result == rpcServerDied;
}

bool TakeDisconnection() {
    // Read and cleared in one step, so a caller can ask once before a read to drop old failures
    // and once after it to learn of that read's own.
    bool was = disconnected;
    disconnected = false;
    return was;
}

int IndexOfApp(const MediaSessionCopy* copies, std::size_t count, const WCHAR* app) {
    // An empty id means that there is no app to look for; without this test it would match the
    // first session whose id couldn't be read. Of several sessions with the same id, the first
    // wins.
    if (app[0] == 0) return -1;
    for (std::size_t i = 0; i < count; ++i)
        if (SameText(copies[i].app, app)) return static_cast<int>(i);
    return -1;
}

std::int64_t WithinSpan(std::int64_t ticks) {
    return ticks > longestSpan ? longestSpan : ticks < -longestSpan ? -longestSpan : ticks;
}

void CopyMediaText(WCHAR* into, std::size_t capacity, const WCHAR* text, std::size_t units) {
    // Capacity must be at least 1, as the unsigned subtraction would wrap at 0. One unit is kept
    // for the terminator.
    std::size_t length = units < capacity - 1 ? units : capacity - 1;
    // A cut between the halves of a surrogate pair moves back by one unit. With a capacity of 4
    // and the four units a, b, high, low, length starts at 3, the cut falls inside the pair, and
    // "ab" is stored.
    if (length < units && length > 0 && IsHighSurrogate(text[length - 1]) && IsLowSurrogate(text[length])) --length;
    for (std::size_t i = 0; i < length; ++i) into[i] = text[i];
    into[length] = 0;
}
