// The player's window: its lookup, the command sender, the launch, showing and hiding.
#include "tests/support/expect.h"

#include <cstring>

namespace {

using namespace expect;

// These tests run the lookup, the command sender and the Show, Hide and OpenWinAmp procedures
// against a simulated Windows that logs lookups, commands, launches and boxes in order. Most
// compare that log with an expected list closed by End, so an extra or missing call fails as
// surely as a wrong one. The lookup is made anew for each command, show or hide, and a failed one
// shows the not-running box; a launch makes no lookup at all. sim::Reset gives a fresh world,
// while ClearLog drops the rows and leaves the player running.
class PlayerLink : public Fixture {};

TEST_F(PlayerLink, LookupFindsThePlayerWhateverItsTitleOrVisibility) {
    // A decoy whose title reads like the player's but whose class differs: a search by title would
    // return this window.
    sim::OpenWindow("Shell_TrayWnd", "1. Not - The player - Winamp", true);
    HWND player = sim::StartPlayer("", false);
    EXPECT_EQ(player, LocatePlayer(owner, FALSE));
    const sim::LogRow expected[] = {Lookup, End};
    EXPECT_TRUE(LogIs(expected));
    EXPECT_TRUE(world.boxes.empty());
    // Classes match without regard to case, so only the argument shows the exact class;
    // no window name is given, so any title matches.
    EXPECT_EQ("WinAmp v1.x", world.lookedUpClass);
    EXPECT_FALSE(world.lookedUpWithWindowName);
}

TEST_F(PlayerLink, LookupThatFindsNothingLeavesANullHandleAndTellsTheUser) {
    // The player is found once and then closed, so a handle remembered from the first call would
    // show up as a wrong result in the second.
    sim::StartPlayer();
    ASSERT_NE(nullptr, LocatePlayer(owner, FALSE));
    sim::ClosePlayer();
    sim::OpenWindow("Winamp PE", "Playlist", true);  // another of the player's windows is no main window

    EXPECT_EQ(nullptr, LocatePlayer(owner, FALSE));
    // The first row belongs to the lookup that succeeded; only the second lookup is followed by a
    // box.
    const sim::LogRow expected[] = {Lookup, Lookup, Box, End};
    EXPECT_TRUE(LogIs(expected));
    EXPECT_TRUE(ErrorBoxes(notRunningText, 1, owner));
}

TEST_F(PlayerLink, NotRunningMessageIsByteForByteTheUsersText) {
    ASSERT_EQ(123u, std::strlen(notRunningMessage));
    EXPECT_STREQ(notRunningText, notRunningMessage);
    EXPECT_EQ(nullptr, std::strchr(notRunningMessage, '\r'));
    EXPECT_NE(nullptr, std::strstr(notRunningMessage, "running. \n\nPlease"));

    // No player was started in this test, so the call fails and shows the message, whose text is
    // then compared as displayed.
    LocatePlayer(owner, FALSE);
    ASSERT_EQ(1u, world.boxes.size());
    EXPECT_EQ(123u, world.boxes[0].text.size());
    EXPECT_EQ(notRunningText, world.boxes[0].text);
}

TEST_F(PlayerLink, SendPlayerCommandMakesOneLookupPerSend) {
    sim::StartPlayer();
    EXPECT_EQ(Continue, SendPlayerCommand(owner, FALSE, 40045));
    sim::ClosePlayer();
    EXPECT_EQ(Continue, SendPlayerCommand(owner, FALSE, 40047));
    // There is no row for 40047: when the lookup fails nothing is sent, yet the procedure still
    // returns Continue to the host.
    const sim::LogRow expected[] = {Lookup, Command(40045), Lookup, Box, End};
    EXPECT_TRUE(LogIs(expected));
    EXPECT_TRUE(ErrorBoxes(notRunningText, 1, owner));
}

TEST_F(PlayerLink, OpenWinAmpAsksTheShellToOpenTheInstalledPlayerByItsFullPath) {
    sim::InstallPlayer();
    EXPECT_EQ(Continue, CallProcedure(OpenWinAmp, owner, buffer));
    ASSERT_EQ(1u, world.shellRequests.size());
    const sim::ShellRequest& request = world.shellRequests[0];
    EXPECT_EQ(owner, request.parent);
    EXPECT_EQ("open", request.verb);
    EXPECT_EQ("C:\\Program Files\\Winamp\\winamp.exe", request.file);
    EXPECT_EQ("", request.parameters);
    // An empty text and a null pointer could both read as "" above, so the flag shows that an
    // empty string was really passed.
    EXPECT_FALSE(request.parametersNull);
    EXPECT_EQ("", request.directory);
    EXPECT_FALSE(request.directoryNull);
    EXPECT_EQ(1, request.showCommand);  // SW_SHOWNORMAL
    EXPECT_TRUE(Unchanged(buffer));
}

// The shell reports success by a value above 32, so 33 is the lowest that counts as started and 32
// the highest that fails. 0x80000021 is -2147483615 as a signed 32-bit number and therefore a
// failure; compared as unsigned it would pass for a start.
TEST_F(PlayerLink, OpenWinAmpJudgesTheShellsResultAsASigned32BitCode) {
    const struct {
        std::intptr_t shellResult;
        bool started;
    } cases[] = {
        {42, true},         {33, true},
        {0x7FFFFFFF, true}, {32, false},
        {2, false},         {0, false},
        {-1, false},        {static_cast<std::intptr_t>(static_cast<std::int32_t>(0x80000021u)), false},  // top bit set
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shellResult);
        sim::Reset();
        sim::InstallPlayer();
        // Set after the reset, which would otherwise undo it.
        world.shellResult = c.shellResult;
        EXPECT_EQ(Continue, CallProcedure(OpenWinAmp, owner, buffer));
        if (c.started) {
            const sim::LogRow expected[] = {Launch, End};
            EXPECT_TRUE(LogIs(expected));
            EXPECT_TRUE(world.boxes.empty());
        } else {
            const sim::LogRow expected[] = {Launch, Box, End};
            EXPECT_TRUE(LogIs(expected));
            EXPECT_TRUE(ErrorBoxes(launchFailureText, 1, owner));
        }
        EXPECT_TRUE(Unchanged(buffer));
    }
}

