// The fake media-session provider on its own, through combase as any reader of media
// sessions reaches it: found by its registration, scripted, and logging what it is asked.
#include "tests/wine/harness/media_world.h"

#include <gtest/gtest.h>

namespace {

using media_world::Combase;

struct ProviderRun {
    Combase combase;
    std::string script;
    HRESULT failure = winrtOk;
    bool read = false;
    media_world::SessionTexts texts;
    std::int32_t seekStatus = -1;
    WinrtBoolean seekAnswer = 0;
};

// In the multithreaded apartment, as the library's worker is.
void ReadAndSeek(void* context) {
    ProviderRun* run = static_cast<ProviderRun*>(context);
    MediaSessionManager* manager = media_world::RequestManager(run->combase, &run->failure);
    if (manager == nullptr) return;
    run->read = media_world::ReadCurrentSession(run->combase, manager, &run->texts);
    MediaSession* session = nullptr;
    if (manager->vtbl->GetCurrentSession(manager, &session) == winrtOk && session != nullptr) {
        WinrtAsyncBooleanOperation* seek = nullptr;
        // Above 2^32, both halves distinct: a value split or cut on the way shows.
        if (session->vtbl->TryChangePlaybackPositionAsync(session, 0x123456789ABLL, &seek) == winrtOk) {
            run->seekStatus = media_world::AwaitOperation(seek, 2000);
            seek->vtbl->GetResults(seek, &run->seekAnswer);
        }
        media_world::ReleaseObject(seek);
    }
    media_world::ReleaseObject(session);
    media_world::ReleaseObject(manager);
}

class MediaProvider : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(media_world::LoadCombase(&run.combase)) << "combase.dll or one of its functions is missing";
    }
    ProviderRun run;
};

TEST_F(MediaProvider, CombaseFindsItAndItAnswersAsScripted) {
    media_world::WriteScript(
        "request polls 5\n"
        "current 1\n"
        "session chrome\n"
        "  status Paused\n"
        "session Spotify.exe\n"
        "  title Caf\xc3\xa9 \xe2\x80\x94 \xf0\x9f\x8e\xb5\n"
        "  artist Marla Quinn\n"
        "  status Playing\n"
        "  properties polls 3\n"
        "  controls ms 20\n"
        "  refuse Play\n");
    media_world::RunInApartment(COINIT_MULTITHREADED, ReadAndSeek, &run);
    ASSERT_EQ(winrtOk, run.failure) << std::hex << run.failure;
    ASSERT_TRUE(run.read);
    EXPECT_EQ(L"Spotify.exe", run.texts.appId);
    EXPECT_EQ(std::wstring(L"Caf\u00e9 \u2014 \U0001F3B5"), run.texts.title);
    EXPECT_EQ(L"Marla Quinn", run.texts.artist);
    EXPECT_EQ(asyncCompleted, run.seekStatus);
    EXPECT_EQ(1, run.seekAnswer);
    // The seek's INT64 as the session received it (i686 passes it in two stack slots).
    EXPECT_EQ(std::vector<std::string>{"Position 1 1250999896491 0"}, media_world::Requests());
}

TEST_F(MediaProvider, AnOperationThatNeverCompletesStaysStarted) {
    media_world::WriteScript("request never\nsession chrome\n");
    media_world::RunInApartment(COINIT_MULTITHREADED, ReadAndSeek, &run);
    EXPECT_EQ(winrtIllegalMethodCall, run.failure);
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
