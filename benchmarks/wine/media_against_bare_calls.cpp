// tinderbolt-wine-media-benchmark: the media-session procedures of the real
// Tinderbolt.dll under Wine, called as the host calls it, against the fake provider
// (tools/media-provider) registered in the prefix:
//  1. a read served from the snapshot (GetMediaTitle within 250 ms of the last refresh)
//     beside IsPlayerRunning;
//  2. a read that refreshes (GetMediaTitle once the snapshot is older than that) beside
//     the bare WinRT calls that a refresh makes, on this thread in the multithreaded
//     apartment: the same calls as the library's reader makes, in the same order, on a
//     manager of its own, each operation awaited through its Completed handler (the
//     reader's WatchOperation and AwaitResults) with every session's properties asked
//     for before any is awaited. With the media properties complete at once (the
//     library's own work at its most visible); complete on another thread, as an answer
//     that comes back from another process does; and after 20 ms, for one session and
//     for 16, which cost about what one does;
//  3. a read that renews the manager (GetMediaTitle once the media service restarted, so
//     that the old manager and its sessions answer 0x800706BA) beside the bare calls of
//     a renewal: the old manager's two failing calls, a new manager through the
//     activation factory and RequestAsync, and the refresh from it. One pair in 10.5 s,
//     since the library renews after failures at most once in 10 s.
//
// Usage: tinderbolt-wine-media-benchmark [--dll PATH] [--pairs N]
// Before timing it checks that the library and the bare calls read the same title.
#include "benchmarks/wine/timing.h"
#include "benchmarks/wine/wait_timing.h"
#include "tests/wine/harness/media_world.h"
#include "tests/wine/harness/wine_host.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using media_world::ReleaseObject;

double Microseconds() {
    return Seconds() * 1e6;
}

HMODULE library = nullptr;

std::string CallTinderbolt(const char* name) {
    static char buffer[10240];
    buffer[0] = '\0';
    wine_host::CallLikeHost(wine_host::ExportByName(library, name), nullptr, buffer);
    return buffer;
}

// ---- The bare calls of one refresh ---------------------------------------------------

MediaSessionManager* manager = nullptr;
MediaSession* held[16];  // the sessions of the latest read, released before the next, as the library does
std::size_t heldCount = 0;
WCHAR lastTitle[512];

void TakeString(HSTRING string, WCHAR* into, std::size_t capacity) {
    into[0] = 0;
    if (string == nullptr) return;
    std::uint32_t length = 0;
    const WCHAR* text = combase.WindowsGetStringRawBuffer(string, &length);
    std::size_t units = std::min<std::size_t>(length, capacity - 1);
    std::memcpy(into, text, units * sizeof(WCHAR));
    into[units] = 0;
    combase.WindowsDeleteString(string);
}

typedef HRESULT(WINAPI* StringGetter)(void* self, HSTRING* text);
void ReadString(void* object, StringGetter getter, WCHAR* into, std::size_t capacity) {
    HSTRING string = nullptr;
    if (getter(object, &string) != winrtOk) string = nullptr;
    TakeString(string, into, capacity);
}

void BareRefresh() {
    for (std::size_t i = 0; i < heldCount; ++i) ReleaseObject(held[i]);
    heldCount = 0;
    WinrtObjectVectorView* list = nullptr;
    std::uint32_t size = 0;
    MediaSession* current = nullptr;
    WCHAR app[256], artist[256], album[256];
    manager->vtbl->GetCurrentSession(manager, &current);
    if (current != nullptr)
        ReadString(current, current->vtbl->get_SourceAppUserModelId, app, 256);  // matched by app id
    ReleaseObject(current);
    manager->vtbl->GetSessions(manager, &list);
    list->vtbl->get_Size(list, &size);
    WatchedOperation pending[16];
    for (std::uint32_t i = 0; i < size && i < 16; ++i) {
        MediaSession* session = nullptr;
        list->vtbl->GetAt(list, i, reinterpret_cast<void**>(&session));
        held[heldCount++] = session;
        ReadString(session, session->vtbl->get_SourceAppUserModelId, app, 256);
        MediaPlaybackInfo* info = nullptr;
        session->vtbl->GetPlaybackInfo(session, &info);
        std::int32_t status;
        info->vtbl->get_PlaybackStatus(info, &status);
        WinrtDoubleReference* rate = nullptr;
        info->vtbl->get_PlaybackRate(info, &rate);
        double rateValue;
        if (rate != nullptr) rate->vtbl->get_Value(rate, &rateValue);
        ReleaseObject(rate);
        ReleaseObject(info);
        MediaTimeline* timeline = nullptr;
        session->vtbl->GetTimelineProperties(session, &timeline);
        std::int64_t ticks;
        timeline->vtbl->get_StartTime(timeline, &ticks);
        timeline->vtbl->get_EndTime(timeline, &ticks);
        timeline->vtbl->get_Position(timeline, &ticks);
        timeline->vtbl->get_LastUpdatedTime(timeline, &ticks);
        timeline->vtbl->get_MinSeekTime(timeline, &ticks);
        timeline->vtbl->get_MaxSeekTime(timeline, &ticks);
        ReleaseObject(timeline);
        WinrtAsyncObjectOperation* operation = nullptr;
        session->vtbl->TryGetMediaPropertiesAsync(session, &operation);
        WatchOperation(operation, iidCompletedHandlerOfMediaProperties, &pending[i]);
    }
    ReleaseObject(list);
    for (std::size_t i = 0; i < heldCount; ++i) {
        MediaProperties* properties = nullptr;
        if (!AwaitResults<WinrtAsyncObjectOperation>(pending[i], GetTickCount() + 1500,
                                                     reinterpret_cast<void**>(&properties)))
            continue;
        ReadString(properties, properties->vtbl->get_Title, lastTitle, 512);
        ReadString(properties, properties->vtbl->get_Artist, artist, 256);
        ReadString(properties, properties->vtbl->get_AlbumTitle, album, 256);
        ReleaseObject(properties);
    }
}

