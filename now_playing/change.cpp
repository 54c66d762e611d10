// The line when it changes: NowPlayingIfChanged for scripts on a timer, and WaitForChange
// and StopWaiting for hosts that call a procedure on a thread of their own and run the
// command it hands back. Both compare a template's change key (now_playing.h) with the
// one they last saw for the same template text.
#include "now_playing/change.h"

#include "host/call_wait.h"
#include "host/held.h"
#include "host/host_buffer.h"
#include "host/lazy_lock.h"
#include "media/media_facts.h"
#include "now_playing/now_playing.h"
#include "player/link.h"

namespace {


constexpr DWORD pollEveryMs = 200;                // while a new line holds, or a media session is read
constexpr DWORD idlePollEveryMs = 500;            // the player's signs while nothing moves
constexpr DWORD statusEveryMs = 500;              // the player's status, its one message among them
constexpr DWORD statusBesideMediaEveryMs = 1000;  // while a media session is read: as often as a timer
constexpr DWORD statusTimeoutMs = 1000;           // as NowPlaying's own wait for it
constexpr DWORD wholeLineEveryMs = 10000;         // for what the signs do not show ({volume}, {bitrate}, ...)
constexpr std::size_t titleUnits = 256;           // of the player's window title, enough to tell two apart
constexpr DWORD holdForMs = 1000;                 // a state that lasts less is a flicker between tracks
constexpr DWORD oldestSampleMs = 250;             // a media session's state may be as old as its snapshot
constexpr DWORD pauseWhileOthersEndMs = 20;       // while an older wait is still ending
constexpr DWORD keepMediaEveryMs = 20000;         // the media worker ends after a minute without a media call
constexpr DWORD longestEndOfWaitsMs = 3000;       // a wait ends at its next poll, which may be asking a hung player
constexpr std::uint32_t longestWaitSeconds = 86400;
constexpr std::size_t longestAlias = 64;
constexpr std::size_t rememberedTemplates = 16;

// A state as a 64-bit FNV-1a hash of whether a line was made and of its key: two
// different keys that hash alike are as rare as never, and the tables stay small and
// fixed, with nothing to free.
typedef std::uint64_t StateHash;
constexpr StateHash hashStart = 14695981039346656037ull;
constexpr StateHash hashPrime = 1099511628211ull;

StateHash HashUnits(StateHash hash, const WCHAR* units, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        hash = (hash ^ (units[i] & 0xFF)) * hashPrime;
        hash = (hash ^ (units[i] >> 8)) * hashPrime;
    }
    return hash;
}

StateHash HashState(bool made, const NowPlayingText& key) {
    StateHash hash = HashUnits(hashStart, key.units, made ? key.length : 0);
    return (hash ^ (made ? 1u : 2u)) * hashPrime;
}

// The last state seen for each of the templates used most recently.
struct Remembered {
    StateHash templateHash;
    StateHash state;
    unsigned lastUse;  // 0: a free slot
};
struct Memory {
    Remembered slots[rememberedTemplates];
};

// All of it zero at load, and under the lock. It never nests with the media worker's
// lock: no thread holds both at once.
LazyLock lock;
Memory lastCalls;    // NowPlayingIfChanged's: the state of the last call for each template
Memory lastReports;  // WaitForChange's: the state the last wait reported (or the first one began at)
unsigned uses = 0;
HANDLE wakeWaits = nullptr;  // manual-reset: set while every wait but the newest must end
unsigned newestWait = 0;     // a wait's ticket; StopWaiting moves it on as well
long waitsPending = 0;

// Under the lock: the state remembered for the template, or false.
bool Recall(Memory& memory, StateHash templateHash, StateHash* state) {
    ExpectHeld(lock);
    for (Remembered& slot : memory.slots) {
        if (slot.lastUse != 0 && slot.templateHash == templateHash) {
            slot.lastUse = ++uses;
            *state = slot.state;
            return true;
        }
    }
    return false;
}

// Under the lock: the template's slot, else a free one, else the one used longest ago.
void Remember(Memory& memory, StateHash templateHash, StateHash state) {
    ExpectHeld(lock);
    Remembered* into = &memory.slots[0];
    for (Remembered& slot : memory.slots) {
        if (slot.lastUse != 0 && slot.templateHash == templateHash) {
            into = &slot;
            break;
        }
        if (slot.lastUse < into->lastUse) into = &slot;
    }
    *into = Remembered{templateHash, state, ++uses};
}

