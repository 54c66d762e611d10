// What the media tests share: the fixture over the simulated platform's fake sessions,
// Harbour Lights as a media app plays it, and every procedure of the media sessions.
#pragma once

#include "tests/support/expect.h"

#include "media/media_facts.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace media_fixture {

using namespace expect;

constexpr std::int64_t ticksPerMs = 10000;
constexpr std::int64_t ticksPerSecond = 10000000;

class MediaSessions : public Fixture {
protected:
    FakeMediaWorld& Media() { return sim::TheMedia(); }

    FakeSession& AddSession(const char16_t* app, std::int32_t status) {
        Media().sessions.emplace_back();
        FakeSession& session = Media().sessions.back();
        session.appId = app;
        session.status = status;
        return session;
    }

    // The text that procedure leaves for the script, after checking that it answers
    // ReturnValue and writes nothing past its terminator.
    std::string Value(Procedure procedure, const std::string& text = "") {
        Fill(buffer, text);
        EXPECT_EQ(ReturnValue, CallProcedure(procedure, owner, buffer));
        std::string value = buffer.data();
        EXPECT_TRUE(Holds(buffer, value));
        return value;
    }

    // Virtual ms that one call took.
    std::int64_t MsTaken(Procedure procedure, const std::string& text = "") {
        std::int64_t before = world.clockMs;
        Value(procedure, text);
        return world.clockMs - before;
    }

    // Spotify.exe's "Harbour Lights" by Marla Quinn from Tides: 245 s long, 61.5 s in as of now.
    FakeSession& AddHarbourLights(std::int32_t status) {
        FakeSession& player = AddSession(u"Spotify.exe", status);
        player.title = u"Harbour Lights";
        player.artist = u"Marla Quinn";
        player.albumTitle = u"Tides";
        player.endTicks = 245 * ticksPerSecond;
        player.positionTicks = 61500 * ticksPerMs;
        player.lastUpdatedFileTime = sim::NowFileTime();
        return player;
    }

    void TearDown() override { CheckMediaReleasedOnceIdle(); }
};

const Procedure textProcedures[] = {GetMediaApp,    GetMediaStatus, GetMediaTitle,    GetMediaArtist,
                                    GetMediaAlbum,  GetMediaPosMs,  GetMediaLengthMs, GetMediaSessions,
                                    SelectMediaApp, MediaPlay,      MediaPause,       MediaPlayPause,
                                    MediaStop,      MediaNext,      MediaPrev,        MediaSeekTo};

}  // namespace media_fixture
