// One box at a time in the whole process: a call that the host makes from within the
// message loop of a library box, or from another thread while one is open, shows no box
// and does all else as usual.
#include "tests/support/expect.h"

#include <atomic>
#include <thread>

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
    EXPECT_TRUE(LogIs(
        {Lookup, Box, Lookup, Lookup, Lookup, Lookup, Lookup, Lookup, Box, Lookup, Box, Lookup, Box, Lookup, Box}));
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

// The same from another thread: a host that runs a procedure on a worker thread while
// the first thread's box is open. The first box holds its thread in the simulated
// MessageBoxA until the test lets it go.
TEST_F(NestedCalls, AnotherThreadShowsNoBoxWhileOneIsOpen) {
    world.boxesHoldTheirThread = true;
    HostResult firstResult = static_cast<HostResult>(0);
    std::thread first([&] { firstResult = CallProcedure(Play, owner, buffer); });
    sim::WaitForHeldBox();
    std::thread second([&] {
        Fill(nestedBuffer, "0");
        nestedResult = CallProcedure(RawCommand, owner, nestedBuffer);  // its own box: "you fool"
        CallProcedure(VolUp, owner, nestedBuffer);                      // five not-running boxes
    });
    second.join();
    EXPECT_EQ(Continue, nestedResult);
    EXPECT_TRUE(Unchanged(nestedBuffer));
    EXPECT_EQ(1u, world.boxes.size());
    EXPECT_EQ(1, world.mostOpenBoxes);
    sim::ReleaseHeldBox();
    first.join();
    EXPECT_EQ(Continue, firstResult);
    EXPECT_TRUE(ErrorBoxes(notRunningText, 1, owner));
    // Once it is closed, the next call on any thread shows its box again.
    world.boxesHoldTheirThread = false;
    std::thread third([&] { CallProcedure(Play, owner, nestedBuffer); });
    third.join();
    EXPECT_TRUE(ErrorBoxes(notRunningText, 2, owner));
}

// Two threads that would show a box at the same moment: exactly one does, whichever
// claims it first; the other returns while that box is still open.
TEST_F(NestedCalls, OfTwoThreadsStartingAtOnceOneShowsItsBox) {
    for (int round = 0; round < 200; ++round) {
        sim::Reset();
        world.boxesHoldTheirThread = true;
        std::atomic<int> ready{0}, returned{0};
        auto call = [&] {
            DataBuffer own;
            Fill(own, "");
            ++ready;
            while (ready < 2) std::this_thread::yield();
            CallProcedure(About, owner, own);
            ++returned;
        };
        std::thread a(call), b(call);
        sim::WaitForHeldBox();
        while (returned < 1) std::this_thread::yield();
        sim::ReleaseHeldBox();
        a.join();
        b.join();
        ASSERT_EQ(1u, world.boxes.size()) << "round " << round;
        ASSERT_EQ(1, world.mostOpenBoxes);
    }
}

}  // namespace