// The template, the line and its key, in one block from the heap.
struct LineWork {
    Held<HeapBlock> block;
    WCHAR* format;  // the block's
    NowPlayingText line;
    NowPlayingText key;
    StateHash templateHash;
};

// The data buffer's template from offset on (empty: NowPlaying's own), with room for the
// line and its key; false when the heap has no room.
bool BeginLineWork(LineWork& work, const char* dataBuffer, std::size_t offset) {
    const std::size_t capacity = HostBufferCapacity();
    work.block = NewHeapBlock(3 * capacity * sizeof(WCHAR));
    work.format = work.block.As<WCHAR>();
    if (work.format == nullptr) return false;
    std::size_t units = ReadNowPlayingTemplate(dataBuffer + offset, work.format, capacity, capacity - offset);
    work.templateHash = HashUnits(hashStart, work.format, units);
    work.line = NowPlayingText{work.format + capacity, 0, capacity - 1};
    work.key = NowPlayingText{work.format + 2 * capacity, 0, capacity - 1};
    return true;
}

// The state now, with the line in work.
StateHash StateNow(LineWork& work, bool* made) {
    *made = MakeNowPlayingLine(work.format, &work.line, &work.key);
    return HashState(*made, work.key);
}

bool IsAliasCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '-';
}

// "SECONDS ALIAS [TEMPLATE]": the seconds (held within 1..86400), the alias, and where the
// template begins (at the terminator when there is none). False when it does not parse.
bool ParseWait(const char* data, DWORD* seconds, char* alias, std::size_t* templateAt) {
    const std::size_t capacity = HostBufferCapacity();
    std::size_t at = 0;
    std::uint32_t count = 0;
    while (at < capacity && data[at] >= '0' && data[at] <= '9') {
        count = count * 10 + static_cast<std::uint32_t>(data[at++] - '0');
        if (count > longestWaitSeconds) count = longestWaitSeconds + 1;  // held there, never wrapping
    }
    if (at == 0 || at >= capacity || data[at] != ' ') return false;
    while (at < capacity && data[at] == ' ') ++at;
    std::size_t length = 0;
    while (at < capacity && IsAliasCharacter(data[at]) && length <= longestAlias) alias[length++] = data[at++];
    if (length == 0 || length > longestAlias || at >= capacity || (data[at] != ' ' && data[at] != '\0')) return false;
    alias[length] = '\0';
    *templateAt = data[at] == ' ' ? at + 1 : at;
    *seconds = count < 1 ? 1 : count > longestWaitSeconds ? longestWaitSeconds : count;
    return true;
}

// What a poll sees of the state without asking for the whole line: whether the player's
// window is there and its title (GetWindowTextW reads another process's window title
// without a message to it), the player's status (asked when askStatus, else the last one
// asked), and while the player does not play the chosen media session from the worker's
// snapshot (*mediaRead: there was one). Each track, stream title and pause of the player changes
// its title or status.
StateHash SignsNow(HWND* player, bool askStatus, std::int32_t* status, MediaFacts* media, bool* mediaRead) {
    StateHash hash = hashStart;
    // The window this wait found before, while it still gives a title: a lookup goes
    // through every window on the desktop, which costs more than the rest of the look.
    WCHAR title[titleUnits];
    int length = *player != nullptr ? GetWindowTextW(*player, title, titleUnits) : 0;
    if (length <= 0) {
        *player = FindPlayerQuietly();
        if (*player != nullptr) length = GetWindowTextW(*player, title, titleUnits);
    }
    if (*player != nullptr) {
        hash = HashUnits(hash, title, length > 0 ? static_cast<std::size_t>(length) : 0);
        if (askStatus && !AskPlayerWithin(*player, RequestPlayStatus, 0, statusTimeoutMs, status)) *status = -1;
        hash = (hash ^ static_cast<std::uint32_t>(*status)) * hashPrime;
    }
    *mediaRead = (*status != PlayerPlaying || *player == nullptr) && ReadChosenMediaSession(media);
    if (*mediaRead) {
        hash = (hash ^ static_cast<std::uint32_t>(media->status + 16)) * hashPrime;
        const WCHAR* const texts[] = {media->app, media->title, media->artist, media->album};
        for (const WCHAR* text : texts) {
            do hash = HashUnits(hash, text, 1);
            while (*text++ != 0);
        }
    }
    return hash;
}

