// The system's media sessions (Windows.Media.Control) at the binary interface: our own
// declarations of the interface IDs, the vtables slot by slot, the enum values and the
// combase functions that are loaded at run time. The toolchain has no header for this
// namespace. Every slot lies where Microsoft's metadata puts it; tests/platform/winrt_abi_test.cpp
// holds each IID and slot used here to the published values.
//
// Conventions: every method is stdcall and returns an HRESULT; "self" is the interface
// pointer; an out interface pointer is AddRef'd for the caller. A WinRT Boolean is one
// byte. TimeSpan and DateTime are INT64 counts of 100 ns (DateTime from 1601-01-01 UTC,
// as a FILETIME).
#pragma once

#include "platform/platform.h"

#include <cstddef>
#include <cstdint>

// A string of the Windows Runtime: a handle; null is the empty string.
typedef struct WinrtStringHandle* HSTRING;
typedef std::uint8_t WinrtBoolean;
static_assert(sizeof(WinrtBoolean) == 1, "a WinRT Boolean is one byte");

// Room for the header that WindowsCreateStringReference fills in (20 bytes on i686,
// 24 on x86-64), with some to spare.
struct WinrtStringHeader {
    void* reserved[6];
};

constexpr HRESULT WinrtError(std::uint32_t code) {
    return static_cast<HRESULT>(static_cast<std::int32_t>(code));
}
constexpr HRESULT winrtOk = 0;
constexpr HRESULT winrtFalse = 1;
constexpr HRESULT winrtNotImplemented = WinrtError(0x80004001u);
constexpr HRESULT winrtNoInterface = WinrtError(0x80004002u);
constexpr HRESULT winrtInvalidPointer = WinrtError(0x80004003u);
constexpr HRESULT winrtFailed = WinrtError(0x80004005u);
constexpr HRESULT winrtOutOfMemory = WinrtError(0x8007000Eu);
constexpr HRESULT winrtBounds = WinrtError(0x8000000Bu);              // past the end of a vector
constexpr HRESULT winrtIllegalMethodCall = WinrtError(0x8000000Eu);   // e.g. GetResults before completion
constexpr HRESULT winrtChangedMode = WinrtError(0x80010106u);         // the thread is already in another apartment
constexpr HRESULT winrtClassNotRegistered = WinrtError(0x80040154u);  // no such activatable class
constexpr HRESULT winrtRegistryReadFailed = WinrtError(0x80040150u);  // the class's key names no DLL
// A call through a proxy whose server process is gone: the objects it gave are dead.
constexpr HRESULT rpcServerUnavailable = WinrtError(0x800706BAu);  // RPC_S_SERVER_UNAVAILABLE
constexpr HRESULT rpcCallFailed = WinrtError(0x800706BEu);         // RPC_S_CALL_FAILED
constexpr HRESULT rpcDisconnected = WinrtError(0x80010108u);       // RPC_E_DISCONNECTED
constexpr HRESULT rpcServerDied = WinrtError(0x80010012u);         // RPC_E_SERVER_DIED_DNE
constexpr bool WinrtSucceeded(HRESULT result) {
    return result >= 0;
}

// RoInitialize's apartments.
constexpr std::int32_t winrtSingleThreaded = 0;
constexpr std::int32_t winrtMultiThreaded = 1;

// AsyncStatus.
constexpr std::int32_t asyncStarted = 0;
constexpr std::int32_t asyncCompleted = 1;
constexpr std::int32_t asyncCanceled = 2;
constexpr std::int32_t asyncError = 3;

// GlobalSystemMediaTransportControlsSessionPlaybackStatus.
constexpr std::int32_t mediaStatusClosed = 0;
constexpr std::int32_t mediaStatusOpened = 1;
constexpr std::int32_t mediaStatusChanging = 2;
constexpr std::int32_t mediaStatusStopped = 3;
constexpr std::int32_t mediaStatusPlaying = 4;
constexpr std::int32_t mediaStatusPaused = 5;

