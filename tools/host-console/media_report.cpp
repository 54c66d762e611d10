// tinderbolt-host --media-report: every media session's raw fields as this machine's
// WinRT hands them out, and how long each step took, through the library's own reader
// (media/session_reader.h), for a bug report from a machine we have never seen.
#include "tools/host-console/media_report.h"

#include "media/session_reader.h"

#include <cstdio>
#include <string>

namespace {

// Added to GetTickCount() right before each call that takes a limit, so a session that uses up its
// time takes nothing from the next one's.
constexpr DWORD stepTimeoutMs = 5000;  // each asynchronous step's, generous for a first start

// A reading of the performance counter in milliseconds. Its zero means nothing, so callers
// subtract two readings: at 10,000,000 counts a second, 25,000 counts apart are 2.5 ms.
double Milliseconds() {
    static LARGE_INTEGER frequency = {};
    // The frequency stays fixed while the system runs, so it is asked for once and kept; 0 means
    // not asked yet.
    if (frequency.QuadPart == 0) QueryPerformanceFrequency(&frequency);
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

// UTF-8, with control characters, line separators and lone surrogates as \uXXXX so that
// the report stays one line a field; the rest converted by the system.
std::string Printable(const WCHAR* text) {
    std::string out;
    const WCHAR* run = text;  // the units not yet written
    // Converts in two calls, the first for the size. An empty run skips both, since
    // WideCharToMultiByte takes a length of 0 as an error; with the length given, no terminator
    // gets into the output.
    auto writeRun = [&out, &run](const WCHAR* end) {
        int units = static_cast<int>(end - run);
        int bytes = units == 0 ? 0 : WideCharToMultiByte(CP_UTF8, 0, run, units, nullptr, 0, nullptr, nullptr);
        std::string utf8(static_cast<std::size_t>(bytes > 0 ? bytes : 0), '\0');
        if (bytes > 0) WideCharToMultiByte(CP_UTF8, 0, run, units, &utf8[0], bytes, nullptr, nullptr);
        out += utf8;
    };
    for (const WCHAR* at = text; *at != 0; ++at) {
        std::uint32_t unit = *at;
        // at[1] is at worst the terminator, because *at is not it; a high surrogate at the very
        // end therefore counts as lone and is escaped.
        bool pair = unit >= 0xD800 && unit <= 0xDBFF && at[1] >= 0xDC00 && at[1] <= 0xDFFF;
        if (pair) {
            // Steps over the low half too, and both halves stay in the run, so the system converts
            // the pair as one character.
            ++at;
            continue;
        }
        if (unit < 0x20 || unit == 0x7F || (unit >= 0xD800 && unit <= 0xDFFF) || unit == 0x85 || unit == 0x2028 ||
            unit == 0x2029) {
            // What came before the unit must be written before its escape, or the order would
            // change; run then restarts behind the unit, which keeps it from being written twice.
            writeRun(at);
            // An escape takes six characters and the terminator, since a unit is at most FFFF.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(unit));
            out += escaped;
            run = at + 1;
        }
    }
    // run stands at the terminator or before it, so the search for the end of the last run can
    // start there.
    const WCHAR* end = run;
    while (*end != 0) ++end;
    writeRun(end);
    return out;
}

// The place in the table is the system's number for the status, so the order must stay: 4 is
// Playing. A number outside 0 to 5 gets the text instead of an entry past the table.
const char* StatusName(std::int32_t status) {
    static const char* const names[] = {"Closed", "Opened", "Changing", "Stopped", "Playing", "Paused"};
    return status >= 0 && status < 6 ? names[status] : "not a status of the system's";
}

// A tick is 100 ns, 1e7 to the second: 2450000000 ticks print as 245.000 s. The width of 14 lines
// the values up with the labels PrintSession writes out in full.
void PrintTicks(const char* name, std::int64_t ticks) {
    std::printf("    %-14s %lld ticks (%.3f s)\n", name, static_cast<long long>(ticks),
                static_cast<double>(ticks) / 1e7);
}

typedef HRESULT(WINAPI* EnabledGetter)(void* self, WinrtBoolean* enabled);
struct ControlRow {
    const char* name;
    // A pointer to a member names a slot of the function table, not a function; PrintControls
    // looks the function up in the table of the object at hand.
    EnabledGetter MediaPlaybackControlsVtbl::*getter;
};
// Rows are printed in this order within each list, and a further control needs no more than a row
// here.
const ControlRow controlRows[] = {
    {"Play", &MediaPlaybackControlsVtbl::get_IsPlayEnabled},
    {"Pause", &MediaPlaybackControlsVtbl::get_IsPauseEnabled},
    {"Stop", &MediaPlaybackControlsVtbl::get_IsStopEnabled},
    {"Record", &MediaPlaybackControlsVtbl::get_IsRecordEnabled},
    {"FastForward", &MediaPlaybackControlsVtbl::get_IsFastForwardEnabled},
    {"Rewind", &MediaPlaybackControlsVtbl::get_IsRewindEnabled},
    {"Next", &MediaPlaybackControlsVtbl::get_IsNextEnabled},
    {"Previous", &MediaPlaybackControlsVtbl::get_IsPreviousEnabled},
    {"ChannelUp", &MediaPlaybackControlsVtbl::get_IsChannelUpEnabled},
    {"ChannelDown", &MediaPlaybackControlsVtbl::get_IsChannelDownEnabled},
    {"PlayPauseToggle", &MediaPlaybackControlsVtbl::get_IsPlayPauseToggleEnabled},
    {"Shuffle", &MediaPlaybackControlsVtbl::get_IsShuffleEnabled},
    {"Repeat", &MediaPlaybackControlsVtbl::get_IsRepeatEnabled},
    {"PlaybackRate", &MediaPlaybackControlsVtbl::get_IsPlaybackRateEnabled},
    {"PlaybackPosition", &MediaPlaybackControlsVtbl::get_IsPlaybackPositionEnabled},
};

// Asks the session itself for its controls, apart from the fields PrintSession has read, and sorts
// their names into three lists by what each getter answers.
void PrintControls(MediaSession* session) {
    WinrtReference<MediaPlaybackInfo> info;
    WinrtReference<MediaPlaybackControls> controls;
    // A call that succeeds but gives null counts as unreadable too. The order matters: info is
    // tested before its function table is used.
    if (!WinrtSucceeded(session->vtbl->GetPlaybackInfo(session, info.Put())) || !info ||
        !WinrtSucceeded(info->vtbl->get_Controls(info.Get(), controls.Put())) || !controls) {
        std::printf("    controls       could not be read\n");
        return;
    }
    std::string enabled, disabled, unread;
    for (const ControlRow& row : controlRows) {
        WinrtBoolean on = 0;
        // Picks the list this name goes to. The getter's result is looked at first, because after
        // a failure the value in `on` says nothing about the control.
        std::string& into = !WinrtSucceeded((controls->vtbl->*row.getter)(controls.Get(), &on)) ? unread
                            : on != 0                                                           ? enabled
                                                                                                : disabled;
        into += std::string(into.empty() ? "" : " ") + row.name;
    }
    std::printf("    enabled        %s\n", enabled.empty() ? "(none)" : enabled.c_str());
    std::printf("    disabled       %s\n", disabled.empty() ? "(none)" : disabled.c_str());
    if (!unread.empty()) std::printf("    not readable   %s\n", unread.c_str());
}

// Reads one session through the library and prints the copy, with a line of its own for a part
// that could not be read, so that missing values are not taken for zeros.
void PrintSession(std::uint32_t index, std::uint32_t count, MediaSession* session, std::int64_t nowFileTime) {
    MediaSessionCopy fields;
    const double start = Milliseconds();
    // The reader takes an array of sessions; passing one at a time gives each its own time and
    // limit. The time covers this read alone, not the printing or PrintControls.
    ReadMediaSessionFields(&session, 1, &fields, GetTickCount() + stepTimeoutMs);
    const double took = Milliseconds() - start;
    std::printf("session %u of %u (read in %.1f ms)\n", index + 1, count, took);
    std::printf("    app id         %s\n", Printable(fields.app).c_str());
    if (fields.status < 0) std::printf("    status         could not be read\n");
    else std::printf("    status         %d (%s)\n", fields.status, StatusName(fields.status));
    std::printf("    title          %s\n", Printable(fields.title).c_str());
    std::printf("    artist         %s\n", Printable(fields.artist).c_str());
    std::printf("    album          %s\n", Printable(fields.album).c_str());
    std::printf("    album artist   %s\n", Printable(fields.albumArtist).c_str());
    std::printf("    track number   %d\n", static_cast<int>(fields.trackNumber));
    // The age is a difference of FILETIMEs: 30,000,000 ticks print as 3.000 s. It is negative if
    // the session was updated after nowFileTime was taken.
    if (fields.timelineKnown) {
        PrintTicks("start", fields.startTicks);
        PrintTicks("end", fields.endTicks);
        PrintTicks("position", fields.positionTicks);
        std::printf("    last updated   %lld (FILETIME; %.3f s before this report)\n",
                    static_cast<long long>(fields.lastUpdatedTicks),
                    static_cast<double>(nowFileTime - fields.lastUpdatedTicks) / 1e7);
    } else {
        std::printf("    timeline       could not be read\n");
    }
    // Known or unknown apart from the timeline, so either can be printed without the other.
    if (fields.seekKnown) {
        PrintTicks("min seek", fields.minSeekTicks);
        PrintTicks("max seek", fields.maxSeekTicks);
    } else {
        std::printf("    seek span      could not be read\n");
    }
    if (fields.rateKnown) std::printf("    rate           %g\n", fields.rate);
    else std::printf("    rate           none given\n");
    PrintControls(session);
}

// One step's line: its name, how it ended and how long it took.
void PrintStep(const char* name, HRESULT result, double ms) {
    // As unsigned, a failure prints as the eight hex digits it is usually looked up by, such as
    // 0x80070424.
    if (WinrtSucceeded(result)) std::printf("%-22s ok in %.1f ms\n", name, ms);
    else std::printf("%-22s failed with 0x%08lX after %.1f ms\n", name, static_cast<unsigned long>(result), ms);
}

}  // namespace

// Goes from combase.dll to the apartment, the activation, the manager, the current session and the
// list, each needing the ones before it except that the list doesn't depend on the current
// session. What was set up is undone in reverse order.
int PrintMediaReport() {
    std::printf("tinderbolt-host --media-report: the media sessions as this machine gives them\n");
    std::printf("%-22s %s\n", "process", sizeof(void*) == 8 ? "64-bit" : "32-bit");
    double start = Milliseconds();
    if (!LoadCombase()) {
        std::printf("combase.dll            missing, or without a function it needs: no media sessions here\n");
        return 1;
    }
    PrintStep("combase.dll", winrtOk, Milliseconds() - start);
    bool leave = false;
    // `leave` tells whether this call entered the apartment and so has to leave it; an apartment
    // the thread was already in stays as it is.
    if (!EnterMultithreadedApartment(&leave)) {
        std::printf("apartment              none could be entered\n");
        FreeCombase();
        return 1;
    }
    std::printf("%-22s %s\n", "apartment", leave ? "multithreaded, entered" : "already in another");
    // Stays 1 unless the number of sessions could be read; a single session that fails later
    // doesn't change the result.
    int exitCode = 1;
    {
        // The block makes the references go out of scope, and so release their objects, before
        // RoUninitialize and FreeCombase below; the objects must not outlive the apartment and the
        // library.
        WinrtReference<MediaSessionManagerStatics> statics;
        start = Milliseconds();
        HRESULT result = ActivateMediaManagerStatics(statics.Put());
        PrintStep("activation", result, Milliseconds() - start);
        WinrtReference<MediaSessionManager> manager;
        if (WinrtSucceeded(result)) {
            start = Milliseconds();
            result = RequestMediaManager(statics.Get(), GetTickCount() + stepTimeoutMs, manager.Put());
            PrintStep("RequestAsync", result, Milliseconds() - start);
        }
        // Empty if the activation or the request failed, so the rest is skipped and the cleanup
        // still runs.
        if (manager) {
            WinrtReference<MediaSession> current;
            start = Milliseconds();
            result = manager->vtbl->GetCurrentSession(manager.Get(), current.Put());
            PrintStep("GetCurrentSession", result, Milliseconds() - start);
            // A failed call hands over no reference, so whatever it left in the pointer is taken
            // out before it can be used or released as one.
            if (!WinrtSucceeded(result)) current.Take();
            if (current) {
                // Only the app id is printed, enough to find this session among those listed
                // below. A call that succeeds with null means that there is no current session.
                MediaSessionCopy fields;
                MediaSession* one = current.Get();
                ReadMediaSessionFields(&one, 1, &fields, GetTickCount() + stepTimeoutMs);
                std::printf("%-22s %s\n", "current session", Printable(fields.app).c_str());
            } else if (WinrtSucceeded(result)) {
                std::printf("%-22s none\n", "current session");
            }
            WinrtReference<WinrtObjectVectorView> list;
            std::uint32_t count = 0;
            start = Milliseconds();
            result = manager->vtbl->GetSessions(manager.Get(), list.Put());
            // Success without a list is turned into a failure, so that the step's line and the
            // exit code agree. The time printed includes get_Size.
            if (WinrtSucceeded(result) && list) result = list->vtbl->get_Size(list.Get(), &count);
            else if (WinrtSucceeded(result)) result = winrtFailed;
            else list.Take();
            PrintStep("GetSessions", result, Milliseconds() - start);
            if (WinrtSucceeded(result)) {
                std::printf("%-22s %u\n", "sessions", count);
                FILETIME now;
                // Taken once before the loop, so that the ages of all sessions count from the same
                // moment.
                GetSystemTimeAsFileTime(&now);
                // The high half is widened before the shift; shifting a 32-bit value by 32 is
                // undefined.
                const std::int64_t nowFileTime = static_cast<std::int64_t>(
                    (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime);
                for (std::uint32_t i = 0; i < count && i < mostListedSessions; ++i) {
                    WinrtReference<MediaSession> session;
                    // A session that can't be had gets a line, and the loop goes on to the next.
                    if (!WinrtSucceeded(list->vtbl->GetAt(list.Get(), i, session.PutVoid())) || !session) {
                        session.Take();
                        std::printf("session %u of %u could not be had\n", i + 1, count);
                        continue;
                    }
                    PrintSession(i, count, session.Get(), nowFileTime);
                }
                // The count printed above is the full one, so the reader is told where the list
                // was cut.
                if (count > mostListedSessions)
                    std::printf("(the sessions after the first %u are left out)\n",
                                static_cast<unsigned>(mostListedSessions));
                exitCode = 0;
            }
        }
    }
    // RoUninitialize is called through combase, so it has to come before the library is freed.
    if (leave) combase.RoUninitialize();
    FreeCombase();
    return exitCode;
}
