// The fake media-session provider on its own, through combase as any reader of media
// sessions reaches it: found by its registration, scripted, and logging what it is asked.
#include "tests/wine/harness/media_world.h"

#include <gtest/gtest.h>

namespace {

struct ProviderRun {
    HRESULT failure = winrtOk;
    bool read = false;
    MediaSessionCopy fields;
    bool seekAnswered = false;
    WinrtBoolean seekAnswer = 0;
};

// In the multithreaded apartment, as the library's worker is, through its reader.
void ReadAndSeek(void* context) {
    ProviderRun* run = static_cast<ProviderRun*>(context);
    MediaSessionManager* manager = media_world::RequestManager(&run->failure);
    if (manager == nullptr) return;
    run->read = media_world::ReadCurrentSession(manager, &run->fields);
    WinrtReference<MediaSession> session;
    if (manager->vtbl->GetCurrentSession(manager, session.Put()) == winrtOk && session) {
        WinrtAsyncBooleanOperation* seek = nullptr;
        // Above 2^32, both halves distinct: a value split or cut on the way shows.
        if (session->vtbl->TryChangePlaybackPositionAsync(session.Get(), 0x123456789ABLL, &seek) == winrtOk) {
            WatchedOperation watched;
            WatchOperation(seek, iidCompletedHandlerOfBoolean, &watched);
            run->seekAnswered =
                AwaitResults<WinrtAsyncBooleanOperation>(watched, GetTickCount() + 2000, &run->seekAnswer);
        }
    }
    media_world::ReleaseObject(manager);
}

class MediaProvider : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(LoadCombase()) << "combase.dll or one of its functions is missing"; }
    void TearDown() override { FreeCombase(); }
    ProviderRun run;
};

TEST_F(MediaProvider, CombaseFindsItAndItAnswersAsScripted) {
    media_world::WriteScript(
        "request ms 40\n"
        "current 1\n"
        "session chrome\n"
        "  status Paused\n"
        "session Spotify.exe\n"
        "  title Caf\xc3\xa9 \xe2\x80\x94 \xf0\x9f\x8e\xb5\n"
        "  artist Marla Quinn\n"
        "  status Playing\n"
        "  properties ms 30\n"
        "  start-ms 5000\n"
        "  end-ms 250000\n"
        "  min-seek-ms 5000\n"
        "  max-seek-ms 240000\n"
        "  position-ms 65000\n"
        "  rate 1.5\n"
        "  controls ms 20\n"
        "  refuse Play\n");
    media_world::RunInApartment(COINIT_MULTITHREADED, ReadAndSeek, &run);
    ASSERT_EQ(winrtOk, run.failure) << std::hex << run.failure;
    ASSERT_TRUE(run.read);
    EXPECT_EQ(L"Spotify.exe", std::wstring(run.fields.app));
    EXPECT_EQ(std::wstring(L"Caf\u00e9 \u2014 \U0001F3B5"), std::wstring(run.fields.title));
    EXPECT_EQ(L"Marla Quinn", std::wstring(run.fields.artist));
    EXPECT_EQ(mediaStatusPlaying, run.fields.status);
    ASSERT_TRUE(run.fields.timelineKnown);
    EXPECT_EQ(50000000, run.fields.startTicks);
    EXPECT_EQ(2500000000, run.fields.endTicks);
    EXPECT_EQ(650000000, run.fields.positionTicks);
    ASSERT_TRUE(run.fields.seekKnown);
    EXPECT_EQ(50000000, run.fields.minSeekTicks);
    EXPECT_EQ(2400000000, run.fields.maxSeekTicks);
    EXPECT_TRUE(run.fields.rateKnown);
    EXPECT_EQ(1.5, run.fields.rate);
    EXPECT_TRUE(run.seekAnswered);
    EXPECT_EQ(1, run.seekAnswer);
    // The seek's INT64 as the session received it (i686 passes it in two stack slots).
    EXPECT_EQ(std::vector<std::string>{"Position 1 1250999896491 0"}, media_world::Requests());
}

TEST_F(MediaProvider, AnOperationThatNeverCompletesStaysStarted) {
    media_world::WriteScript("request never\nsession chrome\n");
    media_world::RunInApartment(COINIT_MULTITHREADED, ReadAndSeek, &run);
    EXPECT_EQ(winrtIllegalMethodCall, run.failure) << "the time-out's answer";
}

// Wine's combase answers as Windows before 10 1809 does: the class is not registered.
TEST_F(MediaProvider, WithoutItsRegistrationTheClassIsNotRegistered) {
    const media_world::Registration registration = media_world::Registered();
    ASSERT_FALSE(registration.path64.empty() && registration.path32.empty()) << "the prefix has no provider";
#ifdef _WIN64
    // Each view names the DLL of its own width.
    EXPECT_NE(std::string::npos, registration.path64.find("windows64")) << registration.path64;
    EXPECT_FALSE(registration.path32.empty());
    EXPECT_NE(registration.path32, registration.path64);
#endif
    media_world::WriteScript("session chrome\n");
    media_world::Unregister();
    media_world::RunInApartment(COINIT_MULTITHREADED, ReadAndSeek, &run);
    media_world::Register(registration);
    EXPECT_EQ(winrtClassNotRegistered, run.failure) << std::hex << run.failure;
    EXPECT_TRUE(media_world::Registered().path64 == registration.path64);
}

}  // namespace
