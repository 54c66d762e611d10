// The host console's --follow rules that need no system: device names, and the
// history's entries and what goes into it.
#include "tools/host-console/follow_rules.h"

#include <gtest/gtest.h>

namespace {

using follow_rules::BelongsInHistory;
using follow_rules::HistoryEntry;
using follow_rules::IsDeviceName;
using follow_rules::LastHistoryLine;

TEST(FollowRules, DeviceNamesWhateverTheirFolderCaseOrExtension) {
    // Only the last path component counts, cut at its first dot and without trailing spaces:
    // "prn.tar.gz" reduces to "prn". A drive prefix without a backslash and anything under "\\.\"
    // also count.
    for (const char* device :
         {"NUL", "nul", "C:\\stream\\CON", "con.txt", "C:\\x\\Com1.log", "lpt9", "AUX ", "prn.tar.gz", "CONOUT$",
          "conin$", "\\\\.\\COM3", "\\\\.\\pipe\\x", "D:/obs/nul.txt", "C:NUL"})
        EXPECT_TRUE(IsDeviceName(device)) << device;
    // Near misses: CON as a folder rather than the last component, COM without its digit, two
    // digits after it, and a reserved word that only begins a longer name.
    for (const char* file : {"now-playing.txt", "C:\\stream\\console.txt", "C:\\CON\\line.txt", "com10", "COM", "lpt",
                             "nul_line.txt", "C:\\x\\auxiliary.txt", "\\\\server\\share\\nul-ish.txt"})
        EXPECT_FALSE(IsDeviceName(file)) << file;
}

TEST(FollowRules, AHistoryEntryIsTheLocalTimeInIso8601AndTheLine) {
    EXPECT_EQ("2027-01-04T07:12:03+01:00 Marla Quinn - Harbour Lights\r\n",
              HistoryEntry({2027, 1, 4, 7, 12, 3, 60}, "Marla Quinn - Harbour Lights"));
    // The seventh number is the offset from UTC in minutes: -210 is 3 * 60 + 30 behind, so
    // "-03:30".
    EXPECT_EQ("2026-12-31T23:59:59-03:30 x\r\n", HistoryEntry({2026, 12, 31, 23, 59, 59, -210}, "x"));
    EXPECT_EQ("2027-07-01T00:00:00+00:00 y\r\n", HistoryEntry({2027, 7, 1, 0, 0, 0, 0}, "y"));
    EXPECT_EQ("2027-07-01T05:45:00+05:45 z\r\n", HistoryEntry({2027, 7, 1, 5, 45, 0, 345}, "z"));
}

TEST(FollowRules, TheHistoryTakesNoEmptyLineAndNoRepeatOfItsLast) {
    // The history's last line comes first, the candidate second. An empty last line means there is
    // none yet.
    EXPECT_TRUE(BelongsInHistory("", "A"));
    EXPECT_TRUE(BelongsInHistory("A", "B"));
    EXPECT_FALSE(BelongsInHistory("A", "A"));
    EXPECT_FALSE(BelongsInHistory("A", ""));
    EXPECT_FALSE(BelongsInHistory("", ""));
    // The last entry of a file from an earlier run, so that a new run does not repeat it.
    const std::string two = HistoryEntry({2027, 1, 4, 7, 12, 3, 60}, "One - Two") +
                            HistoryEntry({2027, 1, 4, 7, 15, 0, 60}, "Three - Four (live)");
    EXPECT_EQ("Three - Four (live)", LastHistoryLine(two));
    // Blank lines at the end are skipped, back to the last real entry.
    EXPECT_EQ("One - Two", LastHistoryLine(HistoryEntry({2027, 1, 4, 7, 12, 3, 60}, "One - Two") + "\r\n\r\n"));
    EXPECT_EQ("", LastHistoryLine(""));
    EXPECT_EQ("", LastHistoryLine("\r\n"));
}

}  // namespace
