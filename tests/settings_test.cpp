// The playlist and mode settings: one player request each, PlayTrack then a play command.
#include "expect.h"

namespace {

using namespace expect;

struct Setting {
    const char* name;
    Procedure procedure;
    const char* text;  // the script's text
    LPARAM requestCode;
    WPARAM argument;
};

// Written from the player's request table; the fixed ones carry a number in the
// buffer to show that they do not read it.
const Setting settings[] = {
    {"Restart", Restart, "5", 135, 0},
    {"ShuffleOn", ShuffleOn, "0", 252, 1},
    {"ShuffleOff", ShuffleOff, "1", 252, 0},
    {"RepeatOn", RepeatOn, "0", 253, 1},
    {"RepeatOff", RepeatOff, "1", 253, 0},
    {"SetVolume", SetVolume, "", 122, 0},
    {"SetVolume", SetVolume, "loud", 122, 0},
    {"SetVolume", SetVolume, "300", 122, 300},
    {"SetVolume", SetVolume, " 128 of 255", 122, 128},
    {"SetVolume", SetVolume, "-1", 122, 0xFFFFFFFFu},
    {"SetPanning", SetPanning, "-20", 123, 0xFFFFFFECu},
    {"SetPanning", SetPanning, "127", 123, 127},
    {"SetPanning", SetPanning, "", 123, 0},
};

class Settings : public Fixture {};

TEST_F(Settings, EachSendsItsOneRequestAfterALookup) {
    for (const Setting& s : settings) {
        SCOPED_TRACE(std::string(s.name) + " with \"" + s.text + "\"");
        sim::Reset();
        sim::StartPlayer();
        world.defaultAnswer = -1;  // answers are ignored, whatever they are
        Fill(buffer, s.text);
        EXPECT_EQ(Continue, Invoke(s.procedure, owner, buffer));
        const sim::LogRow expected[] = {Lookup, Request(s.requestCode, s.argument), End};
        EXPECT_TRUE(LogIs(expected));
        EXPECT_TRUE(world.boxes.empty());
        EXPECT_TRUE(Unchanged(buffer));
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
        EXPECT_EQ(Continue, Invoke(PlayTrack, owner, buffer));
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
    EXPECT_EQ(Continue, Invoke(PlayTrack, owner, buffer));
    const sim::LogRow expected[] = {Lookup, Request(121, 2), Lookup, Box, End};
    EXPECT_TRUE(LogIs(expected));
    EXPECT_TRUE(NotRunningBoxes(owner, 1));
    EXPECT_TRUE(Unchanged(buffer));
}

TEST_F(Settings, WithThePlayerAbsentEachTellsTheUserOnceAndSendsNothing) {
    for (const Setting& s : settings) {
        SCOPED_TRACE(s.name);
        sim::Reset();
        Fill(buffer, s.text);
        EXPECT_EQ(Continue, Invoke(s.procedure, owner, buffer));
        const sim::LogRow expected[] = {Lookup, Box, End};
        EXPECT_TRUE(LogIs(expected));
        EXPECT_TRUE(NotRunningBoxes(owner, 1));
        EXPECT_TRUE(Unchanged(buffer));
    }
    sim::Reset();
    Fill(buffer, "4");
    EXPECT_EQ(Continue, Invoke(PlayTrack, owner, buffer));
    const sim::LogRow expected[] = {Lookup, Box, End};
    EXPECT_TRUE(LogIs(expected));
    EXPECT_TRUE(NotRunningBoxes(owner, 1));
}

TEST_F(Settings, TheLookupComesBeforeTheBufferIsRead) {
    // With no player the buffer must not be touched at all: a null one would fault.
    for (Procedure procedure : {SetVolume, SetPanning, PlayTrack}) {
        sim::Reset();
        EXPECT_EQ(Continue, procedure(owner, 0, nullptr, 0, 0, 0));
        EXPECT_TRUE(NotRunningBoxes(owner, 1));
    }
}

TEST_F(Settings, TheTrackNumberAScriptReadsNamesTheSameEntryForPlayTrack) {
    sim::StartPlayer();
    sim::Answer(125, 0, 6);  // the player's current entry, counted from 0
    ASSERT_EQ(ReturnValue, Invoke(GetTrackNumber, owner, buffer));
    std::string number = buffer.data();
    Fill(buffer, number);
    ClearLog();
    EXPECT_EQ(Continue, Invoke(PlayTrack, owner, buffer));
    const sim::LogRow expected[] = {Lookup, Request(121, 6), Lookup, Command(40045), End};
    EXPECT_TRUE(LogIs(expected));
}

}  // namespace
