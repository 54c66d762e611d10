// The fake media sessions. Every object is one FakeObject with one or two interface
// faces (a face is a vtable pointer followed by its owner); a kind says which vtable and
// which of the world's data it stands for.
#include "platform/simulated/fake_sessions.h"

namespace {

enum class Kind {
    Factory,  // the statics; IActivationFactory on the second face
    Manager,
    ManagerOperation,     // IAsyncOperation<Manager>; IAsyncInfo on the second face
    PropertiesOperation,  // IAsyncOperation<MediaProperties>
    BooleanOperation,     // IAsyncOperation<Boolean>
    SessionVector,
    Session,
    Properties,
    GenreVector,
    Timeline,
    PlaybackInfo,
    Controls,
    Int32Reference,
    DoubleReference,
    BooleanReference,
};

struct FakeObject;
struct Face {
    const void* vtbl;
    FakeObject* owner;
};

struct FakeObject {
    Face primary;
    Face secondary;
    std::atomic<ULONG> references{1};
    Kind kind;
    FakeMediaWorld* world;
    int session = -1;
    int service = 0;  // the service's restarts when it was made

    // Operations.
    FakeOperationScript script;
    std::int64_t startMs = 0;
    std::int32_t status = asyncStarted;
    bool closed = false;
    bool notified = false;  // the handler ran
    WinrtBoolean answer = 0;
    WinrtCompletedHandler* handler = nullptr;

