// The fake media sessions through their binary interface alone, as the library and the
// provider DLL's callers see them.
#include "media/session_reader.h"
#include "platform/simulated/fake_sessions.h"
#include "tools/media-provider/fake_script.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// A string maker of our own: an HSTRING here is a heap copy of the text.
HRESULT WINAPI CreateTestString(const WCHAR* text, std::uint32_t length, HSTRING* string) {
    *string = reinterpret_cast<HSTRING>(new FakeText(text, length));
    return winrtOk;
}

const WCHAR* WINAPI TestRawBuffer(HSTRING string, std::uint32_t* length) {
    static const WCHAR empty[1] = {0};
    FakeText* text = reinterpret_cast<FakeText*>(string);
    *length = text != nullptr ? static_cast<std::uint32_t>(text->size()) : 0;
    return text != nullptr ? text->c_str() : empty;
}

HRESULT WINAPI TestDeleteString(HSTRING string) {
    delete reinterpret_cast<FakeText*>(string);
    return winrtOk;
}

FakeText TakeString(HSTRING string) {
    if (string == nullptr) return FakeText();
    FakeText* text = reinterpret_cast<FakeText*>(string);
    FakeText copy = *text;
    delete text;
    return copy;
}

FakeText Wide(const char* ascii) {
    FakeText text;
    while (*ascii != '\0') text += static_cast<WCHAR>(*ascii++);
    return text;
}

std::int64_t clockMs = 0;
std::int64_t TestClock() {
    return clockMs;
}

template <typename Interface>
ULONG ReleaseOf(Interface* object) {
    return object->vtbl->inspectable.Release(object);
}
ULONG ReleaseOf(WinrtInspectable* object) {
    return object->vtbl->Release(object);
}

struct FakeSessionsTest : ::testing::Test {
    FakeMediaWorld world;

    void SetUp() override {
        // The library's reader takes our strings as the system's.
        combase.WindowsGetStringRawBuffer = TestRawBuffer;
        combase.WindowsDeleteString = TestDeleteString;
        world.createString = CreateTestString;
        world.nowMs = TestClock;
        clockMs = 1000;
        FakeSession player;
        player.appId = Wide("Spotify.exe");
        player.title = Wide("Harbour Lights");
        player.artist = Wide("Marla Quinn");
        player.status = mediaStatusPlaying;
        player.endTicks = 2450000000;
        player.positionTicks = 600000000;
        player.lastUpdatedFileTime = 133000000000000000;
        FakeSession browser;
        browser.appId = Wide("MSEdge");
        browser.status = mediaStatusPaused;
        browser.hasProperties = false;
        browser.accepts[static_cast<int>(FakeControl::Play)] = false;
        world.sessions = {player, browser};
        world.currentSession = 1;
    }
    void TearDown() override { EXPECT_EQ(0, world.liveObjects.load()) << "objects left unreleased"; }

    // The factory's RequestAsync, as the library starts every refresh.
    WinrtAsyncObjectOperation* RequestManager() {
        MediaSessionManagerStatics* statics = nullptr;
        EXPECT_EQ(winrtOk,
                  FakeGetActivationFactory(&world, &iidMediaSessionManagerStatics, reinterpret_cast<void**>(&statics)));
        WinrtAsyncObjectOperation* operation = nullptr;
        EXPECT_EQ(winrtOk, statics->vtbl->RequestAsync(statics, &operation));
        ReleaseOf(statics);
        return operation;
    }

    // The manager and the sessions through the library's own reader.
    MediaSessionManager* Manager() {
        MediaSessionManagerStatics* statics = nullptr;
        EXPECT_EQ(winrtOk,
                  FakeGetActivationFactory(&world, &iidMediaSessionManagerStatics, reinterpret_cast<void**>(&statics)));
        MediaSessionManager* manager = nullptr;
        EXPECT_EQ(winrtOk, RequestMediaManager(statics, GetTickCount() + 1000, &manager));
        ReleaseOf(statics);
        return manager;
    }

    MediaSession* SessionAt(MediaSessionManager* manager, std::uint32_t index) {
        KeptSessions kept;
        EXPECT_TRUE(ListMediaSessions(manager, &kept));
        MediaSession* session = nullptr;
        if (index < kept.count) session = kept.sessions[index].Take();
        ReleaseKeptSessions(&kept);
        return session;
    }
};