// The pause until the next poll, begun at polledAt, everyMs after it and no later than
// the end of the wait.
DWORD PauseBeforeNextPoll(DWORD polledAt, DWORD everyMs, DWORD startedAt, DWORD waitMs) {
    DWORD now = GetTickCount();
    DWORD sincePoll = now - polledAt;
    DWORD left = waitMs - (now - startedAt);
    DWORD pause = sincePoll < everyMs ? everyMs - sincePoll : 0;
    return now - startedAt >= waitMs ? 0 : pause < left ? pause : left;
}

enum class WaitEnd { Changed, Over };

// Polls until the state differs from the template's last report and has held for a
// second (Changed: the line is in work, and remembered as reported), or until the wait
// is over: its time is up, or a newer wait or StopWaiting ended it.
WaitEnd AwaitChange(LineWork& work, unsigned ticket, DWORD waitMs, bool* made) {
    const DWORD startedAt = GetTickCount();
    StateHash reported;
    EnterLazyLock(lock);
    bool known = Recall(lastReports, work.templateHash, &reported);
    LeaveLazyLock(lock);
    if (!known) {
        reported = StateNow(work, made);
        EnterLazyLock(lock);
        if (ticket == newestWait) Remember(lastReports, work.templateHash, reported);
        LeaveLazyLock(lock);
    }
    StateHash candidate = reported;
    DWORD candidateSeenAt = 0;  // when the poll that first saw the candidate ended
    DWORD mediaKeptAt = startedAt;
    // The whole line costs the player a message per fact: it is asked for only when the
    // signs moved, when a candidate has held long enough to be reported, and now and then.
    StateHash signs = 0;
    DWORD lineMadeAt = startedAt - wholeLineEveryMs;  // the first poll makes one
    std::int32_t status = -1;
    DWORD statusAskedAt = startedAt - statusEveryMs;
    bool mediaRead = false;
    MediaFacts media;
    HWND player = nullptr;  // this wait's own lookup, kept while the window answers
    for (;;) {
        EnterLazyLock(lock);
        bool over = ticket != newestWait;
        bool alone = waitsPending == 1;
        if (!over && alone) ResetEvent(wakeWaits);  // every older wait has ended
        LeaveLazyLock(lock);
        DWORD polledAt = GetTickCount();
        if (over || polledAt - startedAt >= waitMs) break;

        // The whole line asks for the status itself: no second ask in its poll, and the
        // next one counted from it.
        bool lineDue = polledAt - lineMadeAt >= wholeLineEveryMs;
        bool askStatus = !lineDue && polledAt - statusAskedAt >=
                                         (mediaRead ? statusBesideMediaEveryMs : statusEveryMs) - pollEveryMs / 2;
        if (askStatus) statusAskedAt = polledAt;
        StateHash signsNow = SignsNow(&player, askStatus, &status, &media, &mediaRead);
        bool due = candidate != reported && polledAt - candidateSeenAt >= holdForMs + oldestSampleMs;
        if (signsNow != signs || due || lineDue) {
            signs = signsNow;
            lineMadeAt = polledAt;
            statusAskedAt = polledAt;
            StateHash now = StateNow(work, made);
            if (now == reported) {
                candidate = reported;
            } else if (now != candidate) {
                candidate = now;
                candidateSeenAt = GetTickCount();
            } else if (due) {
                // Seen by the end of one poll, and again by a poll that began a second and a
                // snapshot's age later: it held at least a second in between.
                EnterLazyLock(lock);
                bool stillNewest = ticket == newestWait;
                if (stillNewest) Remember(lastReports, work.templateHash, now);
                LeaveLazyLock(lock);
                if (stillNewest) return WaitEnd::Changed;
                break;
            }
        }
        // Through the normal read, so that the worker is there when the line needs it.
        if (GetTickCount() - mediaKeptAt >= keepMediaEveryMs) {
            ReadChosenMediaSession(&media);
            mediaKeptAt = GetTickCount();
        }

        // A media session's snapshot may be a quarter second old already: it is looked at
        // more often, so that its report too comes within 2 s.
        bool quiet = candidate == reported && !mediaRead;
        DWORD pause = PauseBeforeNextPoll(polledAt, quiet ? idlePollEveryMs : pollEveryMs, startedAt, waitMs);
        // While an older wait still ends the event stays set: short sleeps instead.
        if (!alone || WaitForSingleObject(wakeWaits, pause) == WAIT_FAILED)
            Sleep(pause < pauseWhileOthersEndMs ? pause : pauseWhileOthersEndMs);
    }
    return WaitEnd::Over;
}

}  // namespace

