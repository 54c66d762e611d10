// The shared checks themselves: each must report the faults it is there to catch.
#include "tests/support/expect.h"

#include <cstring>

namespace {

using namespace expect;

// One command is sent once, and its two log rows are then compared with tables that each differ in
// one way.
TEST(LogIs, NamesTheFirstRowAndFieldThatDiffer) {
    sim::Reset();
    sim::StartPlayer();
    SendPlayerCommand(nullptr, FALSE, 40045);
    const sim::LogRow same[] = {Lookup, Command(40045), End};
    EXPECT_TRUE(LogIs(same));

    const sim::LogRow otherId[] = {Lookup, Command(40046), End};
    ::testing::AssertionResult result = LogIs(otherId);
    EXPECT_FALSE(result);
    EXPECT_NE(std::string::npos, std::string(result.message()).find("row 1: wParam differs"));
    EXPECT_NE(std::string::npos, std::string(result.message()).find("SendMessageA"));  // the whole log

    // The log has rows 0 and 1 only, so the third expected row finds it ended.
    const sim::LogRow longer[] = {Lookup, Command(40045), Lookup, End};
    EXPECT_NE(std::string::npos, std::string(LogIs(longer).message()).find("row 2: expected {FindWindowA"));
    const sim::LogRow shorter[] = {Lookup, End};
    EXPECT_NE(std::string::npos, std::string(LogIs(shorter).message()).find("row 1: expected the end"));
    // The wParam is 40045 in both rows, so WM_USER against WM_COMMAND is the first difference.
    const sim::LogRow request[] = {Lookup, Request(0, 40045), End};
    EXPECT_NE(std::string::npos, std::string(LogIs(request).message()).find("row 1: message differs"));
}

TEST(DataBufferChecks, CatchWritesPastTheTextAndOnContinue) {
    DataBuffer buffer;
    Fill(buffer, "entry");
    EXPECT_TRUE(Unchanged(buffer));
    // The last byte shows that the comparison runs to the very end.
    buffer.bytes[DataBuffer::capacity - 1] = 'x';
    EXPECT_FALSE(Unchanged(buffer));

    Fill(buffer, "a longer entry text");
    // Four bytes take in the terminator, and "nger entry text" stays behind it.
    std::memcpy(buffer.data(), "out", 4);
    EXPECT_TRUE(Holds(buffer, "out"));  // the rest of the entry text past the terminator is as it was
    EXPECT_FALSE(Holds(buffer, "ou"));
    // Byte 100 lies past the entry text and held the marker, so a zero there is a stray write
    // although the text still reads "out".
    buffer.bytes[100] = 0;
    EXPECT_FALSE(Holds(buffer, "out"));
}

}  // namespace
