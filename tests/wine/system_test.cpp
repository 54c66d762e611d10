// The procedures that leave the player alone, against what Wine itself reports on
// the same machine, and OpenWinAmp against the real shell.
#include "tests/wine/harness/suite.h"

#include <shlobj.h>

#include <winsock.h>

#include <algorithm>

// The drive report rebuilt from the system's own answers, as a script should see it.
std::string DriveReportFromTheSystem() {
    char list[600] = {};
    DWORD length = GetLogicalDriveStringsA(512, list);
    if (length == 0 || length > 512) return "/say Can't GetLogicalDriveStrings";
    const char* const typeTexts[] = {
        "TYPE UNKNOWN", "ROOT DIR DOES NOT EXIST", "Removable Disk", "Fixed Disk", "Remote Disk", "CD Drive",
        "RAM Disk"};
    std::string report = "/say My Drives | ";
    for (const char* root = list; *root != '\0'; root += std::strlen(root) + 1) {
        report += std::string("/say ") + root;
        UINT type = GetDriveTypeA(root);
        if (type < 7) report += std::string(" [Type: ") + typeTexts[type] + "] ";
        ULARGE_INTEGER available, total, free;
        if (GetDiskFreeSpaceExA(root, &available, &total, &free))
            report += " [Disk Size: " + std::to_string(static_cast<long long>(total.QuadPart)) +
                      " bytes] [Free Space: " + std::to_string(static_cast<long long>(free.QuadPart)) + " bytes] ";
        else report += " [Unable to determine disk space availability] ";
        report += " | ";
    }
    return report;
}