TEST_F(PlayerLink, OpenWinAmpNeverLooksThePlayerUp) {
    // Running already: launched all the same, and no message.
    sim::StartPlayer();
    // Drops whatever starting the player logged, so that the list below holds the launch alone.
    ClearLog();
    sim::InstallPlayer();
    world.shellStartsPlayer = true;
    EXPECT_EQ(Continue, CallProcedure(OpenWinAmp, owner, buffer));
    const sim::LogRow launchOnly[] = {Launch, End};
    EXPECT_TRUE(LogIs(launchOnly));
    EXPECT_TRUE(world.boxes.empty());

    // Not running and the launch failing: the launch-failure text, never the not-running one.
    sim::Reset();
    sim::InstallPlayer();
    // 2 is not above 32, so this launch fails.
    world.shellResult = 2;
    EXPECT_EQ(Continue, CallProcedure(OpenWinAmp, owner, buffer));
    const sim::LogRow failed[] = {Launch, Box, End};
    EXPECT_TRUE(LogIs(failed));
    EXPECT_TRUE(ErrorBoxes(launchFailureText, 1, owner));
}

TEST_F(PlayerLink, HideThenShowToggleThePlayersWindow) {
    HWND player = sim::StartPlayer();
    EXPECT_EQ(Continue, CallProcedure(Hide, owner, buffer));
    // From here the window is invisible, and Show must still find it in order to bring it back.
    EXPECT_FALSE(sim::FindOpenWindow(player)->visible);
    EXPECT_EQ(Continue, CallProcedure(Show, owner, buffer));
    EXPECT_TRUE(sim::FindOpenWindow(player)->visible);
    const sim::LogRow expected[] = {Lookup, ShowCommand(0), Lookup, ShowCommand(1), End};  // SW_HIDE, SW_SHOWNORMAL
    EXPECT_TRUE(LogIs(expected));
    EXPECT_TRUE(world.boxes.empty());
    EXPECT_TRUE(Unchanged(buffer));
}

TEST_F(PlayerLink, ShowAndHideWithThePlayerAbsentTellTheUserOnce) {
    for (Procedure procedure : {Show, Hide}) {
        // Without this the second pass would still hold the first one's rows and box, and the
        // count of one box would fail.
        sim::Reset();
        EXPECT_EQ(Continue, CallProcedure(procedure, owner, buffer));
        const sim::LogRow expected[] = {Lookup, Box, End};
        EXPECT_TRUE(LogIs(expected));
        EXPECT_TRUE(ErrorBoxes(notRunningText, 1, owner));
        EXPECT_TRUE(Unchanged(buffer));
    }
}

}  // namespace
