// The worker's media source: the manager and the sessions of the latest read, through
// the one reader of media/session_reader.h.
#include "media/media_source.h"
#include "media/session_reader.h"

namespace {

bool leaveApartment = false;  // RoInitialize succeeded here and is to be balanced
MediaSessionManager* manager = nullptr;
KeptSessions kept;  // of the latest read, for the controls

bool RequestManager(DWORD deadline) {
    WinrtReference<MediaSessionManagerStatics> statics;
    return WinrtSucceeded(ActivateMediaManagerStatics(statics.Put())) &&
           WinrtSucceeded(RequestMediaManager(statics.Get(), deadline, &manager));
}

}  // namespace

bool OpenMediaSource(DWORD deadline) {
    return LoadCombase() && EnterMultithreadedApartment(&leaveApartment) && RequestManager(deadline);
}

bool ReadMediaSessions(MediaSnapshot* into, DWORD deadline) {
    ReleaseKeptSessions(&kept);
    if (!ListMediaSessions(manager, &kept)) return false;
    ReadMediaSessionFields(kept.sessions, kept.count, into->sessions, deadline);
    into->count = kept.count;
    // Two sessions of one app (two browser windows) differ in the choice only when
    // neither plays, and then either is a fair answer.
    into->current = IndexOfApp(into->sessions, into->count, kept.currentApp);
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
    if (session < 0 || static_cast<std::size_t>(session) >= kept.count) return -1;
    MediaSession* target = kept.sessions[session];
    WinrtAsyncBooleanOperation* operation = nullptr;
    HRESULT asked = control == MediaControl::SeekTo
                        ? target->vtbl->TryChangePlaybackPositionAsync(target, positionTicks, &operation)
                        : (target->vtbl->*requests[static_cast<int>(control)])(target, &operation);
    if (!WinrtSucceeded(asked)) return -1;
    WatchedOperation watched;
    WatchOperation(operation, iidCompletedHandlerOfBoolean, &watched);
    WinrtBoolean accepted = 0;
    if (!AwaitResults<WinrtAsyncBooleanOperation>(watched, deadline, &accepted)) return -1;
    return accepted ? 1 : 0;
}

void CloseMediaSource() {
    ReleaseKeptSessions(&kept);
    ReleaseWinrtObject(manager);
    manager = nullptr;
    if (leaveApartment) combase.RoUninitialize();
    leaveApartment = false;
    FreeCombase();
}
