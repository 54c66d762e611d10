// Test: the local drives as one host command line of "/say " commands.
#include "host/frame.h"
#include "host/host_buffer.h"
#include "host/call_wait.h"

#include <cstring>

namespace {

constexpr DWORD driveListCapacity = 512;

// One drive's command: "/say ", its root, at most 33 characters of type, 82 of sizes, " | ".
constexpr std::size_t drivePieceCapacity = 5 + driveListCapacity + 33 + 82 + 3 + 1;

const char moreDrivesFormat[] = "/say ...and %i more drives | ";

std::size_t MoreDrivesLength(int drivesLeft) {
    char piece[sizeof moreDrivesFormat + 12];
    FormatIntoBuffer(piece, moreDrivesFormat, drivesLeft);
    return std::strlen(piece);
}

// Type texts by the number that GetDriveTypeA gives; other numbers have none.
const char* const driveTypeTexts[] = {
    /* DRIVE_UNKNOWN     */ "TYPE UNKNOWN",
    /* DRIVE_NO_ROOT_DIR */ "ROOT DIR DOES NOT EXIST",
    /* DRIVE_REMOVABLE   */ "Removable Disk",
    /* DRIVE_FIXED       */ "Fixed Disk",
    /* DRIVE_REMOTE      */ "Remote Disk",
    /* DRIVE_CDROM       */ "CD Drive",
    /* DRIVE_RAMDISK     */ "RAM Disk",
};

void AppendDrive(char* report, const char* root) {
    std::strcat(report, "/say ");
    std::strcat(report, root);
    UINT type = GetDriveTypeA(root);
    if (type < sizeof driveTypeTexts / sizeof driveTypeTexts[0])
        FormatIntoBuffer(report, "%s [Type: %s] ", static_cast<const char*>(report), driveTypeTexts[type]);
    ULARGE_INTEGER availableToCaller, totalBytes, totalFreeBytes;
    // A network drive that does not answer holds the call for as long as the system waits.
    BeginCallWait();
    BOOL counted = GetDiskFreeSpaceExA(root, &availableToCaller, &totalBytes, &totalFreeBytes);
    EndCallWait();
    if (counted)
        FormatIntoBuffer(report, "%s [Disk Size: %I64i bytes] [Free Space: %I64i bytes] ",
                         static_cast<const char*>(report), static_cast<std::int64_t>(totalBytes.QuadPart),
                         static_cast<std::int64_t>(totalFreeBytes.QuadPart));
    else std::strcat(report, " [Unable to determine disk space availability] ");
    std::strcat(report, " | ");
}

}  // namespace

// Only whole commands go into the host's buffer, so the host never runs a cut one;
// the drives that don't fit are counted in a last command, for which room is kept.
// All 26 drive letters take at most 17 + 26 x 126 = 3293 characters (counts below 2^63
// have at most 19 digits; a count read as negative adds one character per field).
int WINAPI Test(HWND /*ownerWindow*/, HWND /*activeWindow*/, char* dataBuffer, char* /*parameters*/, BOOL /*show*/,
                BOOL /*nopause*/) {
    if (dataBuffer == nullptr) return Continue;
    // Zero-filled, so the list always ends in an empty entry within the buffer.
    char driveList[driveListCapacity + 2] = {};
    DWORD listLength = GetLogicalDriveStringsA(driveListCapacity, driveList);
    // A length beyond the capacity means the list did not fit and nothing was written.
    if (listLength == 0 || listLength > driveListCapacity) {
        std::strcpy(dataBuffer, "/say Can't GetLogicalDriveStrings");
        return RunCommand;
    }
    int drivesLeft = 0;
    for (const char* root = driveList; *root != '\0'; root += std::strlen(root) + 1) ++drivesLeft;
    std::strcpy(dataBuffer, "/say My Drives | ");
    std::size_t length = std::strlen(dataBuffer);
    std::size_t limit = HostBufferCapacity() - 1;
    for (const char* root = driveList; *root != '\0'; root += std::strlen(root) + 1) {
        char piece[drivePieceCapacity] = "";
        AppendDrive(piece, root);
        std::size_t pieceLength = std::strlen(piece);
        std::size_t room = drivesLeft > 1 ? MoreDrivesLength(drivesLeft - 1) : 0;
        if (length + pieceLength + room > limit) break;
        std::memcpy(dataBuffer + length, piece, pieceLength + 1);
        length += pieceLength;
        --drivesLeft;
    }
    if (drivesLeft > 0) FormatIntoBuffer(dataBuffer + length, moreDrivesFormat, drivesLeft);
    return RunCommand;
}