    // Vectors (a snapshot taken when the vector was handed out), a frozen manager's
    // sessions, and references.
    std::uint32_t count = 0;
    int current = -1;
    std::vector<FakeText> texts;
    std::int32_t int32Value = 0;
    double doubleValue = 0;
};

FakeObject* Me(void* self) {
    return static_cast<Face*>(self)->owner;
}

// Apart from the world's lock, so that a test may release objects while it holds that.
struct IdentityLock {
    explicit IdentityLock(FakeMediaWorld* world) : world(world) {
        while (world->identityLock.test_and_set(std::memory_order_acquire)) {
        }
    }
    ~IdentityLock() { world->identityLock.clear(std::memory_order_release); }
    FakeMediaWorld* world;
};

void BeforeRead(FakeMediaWorld* world) {
    if (world->beforeRead != nullptr) world->beforeRead(world);
}

// Without the lock: holds the calling thread, as a synchronous call of a slow app does.
void Stall(FakeMediaWorld* world, std::int64_t ms) {
    if (ms > 0 && world->stall != nullptr) world->stall(ms);
}

const void* VtableOf(Kind kind);
const void* SecondVtableOf(Kind kind);

FakeObject* NewObject(FakeMediaWorld* world, Kind kind, int session = -1) {
    FakeObject* object = new FakeObject;
    object->primary = {VtableOf(kind), object};
    object->secondary = {SecondVtableOf(kind), object};
    object->kind = kind;
    object->world = world;
    object->session = session;
    object->service = world->serviceRestarts.load();
    world->liveObjects.fetch_add(1);
    return object;
}

template <typename Interface>
HRESULT HandOut(FakeObject* object, Interface** out) {
    *out = reinterpret_cast<Interface*>(&object->primary);
    return winrtOk;
}

HRESULT MakeString(FakeMediaWorld* world, const FakeText& text, HSTRING* out) {
    *out = nullptr;
    if (text.empty()) return winrtOk;
    if (world->createString == nullptr) return winrtNotImplemented;
    return world->createString(text.data(), static_cast<std::uint32_t>(text.size()), out);
}

// Made before the service's latest restart: every call fails as on a dead proxy.
bool Stale(const FakeObject* object) {
    return object->service != object->world->serviceRestarts.load();
}

// The session an object stands for, while it is still in the world; under the lock.
const FakeSession* SessionOf(FakeObject* object) {
    if (object->session < 0 || static_cast<std::size_t>(object->session) >= object->world->sessions.size())
        return nullptr;
    return &object->world->sessions[static_cast<std::size_t>(object->session)];
}

// --- IUnknown and IInspectable, shared by every object ---

struct FaceIid {
    Kind kind;
    const GUID* iid;
    bool second;
};
const FaceIid faceIids[] = {
    {Kind::Factory, &iidMediaSessionManagerStatics, false},
    {Kind::Factory, &iidActivationFactory, true},
    {Kind::Manager, &iidMediaSessionManager, false},
    {Kind::ManagerOperation, &iidAsyncOperationOfManager, false},
    {Kind::ManagerOperation, &iidAsyncInfo, true},
    {Kind::PropertiesOperation, &iidAsyncOperationOfMediaProperties, false},
    {Kind::PropertiesOperation, &iidAsyncInfo, true},
    {Kind::BooleanOperation, &iidAsyncOperationOfBoolean, false},
    {Kind::BooleanOperation, &iidAsyncInfo, true},
    {Kind::SessionVector, &iidVectorViewOfSession, false},
    {Kind::Session, &iidMediaSession, false},
    {Kind::Properties, &iidMediaProperties, false},
    {Kind::GenreVector, &iidVectorViewOfString, false},
    {Kind::Timeline, &iidMediaTimeline, false},
    {Kind::PlaybackInfo, &iidMediaPlaybackInfo, false},
    {Kind::Controls, &iidMediaPlaybackControls, false},
    {Kind::Int32Reference, &iidReferenceOfPlaybackType, false},
    {Kind::Int32Reference, &iidReferenceOfRepeatMode, false},
    {Kind::DoubleReference, &iidReferenceOfDouble, false},
    {Kind::BooleanReference, &iidReferenceOfBoolean, false},
};

ULONG WINAPI AddRef(void* self) {
    return Me(self)->references.fetch_add(1) + 1;
}

// A session's last release and its reuse both happen under the identity lock.
bool HasIdentity(const FakeObject* object) {
    return object->kind == Kind::Session && object->session >= 0 && object->session < fakeSessionIdentities;
}

ULONG WINAPI Release(void* self) {
    FakeObject* object = Me(self);
    ULONG left;
    if (HasIdentity(object)) {
        IdentityLock lock(object->world);
        left = object->references.fetch_sub(1) - 1;
        void*& live = object->world->liveSessions[object->session];
        if (left == 0 && live == object) live = nullptr;
    } else {
        left = object->references.fetch_sub(1) - 1;
    }
    if (left == 0) {
        if (object->handler != nullptr) object->handler->vtbl->Release(object->handler);
        object->world->liveObjects.fetch_sub(1);
        delete object;
    }
    return left;
}

HRESULT WINAPI QueryInterface(void* self, const GUID* iid, void** out) {
    if (out == nullptr) return winrtInvalidPointer;
    *out = nullptr;
    FakeObject* object = Me(self);
    Face* face = nullptr;
    if (SameGuid(*iid, iidUnknown) || SameGuid(*iid, iidInspectable) || SameGuid(*iid, iidAgileObject))
        face = &object->primary;
    for (const FaceIid& row : faceIids)
        if (row.kind == object->kind && SameGuid(*iid, *row.iid))
            face = row.second ? &object->secondary : &object->primary;
    if (face == nullptr) return winrtNoInterface;
    AddRef(self);
    *out = face;
    return winrtOk;
}

HRESULT WINAPI GetIids(void*, ULONG* count, GUID** iids) {
    *count = 0;
    *iids = nullptr;
    return winrtOk;
}

HRESULT WINAPI GetRuntimeClassName(void* self, HSTRING* name) {
    FakeObject* object = Me(self);
    FakeText text;
    if (object->kind == Kind::Manager)
        text.assign(mediaSessionManagerClassNameWide.text, mediaSessionManagerClassNameLength);
    return MakeString(object->world, text, name);
}

HRESULT WINAPI GetTrustLevel(void*, std::int32_t* level) {
    *level = 0;  // BaseTrust
    return winrtOk;
}

constexpr WinrtInspectableSlots inspectable = {QueryInterface,      AddRef,       Release, GetIids,
                                               GetRuntimeClassName, GetTrustLevel};

// --- The factory ---

HRESULT WINAPI ActivateInstance(void*, WinrtInspectable** instance) {
    *instance = nullptr;
    return winrtNotImplemented;  // the manager is static-only
}

HRESULT NewOperation(FakeMediaWorld* world, Kind kind, const FakeOperationScript& script, FakeObject** made);

HRESULT WINAPI RequestAsync(void* self, WinrtAsyncObjectOperation** operation) {
    if (operation == nullptr) return winrtInvalidPointer;
    *operation = nullptr;
    FakeMediaWorld* world = Me(self)->world;
    BeforeRead(world);
    FakeOperationScript script;
    {
        FakeWorldLock lock(*world);
        ++world->requestAsyncCalls;
        if (!WinrtSucceeded(world->requestResult)) return world->requestResult;
        script = world->requestOperation;
    }
    FakeObject* made;
    NewOperation(world, Kind::ManagerOperation, script, &made);
    return HandOut(made, operation);
}

constexpr MediaSessionManagerStaticsVtbl staticsVtbl = {inspectable, RequestAsync};
constexpr WinrtActivationFactoryVtbl activationFactoryVtbl = {inspectable, ActivateInstance};

// --- Asynchronous operations ---

std::int64_t NowMs(FakeMediaWorld* world) {
    return world->nowMs != nullptr ? world->nowMs() : 0;
}

void CompleteLater(void* context);

HRESULT NewOperation(FakeMediaWorld* world, Kind kind, const FakeOperationScript& script, FakeObject** made) {
    FakeObject* operation = NewObject(world, kind);
    operation->script = script;
    operation->startMs = NowMs(world);
    if (script.completion == FakeCompletion::AtOnce) operation->status = asyncCompleted;
    if (script.completion == FakeCompletion::WithError) operation->status = asyncError;
    if (script.completion == FakeCompletion::AfterTime && world->runLater != nullptr) {
        operation->references.fetch_add(1);  // the completion's own, until it has run
        world->runLater(script.delayMs, CompleteLater, operation);
    }
    *made = operation;
    return winrtOk;
}

// Under the lock: true when the operation completed just now. Without a runLater, an
// operation due by the clock completes when its status is read.
bool Advance(FakeObject* operation) {
    if (operation->status != asyncStarted || operation->script.completion != FakeCompletion::AfterTime) return false;
    FakeMediaWorld* world = operation->world;
    if (world->nowMs == nullptr || NowMs(world) - operation->startMs < operation->script.delayMs) return false;
    operation->status = asyncCompleted;
    return true;
}

// Runs the handler once the operation is over, once in its life.
void Notify(FakeObject* operation) {
    WinrtCompletedHandler* handler;
    std::int32_t status;
    {
        FakeWorldLock lock(*operation->world);
        handler = operation->notified || operation->status == asyncStarted ? nullptr : operation->handler;
        status = operation->status;
        if (handler != nullptr) {
            handler->vtbl->AddRef(handler);
            operation->notified = true;
        }
    }
    if (handler == nullptr) return;
    handler->vtbl->Invoke(handler, &operation->primary, status);
    handler->vtbl->Release(handler);
}

ULONG WINAPI Release(void* self);

// On the world's other thread: completes the operation unless it was cancelled meanwhile.
void CompleteLater(void* context) {
    FakeObject* operation = static_cast<FakeObject*>(context);
    bool completedNow;
    {
        FakeWorldLock lock(*operation->world);
        completedNow = operation->status == asyncStarted;
        if (completedNow) operation->status = asyncCompleted;
    }
    if (completedNow) Notify(operation);
    Release(&operation->primary);
}

HRESULT WINAPI GetId(void*, std::uint32_t* id) {
    *id = 1;
    return winrtOk;
}

HRESULT WINAPI GetStatus(void* self, std::int32_t* status) {
    FakeObject* operation = Me(self);
    bool completedNow;
    {
        FakeWorldLock lock(*operation->world);
        ++operation->world->statusPolls;
        completedNow = Advance(operation);
        *status = operation->status;
    }
    if (completedNow) Notify(operation);
    return winrtOk;
}

HRESULT WINAPI GetErrorCode(void* self, HRESULT* code) {
    FakeObject* operation = Me(self);
    FakeWorldLock lock(*operation->world);
    *code = operation->status == asyncError ? operation->script.error : winrtOk;
    return winrtOk;
}

// As the system's: a started operation ends as cancelled, and its handler is told so.
HRESULT WINAPI Cancel(void* self) {
    FakeObject* operation = Me(self);
    bool cancelledNow;
    {
        FakeWorldLock lock(*operation->world);
        cancelledNow = operation->status == asyncStarted;
        if (cancelledNow) {
            operation->status = asyncCanceled;
            ++operation->world->cancels;
        }
    }
    if (cancelledNow) Notify(operation);
    return winrtOk;
}

// Windows refuses Close while the operation runs.
HRESULT WINAPI Close(void* self) {
    FakeObject* operation = Me(self);
    FakeWorldLock lock(*operation->world);
    if (operation->status == asyncStarted) return winrtIllegalMethodCall;
    if (!operation->closed) ++operation->world->closes;
    operation->closed = true;
    return winrtOk;
}

// Whether a handler answers IAgileObject and its own interface for the operation's kind,
// as one that the system may call on any of its threads must.
bool AgileHandlerOf(FakeObject* operation, WinrtCompletedHandler* handler) {
    const GUID* own = operation->kind == Kind::ManagerOperation      ? &iidCompletedHandlerOfManager
                      : operation->kind == Kind::PropertiesOperation ? &iidCompletedHandlerOfMediaProperties
                                                                     : &iidCompletedHandlerOfBoolean;
    for (const GUID* iid : {&iidAgileObject, own}) {
        void* face = nullptr;
        if (!WinrtSucceeded(handler->vtbl->QueryInterface(handler, iid, &face)) || face == nullptr) return false;
        static_cast<WinrtCompletedHandler*>(face)->vtbl->Release(face);
    }
    return true;
}

// The handler can be set once; on an operation already over it runs at once.
HRESULT WINAPI PutCompleted(void* self, WinrtCompletedHandler* handler) {
    FakeObject* operation = Me(self);
    if (handler != nullptr && !AgileHandlerOf(operation, handler)) ++operation->world->handlersNotAgile;
    bool over;
    {
        FakeWorldLock lock(*operation->world);
        if (operation->handler != nullptr || handler == nullptr) return winrtIllegalMethodCall;
        handler->vtbl->AddRef(handler);
        operation->handler = handler;
        over = operation->status != asyncStarted;
    }
    if (over) Notify(operation);
    return winrtOk;
}

HRESULT WINAPI GetCompleted(void* self, WinrtCompletedHandler** handler) {
    FakeObject* operation = Me(self);
    FakeWorldLock lock(*operation->world);
    *handler = operation->handler;
    if (*handler != nullptr) (*handler)->vtbl->AddRef(*handler);
    return winrtOk;
}

// Under the lock: whether GetResults may give the result now.
HRESULT ResultsReady(FakeObject* operation) {
    if (operation->closed) return winrtIllegalMethodCall;
    if (operation->status == asyncError) return operation->script.error;
    if (operation->status != asyncCompleted) return winrtIllegalMethodCall;
    return winrtOk;
}

HRESULT WINAPI GetObjectResults(void* self, void** result) {
    if (result == nullptr) return winrtInvalidPointer;
    *result = nullptr;
    FakeObject* operation = Me(self);
    FakeMediaWorld* world = operation->world;
    bool hasResult;
    std::uint32_t sessionsNow;
    int currentNow;
    {
        FakeWorldLock lock(*world);
        const HRESULT ready = ResultsReady(operation);
        if (ready != winrtOk) return ready;
        const FakeSession* session = SessionOf(operation);
        hasResult = operation->kind == Kind::ManagerOperation || (session != nullptr && session->hasProperties);
        sessionsNow = static_cast<std::uint32_t>(world->sessions.size());
        currentNow = world->currentSession;
    }
    if (!hasResult) return winrtOk;
    FakeObject* made = operation->kind == Kind::ManagerOperation
                           ? NewObject(world, Kind::Manager)
                           : NewObject(world, Kind::Properties, operation->session);
    made->count = sessionsNow;
    made->current = currentNow;
    *result = &made->primary;
    return winrtOk;
}

HRESULT WINAPI GetBooleanResults(void* self, WinrtBoolean* result) {
    FakeObject* operation = Me(self);
    FakeWorldLock lock(*operation->world);
    const HRESULT ready = ResultsReady(operation);
    if (ready != winrtOk) return ready;
    *result = operation->answer;
    return winrtOk;
}

constexpr WinrtAsyncInfoVtbl asyncInfoVtbl = {inspectable, GetId, GetStatus, GetErrorCode, Cancel, Close};
constexpr WinrtAsyncObjectOperationVtbl objectOperationVtbl = {inspectable, PutCompleted, GetCompleted,
                                                               GetObjectResults};
constexpr WinrtAsyncBooleanOperationVtbl booleanOperationVtbl = {inspectable, PutCompleted, GetCompleted,
                                                                 GetBooleanResults};

// --- The manager and its vector of sessions ---

// The session at a position: its living object, or a new one.
FakeObject* SessionObject(FakeMediaWorld* world, int position) {
    const bool identified = position >= 0 && position < fakeSessionIdentities;
    if (identified) {
        IdentityLock lock(world);
        FakeObject* live = static_cast<FakeObject*>(world->liveSessions[position]);
        if (live != nullptr && !Stale(live)) {
            live->references.fetch_add(1);
            return live;
        }
    }
    FakeObject* made = NewObject(world, Kind::Session, position);
    if (identified) {
        IdentityLock lock(world);
        const FakeObject* live = static_cast<FakeObject*>(world->liveSessions[position]);
        if (live == nullptr || Stale(live)) world->liveSessions[position] = made;
    }
    return made;
}

HRESULT WINAPI GetCurrentSession(void* self, MediaSession** session) {
    if (session == nullptr) return winrtInvalidPointer;
    *session = nullptr;
    FakeMediaWorld* world = Me(self)->world;
    BeforeRead(world);
    if (Stale(Me(self))) return rpcServerUnavailable;
    int current;
    {
        FakeWorldLock lock(*world);
        if (!WinrtSucceeded(world->currentSessionResult)) return world->currentSessionResult;
        current = world->managersFrozen ? Me(self)->current : world->currentSession;
        if (current < 0 || static_cast<std::size_t>(current) >= world->sessions.size()) return winrtOk;
    }
    return HandOut(SessionObject(world, current), session);
}

HRESULT WINAPI GetSessions(void* self, WinrtObjectVectorView** sessions) {
    if (sessions == nullptr) return winrtInvalidPointer;
    *sessions = nullptr;
    FakeMediaWorld* world = Me(self)->world;
    BeforeRead(world);
    if (Stale(Me(self))) return rpcServerUnavailable;
    std::uint32_t count;
    {
        FakeWorldLock lock(*world);
        if (!WinrtSucceeded(world->sessionsResult)) return world->sessionsResult;
        count = static_cast<std::uint32_t>(world->sessions.size());
        if (world->managersFrozen && Me(self)->count < count) count = Me(self)->count;
    }
    FakeObject* vector = NewObject(world, Kind::SessionVector);
    vector->count = count;
    return HandOut(vector, sessions);
}

HRESULT WINAPI AddHandler(void*, void*, std::int64_t* token) {
    *token = 1;
    return winrtOk;
}

HRESULT WINAPI RemoveHandler(void*, std::int64_t) {
    return winrtOk;
}

constexpr MediaSessionManagerVtbl managerVtbl = {inspectable,   GetCurrentSession, GetSessions,  AddHandler,
                                                 RemoveHandler, AddHandler,        RemoveHandler};

HRESULT WINAPI SessionAt(void* self, std::uint32_t index, void** item) {
    if (item == nullptr) return winrtInvalidPointer;
    *item = nullptr;
    FakeObject* vector = Me(self);
    if (index >= vector->count) return winrtBounds;
    *item = &SessionObject(vector->world, static_cast<int>(index))->primary;
    return winrtOk;
}

HRESULT WINAPI VectorSize(void* self, std::uint32_t* size) {
    *size = Me(self)->count;
    return winrtOk;
}

HRESULT WINAPI SessionIndexOf(void* self, void* item, std::uint32_t* index, WinrtBoolean* found) {
    FakeObject* vector = Me(self);
    const FakeObject* wanted = item != nullptr ? Me(item) : nullptr;
    *index = 0;
    *found = wanted != nullptr && wanted->kind == Kind::Session && wanted->world == vector->world &&
             static_cast<std::uint32_t>(wanted->session) < vector->count;
    if (*found) *index = static_cast<std::uint32_t>(wanted->session);
    return winrtOk;
}

HRESULT WINAPI SessionsMany(void* self, std::uint32_t start, std::uint32_t capacity, void** items,
                            std::uint32_t* actual) {
    FakeObject* vector = Me(self);
    *actual = 0;
    if (start > vector->count) return winrtBounds;
    for (std::uint32_t i = start; i < vector->count && *actual < capacity; ++i, ++*actual)
        items[*actual] = &SessionObject(vector->world, static_cast<int>(i))->primary;
    return winrtOk;
}

constexpr WinrtObjectVectorViewVtbl sessionVectorVtbl = {inspectable, SessionAt, VectorSize, SessionIndexOf,
                                                         SessionsMany};

// --- Sessions ---

// Reads a value of the object's session under the lock; fails once the session is gone.
template <typename Value, typename Read>
HRESULT ReadSession(void* self, Value* value, Read read) {
    FakeObject* object = Me(self);
    if (Stale(object)) return rpcServerUnavailable;
    FakeWorldLock lock(*object->world);
    const FakeSession* session = SessionOf(object);
    if (session == nullptr) return winrtFailed;
    return read(*session, value);
}

template <typename Read>
HRESULT ReadSessionText(void* self, HSTRING* text, Read read) {
    if (text == nullptr) return winrtInvalidPointer;
    *text = nullptr;
    FakeText copy;
    HRESULT result =
        ReadSession(self, &copy, [&](const FakeSession& session, FakeText* out) { return read(session, out); });
    if (!WinrtSucceeded(result)) return result;
    return MakeString(Me(self)->world, copy, text);
}

HRESULT WINAPI AppId(void* self, HSTRING* appId) {
    return ReadSessionText(self, appId, [](const FakeSession& session, FakeText* out) {
        *out = session.appId;
        return session.appIdResult;
    });
}

HRESULT WINAPI TryGetMediaProperties(void* self, WinrtAsyncObjectOperation** operation) {
    if (operation == nullptr) return winrtInvalidPointer;
    *operation = nullptr;
    FakeOperationScript script;
    HRESULT result = ReadSession(self, &script, [](const FakeSession& session, FakeOperationScript* out) {
        *out = session.propertiesOperation;
        return winrtOk;
    });
    if (!WinrtSucceeded(result)) return result;
    FakeObject* made;
    NewOperation(Me(self)->world, Kind::PropertiesOperation, script, &made);
    made->session = Me(self)->session;
    return HandOut(made, operation);
}

// The timeline and playback info are read when asked, like the session itself.
template <Kind kind, typename Interface>
HRESULT WINAPI SessionPart(void* self, Interface** part) {
    if (part == nullptr) return winrtInvalidPointer;
    *part = nullptr;
    HRESULT partResult;
    std::int64_t stallMs = 0;
    HRESULT result = ReadSession(self, &partResult, [&stallMs](const FakeSession& session, HRESULT* out) {
        *out = kind == Kind::Timeline ? session.timelineResult : session.playbackInfoResult;
        stallMs = session.playbackInfoStallMs;
        return winrtOk;
    });
    if (!WinrtSucceeded(result)) return result;
    if (kind == Kind::PlaybackInfo) Stall(Me(self)->world, stallMs);
    if (!WinrtSucceeded(partResult)) return partResult;
    return HandOut(NewObject(Me(self)->world, kind, Me(self)->session), part);
}

// Logs the request with its value and answers as the world says the app does.
HRESULT Request(void* self, FakeControl control, std::int64_t value, double rate,
                WinrtAsyncBooleanOperation** operation) {
    if (operation == nullptr) return winrtInvalidPointer;
    *operation = nullptr;
    FakeObject* object = Me(self);
    FakeMediaWorld* world = object->world;
    FakeOperationScript script;
    WinrtBoolean answer;
    const FakeControlRequest request = {object->session, control, value, rate};
    if (Stale(object)) return rpcServerUnavailable;
    {
        FakeWorldLock lock(*world);
        const FakeSession* session = SessionOf(object);
        if (session == nullptr) return winrtFailed;
        world->requests.push_back(request);
        script = session->controlOperation;
        answer = session->accepts[static_cast<int>(control)] ? 1 : 0;
    }
    if (world->afterRequest != nullptr) world->afterRequest(world, request);
    FakeObject* made;
    NewOperation(world, Kind::BooleanOperation, script, &made);
    made->answer = answer;
    return HandOut(made, operation);
}

template <FakeControl control>
HRESULT WINAPI TryControl(void* self, WinrtAsyncBooleanOperation** operation) {
    return Request(self, control, 0, 0, operation);
}

HRESULT WINAPI TryAutoRepeat(void* self, std::int32_t mode, WinrtAsyncBooleanOperation** operation) {
    return Request(self, FakeControl::AutoRepeat, mode, 0, operation);
}

HRESULT WINAPI TryRate(void* self, double rate, WinrtAsyncBooleanOperation** operation) {
    return Request(self, FakeControl::PlaybackRate, 0, rate, operation);
}

HRESULT WINAPI TryShuffle(void* self, WinrtBoolean active, WinrtAsyncBooleanOperation** operation) {
    return Request(self, FakeControl::Shuffle, active, 0, operation);
}

HRESULT WINAPI TryPosition(void* self, std::int64_t ticks, WinrtAsyncBooleanOperation** operation) {
    return Request(self, FakeControl::Position, ticks, 0, operation);
}

constexpr MediaSessionVtbl sessionVtbl = {
    inspectable,
    AppId,
    TryGetMediaProperties,
    SessionPart<Kind::Timeline, MediaTimeline>,
    SessionPart<Kind::PlaybackInfo, MediaPlaybackInfo>,
    TryControl<FakeControl::Play>,
    TryControl<FakeControl::Pause>,
    TryControl<FakeControl::Stop>,
    TryControl<FakeControl::Record>,
    TryControl<FakeControl::FastForward>,
    TryControl<FakeControl::Rewind>,
    TryControl<FakeControl::Next>,
    TryControl<FakeControl::Previous>,
    TryControl<FakeControl::ChannelUp>,
    TryControl<FakeControl::ChannelDown>,
    TryControl<FakeControl::TogglePlayPause>,
    TryAutoRepeat,
    TryRate,
    TryShuffle,
    TryPosition,
    AddHandler,
    RemoveHandler,
    AddHandler,
    RemoveHandler,
    AddHandler,
    RemoveHandler,
};

// --- Media properties ---

template <FakeText FakeSession::*field>
HRESULT WINAPI PropertyText(void* self, HSTRING* text) {
    return ReadSessionText(self, text, [](const FakeSession& session, FakeText* out) {
        *out = session.*field;
        return winrtOk;
    });
}

template <typename Value, Value FakeSession::*field>
HRESULT WINAPI SessionValue(void* self, Value* value) {
    if (value == nullptr) return winrtInvalidPointer;
    return ReadSession(self, value, [](const FakeSession& session, Value* out) {
        *out = session.*field;
        return winrtOk;
    });
}

HRESULT WINAPI Genres(void* self, WinrtStringVectorView** genres) {
    if (genres == nullptr) return winrtInvalidPointer;
    *genres = nullptr;
    std::vector<FakeText> copy;
    HRESULT result = ReadSession(self, &copy, [](const FakeSession& session, std::vector<FakeText>* out) {
        *out = session.genres;
        return winrtOk;
    });
    if (!WinrtSucceeded(result)) return result;
    FakeObject* vector = NewObject(Me(self)->world, Kind::GenreVector);
    vector->texts = copy;
    vector->count = static_cast<std::uint32_t>(copy.size());
    return HandOut(vector, genres);
}

// A reference with a value, or null, as the session's flag says.
template <Kind kind, typename Interface, typename Value>
HRESULT Reference(void* self, Interface** reference, bool FakeSession::*has, Value FakeSession::*field) {
    if (reference == nullptr) return winrtInvalidPointer;
    *reference = nullptr;
    struct Read {
        bool has;
        Value value;
    } read{};
    HRESULT result = ReadSession(self, &read, [&](const FakeSession& session, Read* out) {
        *out = {session.*has, session.*field};
        return winrtOk;
    });
    if (!WinrtSucceeded(result) || !read.has) return result;
    FakeObject* made = NewObject(Me(self)->world, kind);
    made->int32Value = static_cast<std::int32_t>(read.value);
    made->doubleValue = static_cast<double>(read.value);
    return HandOut(made, reference);
}

HRESULT WINAPI PlaybackType(void* self, WinrtInt32Reference** type) {
    return Reference<Kind::Int32Reference>(self, type, &FakeSession::hasPlaybackType, &FakeSession::playbackType);
}

HRESULT WINAPI Thumbnail(void*, WinrtInspectable** thumbnail) {
    *thumbnail = nullptr;
    return winrtOk;
}

constexpr MediaPropertiesVtbl propertiesVtbl = {
    inspectable,
    PropertyText<&FakeSession::title>,
    PropertyText<&FakeSession::subtitle>,
    PropertyText<&FakeSession::albumArtist>,
    PropertyText<&FakeSession::artist>,
    PropertyText<&FakeSession::albumTitle>,
    SessionValue<std::int32_t, &FakeSession::trackNumber>,
    Genres,
    SessionValue<std::int32_t, &FakeSession::albumTrackCount>,
    PlaybackType,
    Thumbnail,
};

HRESULT WINAPI GenreAt(void* self, std::uint32_t index, HSTRING* item) {
    FakeObject* vector = Me(self);
    *item = nullptr;
    if (index >= vector->count) return winrtBounds;
    return MakeString(vector->world, vector->texts[index], item);
}

HRESULT WINAPI GenreIndexOf(void*, HSTRING, std::uint32_t* index, WinrtBoolean* found) {
    *index = 0;
    *found = 0;
    return winrtNotImplemented;
}

HRESULT WINAPI GenresMany(void* self, std::uint32_t start, std::uint32_t capacity, HSTRING* items,
                          std::uint32_t* actual) {
    FakeObject* vector = Me(self);
    *actual = 0;
    if (start > vector->count) return winrtBounds;
    for (std::uint32_t i = start; i < vector->count && *actual < capacity; ++i, ++*actual) {
        const HRESULT made = MakeString(vector->world, vector->texts[i], &items[*actual]);
        if (!WinrtSucceeded(made)) return made;
    }
    return winrtOk;
}

constexpr WinrtStringVectorViewVtbl genreVectorVtbl = {inspectable, GenreAt, VectorSize, GenreIndexOf, GenresMany};

// --- Timeline, playback info, controls ---

constexpr MediaTimelineVtbl timelineVtbl = {
    inspectable,
    SessionValue<std::int64_t, &FakeSession::startTicks>,
    SessionValue<std::int64_t, &FakeSession::endTicks>,
    SessionValue<std::int64_t, &FakeSession::minSeekTicks>,
    SessionValue<std::int64_t, &FakeSession::maxSeekTicks>,
    SessionValue<std::int64_t, &FakeSession::positionTicks>,
    SessionValue<std::int64_t, &FakeSession::lastUpdatedFileTime>,
};

HRESULT WINAPI RepeatMode(void* self, WinrtInt32Reference** mode) {
    return Reference<Kind::Int32Reference>(self, mode, &FakeSession::hasRepeatMode, &FakeSession::repeatMode);
}

HRESULT WINAPI Rate(void* self, WinrtDoubleReference** rate) {
    return Reference<Kind::DoubleReference>(self, rate, &FakeSession::hasRate, &FakeSession::rate);
}

HRESULT WINAPI Shuffle(void* self, WinrtBooleanReference** active) {
    return Reference<Kind::BooleanReference>(self, active, &FakeSession::hasShuffle, &FakeSession::shuffleActive);
}

constexpr MediaPlaybackInfoVtbl playbackInfoVtbl = {
    inspectable,
    SessionPart<Kind::Controls, MediaPlaybackControls>,
    SessionValue<std::int32_t, &FakeSession::status>,
    PlaybackType,
    RepeatMode,
    Rate,
    Shuffle,
};

template <FakeControl control>
HRESULT WINAPI ControlEnabled(void* self, WinrtBoolean* enabled) {
    if (enabled == nullptr) return winrtInvalidPointer;
    return ReadSession(self, enabled, [](const FakeSession& session, WinrtBoolean* out) {
        *out = session.enabled[static_cast<int>(control)] ? 1 : 0;
        return winrtOk;
    });
}

constexpr MediaPlaybackControlsVtbl controlsVtbl = {
    inspectable,
    ControlEnabled<FakeControl::Play>,
    ControlEnabled<FakeControl::Pause>,
    ControlEnabled<FakeControl::Stop>,
    ControlEnabled<FakeControl::Record>,
    ControlEnabled<FakeControl::FastForward>,
    ControlEnabled<FakeControl::Rewind>,
    ControlEnabled<FakeControl::Next>,
    ControlEnabled<FakeControl::Previous>,
    ControlEnabled<FakeControl::ChannelUp>,
    ControlEnabled<FakeControl::ChannelDown>,
    ControlEnabled<FakeControl::TogglePlayPause>,
    ControlEnabled<FakeControl::Shuffle>,
    ControlEnabled<FakeControl::AutoRepeat>,
    ControlEnabled<FakeControl::PlaybackRate>,
    ControlEnabled<FakeControl::Position>,
};

// --- References ---

HRESULT WINAPI Int32Value(void* self, std::int32_t* value) {
    *value = Me(self)->int32Value;
    return winrtOk;
}

HRESULT WINAPI DoubleValue(void* self, double* value) {
    *value = Me(self)->doubleValue;
    return winrtOk;
}

HRESULT WINAPI BooleanValue(void* self, WinrtBoolean* value) {
    *value = Me(self)->int32Value != 0 ? 1 : 0;
    return winrtOk;
}

constexpr WinrtInt32ReferenceVtbl int32ReferenceVtbl = {inspectable, Int32Value};
constexpr WinrtDoubleReferenceVtbl doubleReferenceVtbl = {inspectable, DoubleValue};
constexpr WinrtBooleanReferenceVtbl booleanReferenceVtbl = {inspectable, BooleanValue};

const void* VtableOf(Kind kind) {
    switch (kind) {
    case Kind::Factory: return &staticsVtbl;
    case Kind::Manager: return &managerVtbl;
    case Kind::ManagerOperation:
    case Kind::PropertiesOperation: return &objectOperationVtbl;
    case Kind::BooleanOperation: return &booleanOperationVtbl;
    case Kind::SessionVector: return &sessionVectorVtbl;
    case Kind::Session: return &sessionVtbl;
    case Kind::Properties: return &propertiesVtbl;
    case Kind::GenreVector: return &genreVectorVtbl;
    case Kind::Timeline: return &timelineVtbl;
    case Kind::PlaybackInfo: return &playbackInfoVtbl;
    case Kind::Controls: return &controlsVtbl;
    case Kind::Int32Reference: return &int32ReferenceVtbl;
    case Kind::DoubleReference: return &doubleReferenceVtbl;
    case Kind::BooleanReference: return &booleanReferenceVtbl;
    }
    return nullptr;
}

const void* SecondVtableOf(Kind kind) {
    if (kind == Kind::Factory) return &activationFactoryVtbl;
    if (kind == Kind::ManagerOperation || kind == Kind::PropertiesOperation || kind == Kind::BooleanOperation)
        return &asyncInfoVtbl;
    return nullptr;
}

}  // namespace

