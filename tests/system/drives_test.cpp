// Test: the drive report as one host command line.
#include "tests/support/expect.h"

namespace {

using namespace expect;

const char failureLine[] = "/say Can't GetLogicalDriveStrings";

class DriveReport : public Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        // A former text longer than some reports: none of it may remain.
        Fill(buffer, "/say My Drives | /say Q:\\ [Type: Fixed Disk]  former text of the script");
    }
    void ExpectReport(const std::string& report) {
        EXPECT_EQ(RunCommand, ::Test(nullptr, 0, buffer.data(), 0, 0, 0));
        EXPECT_TRUE(Holds(buffer, report));
        EXPECT_TRUE(world.log.empty());
        EXPECT_TRUE(world.boxes.empty());
    }
};

TEST_F(DriveReport, WorkedExampleIsExactly187Characters) {
    world.drives = {{"C:\\", DRIVE_FIXED, true, 1234, 10737418240ull, 4294967296ull},
                    {"D:\\", DRIVE_CDROM, false, 0, 0, 0}};
    const std::string report =
        "/say My Drives | /say C:\\ [Type: Fixed Disk]  [Disk Size: 10737418240 bytes] [Free Space: 4294967296 "
        "bytes]  | /say D:\\ [Type: CD Drive]  [Unable to determine disk space availability]  | ";
    ASSERT_EQ(187u, report.size());
    ExpectReport(report);
}

TEST_F(DriveReport, FailedDriveListGivesTheFailureLineAlone) {
    world.failingCall = sim::Call::GetLogicalDriveStrings;
    ExpectReport(failureLine);
}

TEST_F(DriveReport, DriveListLongerThanItsBufferCountsAsFailed) {
    world.drives = {{"C:\\", DRIVE_FIXED, true, 1, 2, 3}};
    world.driveListLengthOverride = 600;
    ExpectReport(failureLine);
    world.driveListLengthOverride = 513;
    Fill(buffer, "");
    ExpectReport(failureLine);
}

TEST_F(DriveReport, DriveListOfExactlyItsBufferIsASuccess) {
    world.drives = {{"C:\\", DRIVE_FIXED, true, 1, 2, 3}};
    world.driveListLengthOverride = 512;
    ExpectReport("/say My Drives | /say C:\\ [Type: Fixed Disk]  [Disk Size: 2 bytes] [Free Space: 3 bytes]  | ");
    EXPECT_EQ(512u, world.driveListCapacity);
}

TEST_F(DriveReport, EmptyDriveListGivesTheHeadingAlone) {
    world.driveListLengthOverride = 1;  // success, and the list's first character a terminator
    ExpectReport("/say My Drives | ");
}

TEST_F(DriveReport, EveryTypeNumberHasItsTextAndOthersNone) {
    const struct {
        UINT type;
        std::string piece;
    } cases[] = {
        {0, " [Type: TYPE UNKNOWN] "},
        {1, " [Type: ROOT DIR DOES NOT EXIST] "},
        {2, " [Type: Removable Disk] "},
        {3, " [Type: Fixed Disk] "},
        {4, " [Type: Remote Disk] "},
        {5, " [Type: CD Drive] "},
        {6, " [Type: RAM Disk] "},
        {7, ""},
        {0xFFFFFFFFu, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        world.drives = {{"E:\\", c.type, true, 0, 100, 50}};
        Fill(buffer, "old");
        ExpectReport("/say My Drives | /say E:\\" + c.piece + " [Disk Size: 100 bytes] [Free Space: 50 bytes]  | ");
    }
}

TEST_F(DriveReport, DrivesFollowTheSystemsOrderAndPrintTotalsNotTheCallersShare) {
    world.drives = {{"Z:\\", 9, false, 0, 0, 0},
                    {"C:\\", DRIVE_FIXED, true, 1000, 4294967296ull, 4294967295ull},
                    {"A:\\", DRIVE_REMOVABLE, true, 0, 1474560, 0}};
    ExpectReport(
        "/say My Drives | /say Z:\\ [Unable to determine disk space availability]  | "
        "/say C:\\ [Type: Fixed Disk]  [Disk Size: 4294967296 bytes] [Free Space: 4294967295 bytes]  | "
        "/say A:\\ [Type: Removable Disk]  [Disk Size: 1474560 bytes] [Free Space: 0 bytes]  | ");
}

TEST_F(DriveReport, LongestReportForAllDriveLettersIs3241Characters) {
    world.drives.clear();
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        world.drives.push_back({std::string(1, letter) + ":\\", DRIVE_NO_ROOT_DIR, true, 0, 9223372036854775807ull,
                                9223372036854775807ull});
    std::string report = "/say My Drives | ";
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        report += std::string("/say ") + letter +
                  ":\\ [Type: ROOT DIR DOES NOT EXIST]  [Disk Size: 9223372036854775807 bytes] [Free Space: "
                  "9223372036854775807 bytes]  | ";
    ASSERT_EQ(3241u, report.size());
    HostHandshake(6, 32);  // a host with room for all of it (4,151 bytes)
    ExpectReport(report);
}

// Once a drive's command does not fit, the report ends there: no later drive is asked
// about, even one whose shorter command would still fit. Six long commands of 124
// characters fill 761 of the 899; the seventh does not fit, the eighth (73) would.
TEST_F(DriveReport, TheFirstDriveThatDoesNotFitEndsTheQuestions) {
    const std::uint64_t big = 9000000000000000000ull;  // 19 digits
    std::string report = "/say My Drives | ";
    world.drives.clear();
    for (char letter = 'A'; letter <= 'G'; ++letter) {
        world.drives.push_back({std::string(1, letter) + ":\\", DRIVE_NO_ROOT_DIR, true, 0, big, big});
        if (letter <= 'F')
            report += std::string("/say ") + letter +
                      ":\\ [Type: ROOT DIR DOES NOT EXIST]  [Disk Size: 9000000000000000000 bytes] [Free Space: "
                      "9000000000000000000 bytes]  | ";
    }
    world.drives.push_back({"Z:\\", DRIVE_RAMDISK, true, 0, 1, 1});
    ASSERT_EQ(17u + 6 * 124, report.size());
    report += "/say ...and 2 more drives | ";
    ExpectReport(report);
    std::size_t typeQueries = 0, spaceQueries = 0;
    for (sim::Call call : world.calls) {
        typeQueries += call == sim::Call::GetDriveType;
        spaceQueries += call == sim::Call::GetDiskFreeSpaceEx;
    }
    EXPECT_EQ(7u, typeQueries);  // the six that fit and the one that did not
    EXPECT_EQ(7u, spaceQueries);
}

}  // namespace