// The line only when its key differs from the last call's for the same template: for a
// timer, which then says each track once.
int WINAPI NowPlayingIfChanged(HWND /*ownerWindow*/, HWND /*activeWindow*/, char* dataBuffer, char* /*parameters*/,
                               BOOL /*show*/, BOOL /*nopause*/) {
    if (dataBuffer == nullptr) return Continue;
    LineWork work;
    if (!BeginLineWork(work, dataBuffer, 0)) return EmptyValue(dataBuffer);
    bool made;
    StateHash now = StateNow(work, &made);
    StateHash last;
    EnterLazyLock(lock);
    bool changed = !Recall(lastCalls, work.templateHash, &last) || last != now;
    Remember(lastCalls, work.templateHash, now);
    LeaveLazyLock(lock);
    if (changed && made) WriteRemoteTextForHost(dataBuffer, work.line.units, work.line.length);
    return changed && made ? ReturnValue : EmptyValue(dataBuffer);
}

// Waits, on a thread of the host's asynchronous call, for the line to change; then hands
// the host "ALIAS $1-" to run, with the line in parameters as $1-: the host evaluates the
// command line but not the text that $1- brings in, so a title's $ and % stay text.
int WINAPI WaitForChange(HWND ownerWindow, HWND /*activeWindow*/, char* dataBuffer, char* parameters, BOOL /*show*/,
                         BOOL nopause) {
    DWORD seconds;
    char command[longestAlias + 5];
    std::size_t templateAt;
    if (dataBuffer == nullptr || parameters == nullptr || nopause ||
        !ParseWait(dataBuffer, &seconds, command, &templateAt) || OnHostsOwnThread(ownerWindow))
        return Continue;
    LineWork work;
    if (!BeginLineWork(work, dataBuffer, templateAt)) return Continue;

    EnterLazyLock(lock);
    if (wakeWaits == nullptr) wakeWaits = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    bool canWait = wakeWaits != nullptr;
    unsigned ticket = ++newestWait;
    if (canWait) {
        ++waitsPending;
        SetEvent(wakeWaits);  // an older wait ends: this one takes over
    }
    LeaveLazyLock(lock);
    bool made = false;
    WaitEnd end = WaitEnd::Over;
    if (canWait) {
        BeginCallWait();  // UnloadDll keeps the library while a wait runs
        end = AwaitChange(work, ticket, seconds * 1000, &made);
        EnterLazyLock(lock);
        --waitsPending;
        LeaveLazyLock(lock);
        EndCallWait();
    }
    if (end == WaitEnd::Changed) {
        FormatIntoBuffer(command, "%s $1-", command);
        WriteAnsiForHost(dataBuffer, command);
        if (made) WriteRemoteTextForHost(parameters, work.line.units, work.line.length);
        else parameters[0] = '\0';
    }
    return end == WaitEnd::Changed ? RunCommand : Continue;
}

// Ends every pending wait, which answers Continue.
int WINAPI StopWaiting(HWND /*ownerWindow*/, HWND /*activeWindow*/, char* /*dataBuffer*/, char* /*parameters*/,
                       BOOL /*show*/, BOOL /*nopause*/) {
    EnterLazyLock(lock);
    ++newestWait;
    if (wakeWaits != nullptr) SetEvent(wakeWaits);
    LeaveLazyLock(lock);
    return Continue;
}

void EndEveryWait() {
    if (!LazyLockIsReady(lock)) return;  // no wait yet
    StopWaiting(nullptr, nullptr, nullptr, nullptr, FALSE, FALSE);
    DWORD start = GetTickCount();
    for (;;) {
        EnterLazyLock(lock);
        long pending = waitsPending;
        LeaveLazyLock(lock);
        if (pending == 0 || GetTickCount() - start >= longestEndOfWaitsMs) return;
        Sleep(pauseWhileOthersEndMs);
    }
}

// The event is dropped, not closed: the test's world, which logs every call, is new.
void ForgetChangeState() {
    lastCalls = Memory{};
    lastReports = Memory{};
    uses = 0;
    wakeWaits = nullptr;
    newestWait = 0;
    waitsPending = 0;
}