namespace {

// The report with every free-space count taken out, and those counts in order.
struct SplitReport {
    std::string fixedText;
    std::vector<long long> freeSpace;
};

SplitReport SplitFreeSpace(const std::string& report) {
    const std::string label = "[Free Space: ";
    SplitReport split;
    std::size_t at = 0;
    for (std::size_t found; (found = report.find(label, at)) != std::string::npos;) {
        std::size_t digits = found + label.size();
        std::size_t end = report.find(' ', digits);
        split.fixedText += report.substr(at, digits - at) + "#";
        split.freeSpace.push_back(std::stoll(report.substr(digits, end - digits)));
        at = end;
    }
    split.fixedText += report.substr(at);
    return split;
}

TEST_F(PlayerAbsent, TestReportsTheDrivesAsTheSystemDoes) {
    std::string before = DriveReportFromTheSystem();
    CallResult call = CallProcedure("Test", "former text that must go", nullptr);
    std::string after = DriveReportFromTheSystem();
    ASSERT_EQ(RunCommand, call.result);
    std::string report = TextOf(call.buffer);
    EXPECT_TRUE(Holds(call.buffer, report));
    EXPECT_EQ(0u, report.rfind("/say My Drives | /say ", 0)) << "Wine always has at least C: and Z:";
    EXPECT_EQ(std::string::npos, report.find("former"));
    EXPECT_TRUE(ErrorBoxes("", 0, nullptr));
    if (report == before || report == after) return;
    // Other programs on this machine write while the report is made, so free space
    // may move between the readings: everything else must match exactly, and each
    // free-space count must lie within what the system gave around the call.
    SplitReport fromLibrary = SplitFreeSpace(report), earlier = SplitFreeSpace(before), later = SplitFreeSpace(after);
    EXPECT_EQ(fromLibrary.fixedText, later.fixedText);
    ASSERT_EQ(fromLibrary.freeSpace.size(), later.freeSpace.size());
    ASSERT_EQ(earlier.freeSpace.size(), later.freeSpace.size());
    const long long slack = 64ll << 20;
    for (std::size_t drive = 0; drive < later.freeSpace.size(); ++drive) {
        long long low = std::min(earlier.freeSpace[drive], later.freeSpace[drive]) - slack;
        long long high = std::max(earlier.freeSpace[drive], later.freeSpace[drive]) + slack;
        EXPECT_TRUE(fromLibrary.freeSpace[drive] >= low && fromLibrary.freeSpace[drive] <= high)
            << "drive " << drive << ": " << fromLibrary.freeSpace[drive] << " outside " << low << " to " << high;
    }
}

// What Wine's own resolver gives for the host name, or the box the library should show.
struct ExpectedAddress {
    std::string address;
    const char* errorText;  // nullptr when the lookup works
};

ExpectedAddress AddressFromTheResolver() {
    WSADATA startup;
    if (WSAStartup(0x0101, &startup) != 0) return {"", "Error connecting to WinSock"};
    ExpectedAddress expected{"", nullptr};
    char name[256] = {};
    if (startup.wVersion != 0x0101) {
        expected.errorText = "WinSock version error";
    } else if (gethostname(name, sizeof name) == SOCKET_ERROR) {
        expected.errorText = "Can't get local host name";
    } else if (hostent* entry = gethostbyname(name); entry == nullptr) {
        expected.errorText = "Error getting HostEntry";
    } else if (entry->h_addr_list[0] != nullptr) {
        in_addr address;
        std::memcpy(&address, entry->h_addr_list[0], sizeof address);
        expected.address = inet_ntoa(address);
    }
    WSACleanup();
    return expected;
}

TEST_F(PlayerAbsent, GetIPAddressGivesTheResolversFirstAddress) {
    ExpectedAddress expected = AddressFromTheResolver();
    CallResult call = CallProcedure("GetIPAddress", "former text");
    if (expected.errorText != nullptr) {
        EXPECT_EQ(Continue, call.result);
        EXPECT_TRUE(Unchanged(call.buffer));
        EXPECT_TRUE(ErrorBoxes(expected.errorText, 1));
    } else {
        EXPECT_EQ(ReturnValue, call.result);
        EXPECT_TRUE(Holds(call.buffer, expected.address));
        EXPECT_TRUE(ErrorBoxes("", 0));
    }
    // A second call is a whole start-up and clean-up of its own, with the same outcome.
    wine_host::ClearBoxes();
    CallResult again = CallProcedure("GetIPAddress", "former text");
    EXPECT_EQ(again.result, call.result);
    EXPECT_EQ(TextOf(again.buffer), TextOf(call.buffer));
}

TEST_F(PlayerAbsent, AboutShowsItsBoxFirstThenLeavesItsLine) {
    DataBuffer buffer;
    Fill(buffer, "former text of the buffer, longer than nothing");
    std::string textWhileBoxOpen;
    wine_host::BoxActions().push_back([&] { textWhileBoxOpen = TextOf(buffer); });
    wine_host::CallOutcome outcome =
        wine_host::CallLikeHost(wine_host::ExportByName(tinderbolt, "About"), ownerWindow, buffer.bytes.data());
    EXPECT_EQ(RunCommand, outcome.result);
    EXPECT_EQ(0, outcome.stackOffset);
    EXPECT_EQ(EntryTextOf(buffer), textWhileBoxOpen);
    EXPECT_TRUE(Holds(buffer, "/say I'm using Tinderbolt by Orrin Pellwyn. YAY!"));
    ASSERT_EQ(1u, wine_host::CapturedBoxes().size());
    const wine_host::CapturedBox& box = wine_host::CapturedBoxes()[0];
    EXPECT_EQ("Tinderbolt by Orrin Pellwyn", box.text);
    EXPECT_EQ("quietRiver", box.caption);
    EXPECT_EQ(ownerWindow, box.owner);
    EXPECT_EQ(static_cast<UINT>(MB_OK), box.style);
}

TEST_F(PlayerAbsent, OpenWinAmpWithNoPlayerRegisteredOrInstalledShowsTheLaunchFailure) {
    CallResult call = CallProcedure("OpenWinAmp", "7");
    EXPECT_EQ(Continue, call.result);
    EXPECT_TRUE(Unchanged(call.buffer));
    EXPECT_TRUE(ErrorBoxes(launchFailureText, 1));
    EXPECT_EQ(nullptr, wine_host::FindPlayerWindow());
}

TEST_F(PlayerPresent, OpenWinAmpLaunchesEvenWhenThePlayerRunsAndNeverLooksItUp) {
    // Still no player registered or installed: the running player does not stop the launch.
    EXPECT_EQ(Continue, CallProcedure("OpenWinAmp").result);
    EXPECT_TRUE(ErrorBoxes(launchFailureText, 1));
    EXPECT_TRUE(LogIs({}, Log()));
}

// The stand-in installed where the player's installer puts it when nothing registers
// it: Winamp\winamp.exe in the program-files folder.
class StandinInstalled : public PlayerAbsent {
protected:
    std::string folder, program;
    void SetUp() override {
        PlayerAbsent::SetUp();
        char programFiles[MAX_PATH] = {};
        ASSERT_EQ(S_OK, SHGetFolderPathA(nullptr, CSIDL_PROGRAM_FILES, nullptr, SHGFP_TYPE_CURRENT, programFiles));
        folder = std::string(programFiles) + "\\Winamp";
        program = folder + "\\winamp.exe";
        CreateDirectoryA(folder.c_str(), nullptr);
        ASSERT_TRUE(CopyFileA(wine_host::standinProgram.c_str(), program.c_str(), TRUE))
            << "a winamp.exe is there already";
    }
    void TearDown() override {
        if (HWND player = wine_host::FindPlayerWindow()) {
            wine_host::Standin launched;
            launched.window = player;
            wine_host::ControlStandin(launched, "quit");
        }
        EXPECT_TRUE(wine_host::WaitForNoPlayerWindow(wine_host::patienceMs));
        // The program file stays locked until its process has gone.
        EXPECT_TRUE(wine_host::WaitUntil([&] { return DeleteFileA(program.c_str()) != FALSE; })) << program;
        RemoveDirectoryA(folder.c_str());
        PlayerAbsent::TearDown();
    }
};

TEST_F(StandinInstalled, OpenWinAmpStartsTheProgramWithoutABox) {
    CallResult call = CallProcedure("OpenWinAmp");
    EXPECT_EQ(Continue, call.result);
    EXPECT_TRUE(Unchanged(call.buffer));
    EXPECT_TRUE(ErrorBoxes("", 0));
    HWND player = wine_host::WaitForPlayerWindow(wine_host::patienceMs);
    ASSERT_NE(nullptr, player) << "no player window appeared";
    // The window exists a moment before the program shows it.
    EXPECT_TRUE(wine_host::WaitUntil([&] { return IsWindowVisible(player) != FALSE; }))
        << "the launch asks for SW_SHOWNORMAL";
    // The launched player answers the next procedure's lookup.
    EXPECT_EQ(ReturnValue, CallProcedure("GetPlayStatus").result);
    EXPECT_TRUE(ErrorBoxes("", 0));
}

}  // namespace
