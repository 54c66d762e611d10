// The worker's media source: the manager and the sessions of the latest read, through
// the one reader of media/session_reader.h.
//
// The manager is renewed, since one manager is not good for the worker's whole life: one
// may keep giving the sessions as they were when it was made (C++/WinRT issue 1310),
// and once the media service restarts, it and every session it gave fail as a call to a
// server that is gone. So a read asks for a new manager at once after such a failure
// (at most once in renewalAfterFailureMs while they go on), and before it reads from a
// manager older than managerLifeMs. Only reads renew, and only calls ask for reads.
#include "media/media_source.h"
#include "media/session_reader.h"

#include <utility>

namespace {

constexpr DWORD managerLifeMs = 30000;
constexpr DWORD renewalAfterFailureMs = 10000;

bool leaveApartment = false;  // RoInitialize succeeded here and is to be balanced
WinrtKeptReference<MediaSessionManager> manager;
DWORD managerMadeAt;     // or last tried, where a renewal on age failed
bool managerFailed;      // it, or a session it gave, met a disconnection
bool renewedForFailure;  // the latest renewal was for a failure, at renewedAt
DWORD renewedAt;
KeptSessions kept;  // of the latest read, for the controls

bool RequestManager(DWORD deadline, WinrtReference<MediaSessionManager>& made) {
    WinrtReference<MediaSessionManagerStatics> statics;
    return WinrtSucceeded(ActivateMediaManagerStatics(statics.Put())) &&
           WinrtSucceeded(RequestMediaManager(statics.Get(), deadline, made.Put()));
}

// A new manager where the one held failed or is old. A failed one is dropped even when
// none comes in its place; an old one that can't be replaced serves on.
bool RenewManagerIfDue(DWORD deadline) {
    DWORD now = GetTickCount();
    bool failed = managerFailed || !manager;
    bool due =
        failed ? !renewedForFailure || now - renewedAt >= renewalAfterFailureMs : now - managerMadeAt >= managerLifeMs;
    if (!due) return false;
    WinrtReference<MediaSessionManager> fresh;
    bool made = RequestManager(deadline, fresh);
    TakeDisconnection();  // the request's own failure is its answer, not the new manager's
    managerMadeAt = GetTickCount();
    if (!made && !failed) return false;
    ReleaseKeptSessions(&kept);  // the old manager's
    manager = std::move(fresh);
    managerFailed = false;
    renewedForFailure = failed;
    renewedAt = now;
    return made;
}

bool ReadFromManager(MediaSnapshot* into, DWORD deadline) {
    ReleaseKeptSessions(&kept);
    TakeDisconnection();
    bool listed = manager && ListMediaSessions(manager.Get(), &kept);
    if (listed) ReadKeptSessionFields(kept, into->sessions, deadline);
    if (TakeDisconnection()) managerFailed = true;
    if (!listed) return false;
    into->count = kept.count;
    // Two sessions of one app (two browser windows) differ in the choice only when
    // neither plays, and then either is a fair answer.
    into->current = IndexOfApp(into->sessions, into->count, kept.currentApp);
    return true;
}

}  // namespace

bool OpenMediaSource(DWORD deadline) {
    // With no manager yet and no renewal before, the first is due at once; it is no
    // renewal for a failure, so the first failure after it renews at once too.
    bool opened = LoadCombase() && EnterMultithreadedApartment(&leaveApartment) && RenewManagerIfDue(deadline);
    renewedForFailure = false;
    return opened;
}

bool ReadMediaSessions(MediaSnapshot* into, DWORD deadline) {
    RenewManagerIfDue(deadline);
    bool read = ReadFromManager(into, deadline);
    // A failure met in this read: the same call answers from the new manager.
    if (managerFailed && RenewManagerIfDue(deadline)) read = ReadFromManager(into, deadline);
    return read;
}

int RunMediaControl(int session, MediaControl control, std::int64_t positionTicks, DWORD deadline) {
    typedef HRESULT(WINAPI * ControlRequest)(void* self, WinrtAsyncBooleanOperation** operation);
    // By MediaControl, but for SeekTo, which takes the position.
    static const ControlRequest MediaSessionVtbl::*const requests[] = {
        &MediaSessionVtbl::TryPlayAsync,
        &MediaSessionVtbl::TryPauseAsync,
        &MediaSessionVtbl::TryTogglePlayPauseAsync,
        &MediaSessionVtbl::TryStopAsync,
        &MediaSessionVtbl::TrySkipNextAsync,
        &MediaSessionVtbl::TrySkipPreviousAsync,
    };
    if (session < 0 || static_cast<std::size_t>(session) >= kept.count) return -1;
    MediaSession* target = kept.sessions[session].Get();
    WinrtAsyncBooleanOperation* operation = nullptr;
    HRESULT asked = control == MediaControl::SeekTo
                        ? target->vtbl->TryChangePlaybackPositionAsync(target, positionTicks, &operation)
                        : (target->vtbl->*requests[static_cast<int>(control)])(target, &operation);
    if (IsDisconnection(asked)) managerFailed = true;
    if (!WinrtSucceeded(asked)) return -1;
    WatchedOperation watched;
    WatchOperation(operation, iidCompletedHandlerOfBoolean, &watched);
    WinrtBoolean accepted = 0;
    if (!AwaitResults<WinrtAsyncBooleanOperation>(watched, deadline, &accepted)) return -1;
    return accepted ? 1 : 0;
}

void CloseMediaSource() {
    ReleaseKeptSessions(&kept);
    manager.Release();
    TakeDisconnection();
    managerFailed = false;
    if (leaveApartment) combase.RoUninitialize();
    leaveApartment = false;
    FreeCombase();
}
