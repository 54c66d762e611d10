// Test: the local drives as one host command line of "/say " commands.
#include "host/exports.h"

#include <cstring>

namespace {

constexpr DWORD driveListCapacity = 512;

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
    if (GetDiskFreeSpaceExA(root, &availableToCaller, &totalBytes, &totalFreeBytes))
        FormatIntoBuffer(report, "%s [Disk Size: %I64i bytes] [Free Space: %I64i bytes] ",
                         static_cast<const char*>(report),
                         static_cast<std::int64_t>(totalBytes.QuadPart),
                         static_cast<std::int64_t>(totalFreeBytes.QuadPart));
    else
        std::strcat(report, " [Unable to determine disk space availability] ");
    std::strcat(report, " | ");
}

}  // namespace

// At most 17 + 26 x 124 = 3241 characters and the terminator (counts below 2^63, so at
// most 19 digits each; a count read as negative would add one character per field).
TINDERBOLT_PROCEDURE(Test) {
    // Zero-filled, so the list always ends in an empty entry within the buffer.
    char driveList[driveListCapacity + 2] = {};
    DWORD listLength = GetLogicalDriveStringsA(driveListCapacity, driveList);
    // A length beyond the capacity means the list did not fit and nothing was written.
    if (listLength == 0 || listLength > driveListCapacity) {
        std::strcpy(dataBuffer, "/say Can't GetLogicalDriveStrings");
        return RunCommand;
    }
    std::strcpy(dataBuffer, "/say My Drives | ");
    for (const char* root = driveList; *root != '\0'; root += std::strlen(root) + 1) AppendDrive(dataBuffer, root);
    return RunCommand;
}