TEST_F(FakeSessionsTest, TheFactoryAnswersTheStaticsAndActivationFactoryButNotOtherInterfaces) {
    void* factory = reinterpret_cast<void*>(1);
    EXPECT_EQ(winrtNoInterface, FakeGetActivationFactory(&world, &iidMediaSession, &factory));
    EXPECT_EQ(nullptr, factory);
    WinrtActivationFactory* activation = nullptr;
    ASSERT_EQ(winrtOk, FakeGetActivationFactory(&world, &iidActivationFactory, reinterpret_cast<void**>(&activation)));
    MediaSessionManagerStatics* statics = nullptr;
    ASSERT_EQ(winrtOk, activation->vtbl->inspectable.QueryInterface(activation, &iidMediaSessionManagerStatics,
                                                                    reinterpret_cast<void**>(&statics)));
    void* agile = nullptr;
    EXPECT_EQ(winrtOk, statics->vtbl->inspectable.QueryInterface(statics, &iidAgileObject, &agile));
    ReleaseOf(static_cast<WinrtInspectable*>(agile));
    ReleaseOf(statics);
    ReleaseOf(activation);
}

TEST_F(FakeSessionsTest, SessionsReadThroughTheWholeChain) {
    MediaSessionManager* manager = Manager();
    ASSERT_NE(nullptr, manager);
    WinrtObjectVectorView* sessions = nullptr;
    ASSERT_EQ(winrtOk, manager->vtbl->GetSessions(manager, &sessions));
    std::uint32_t size = 0;
    EXPECT_EQ(winrtOk, sessions->vtbl->get_Size(sessions, &size));
    EXPECT_EQ(2u, size);
    void* past = reinterpret_cast<void*>(1);
    EXPECT_EQ(winrtBounds, sessions->vtbl->GetAt(sessions, 2, &past));
    EXPECT_EQ(nullptr, past);
    ReleaseOf(sessions);

    MediaSession* current = nullptr;
    ASSERT_EQ(winrtOk, manager->vtbl->GetCurrentSession(manager, &current));
    HSTRING appId = nullptr;
    EXPECT_EQ(winrtOk, current->vtbl->get_SourceAppUserModelId(current, &appId));
    EXPECT_EQ(Wide("MSEdge"), TakeString(appId));
    // No properties: the operation completes with a null result.
    WinrtAsyncObjectOperation* none = nullptr;
    ASSERT_EQ(winrtOk, current->vtbl->TryGetMediaPropertiesAsync(current, &none));
    void* noProperties = reinterpret_cast<void*>(1);
    EXPECT_EQ(winrtOk, none->vtbl->GetResults(none, &noProperties));
    EXPECT_EQ(nullptr, noProperties);
    ReleaseOf(none);
    ReleaseOf(current);

    MediaSession* player = SessionAt(manager, 0);
    WinrtAsyncObjectOperation* operation = nullptr;
    ASSERT_EQ(winrtOk, player->vtbl->TryGetMediaPropertiesAsync(player, &operation));
    MediaProperties* properties = nullptr;
    ASSERT_EQ(winrtOk, operation->vtbl->GetResults(operation, reinterpret_cast<void**>(&properties)));
    ReleaseOf(operation);
    HSTRING title = nullptr, album = reinterpret_cast<HSTRING>(1);
    EXPECT_EQ(winrtOk, properties->vtbl->get_Title(properties, &title));
    EXPECT_EQ(Wide("Harbour Lights"), TakeString(title));
    EXPECT_EQ(winrtOk, properties->vtbl->get_AlbumTitle(properties, &album));
    EXPECT_EQ(nullptr, album) << "an empty text is the null string";
    WinrtInt32Reference* type = reinterpret_cast<WinrtInt32Reference*>(1);
    EXPECT_EQ(winrtOk, properties->vtbl->get_PlaybackType(properties, &type));
    EXPECT_EQ(nullptr, type);
    ReleaseOf(properties);

    MediaTimeline* timeline = nullptr;
    ASSERT_EQ(winrtOk, player->vtbl->GetTimelineProperties(player, &timeline));
    std::int64_t end = 0, position = 0, updated = 0;
    EXPECT_EQ(winrtOk, timeline->vtbl->get_EndTime(timeline, &end));
    EXPECT_EQ(winrtOk, timeline->vtbl->get_Position(timeline, &position));
    EXPECT_EQ(winrtOk, timeline->vtbl->get_LastUpdatedTime(timeline, &updated));
    EXPECT_EQ(2450000000, end);
    EXPECT_EQ(600000000, position);
    EXPECT_EQ(133000000000000000, updated);
    ReleaseOf(timeline);

    {
        FakeWorldLock lock(world);
        world.sessions[0].hasRate = true;
        world.sessions[0].rate = 1.5;
    }
    MediaPlaybackInfo* info = nullptr;
    ASSERT_EQ(winrtOk, player->vtbl->GetPlaybackInfo(player, &info));
    std::int32_t status = -1;
    EXPECT_EQ(winrtOk, info->vtbl->get_PlaybackStatus(info, &status));
    EXPECT_EQ(mediaStatusPlaying, status);
    WinrtDoubleReference* rate = nullptr;
    ASSERT_EQ(winrtOk, info->vtbl->get_PlaybackRate(info, &rate));
    ASSERT_NE(nullptr, rate);
    double rateValue = 0;
    EXPECT_EQ(winrtOk, rate->vtbl->get_Value(rate, &rateValue));
    EXPECT_EQ(1.5, rateValue);
    ReleaseOf(rate);
    WinrtBooleanReference* shuffle = reinterpret_cast<WinrtBooleanReference*>(1);
    EXPECT_EQ(winrtOk, info->vtbl->get_IsShuffleActive(info, &shuffle));
    EXPECT_EQ(nullptr, shuffle);
    ReleaseOf(info);

    // A session gone from the world: its object fails rather than reading another's data.
    {
        FakeWorldLock lock(world);
        world.sessions.clear();
        world.currentSession = -1;
    }
    HSTRING gone = nullptr;
    EXPECT_FALSE(WinrtSucceeded(player->vtbl->get_SourceAppUserModelId(player, &gone)));
    ReleaseOf(player);
    MediaSession* noSession = reinterpret_cast<MediaSession*>(1);
    EXPECT_EQ(winrtOk, manager->vtbl->GetCurrentSession(manager, &noSession));
    EXPECT_EQ(nullptr, noSession);
    ReleaseOf(manager);
}

