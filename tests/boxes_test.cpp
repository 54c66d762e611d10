// One box at a time: a call that the host makes from within the message loop of a box
// that the library has open on the same thread shows no box, and does all else as usual.
#include "expect.h"

namespace {

using namespace expect;

class NestedCalls : public Fixture {
protected:
    // Runs procedure while box number boxNumber is open, as the host's timer would.
    HostResult nestedResult = static_cast<HostResult>(0);
    DataBuffer nestedBuffer;
    void WhileBoxOpen(std::size_t boxNumber, Procedure procedure, const std::string& text = "timer text") {
        world.whileBoxOpen.resize(boxNumber + 1);
        world.whileBoxOpen[boxNumber] = [this, procedure, text] {
            Fill(nestedBuffer, text);
            nestedResult = CallProcedure(procedure, owner, nestedBuffer);
        };
    }
};

TEST_F(NestedCalls, AQueryFromTheNotRunningBoxShowsNoBoxOfItsOwn) {
    WhileBoxOpen(0, GetTrackName);
    EXPECT_EQ(Continue, CallProcedure(GetTrackName, owner, buffer));
    EXPECT_EQ(Continue, nestedResult);
    EXPECT_TRUE(Unchanged(nestedBuffer));
    EXPECT_TRUE(ErrorBoxes(notRunningText, 1, owner));
    EXPECT_EQ(1, world.mostOpenBoxes);
    EXPECT_TRUE(LogIs({Lookup, Box, Lookup}));  // the nested call looks the player up all the same
}

TEST_F(NestedCalls, CallsOneAfterAnotherStillShowEveryBox) {
    WhileBoxOpen(0, VolUp);
    EXPECT_EQ(Continue, CallProcedure(VolUp, owner, buffer));
    EXPECT_EQ(Continue, nestedResult);
    // The nested VolUp made its five lookups inside the first box, silently; the outer
    // one then showed its other four boxes in turn.
    EXPECT_TRUE(LogIs({Lookup, Box, Lookup, Lookup, Lookup, Lookup, Lookup, Lookup, Box, Lookup, Box, Lookup, Box,
                       Lookup, Box}));
    EXPECT_TRUE(ErrorBoxes(notRunningText, 5, owner));
    EXPECT_EQ(1, world.mostOpenBoxes);
    world.boxes.clear();
    EXPECT_EQ(Continue, CallProcedure(VolUp, owner, buffer));
    EXPECT_TRUE(ErrorBoxes(notRunningText, 5, owner));
}

TEST_F(NestedCalls, ANestedCallDoesEverythingElseAsUsual) {
    Fill(buffer, "0");  // RawCommand without a number: its box, and no lookup
    sim::StartPlayer("4. Nested - Song - Winamp");
    WhileBoxOpen(0, GetTrackName);
    EXPECT_EQ(Continue, CallProcedure(RawCommand, owner, buffer));
    EXPECT_EQ(ReturnValue, nestedResult);
    EXPECT_TRUE(Holds(nestedBuffer, "Nested - Song"));
    EXPECT_TRUE(LogIs({Box, Lookup, TitleRead(2048)}));

    sim::ClosePlayer();
    world.boxes.clear();
    world.whileBoxOpen.clear();
    world.log.clear();
    WhileBoxOpen(0, About);
    EXPECT_EQ(Continue, CallProcedure(Play, owner, buffer));
    EXPECT_EQ(RunCommand, nestedResult);  // the About line, without its box
    EXPECT_TRUE(Holds(nestedBuffer, "/say I'm using Tinderbolt by Orrin Pellwyn. YAY!"));
    EXPECT_TRUE(ErrorBoxes(notRunningText, 1, owner));
}

TEST_F(NestedCalls, AFailedAddressLookupCleansUpWithoutABox) {
    world.failingCall = sim::Call::gethostbyname;
    WhileBoxOpen(0, GetIPAddress);
    EXPECT_EQ(Continue, CallProcedure(Play, owner, buffer));
    EXPECT_EQ(Continue, nestedResult);
    EXPECT_TRUE(Unchanged(nestedBuffer));
    EXPECT_EQ(1, world.startupCalls);
    EXPECT_EQ(1, world.cleanupCalls);
    EXPECT_TRUE(ErrorBoxes(notRunningText, 1, owner));
}

TEST_F(NestedCalls, AnotherThreadStillShowsItsBox) {
    world.whileBoxOpen = {[this] {
        world.currentThreadId = 2;
        Fill(nestedBuffer, "");
        nestedResult = CallProcedure(Play, owner, nestedBuffer);
        world.currentThreadId = 1;
    }};
    EXPECT_EQ(Continue, CallProcedure(Play, owner, buffer));
    EXPECT_TRUE(ErrorBoxes(notRunningText, 2, owner));
    EXPECT_EQ(2, world.mostOpenBoxes);
    // And the first thread's box, once closed, leaves the next call free to show one.
    world.boxes.clear();
    world.whileBoxOpen.clear();
    EXPECT_EQ(Continue, CallProcedure(Play, owner, buffer));
    EXPECT_TRUE(ErrorBoxes(notRunningText, 1, owner));
}

}  // namespace