const char* FakeControlName(FakeControl control) {
    static const char* const names[fakeControlCount] = {
        "Play",       "Pause",        "Stop",      "Record",      "FastForward",     "Rewind",
        "Next",       "Previous",     "ChannelUp", "ChannelDown", "TogglePlayPause", "Shuffle",
        "AutoRepeat", "PlaybackRate", "Position"};
    return names[static_cast<int>(control)];
}

FakeWorldLock::FakeWorldLock(FakeMediaWorld& world) : world(world) {
    while (world.lock.test_and_set(std::memory_order_acquire)) {
    }
}

FakeWorldLock::~FakeWorldLock() {
    world.lock.clear(std::memory_order_release);
}

HRESULT FakeGetActivationFactory(FakeMediaWorld* world, const GUID* iid, void** factory) {
    if (factory == nullptr) return winrtInvalidPointer;
    *factory = nullptr;
    std::int64_t stallMs;
    {
        FakeWorldLock lock(*world);
        stallMs = world->activationStallMs;
    }
    Stall(world, stallMs);
    FakeObject* made = NewObject(world, Kind::Factory);
    const HRESULT result = QueryInterface(&made->primary, iid, factory);
    Release(&made->primary);
    return result;
}

// --- Real apps' profiles ---

namespace {

constexpr std::int64_t profileTicksPerMs = 10000;

// A literal as the platform's WCHAR text (wchar_t on Windows).
FakeText Wide(const char16_t* text) {
    FakeText wide;
    for (; *text != 0; ++text) wide += static_cast<WCHAR>(*text);
    return wide;
}

struct AppProfile {
    const char* name;
    void (*make)(FakeSession& session, std::int64_t nowFileTime);
};

// A track of lengthMs from 0, positionMs in as of stampedAt (a FILETIME).
void Timeline(FakeSession& session, std::int64_t lengthMs, std::int64_t positionMs, std::int64_t stampedAt) {
    session.endTicks = lengthMs * profileTicksPerMs;
    session.positionTicks = positionMs * profileTicksPerMs;
    session.lastUpdatedFileTime = stampedAt;
}

const AppProfile appProfiles[] = {
    // Firefox for a page that sets metadata but no position state: Gecko's
    // WindowsSMTCProvider (widget/windows) then publishes StartTime, EndTime and Position
    // as 0, stamped when it sets them. The id is the hash of its default folder.
    {"firefox-no-position",
     [](FakeSession& session, std::int64_t now) {
         session.appId = Wide(u"308046B0AF4A39CB");
         session.status = mediaStatusPlaying;
         session.title = Wide(u"Harbour Lights (live)");
         session.artist = Wide(u"Marla Quinn");
         session.lastUpdatedFileTime = now;
     }},
    // TIDAL gives a duration of 0 (keifufu/WebNowPlaying-Rainmeter#3) and no album
    // (ungive/discord-music-presence#211); its id is not confirmed.
    {"tidal",
     [](FakeSession& session, std::int64_t now) {
         session.appId = Wide(u"TIDAL.exe");
         session.status = mediaStatusPlaying;
         session.title = Wide(u"Slow Tide");
         session.artist = Wide(u"Marla Quinn");
         Timeline(session, 0, 42000, now - 3000 * profileTicksPerMs);
     }},
    // Apple Music for Windows puts "Artist — Album" into its one artist field and gives no
    // album, as the trackers of the apps that read these sessions report; its id is from
    // ungive/discord-music-presence#20.
    {"apple-music",
     [](FakeSession& session, std::int64_t now) {
         session.appId = Wide(u"AppleInc.AppleMusicWin_nzyj5cx40ttqa!App");
         session.status = mediaStatusPlaying;
         session.title = Wide(u"Waiting For Love");
         session.artist = Wide(u"Avicii \u2014 AV\u012aCI (01)");
         session.trackNumber = 2;
         Timeline(session, 230000, 30000, now);
     }},
    // An app that leaves the artist empty and fills the album artist. The public sources
    // name no app; the nearest is the players that sometimes give no artist in the
    // supported-media-players list of ungive/discord-music-presence.
    {"album-artist-only",
     [](FakeSession& session, std::int64_t now) {
         session.appId = Wide(u"Tideplayer.exe");
         session.status = mediaStatusPlaying;
         session.title = Wide(u"Slow Tide");
         session.albumArtist = Wide(u"Marla Quinn");
         session.albumTitle = Wide(u"Tidewater");
         session.trackNumber = 3;
         Timeline(session, 200000, 10000, now);
     }},
    // A Spotify ad as the tools that read Spotify's session tell it from a track: no
    // album and track number 0 (reported by readers of these sessions; not confirmed
    // first-hand).
    {"spotify-ad",
     [](FakeSession& session, std::int64_t now) {
         session.appId = Wide(u"Spotify.exe");
         session.status = mediaStatusPlaying;
         session.title = Wide(u"Advertisement");
         session.artist = Wide(u"Spotify");
         Timeline(session, 30000, 5000, now);
     }},
    // A browser tab without page metadata: Chromium's system_media_controls_notifier
    // gives the page's title and its site as the artist, and previous and next are off
    // (boreq/eggplant#37).
    {"chrome-no-metadata",
     [](FakeSession& session, std::int64_t) {
         session.appId = Wide(u"Chrome");
         session.status = mediaStatusPlaying;
         session.title = Wide(u"Harbour Lights - live at the pier");
         session.artist = Wide(u"video.example.com");
         session.enabled[static_cast<int>(FakeControl::Next)] = false;
         session.enabled[static_cast<int>(FakeControl::Previous)] = false;
     }},
};

}  // namespace

bool FakeAppProfile(const std::string& name, std::int64_t nowFileTime, FakeSession* session) {
    for (const AppProfile& profile : appProfiles) {
        if (name != profile.name) continue;
        *session = FakeSession();
        profile.make(*session, nowFileTime);
        return true;
    }
    return false;
}