// The current session and the same session from the list are one object while it lives,
// as a reader that matches them by identity expects.
TEST_F(FakeSessionsTest, OneSessionIsOneObjectWhileItLives) {
    MediaSessionManager* manager = Manager();
    MediaSession* current = nullptr;
    ASSERT_EQ(winrtOk, manager->vtbl->GetCurrentSession(manager, &current));
    MediaSession* listed = SessionAt(manager, 1);
    MediaSession* other = SessionAt(manager, 0);
    void* currentIdentity = nullptr;
    void* listedIdentity = nullptr;
    ASSERT_EQ(winrtOk, current->vtbl->inspectable.QueryInterface(current, &iidUnknown, &currentIdentity));
    ASSERT_EQ(winrtOk, listed->vtbl->inspectable.QueryInterface(listed, &iidUnknown, &listedIdentity));
    EXPECT_EQ(currentIdentity, listedIdentity);
    EXPECT_NE(static_cast<void*>(other), static_cast<void*>(listed));
    ReleaseOf(static_cast<WinrtInspectable*>(currentIdentity));
    ReleaseOf(static_cast<WinrtInspectable*>(listedIdentity));
    ReleaseOf(current);
    ReleaseOf(listed);
    ReleaseOf(other);
    EXPECT_EQ(1, world.liveObjects.load()) << "only the manager is left";
    ReleaseOf(manager);
}

struct CompletionCase {
    const char* name;
    FakeOperationScript script;
    std::int64_t clockStepMs;               // the clock's move before each read of the status
    std::vector<std::int32_t> statusReads;  // what get_Status answers, read by read
    HRESULT results;                        // what GetResults answers after the last read
};