// Windows.Media.MediaPlaybackType and MediaPlaybackAutoRepeatMode.
constexpr std::int32_t mediaTypeUnknown = 0;
constexpr std::int32_t mediaTypeMusic = 1;
constexpr std::int32_t mediaTypeVideo = 2;
constexpr std::int32_t mediaTypeImage = 3;
constexpr std::int32_t mediaRepeatNone = 0;
constexpr std::int32_t mediaRepeatTrack = 1;
constexpr std::int32_t mediaRepeatList = 2;

// The one class that is activated; the others come from its methods.
constexpr char mediaSessionManagerClassName[] =
    "Windows.Media.Control.GlobalSystemMediaTransportControlsSessionManager";

// A zero-terminated ASCII text as UTF-16 units, made at compile time (the two platforms
// spell wide literals differently).
template <std::size_t units>
struct WinrtWideText {
    WCHAR text[units];
};
template <std::size_t units>
constexpr WinrtWideText<units> WinrtWidened(const char (&ascii)[units]) {
    WinrtWideText<units> wide{};
    for (std::size_t i = 0; i < units; ++i) wide.text[i] = static_cast<WCHAR>(ascii[i]);
    return wide;
}
constexpr auto mediaSessionManagerClassNameWide = WinrtWidened(mediaSessionManagerClassName);
constexpr std::uint32_t mediaSessionManagerClassNameLength = sizeof mediaSessionManagerClassName - 1;

