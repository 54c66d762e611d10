// GetIPAddress and About.
#include "tests/support/expect.h"

#include <functional>

namespace {

using namespace expect;

class LocalAddress : public Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        world.hostName = "quietriver-pc";
        world.addresses = {{192, 168, 1, 20}, {10, 0, 0, 1}};
        Fill(buffer, "former text of the script, longer than an address");
    }
};

TEST_F(LocalAddress, ReportsTheFirstAddressOnlyAndCleansUpOnce) {
    // The address text is the sockets library's and gone after the clean-up, so
    // finding it in the buffer shows that it was copied first.
    EXPECT_EQ(ReturnValue, CallProcedure(GetIPAddress, owner, buffer));
    EXPECT_TRUE(Holds(buffer, "192.168.1.20"));
    EXPECT_EQ(1, world.startupCalls);
    EXPECT_EQ(1, world.cleanupCalls);
    EXPECT_EQ(0x0101, world.requestedSocketsVersion);
    EXPECT_EQ(256, world.hostNameCapacity);
    EXPECT_TRUE(world.boxes.empty());
    EXPECT_TRUE(world.log.empty());  // the player is left alone
}

TEST_F(LocalAddress, EntryWithoutAddressesGivesTheEmptyText) {
    world.addresses.clear();
    EXPECT_EQ(ReturnValue, CallProcedure(GetIPAddress, owner, buffer));
    EXPECT_TRUE(Holds(buffer, ""));
    EXPECT_EQ(1, world.cleanupCalls);
    EXPECT_TRUE(world.boxes.empty());
}

TEST_F(LocalAddress, EachFailedStepTellsTheUserAfterCleaningUpWhatWasStarted) {
    const struct {
        const char* what;
        std::function<void(sim::World&)> breakIt;
        const char* text;
        int cleanups;
    } cases[] = {
        {"startup refused", [](sim::World& w) { w.startupResult = 10091; }, "Error connecting to WinSock", 0},
        {"version 1.0", [](sim::World& w) { w.grantedVersion = 0x0001; }, "WinSock version error", 1},
        {"version 1.2", [](sim::World& w) { w.grantedVersion = 0x0201; }, "WinSock version error", 1},
        {"version 2.2", [](sim::World& w) { w.grantedVersion = 0x0202; }, "WinSock version error", 1},
        {"no host name", [](sim::World& w) { w.failingCall = sim::Call::gethostname; }, "Can't get local host name", 1},
        {"no host entry", [](sim::World& w) { w.failingCall = sim::Call::gethostbyname; }, "Error getting HostEntry",
         1},
        {"no address text", [](sim::World& w) { w.failingCall = sim::Call::inet_ntoa; },
         "Error converting the local address", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        world.boxes.clear();
        world.startupCalls = world.cleanupCalls = 0;
        world.startupResult = 0;
        world.grantedVersion = 0x0101;
        world.failingCall = sim::Call::None;
        c.breakIt(world);
        Fill(buffer, "former text of the script");
        EXPECT_EQ(Continue, CallProcedure(GetIPAddress, owner, buffer));
        EXPECT_TRUE(ErrorBoxes(c.text, 1, owner));
        EXPECT_TRUE(Unchanged(buffer));
        EXPECT_EQ(1, world.startupCalls);
        EXPECT_EQ(c.cleanups, world.cleanupCalls);
        if (!world.boxes.empty()) {
            EXPECT_EQ(c.cleanups, world.boxes[0].cleanupCallsBefore);
        }
    }
}

TEST_F(LocalAddress, AboutShowsItsBoxThenLeavesItsLine) {
    world.watchedText = buffer.data();
    EXPECT_EQ(RunCommand, CallProcedure(About, owner, buffer));
    ASSERT_EQ(1u, world.boxes.size());
    const sim::MessageBoxRecord& box = world.boxes[0];
    EXPECT_EQ(owner, box.owner);
    EXPECT_EQ("Tinderbolt by Orrin Pellwyn", box.text);
    EXPECT_EQ("quietRiver", box.caption);
    EXPECT_EQ(MB_OK, box.style);
    EXPECT_EQ("former text of the script, longer than an address", box.watchedTextOpen);  // not yet written
    EXPECT_TRUE(Holds(buffer, "/say I'm using Tinderbolt by Orrin Pellwyn. YAY!"));
    const sim::LogRow expected[] = {Box, End};
    EXPECT_TRUE(LogIs(expected));
}

TEST_F(LocalAddress, AboutLeavesItsLineWhateverTheBoxAnswered) {
    world.failingCall = sim::Call::MessageBox;  // the box gives 0 instead of IDOK
    EXPECT_EQ(RunCommand, CallProcedure(About, owner, buffer));
    EXPECT_EQ(1, world.faultsInjected);
    EXPECT_TRUE(Holds(buffer, "/say I'm using Tinderbolt by Orrin Pellwyn. YAY!"));
}

}  // namespace
