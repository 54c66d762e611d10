// The one reader of the system's media sessions through WinRT, for every program that
// reads them: the library's worker, the host console's media report and the Wine
// harness. combase.dll is loaded at run time; every asynchronous operation is awaited
// through its Completed handler, never by polling. Plain procedures over the two
// holders below; a thread that calls them must be in the multithreaded apartment.
#pragma once

#include "host/held.h"
#include "media/media_snapshot.h"
#include "platform/winrt_abi.h"

// combase.dll's functions, found by LoadCombase (null until then and after FreeCombase).
struct CombaseFunctions {
    HMODULE module;
    RoInitializeFunction RoInitialize;
    RoUninitializeFunction RoUninitialize;
    RoGetActivationFactoryFunction RoGetActivationFactory;
    WindowsCreateStringReferenceFunction WindowsCreateStringReference;
    WindowsDeleteStringFunction WindowsDeleteString;
    WindowsGetStringRawBufferFunction WindowsGetStringRawBuffer;
};
extern CombaseFunctions combase;

// From the system folder only; false (and nothing held) where it or a function is missing.
bool LoadCombase();
void FreeCombase();

void ReleaseWinrtObject(void* object);

// One reference on a WinRT object of Interface (void: of any).
template <typename Interface>
struct WinrtObject {
    typedef Interface* Type;
    static void GiveBack(Interface* object) { ReleaseWinrtObject(object); }
};

// An HSTRING that the system handed out.
struct WinrtHString {
    typedef HSTRING Type;
    static void GiveBack(HSTRING string) { combase.WindowsDeleteString(string); }
};

// A reference that may live as long as the library (a DLL without a C runtime runs no
// static destructors), released explicitly; what lives in a scope holds a WinrtReference,
// which releases when it goes.
template <typename Interface>
using WinrtKeptReference = HeldSlot<WinrtObject<Interface>>;
template <typename Interface>
using WinrtReference = Held<WinrtObject<Interface>>;
typedef Held<WinrtHString> WinrtString;

// Into capacity units with a terminator, cut on a character boundary; null is "".
void CopyWinrtString(HSTRING string, WCHAR* into, std::size_t capacity);

// An asynchronous operation being awaited: the operation and the handler that its
// Completed calls (which sets the handler's event, on whatever thread completes it).
// EndOperation releases both, after it has cancelled or closed the operation, as
// releasing alone must not: so the holders have no destructor of their own.
struct WatchedOperation {
    WinrtKeptReference<void> operation;
    WinrtKeptReference<struct CompletionHandler> handler;
};

// Takes the reference on operation (an IAsyncOperation<T>, whose completion handler's
// interface is handlerIid) and sets its Completed handler. False, with the operation
// released, where that could not be done.
bool WatchOperation(void* operation, const GUID& handlerIid, WatchedOperation* watched);
// Waits for a watched operation until deadline (a GetTickCount value): true when it
// completed. Either way EndOperation must follow.
bool AwaitCompletion(WatchedOperation& watched, DWORD deadline);
// Closes a finished operation; one still running is cancelled, and closed once the
// cancel has ended it (Close while started is an illegal call). Releases everything.
void EndOperation(WatchedOperation& watched);

// Waits, takes the results of a completed operation, and ends it: true with *result set
// (else emptied).
template <typename Operation, typename Result>
bool AwaitResults(WatchedOperation& watched, DWORD deadline, Result* result) {
    bool taken =
        AwaitCompletion(watched, deadline) &&
        WinrtSucceeded(
            static_cast<Operation*>(watched.operation.Get())->vtbl->GetResults(watched.operation.Get(), result));
    if (!taken) *result = Result{};  // the out value of a failed call is not ours
    EndOperation(watched);
    return taken;
}

// The MTA; a thread already in another apartment stays there (*leave false: no
// RoUninitialize is owed). False where the thread can be in no apartment.
bool EnterMultithreadedApartment(bool* leave);

// The manager's activation factory (the statics), and its RequestAsync awaited until
// deadline. Each answers the first failure (a time-out is winrtIllegalMethodCall).
HRESULT ActivateMediaManagerStatics(MediaSessionManagerStatics** statics);
HRESULT RequestMediaManager(MediaSessionManagerStatics* statics, DWORD deadline, MediaSessionManager** manager);

// The sessions that are kept of the manager's list: at most mostMediaSessions, in the
// system's order. Where the list is longer, the system's current session and those
// that play are kept before the others (of the first mostListedSessions).
constexpr std::size_t mostListedSessions = 64;
struct KeptSessions {
    WinrtKeptReference<MediaSession> sessions[mostMediaSessions];
    std::size_t count = 0;
    WCHAR currentApp[mediaAppUnits] = {};  // the current session's app id, or empty
};
// False when the list itself can't be had; what it holds is released by ReleaseKeptSessions.
bool ListMediaSessions(MediaSessionManager* manager, KeptSessions* kept);
void ReleaseKeptSessions(KeptSessions* kept);

// Every session's fields: the synchronous ones at once, and the media properties of
// all started before any is awaited, so that many sessions cost what the slowest does.
// A part that fails, or doesn't complete before deadline, is left empty.
void ReadMediaSessionFields(MediaSession* const* sessions, std::size_t count, MediaSessionCopy* copies, DWORD deadline);

// The same for every session that kept holds.
void ReadKeptSessionFields(const KeptSessions& kept, MediaSessionCopy* copies, DWORD deadline);

// One of the four failures of a call whose server is gone (the media service or the app
// restarted or ended): what that server gave is dead, and only a new manager sees again.
bool IsDisconnection(HRESULT result);
// Whether a call of the reader failed so since this was last asked. Each getter can only
// leave its part empty, so the reader notes the failure itself, as GetLastError does;
// one thread of a program uses the reader.
bool TakeDisconnection();

// The index among copies whose app id is app, or -1.
int IndexOfApp(const MediaSessionCopy* copies, std::size_t count, const WCHAR* app);