TEST_F(FakeSessionsTest, OperationsCompleteAsScripted) {
    const HRESULT refused = WinrtError(0x80070424u);
    const CompletionCase cases[] = {
        {"at once", {FakeCompletion::AtOnce, 0, 0}, 0, {asyncCompleted}, winrtOk},
        {"after 100 ms, with no thread to complete it",
         {FakeCompletion::AfterTime, 100, 0},
         40,
         {asyncStarted, asyncStarted, asyncCompleted},
         winrtOk},
        {"with an error", {FakeCompletion::WithError, 0, refused}, 0, {asyncError}, refused},
        {"never",
         {FakeCompletion::Never, 0, 0},
         1000,
         {asyncStarted, asyncStarted, asyncStarted},
         winrtIllegalMethodCall},
    };
    for (const CompletionCase& row : cases) {
        SCOPED_TRACE(row.name);
        world.requestOperation = row.script;
        WinrtAsyncObjectOperation* operation = RequestManager();
        ASSERT_NE(nullptr, operation);
        WinrtAsyncInfo* info = nullptr;
        ASSERT_EQ(winrtOk, operation->vtbl->inspectable.QueryInterface(operation, &iidAsyncInfo,
                                                                       reinterpret_cast<void**>(&info)));
        void* early = nullptr;
        if (row.statusReads.front() == asyncStarted) {
            EXPECT_EQ(winrtIllegalMethodCall, operation->vtbl->GetResults(operation, &early));
            EXPECT_EQ(winrtIllegalMethodCall, info->vtbl->Close(info)) << "Close while it runs";
        }
        for (std::int32_t expected : row.statusReads) {
            clockMs += row.clockStepMs;
            std::int32_t status = -1;
            EXPECT_EQ(winrtOk, info->vtbl->get_Status(info, &status));
            EXPECT_EQ(expected, status);
        }
        HRESULT code = 1;
        EXPECT_EQ(winrtOk, info->vtbl->get_ErrorCode(info, &code));
        EXPECT_EQ(row.results == refused ? refused : winrtOk, code);
        void* manager = nullptr;
        EXPECT_EQ(row.results, operation->vtbl->GetResults(operation, &manager));
        EXPECT_EQ(row.results == winrtOk, manager != nullptr);
        if (manager != nullptr) ReleaseOf(static_cast<MediaSessionManager*>(manager));
        if (row.statusReads.back() != asyncStarted) {
            EXPECT_EQ(winrtOk, info->vtbl->Close(info));
            EXPECT_EQ(winrtIllegalMethodCall, operation->vtbl->GetResults(operation, &early)) << "after Close";
        }
        ReleaseOf(info);
        ReleaseOf(operation);
    }
}

TEST_F(FakeSessionsTest, RequestsAreLoggedWithTheirValuesAndAnsweredAsScripted) {
    MediaSessionManager* manager = Manager();
    MediaSession* player = SessionAt(manager, 0);
    MediaSession* browser = SessionAt(manager, 1);
    struct {
        MediaSession* session;
        HRESULT (WINAPI* MediaSessionVtbl::*method)(void*, WinrtAsyncBooleanOperation**);
        WinrtBoolean answer;
    } plain[] = {
        {player, &MediaSessionVtbl::TryPlayAsync, 1},
        {browser, &MediaSessionVtbl::TryPlayAsync, 0},
        {browser, &MediaSessionVtbl::TryStopAsync, 1},
        {player, &MediaSessionVtbl::TryTogglePlayPauseAsync, 1},
    };
    for (const auto& row : plain) {
        WinrtAsyncBooleanOperation* operation = nullptr;
        ASSERT_EQ(winrtOk, (row.session->vtbl->*row.method)(row.session, &operation));
        WinrtBoolean answer = 7;
        EXPECT_EQ(winrtOk, operation->vtbl->GetResults(operation, &answer));
        EXPECT_EQ(row.answer, answer);
        ReleaseOf(operation);
    }
    // Ticks above 2^32 with both halves distinct: a value split or cut on the way shows.
    const std::int64_t ticks = 0x123456789ABLL;
    WinrtAsyncBooleanOperation* seek = nullptr;
    ASSERT_EQ(winrtOk, player->vtbl->TryChangePlaybackPositionAsync(player, ticks, &seek));
    ReleaseOf(seek);
    WinrtAsyncBooleanOperation* rate = nullptr;
    ASSERT_EQ(winrtOk, player->vtbl->TryChangePlaybackRateAsync(player, 0.75, &rate));
    ReleaseOf(rate);

    ReleaseOf(browser);
    ReleaseOf(player);
    ReleaseOf(manager);
    FakeWorldLock lock(world);
    ASSERT_EQ(6u, world.requests.size());
    const FakeControl expected[] = {FakeControl::Play,     FakeControl::Play,
                                    FakeControl::Stop,     FakeControl::TogglePlayPause,
                                    FakeControl::Position, FakeControl::PlaybackRate};
    const int sessions[] = {0, 1, 1, 0, 0, 0};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(FakeControlName(expected[i]), FakeControlName(world.requests[i].control)) << i;
        EXPECT_EQ(sessions[i], world.requests[i].session) << i;
    }
    EXPECT_EQ(ticks, world.requests[4].value);
    EXPECT_EQ(0.75, world.requests[5].rate);
}