// ---- Timing ----------------------------------------------------------------------------

struct Pair {
    std::string name, baseline;
    double library, bare;
};

// One section: every row in results, whichever part of the benchmark added it.
void Print(const std::vector<Pair>& pairs, int snapshotPairs, int refreshPairs) {
    BeginSection("Wine: the media sessions against their bare calls");
    std::printf(
        "The real 32-bit DLL against the fake media-session provider (tools/media-provider) registered in the "
        "prefix; each pair timed alternately.\n\n");
    std::printf("| wine: media | library us | baseline | baseline us | difference us | ratio |\n");
    std::printf("|---|---:|---|---:|---:|---:|\n");
    for (const Pair& p : pairs)
        std::printf("| %s | %.2f | %s | %.2f | %+.2f | %.3f |\n", p.name.c_str(), p.library, p.baseline.c_str(), p.bare,
                    p.library - p.bare, p.library / p.bare);
    std::printf("medians of %d pairs (snapshot) and %d pairs (refresh), each call timed on its own.\n", snapshotPairs,
                refreshPairs);
    std::printf(
        "Goals: a snapshot read at most 1.00 times IsPlayerRunning, a refresh at most 1.05 times its bare calls,\n"
        "and 16 sessions that answer after 20 ms about what one costs.\n");
    EndSection();
}

// GetMediaTitle within 200 ms of a refresh, against IsPlayerRunning, alternating.
Pair SnapshotPair(int pairs) {
    std::vector<double> reads, lookups;
    while (static_cast<int>(reads.size()) < pairs) {
        CallTinderbolt("GetMediaTitle");  // refreshes
        const double refreshed = Microseconds();
        while (Microseconds() - refreshed < 200000 && static_cast<int>(reads.size()) < pairs) {
            const bool readFirst = reads.size() % 2 == 0;
            for (int half = 0; half < 2; ++half) {
                bool readSide = (half == 0) == readFirst;
                double start = Microseconds();
                CallTinderbolt(readSide ? "GetMediaTitle" : "IsPlayerRunning");
                (readSide ? reads : lookups).push_back(Microseconds() - start);
            }
        }
    }
    return {"GetMediaTitle from the snapshot", "IsPlayerRunning", Median(reads), Median(lookups)};
}

// A refreshing GetMediaTitle against the bare calls of a refresh, each after 300 ms
// idle, so that both begin as cold as the other; the two alternate which goes first.
Pair RefreshPair(const char* name, int pairs) {
    std::vector<double> reads, bare;
    for (int i = 0; i < pairs; ++i) {
        for (int half = 0; half < 2; ++half) {
            bool librarySide = (half == 0) == (i % 2 == 0);
            Sleep(300);
            double start = Microseconds();
            if (librarySide) CallTinderbolt("GetMediaTitle");
            else BareRefresh();
            (librarySide ? reads : bare).push_back(Microseconds() - start);
        }
    }
    return {name, "its bare WinRT calls", Median(reads), Median(bare)};
}

// The dead manager's two calls (which fail), a new manager, and a refresh from it: the
// bare calls of one renewal after the service restarted.
void BareRenewal() {
    MediaSession* current = nullptr;
    WinrtObjectVectorView* list = nullptr;
    manager->vtbl->GetCurrentSession(manager, &current);
    manager->vtbl->GetSessions(manager, &list);
    ReleaseObject(current);
    ReleaseObject(list);
    for (std::size_t i = 0; i < heldCount; ++i) ReleaseObject(held[i]);
    heldCount = 0;
    ReleaseObject(manager);
    manager = media_world::RequestManager();
    if (manager != nullptr) BareRefresh();
}

