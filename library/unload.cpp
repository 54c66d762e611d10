// UnloadDll: the host asks before it unloads the library. The answer 0 keeps it loaded;
// the host heeds it only when it asks because the library went unused for ten minutes.
// It stops what the library runs on its own, so it knows every room that runs something.
#include "host/call_wait.h"
#include "host/exports.h"
#include "host/library_box.h"
#include "media/media_worker.h"
#include "now_playing/change.h"
#include "player/playlist.h"

namespace {

// What the library runs on its own is stopped here, before the host unloads it.
void StopLibraryWork() {
    EndEveryWait();  // first: a wait may be reading the media sessions
    StopMediaWorker();
    ForgetPlaylistCache();
}

}  // namespace

// mTimeout: 0 a script unloads the library, 1 it went unused for ten minutes, 2 the host
// exits. Only 1 may be refused: while a library box is open or a call waits on the
// player or for a change, on any thread, that call would return into a library no
// longer there.
int WINAPI UnloadDll(int mTimeout) {
    bool inUse = LibraryBoxIsOpen() || CallsAreWaiting();
    if (mTimeout == 1 && inUse) return 0;
    StopLibraryWork();
    return 1;
}