// Work that the fake hands to "another thread", run when the test says.
std::vector<std::pair<void (*)(void*), void*>> laterWork;
void KeepForLater(std::int64_t, void (*work)(void*), void* context) {
    laterWork.push_back({work, context});
}

// The handler runs once, when the system's thread completes the operation or a cancel
// ends it, and never for an operation that is over before it; Cancel and Close are counted.
TEST_F(FakeSessionsTest, ACompletionHandlerRunsOnceWhenTheOperationEnds) {
    struct Handler {
        const WinrtCompletedHandlerVtbl* vtbl;
        int references;
        int invoked;
        std::int32_t status;
    };
    static const WinrtCompletedHandlerVtbl handlerVtbl = {
        [](void* self, const GUID* iid, void** out) -> HRESULT {
            const bool known = SameGuid(*iid, iidAgileObject) || SameGuid(*iid, iidCompletedHandlerOfBoolean);
            *out = known ? self : nullptr;
            if (known) ++static_cast<Handler*>(self)->references;
            return known ? winrtOk : winrtNoInterface;
        },
        [](void* self) -> ULONG { return static_cast<ULONG>(++static_cast<Handler*>(self)->references); },
        [](void* self) -> ULONG { return static_cast<ULONG>(--static_cast<Handler*>(self)->references); },
        [](void* self, void*, std::int32_t status) -> HRESULT {
            ++static_cast<Handler*>(self)->invoked;
            static_cast<Handler*>(self)->status = status;
            return winrtOk;
        },
    };
    world.runLater = KeepForLater;
    world.sessions[0].controlOperation = {FakeCompletion::AfterTime, 50, 0};
    MediaSessionManager* manager = Manager();
    MediaSession* player = SessionAt(manager, 0);
    const int closedBefore = world.closes;  // the manager's operation, which the reader closed
    for (bool cancelled : {false, true}) {
        SCOPED_TRACE(cancelled ? "cancelled" : "completed");
        laterWork.clear();
        Handler handler{&handlerVtbl, 1, 0, -1};
        WinrtAsyncBooleanOperation* operation = nullptr;
        ASSERT_EQ(winrtOk, player->vtbl->TryPauseAsync(player, &operation));
        auto* asHandler = reinterpret_cast<WinrtCompletedHandler*>(&handler);
        ASSERT_EQ(winrtOk, operation->vtbl->put_Completed(operation, asHandler));
        EXPECT_EQ(winrtIllegalMethodCall, operation->vtbl->put_Completed(operation, asHandler)) << "set only once";
        WinrtAsyncInfo* info = nullptr;
        ASSERT_EQ(winrtOk, operation->vtbl->inspectable.QueryInterface(operation, &iidAsyncInfo,
                                                                       reinterpret_cast<void**>(&info)));
        EXPECT_EQ(0, handler.invoked) << "not before it ends";
        if (cancelled) {
            EXPECT_EQ(winrtOk, info->vtbl->Cancel(info));
        }
        ASSERT_EQ(1u, laterWork.size());
        laterWork[0].first(laterWork[0].second);  // the system's thread: too late after a cancel
        EXPECT_EQ(1, handler.invoked);
        EXPECT_EQ(cancelled ? asyncCanceled : asyncCompleted, handler.status);
        EXPECT_EQ(winrtOk, info->vtbl->Close(info));
        EXPECT_EQ(winrtOk, info->vtbl->Close(info));
        ReleaseOf(info);
        ReleaseOf(operation);
        EXPECT_EQ(1, handler.references) << "the operation let its handler go";
    }
    EXPECT_EQ(1, world.cancels);
    EXPECT_EQ(closedBefore + 2, world.closes) << "each operation closed once";
    EXPECT_EQ(0, world.handlersNotAgile.load());
    ReleaseOf(player);
    ReleaseOf(manager);
}