// Interface IDs: the Foundation interfaces, the media classes' interfaces, and the
// parameterised instances (each computed from its signature by the UUID v5 rule).
constexpr GUID iidUnknown = {0x00000000, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr GUID iidAgileObject = {0x94ea2b94, 0xe9cc, 0x49e0, {0xc0, 0xff, 0xee, 0x64, 0xca, 0x8f, 0x5b, 0x90}};
constexpr GUID iidInspectable = {0xaf86e2e0, 0xb12d, 0x4c6a, {0x9c, 0x5a, 0xd7, 0xaa, 0x65, 0x10, 0x1e, 0x90}};
constexpr GUID iidActivationFactory = {0x00000035, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr GUID iidAsyncInfo = {0x00000036, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

constexpr GUID iidMediaSessionManagerStatics = {
    0x2050c4ee, 0x11a0, 0x57de, {0xae, 0xd7, 0xc9, 0x7c, 0x70, 0x33, 0x82, 0x45}};
constexpr GUID iidMediaSessionManager = {0xcace8eac, 0xe86e, 0x504a, {0xab, 0x31, 0x5f, 0xf8, 0xff, 0x1b, 0xce, 0x49}};
constexpr GUID iidMediaSession = {0x7148c835, 0x9b14, 0x5ae2, {0xab, 0x85, 0xdc, 0x9b, 0x1c, 0x14, 0xe1, 0xa8}};
constexpr GUID iidMediaProperties = {0x68856cf6, 0xadb4, 0x54b2, {0xac, 0x16, 0x05, 0x83, 0x79, 0x07, 0xac, 0xb6}};
constexpr GUID iidMediaTimeline = {0xede34136, 0x6f25, 0x588d, {0x8e, 0xcf, 0xea, 0x5b, 0x67, 0x35, 0xaa, 0xa5}};
constexpr GUID iidMediaPlaybackInfo = {0x94b4b6cf, 0xe8ba, 0x51ad, {0x87, 0xa7, 0xc1, 0x0a, 0xde, 0x10, 0x61, 0x27}};
constexpr GUID iidMediaPlaybackControls = {
    0x6501a3e6, 0xbc7a, 0x503a, {0xbb, 0x1b, 0x68, 0xf1, 0x58, 0xf3, 0xfb, 0x03}};

constexpr GUID iidAsyncOperationOfManager = {
    0x3eec115e, 0x7346, 0x5c27, {0x8c, 0x5f, 0xda, 0x78, 0x51, 0x4a, 0x27, 0x7b}};
constexpr GUID iidAsyncOperationOfMediaProperties = {
    0xb185e6f3, 0xe0d8, 0x51cb, {0x91, 0x3f, 0xc9, 0x8d, 0x48, 0xc9, 0x3c, 0x46}};
constexpr GUID iidAsyncOperationOfBoolean = {
    0xcdb5efb3, 0x5788, 0x509d, {0x9b, 0xe1, 0x71, 0xcc, 0xb8, 0xa3, 0x36, 0x2a}};
constexpr GUID iidVectorViewOfSession = {0x9b2672da, 0x5088, 0x5a1d, {0xac, 0xd9, 0xa3, 0xfc, 0x5e, 0xf1, 0xcf, 0xa4}};
constexpr GUID iidVectorViewOfString = {0x2f13c006, 0xa03a, 0x5f69, {0xb0, 0x90, 0x75, 0xa4, 0x3e, 0x33, 0x42, 0x3e}};
constexpr GUID iidReferenceOfBoolean = {0x3c00fd60, 0x2950, 0x5939, {0xa2, 0x1a, 0x2d, 0x12, 0xc5, 0xa0, 0x1b, 0x8a}};
constexpr GUID iidReferenceOfDouble = {0x2f2d6c29, 0x5473, 0x5f3e, {0x92, 0xe7, 0x96, 0x57, 0x2b, 0xb9, 0x90, 0xe2}};
constexpr GUID iidReferenceOfRepeatMode = {
    0x50a7f41f, 0x58d5, 0x5c4d, {0x94, 0x75, 0x8d, 0xd1, 0xac, 0xd6, 0x58, 0x36}};
constexpr GUID iidReferenceOfPlaybackType = {
    0xe289f7d8, 0x6ba7, 0x50ab, {0x9f, 0x13, 0x6e, 0x4e, 0x51, 0xd1, 0x5c, 0xa4}};
constexpr GUID iidCompletedHandlerOfManager = {
    0x10f0074e, 0x923d, 0x5510, {0x8f, 0x4a, 0xdd, 0xe3, 0x77, 0x54, 0xca, 0x0e}};
constexpr GUID iidCompletedHandlerOfMediaProperties = {
    0x84593a3d, 0x951a, 0x55b6, {0x83, 0x53, 0x52, 0x05, 0xe5, 0x77, 0x79, 0x7b}};
constexpr GUID iidCompletedHandlerOfBoolean = {
    0xc1d3d1a2, 0xae17, 0x5a5f, {0xb5, 0xa2, 0xbd, 0xcc, 0x88, 0x44, 0x88, 0x9a}};

// Event handlers, for completeness: nothing here registers one.
constexpr GUID iidCurrentSessionChangedHandler = {
    0x228bd0ed, 0x1fa2, 0x5e9b, {0xa6, 0xec, 0x42, 0x56, 0x61, 0x73, 0x10, 0x3b}};
constexpr GUID iidSessionsChangedHandler = {
    0x2e2a8630, 0xdc8c, 0x530a, {0x97, 0x46, 0xbc, 0x98, 0x4d, 0x4b, 0x02, 0x9e}};
constexpr GUID iidMediaPropertiesChangedHandler = {
    0x0f2ce2b7, 0xafa7, 0x5ed0, {0x8c, 0xb6, 0x8c, 0x40, 0xcf, 0x9b, 0x3a, 0x5f}};
constexpr GUID iidPlaybackInfoChangedHandler = {
    0x2bdf1426, 0xd41f, 0x5896, {0x89, 0x7f, 0xef, 0xc0, 0xb0, 0xfa, 0x73, 0x92}};
constexpr GUID iidTimelinePropertiesChangedHandler = {
    0xe8bf62af, 0xfac1, 0x5fff, {0x90, 0x53, 0x0b, 0xf1, 0x91, 0xae, 0x77, 0x7e}};

constexpr bool SameGuid(const GUID& a, const GUID& b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i]) return false;
    return true;
}

// Slots 0-5, first in every vtable below but the completion handler's.
struct WinrtInspectableSlots {
    HRESULT(WINAPI* QueryInterface)(void* self, const GUID* iid, void** object);
    ULONG(WINAPI* AddRef)(void* self);
    ULONG(WINAPI* Release)(void* self);
    HRESULT(WINAPI* GetIids)(void* self, ULONG* count, GUID** iids);
    HRESULT(WINAPI* GetRuntimeClassName)(void* self, HSTRING* name);
    HRESULT(WINAPI* GetTrustLevel)(void* self, std::int32_t* level);
};

struct WinrtInspectable {
    const WinrtInspectableSlots* vtbl;
};

struct WinrtActivationFactoryVtbl {
    WinrtInspectableSlots inspectable;
    HRESULT(WINAPI* ActivateInstance)(void* self, WinrtInspectable** instance);
};
struct WinrtActivationFactory {
    const WinrtActivationFactoryVtbl* vtbl;
};

// A separate interface on every asynchronous operation, reached by QueryInterface.
struct WinrtAsyncInfoVtbl {
    WinrtInspectableSlots inspectable;
    HRESULT(WINAPI* get_Id)(void* self, std::uint32_t* id);
    HRESULT(WINAPI* get_Status)(void* self, std::int32_t* status);
    HRESULT(WINAPI* get_ErrorCode)(void* self, HRESULT* code);
    HRESULT(WINAPI* Cancel)(void* self);
    HRESULT(WINAPI* Close)(void* self);  // after GetResults, never while started
};
struct WinrtAsyncInfo {
    const WinrtAsyncInfoVtbl* vtbl;
};

// AsyncOperationCompletedHandler<T>: IUnknown, then Invoke at slot 3.
struct WinrtCompletedHandlerVtbl {
    HRESULT(WINAPI* QueryInterface)(void* self, const GUID* iid, void** object);
    ULONG(WINAPI* AddRef)(void* self);
    ULONG(WINAPI* Release)(void* self);
    HRESULT(WINAPI* Invoke)(void* self, void* operation, std::int32_t status);
};
struct WinrtCompletedHandler {
    const WinrtCompletedHandlerVtbl* vtbl;
};

// IAsyncOperation<Manager> and <MediaProperties>: the result is an interface pointer.
struct WinrtAsyncObjectOperationVtbl {
    WinrtInspectableSlots inspectable;
    HRESULT(WINAPI* put_Completed)(void* self, WinrtCompletedHandler* handler);
    HRESULT(WINAPI* get_Completed)(void* self, WinrtCompletedHandler** handler);
    HRESULT(WINAPI* GetResults)(void* self, void** result);
};
struct WinrtAsyncObjectOperation {
    const WinrtAsyncObjectOperationVtbl* vtbl;
};

// IAsyncOperation<Boolean>: the result is one byte.
struct WinrtAsyncBooleanOperationVtbl {
    WinrtInspectableSlots inspectable;
    HRESULT(WINAPI* put_Completed)(void* self, WinrtCompletedHandler* handler);
    HRESULT(WINAPI* get_Completed)(void* self, WinrtCompletedHandler** handler);
    HRESULT(WINAPI* GetResults)(void* self, WinrtBoolean* result);
};
struct WinrtAsyncBooleanOperation {
    const WinrtAsyncBooleanOperationVtbl* vtbl;
};

// IReference<T>, for the enums (INT32), Boolean (one byte) and Double. A getter that
// hands one out may hand out null, meaning no value.
struct WinrtInt32ReferenceVtbl {
    WinrtInspectableSlots inspectable;
    HRESULT(WINAPI* get_Value)(void* self, std::int32_t* value);
};
struct WinrtInt32Reference {
    const WinrtInt32ReferenceVtbl* vtbl;
};
struct WinrtBooleanReferenceVtbl {
    WinrtInspectableSlots inspectable;
    HRESULT(WINAPI* get_Value)(void* self, WinrtBoolean* value);
};
struct WinrtBooleanReference {
    const WinrtBooleanReferenceVtbl* vtbl;
};
struct WinrtDoubleReferenceVtbl {
    WinrtInspectableSlots inspectable;
    HRESULT(WINAPI* get_Value)(void* self, double* value);
};
struct WinrtDoubleReference {
    const WinrtDoubleReferenceVtbl* vtbl;
};

// IVectorView<Session>: the items are interface pointers.
struct WinrtObjectVectorViewVtbl {
    WinrtInspectableSlots inspectable;
    HRESULT(WINAPI* GetAt)(void* self, std::uint32_t index, void** item);  // winrtBounds past the end
    HRESULT(WINAPI* get_Size)(void* self, std::uint32_t* size);
    HRESULT(WINAPI* IndexOf)(void* self, void* item, std::uint32_t* index, WinrtBoolean* found);
    HRESULT(WINAPI* GetMany)
    (void* self, std::uint32_t start, std::uint32_t capacity, void** items, std::uint32_t* actual);
};
struct WinrtObjectVectorView {
    const WinrtObjectVectorViewVtbl* vtbl;
};

// IVectorView<String>.
struct WinrtStringVectorViewVtbl {
    WinrtInspectableSlots inspectable;
    HRESULT(WINAPI* GetAt)(void* self, std::uint32_t index, HSTRING* item);
    HRESULT(WINAPI* get_Size)(void* self, std::uint32_t* size);
    HRESULT(WINAPI* IndexOf)(void* self, HSTRING item, std::uint32_t* index, WinrtBoolean* found);
    HRESULT(WINAPI* GetMany)
    (void* self, std::uint32_t start, std::uint32_t capacity, HSTRING* items, std::uint32_t* actual);
};
struct WinrtStringVectorView {
    const WinrtStringVectorViewVtbl* vtbl;
};

// The manager's activation factory answers this.
struct MediaSessionManagerStaticsVtbl {
    WinrtInspectableSlots inspectable;
    HRESULT(WINAPI* RequestAsync)(void* self, WinrtAsyncObjectOperation** operation);
};
struct MediaSessionManagerStatics {
    const MediaSessionManagerStaticsVtbl* vtbl;
};

struct MediaSession;

// Event handlers are typed as void*: nothing here registers one.
struct MediaSessionManagerVtbl {
    WinrtInspectableSlots inspectable;
    HRESULT(WINAPI* GetCurrentSession)(void* self, MediaSession** session);  // null when there is none
    HRESULT(WINAPI* GetSessions)(void* self, WinrtObjectVectorView** sessions);
    HRESULT(WINAPI* add_CurrentSessionChanged)(void* self, void* handler, std::int64_t* token);
    HRESULT(WINAPI* remove_CurrentSessionChanged)(void* self, std::int64_t token);
    HRESULT(WINAPI* add_SessionsChanged)(void* self, void* handler, std::int64_t* token);
    HRESULT(WINAPI* remove_SessionsChanged)(void* self, std::int64_t token);
};
struct MediaSessionManager {
    const MediaSessionManagerVtbl* vtbl;
};

struct MediaTimeline;
struct MediaPlaybackInfo;

// The Try* requests answer whether the app accepted them, which is not that it did them.
struct MediaSessionVtbl {
    WinrtInspectableSlots inspectable;
    HRESULT(WINAPI* get_SourceAppUserModelId)(void* self, HSTRING* appId);
    HRESULT(WINAPI* TryGetMediaPropertiesAsync)(void* self, WinrtAsyncObjectOperation** operation);
    HRESULT(WINAPI* GetTimelineProperties)(void* self, MediaTimeline** timeline);
    HRESULT(WINAPI* GetPlaybackInfo)(void* self, MediaPlaybackInfo** playbackInfo);
    HRESULT(WINAPI* TryPlayAsync)(void* self, WinrtAsyncBooleanOperation** operation);
    HRESULT(WINAPI* TryPauseAsync)(void* self, WinrtAsyncBooleanOperation** operation);
    HRESULT(WINAPI* TryStopAsync)(void* self, WinrtAsyncBooleanOperation** operation);
    HRESULT(WINAPI* TryRecordAsync)(void* self, WinrtAsyncBooleanOperation** operation);
    HRESULT(WINAPI* TryFastForwardAsync)(void* self, WinrtAsyncBooleanOperation** operation);
    HRESULT(WINAPI* TryRewindAsync)(void* self, WinrtAsyncBooleanOperation** operation);
    HRESULT(WINAPI* TrySkipNextAsync)(void* self, WinrtAsyncBooleanOperation** operation);
    HRESULT(WINAPI* TrySkipPreviousAsync)(void* self, WinrtAsyncBooleanOperation** operation);
    HRESULT(WINAPI* TryChangeChannelUpAsync)(void* self, WinrtAsyncBooleanOperation** operation);
    HRESULT(WINAPI* TryChangeChannelDownAsync)(void* self, WinrtAsyncBooleanOperation** operation);
    HRESULT(WINAPI* TryTogglePlayPauseAsync)(void* self, WinrtAsyncBooleanOperation** operation);
    HRESULT(WINAPI* TryChangeAutoRepeatModeAsync)
    (void* self, std::int32_t mode, WinrtAsyncBooleanOperation** operation);
    HRESULT(WINAPI* TryChangePlaybackRateAsync)(void* self, double rate, WinrtAsyncBooleanOperation** operation);
    HRESULT(WINAPI* TryChangeShuffleActiveAsync)
    (void* self, WinrtBoolean active, WinrtAsyncBooleanOperation** operation);
    HRESULT(WINAPI* TryChangePlaybackPositionAsync)
    (void* self, std::int64_t positionTicks, WinrtAsyncBooleanOperation** operation);
    HRESULT(WINAPI* add_TimelinePropertiesChanged)(void* self, void* handler, std::int64_t* token);
    HRESULT(WINAPI* remove_TimelinePropertiesChanged)(void* self, std::int64_t token);
    HRESULT(WINAPI* add_PlaybackInfoChanged)(void* self, void* handler, std::int64_t* token);
    HRESULT(WINAPI* remove_PlaybackInfoChanged)(void* self, std::int64_t token);
    HRESULT(WINAPI* add_MediaPropertiesChanged)(void* self, void* handler, std::int64_t* token);
    HRESULT(WINAPI* remove_MediaPropertiesChanged)(void* self, std::int64_t token);
};
struct MediaSession {
    const MediaSessionVtbl* vtbl;
};

struct MediaPropertiesVtbl {
    WinrtInspectableSlots inspectable;
    HRESULT(WINAPI* get_Title)(void* self, HSTRING* text);
    HRESULT(WINAPI* get_Subtitle)(void* self, HSTRING* text);
    HRESULT(WINAPI* get_AlbumArtist)(void* self, HSTRING* text);
    HRESULT(WINAPI* get_Artist)(void* self, HSTRING* text);
    HRESULT(WINAPI* get_AlbumTitle)(void* self, HSTRING* text);
    HRESULT(WINAPI* get_TrackNumber)(void* self, std::int32_t* number);
    HRESULT(WINAPI* get_Genres)(void* self, WinrtStringVectorView** genres);
    HRESULT(WINAPI* get_AlbumTrackCount)(void* self, std::int32_t* count);
    HRESULT(WINAPI* get_PlaybackType)(void* self, WinrtInt32Reference** type);  // may be null
    HRESULT(WINAPI* get_Thumbnail)(void* self, WinrtInspectable** thumbnail);   // may be null
};
struct MediaProperties {
    const MediaPropertiesVtbl* vtbl;
};

// Times in 100 ns ticks; Position is as of LastUpdatedTime (FILETIME ticks), not now.
struct MediaTimelineVtbl {
    WinrtInspectableSlots inspectable;
    HRESULT(WINAPI* get_StartTime)(void* self, std::int64_t* ticks);
    HRESULT(WINAPI* get_EndTime)(void* self, std::int64_t* ticks);
    HRESULT(WINAPI* get_MinSeekTime)(void* self, std::int64_t* ticks);
    HRESULT(WINAPI* get_MaxSeekTime)(void* self, std::int64_t* ticks);
    HRESULT(WINAPI* get_Position)(void* self, std::int64_t* ticks);
    HRESULT(WINAPI* get_LastUpdatedTime)(void* self, std::int64_t* fileTime);
};
struct MediaTimeline {
    const MediaTimelineVtbl* vtbl;
};

struct MediaPlaybackControls;

struct MediaPlaybackInfoVtbl {
    WinrtInspectableSlots inspectable;
    HRESULT(WINAPI* get_Controls)(void* self, MediaPlaybackControls** controls);
    HRESULT(WINAPI* get_PlaybackStatus)(void* self, std::int32_t* status);
    HRESULT(WINAPI* get_PlaybackType)(void* self, WinrtInt32Reference** type);         // may be null
    HRESULT(WINAPI* get_AutoRepeatMode)(void* self, WinrtInt32Reference** mode);       // may be null
    HRESULT(WINAPI* get_PlaybackRate)(void* self, WinrtDoubleReference** rate);        // may be null
    HRESULT(WINAPI* get_IsShuffleActive)(void* self, WinrtBooleanReference** active);  // may be null
};
struct MediaPlaybackInfo {
    const MediaPlaybackInfoVtbl* vtbl;
};

struct MediaPlaybackControlsVtbl {
    WinrtInspectableSlots inspectable;
    HRESULT(WINAPI* get_IsPlayEnabled)(void* self, WinrtBoolean* enabled);
    HRESULT(WINAPI* get_IsPauseEnabled)(void* self, WinrtBoolean* enabled);
    HRESULT(WINAPI* get_IsStopEnabled)(void* self, WinrtBoolean* enabled);
    HRESULT(WINAPI* get_IsRecordEnabled)(void* self, WinrtBoolean* enabled);
    HRESULT(WINAPI* get_IsFastForwardEnabled)(void* self, WinrtBoolean* enabled);
    HRESULT(WINAPI* get_IsRewindEnabled)(void* self, WinrtBoolean* enabled);
    HRESULT(WINAPI* get_IsNextEnabled)(void* self, WinrtBoolean* enabled);
    HRESULT(WINAPI* get_IsPreviousEnabled)(void* self, WinrtBoolean* enabled);
    HRESULT(WINAPI* get_IsChannelUpEnabled)(void* self, WinrtBoolean* enabled);
    HRESULT(WINAPI* get_IsChannelDownEnabled)(void* self, WinrtBoolean* enabled);
    HRESULT(WINAPI* get_IsPlayPauseToggleEnabled)(void* self, WinrtBoolean* enabled);
    HRESULT(WINAPI* get_IsShuffleEnabled)(void* self, WinrtBoolean* enabled);
    HRESULT(WINAPI* get_IsRepeatEnabled)(void* self, WinrtBoolean* enabled);
    HRESULT(WINAPI* get_IsPlaybackRateEnabled)(void* self, WinrtBoolean* enabled);
    HRESULT(WINAPI* get_IsPlaybackPositionEnabled)(void* self, WinrtBoolean* enabled);
};
struct MediaPlaybackControls {
    const MediaPlaybackControlsVtbl* vtbl;
};

// combase.dll's functions, found by GetProcAddress under these names on both widths.
typedef HRESULT(WINAPI* RoInitializeFunction)(std::int32_t apartment);
typedef void(WINAPI* RoUninitializeFunction)();
typedef HRESULT(WINAPI* RoGetActivationFactoryFunction)(HSTRING className, const GUID* iid, void** factory);
typedef HRESULT(WINAPI* WindowsCreateStringFunction)(const WCHAR* text, std::uint32_t length, HSTRING* string);
// The text must outlive the string; nothing is allocated and nothing is to be deleted.
typedef HRESULT(WINAPI* WindowsCreateStringReferenceFunction)(const WCHAR* text, std::uint32_t length,
                                                              WinrtStringHeader* header, HSTRING* string);
typedef HRESULT(WINAPI* WindowsDeleteStringFunction)(HSTRING string);
// Never null: a null string gives an empty text.
typedef const WCHAR*(WINAPI* WindowsGetStringRawBufferFunction)(HSTRING string, std::uint32_t* length);
