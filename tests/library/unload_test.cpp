// UnloadDll: 1 lets the host unload the library; for a library unused for ten minutes
// (mTimeout 1) it is 0 while a library box is open or a call waits on the player.
#include "tests/support/expect.h"

#include <thread>

namespace {

using namespace expect;

// The three answers, for the host's three reasons.
struct Answers {
    int scriptUnloads, unusedTenMinutes, hostExits;
};

Answers AskAll() {
    return {UnloadDll(0), UnloadDll(1), UnloadDll(2)};
}

::testing::AssertionResult AnswersAre(const Answers& expected, const Answers& actual) {
    if (expected.scriptUnloads == actual.scriptUnloads && expected.unusedTenMinutes == actual.unusedTenMinutes &&
        expected.hostExits == actual.hostExits)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "answers for 0, 1, 2: " << actual.scriptUnloads << ", "
                                         << actual.unusedTenMinutes << ", " << actual.hostExits;
}

const Answers free{1, 1, 1}, inUse{1, 0, 1};

class Unload : public Fixture {
protected:
    // Calls each named procedure with the buffer holding argument, asking all three
    // reasons each time hook runs while the call waits: in use then, free once it returns.
    void ExpectInUseWhileWaiting(std::function<void()> sim::World::*hook, std::initializer_list<const char*> names,
                                 const char* argument) {
        for (const char* name : names) {
            SCOPED_TRACE(name);
            std::vector<Answers> whileWaiting;
            world.*hook = [&] { whileWaiting.push_back(AskAll()); };
            Fill(buffer, argument);
            CallProcedure(ProcedureOf(*procedures::Named(name)), owner, buffer);
            world.*hook = nullptr;
            ASSERT_FALSE(whileWaiting.empty());
            for (const Answers& answers : whileWaiting) EXPECT_TRUE(AnswersAre(inUse, answers));
            EXPECT_TRUE(AnswersAre(free, AskAll()));
        }
    }
};

TEST_F(Unload, AnIdleLibraryMayGo) {
    EXPECT_TRUE(AnswersAre(free, AskAll()));
    sim::StartPlayer();
    EXPECT_EQ(Continue, CallProcedure(Play, owner, buffer));
    EXPECT_TRUE(AnswersAre(free, AskAll()));
}

// Asked from the box's own message loop, as the host's timer would.
TEST_F(Unload, AnOpenLibraryBoxKeepsIt) {
    Answers whileOpen{};
    world.whileBoxOpen = {[&] { whileOpen = AskAll(); }};
    EXPECT_EQ(Continue, CallProcedure(Play, owner, buffer));
    EXPECT_TRUE(ErrorBoxes(notRunningText, 1, owner));
    EXPECT_TRUE(AnswersAre(inUse, whileOpen));
    EXPECT_TRUE(AnswersAre(free, AskAll()));
}

// A box open on another thread keeps it as well.
TEST_F(Unload, ABoxOnAnotherThreadKeepsIt) {
    world.boxesHoldTheirThread = true;
    std::thread caller([&] { CallProcedure(Play, owner, buffer); });
    sim::WaitForHeldBox();
    Answers whileOpen = AskAll();
    sim::ReleaseHeldBox();
    caller.join();
    EXPECT_TRUE(AnswersAre(inUse, whileOpen));
    EXPECT_TRUE(AnswersAre(free, AskAll()));
}

// While the player handles a message (a dialog it opens, the fade of FadeAndStop), the
// call that sent it waits: sent, and timed alike.
TEST_F(Unload, ACallWaitingOnThePlayerKeepsIt) {
    sim::StartPlayer();
    ExpectInUseWhileWaiting(&sim::World::whilePlayerHandles,
                            {"FadeAndStop", "GetPlayStatus", "SetVolume", "GetVolume", "GetPlayingTitle"}, "100");
}

// The same while the system itself keeps a call waiting: a slow launch, a network drive
// that does not answer, a host-name lookup on a slow network.
TEST_F(Unload, ACallWaitingOnTheSystemKeepsIt) {
    const std::string player = "C:\\Program Files\\Winamp\\winamp.exe";
    world.registry = {{HKEY_CURRENT_USER, sim::appPathsKey, "", REG_SZ, player + '\0'}};
    world.files = {player};
    world.drives = {{"C:\\", DRIVE_FIXED, true, 1, 2, 3}};
    ExpectInUseWhileWaiting(&sim::World::whileSystemWaits, {"OpenWinAmp", "Test", "GetIPAddress"}, "");
}

}  // namespace