// The provider's script: every kind of line, the escapes and UTF-8 beyond the BMP.
TEST(FakeScript, ReadsSessionsAnswersAndTexts) {
    const std::string script =
        "# two sessions\n"
        "request ms 30\r\n"
        "activation-stall-ms 20000\n"
        "current 1\n"
        "log C:\\logs\\requests.log\n"
        "session Spotify.exe\n"
        "  title Caf\xc3\xa9 \xf0\x9d\x84\x9e\\r\\nnext\\u0001\n"
        "  status Playing\n"
        "  end-ms 245000\n"
        "  position-ms 60000\n"
        "  updated-ms-ago 3000\n"
        "  rate 1.5\n"
        "  refuse all\n"
        "  accept Position\n"
        "  controls never\n"
        "session MSEdge\n"
        "  no-properties\n"
        "  playback-info-stall-ms 9000\n"
        "  status 5\n"
        "  properties error 0x80070424\n";
    FakeMediaWorld world;
    std::string log;
    int badLine = 0;
    ASSERT_TRUE(ReadFakeScript(script, 1000000000, &world, &log, &badLine)) << "line " << badLine;
    EXPECT_EQ("C:\\logs\\requests.log", log);
    EXPECT_EQ(FakeCompletion::AfterTime, world.requestOperation.completion);
    EXPECT_EQ(30, world.requestOperation.delayMs);
    EXPECT_EQ(20000, world.activationStallMs);
    EXPECT_EQ(1, world.currentSession);
    ASSERT_EQ(2u, world.sessions.size());
    const FakeSession& player = world.sessions[0];
    const WCHAR title[] = {'C', 'a', 'f', 0xE9, ' ', 0xD834, 0xDD1E, '\r', '\n', 'n', 'e', 'x', 't', 0x0001};
    EXPECT_EQ(FakeText(title, sizeof title / sizeof title[0]), player.title);
    EXPECT_EQ(Wide("Spotify.exe"), player.appId);
    EXPECT_EQ(mediaStatusPlaying, player.status);
    EXPECT_EQ(2450000000, player.endTicks);
    EXPECT_EQ(600000000, player.positionTicks);
    EXPECT_EQ(1000000000 - 30000000, player.lastUpdatedFileTime);
    EXPECT_TRUE(player.hasRate);
    EXPECT_EQ(1.5, player.rate);
    EXPECT_FALSE(player.accepts[static_cast<int>(FakeControl::Play)]);
    EXPECT_TRUE(player.accepts[static_cast<int>(FakeControl::Position)]);
    EXPECT_EQ(FakeCompletion::Never, player.controlOperation.completion);
    const FakeSession& browser = world.sessions[1];
    EXPECT_FALSE(browser.hasProperties);
    EXPECT_EQ(9000, browser.playbackInfoStallMs);
    EXPECT_EQ(mediaStatusPaused, browser.status);
    EXPECT_EQ(FakeCompletion::WithError, browser.propertiesOperation.completion);
    EXPECT_EQ(WinrtError(0x80070424u), browser.propertiesOperation.error);

    // A line it can't read leaves the world as it was.
    EXPECT_FALSE(ReadFakeScript("session A\nstatus Playing\nvolume 3\n", 0, &world, &log, &badLine));
    EXPECT_EQ(3, badLine);
    EXPECT_EQ(2u, world.sessions.size());
    EXPECT_FALSE(ReadFakeScript("title before any session\n", 0, &world, &log, &badLine));
    EXPECT_EQ(1, badLine);

    EXPECT_EQ("Position 0 1250999990123 0", FakeRequestLine({0, FakeControl::Position, 1250999990123, 0}));
}

// A profile is a session as a real app publishes it, which the lines below it change.
TEST(FakeScript, AProfileStartsASessionThatTheLinesBelowChange) {
    FakeMediaWorld world;
    std::string log;
    int badLine = 0;
    for (const char* name :
         {"firefox-no-position", "tidal", "apple-music", "album-artist-only", "spotify-ad", "chrome-no-metadata"})
        EXPECT_TRUE(ReadFakeScript(std::string("profile ") + name + "\n", 0, &world, &log, &badLine)) << name;
    ASSERT_TRUE(
        ReadFakeScript("profile tidal\n  track-number 7\nprofile spotify-ad\n", 1000000000, &world, &log, &badLine))
        << "line " << badLine;
    ASSERT_EQ(2u, world.sessions.size());
    const FakeSession& tidal = world.sessions[0];
    EXPECT_EQ(Wide("TIDAL.exe"), tidal.appId);
    EXPECT_EQ(7, tidal.trackNumber);
    EXPECT_EQ(0, tidal.endTicks);  // its duration of 0
    EXPECT_EQ(1000000000 - 30000000, tidal.lastUpdatedFileTime);
    EXPECT_EQ(0, world.sessions[1].trackNumber);
    EXPECT_TRUE(world.sessions[1].albumTitle.empty());
    EXPECT_FALSE(ReadFakeScript("profile spotify-ad\nprofile winamp-classic\n", 0, &world, &log, &badLine));
    EXPECT_EQ(2, badLine);
}

}  // namespace
