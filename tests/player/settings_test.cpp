// The playlist and mode settings: one player request each, PlayTrack then a play command.
#include "tests/support/expect.h"

#include <cstring>

namespace {

using namespace expect;

// One player request each, sent after a lookup; PlayTrack then a play command.
bool IsSetting(const procedures::Procedure& p) {
    return procedures::TakesHostFrame(p) && p.sends[0].kind == procedures::Message::Request && !p.writesBuffer;
}

// The script's texts for the settings and the number that each holds. The fixed ones
// get a number too, to show that they do not read it.
struct SettingText {
    const char* name;
    const char* text;
    std::int32_t number;
};
const SettingText settingTexts[] = {
    {"Restart", "5", 5},      {"ShuffleOn", "0", 0},      {"ShuffleOff", "1", 1},
    {"RepeatOn", "0", 0},     {"RepeatOff", "1", 1},      {"SetVolume", "", 0},
    {"SetVolume", "loud", 0}, {"SetVolume", "300", 300},  {"SetVolume", " 128 of 255", 128},
    {"SetVolume", "-1", -1},  {"SetPanning", "-20", -20}, {"SetPanning", "127", 127},
    {"SetPanning", "", 0},    {"PlayTrack", "7", 7},
};

class Settings : public Fixture {};

TEST_F(Settings, EachSendsItsOneRequestAfterALookup) {
    for (const procedures::Procedure& p : procedures::all) {
        if (!IsSetting(p)) continue;
        bool hasText = false;
        for (const SettingText& t : settingTexts) {
            if (std::strcmp(t.name, p.name) != 0) continue;
            hasText = true;
            SCOPED_TRACE(std::string(p.name) + " with \"" + t.text + "\"");
            sim::Reset();
            sim::StartPlayer();
            world.defaultAnswer = -1;  // answers are ignored, whatever they are
            Fill(buffer, t.text);
            EXPECT_EQ(Continue, CallProcedure(ProcedureOf(p), owner, buffer));
            EXPECT_TRUE(LogIs(ExpectedLog(p, true, t.number)));
            EXPECT_TRUE(world.boxes.empty());
            EXPECT_TRUE(Unchanged(buffer));
        }
        EXPECT_TRUE(hasText) << p.name << " has no script text in settingTexts";
    }
}

TEST_F(Settings, PlayTrackSelectsTheEntryBelowTheScriptsNumberThenPlays) {
    const struct {
        const char* text;
        WPARAM entry;
    } cases[] = {
        {"1", 0},
        {"12", 11},
        {"", 0xFFFFFFFFu},
        {"0", 0xFFFFFFFFu},
        {"first", 0xFFFFFFFFu},
        {"-2147483648", 0x7FFFFFFFu},  // wraps as the parse does
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("text \"") + c.text + "\"");
        sim::Reset();
        sim::StartPlayer();
        Fill(buffer, c.text);
        EXPECT_EQ(Continue, CallProcedure(PlayTrack, owner, buffer));
        const sim::LogRow expected[] = {Lookup, Request(121, c.entry), Lookup, Command(40045), End};
        EXPECT_TRUE(LogIs(expected));
        EXPECT_TRUE(world.boxes.empty());
        EXPECT_TRUE(Unchanged(buffer));
    }
}

TEST_F(Settings, PlayTrackWithThePlayerGoneBeforeItsPlayCommandTellsTheUserOnce) {
    sim::StartPlayer();
    world.playerClosesAfterMessages = 1;
    Fill(buffer, "3");
    EXPECT_EQ(Continue, CallProcedure(PlayTrack, owner, buffer));
    const sim::LogRow expected[] = {Lookup, Request(121, 2), Lookup, Box, End};
    EXPECT_TRUE(LogIs(expected));
    EXPECT_TRUE(ErrorBoxes(notRunningText, 1, owner));
    EXPECT_TRUE(Unchanged(buffer));
}

TEST_F(Settings, WithThePlayerAbsentEachTellsTheUserOnceAndSendsNothing) {
    for (const procedures::Procedure& p : procedures::all) {
        if (!IsSetting(p)) continue;
        SCOPED_TRACE(p.name);
        sim::Reset();
        Fill(buffer, "4");
        EXPECT_EQ(Continue, CallProcedure(ProcedureOf(p), owner, buffer));
        const sim::LogRow expected[] = {Lookup, Box, End};
        EXPECT_TRUE(LogIs(expected));
        EXPECT_TRUE(ErrorBoxes(notRunningText, 1, owner));
        EXPECT_TRUE(Unchanged(buffer));
    }
}

TEST_F(Settings, TheLookupComesBeforeTheBufferIsRead) {
    // With no player the buffer must not be touched at all: a null one would fault.
    for (Procedure procedure : {SetVolume, SetPanning, PlayTrack}) {
        sim::Reset();
        EXPECT_EQ(Continue, procedure(owner, 0, nullptr, 0, 0, 0));
        EXPECT_TRUE(ErrorBoxes(notRunningText, 1, owner));
    }
}

TEST_F(Settings, TheTrackNumberAScriptReadsNamesTheSameEntryForPlayTrack) {
    sim::StartPlayer();
    sim::Answer(125, 0, 6);  // the player's current entry, counted from 0
    ASSERT_EQ(ReturnValue, CallProcedure(GetTrackNumber, owner, buffer));
    std::string number = buffer.data();
    Fill(buffer, number);
    ClearLog();
    EXPECT_EQ(Continue, CallProcedure(PlayTrack, owner, buffer));
    const sim::LogRow expected[] = {Lookup, Request(121, 6), Lookup, Command(40045), End};
    EXPECT_TRUE(LogIs(expected));
}

}  // namespace