// Each pair after a restart of the service that both managers outlived; the script is
// read again (by the bare manager's failing call) before either is timed.
Pair RenewalPair(int pairs, bool* read) {
    std::vector<double> reads, bare;
    *read = true;
    for (int i = 1; i <= pairs && *read; ++i) {
        media_world::WriteScript("service-restarts " + std::to_string(i) + "\ncurrent 0\n" +
                                 media_world::playerAndBrowser);
        MediaSession* current = nullptr;
        manager->vtbl->GetCurrentSession(manager, &current);
        ReleaseObject(current);
        Sleep(300);
        double start = Microseconds();
        *read = CallTinderbolt("GetMediaTitle") == "Harbour Lights";
        reads.push_back(Microseconds() - start);
        Sleep(300);
        start = Microseconds();
        BareRenewal();
        bare.push_back(Microseconds() - start);
        *read = *read && manager != nullptr && std::wstring(lastTitle) == L"Harbour Lights";
        Sleep(10500 - 600);
    }
    return {"GetMediaTitle, renewing the manager after the service restarted (6 pairs)", "its bare WinRT calls",
            Median(reads), Median(bare)};
}

int Fail(const std::string& text) {
    std::fprintf(stderr, "tinderbolt-wine-media-benchmark: %s\n", text.c_str());
    return 1;
}

}  // namespace

// A session whose title each change sets.
void RetitleSession(int i) {
    media_world::WriteScript("session Spotify.exe\ntitle Track " + std::to_string(i) +
                             "\nartist Marla Quinn\nalbum Tidewater\nstatus Playing\n");
}

int main(int argc, char** argv) {
    char own[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, own, MAX_PATH);
    std::string dllPath = own;
    dllPath.erase(dllPath.find_last_of('\\') + 1);
    dllPath += "Tinderbolt.dll";
    int pairs = 2000;
    int idleSeconds = 60;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--dll") == 0) dllPath = argv[++i];
        else if (std::strcmp(argv[i], "--pairs") == 0) pairs = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--idle-seconds") == 0) idleSeconds = std::max(1, std::atoi(argv[++i]));
    }
    char temporary[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temporary);
    wine_host::scratchDirectory = temporary;
    if (!wine_host::scratchDirectory.empty() && wine_host::scratchDirectory.back() == '\\')
        wine_host::scratchDirectory.pop_back();

    library = LoadLibraryA(dllPath.c_str());
    if (library == nullptr) return Fail("cannot load " + dllPath);
    struct {
        DWORD mVersion;
        HWND mHwnd;
        BOOL mKeep, mUnicode;
        DWORD mBeta, mBytes;
    } info = {7u | (85u << 16), nullptr, TRUE, FALSE, 0, 10240};
    reinterpret_cast<void(WINAPI*)(void*)>(reinterpret_cast<void*>(GetProcAddress(library, "LoadDll")))(&info);
    if (!LoadCombase()) return Fail("combase.dll or one of its functions is missing");
    if (!WinrtSucceeded(combase.RoInitialize(winrtMultiThreaded))) return Fail("RoInitialize failed");

    std::vector<Pair> results;
    const int refreshPairs = std::max(pairs / 40, 10);
    // Fifteen paused tabs before the playing app, each answering after 20 ms.
    std::string sixteen = "current 0\n";
    for (int i = 0; i < 15; ++i)
        sixteen += "session Tab" + std::to_string(i) + "\n  status Paused\n  properties ms 20\n";
    sixteen += "session Spotify.exe\n  title Harbour Lights\n  status Playing\n  properties ms 20\n";
    const struct {
        const char* name;
        std::string script;
    } refreshes[] = {
        {"GetMediaTitle, refreshing (properties at once)",
         std::string("current 0\n") + media_world::playerAndBrowser + "  properties at-once\n"},
        {"GetMediaTitle, refreshing (properties on another thread)",
         std::string("current 0\n") + media_world::playerAndBrowser + "  properties ms 0\n"},
        {"GetMediaTitle, refreshing (1 session, properties after 20 ms)",
         "session Spotify.exe\n  title Harbour Lights\n  status Playing\n  properties ms 20\n"},
        {"GetMediaTitle, refreshing (16 sessions, properties after 20 ms)", sixteen},
    };
    for (const auto& refresh : refreshes) {
        media_world::WriteScript(refresh.script);
        ReleaseObject(manager);
        HRESULT failure;
        manager = media_world::RequestManager(&failure);
        if (manager == nullptr) return Fail("no manager from the fake provider; is it registered?");
        Sleep(300);
        if (CallTinderbolt("GetMediaTitle") != "Harbour Lights") return Fail("the library reads no title");
        BareRefresh();
        if (std::wstring(lastTitle) != L"Harbour Lights") return Fail("the bare calls read no title");
        if (results.empty()) results.push_back(SnapshotPair(pairs));
        results.push_back(RefreshPair(refresh.name, refreshPairs));
    }
    bool renewed;
    results.push_back(RenewalPair(6, &renewed));
    if (!renewed) return Fail("a renewal read no title");
    Print(results, pairs, refreshPairs);
    for (std::size_t i = 0; i < heldCount; ++i) ReleaseObject(held[i]);
    ReleaseObject(manager);
    // The waits, against a session of their own whose title each change sets.
    RetitleSession(-1);
    Sleep(400);
    if (!TimeWaits(library, "a media session (the fake provider's, its title rewritten)", RetitleSession, 20,
                   idleSeconds))
        return Fail("a wait did not answer as it should");
    return 0;
}
