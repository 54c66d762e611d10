// The DLL's own memory and text routines (host/string_routines.cpp, the Windows build's
// stand-ins for the C library), built here under other names so that they don't take
// the C library's place, and held to what C says each one does.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#define memcpy RoutineMemcpy
#define memmove RoutineMemmove
#define memset RoutineMemset
#define memcmp RoutineMemcmp
#define strlen RoutineStrlen
#define strcpy RoutineStrcpy
#define strcat RoutineStrcat
#define strncmp RoutineStrncmp
#define strchr RoutineStrchr
#define strstr RoutineStrstr
#include "host/string_routines.cpp"
#undef memcpy
#undef memmove
#undef memset
#undef memcmp
#undef strlen
#undef strcpy
#undef strcat
#undef strncmp
#undef strchr
#undef strstr

namespace {

int Sign(int value) {
    return (value > 0) - (value < 0);
}

std::string Bytes(const char* data, std::size_t count) {
    return std::string(data, count);
}

TEST(StringRoutines, CopyAndFillTouchExactlyTheBytesAsked) {
    char buffer[8] = {'.', '.', '.', '.', '.', '.', '.', '.'};
    EXPECT_EQ(RoutineMemcpy(buffer + 1, "abcdef", 3), buffer + 1);
    EXPECT_EQ(".abc....", Bytes(buffer, 8));
    EXPECT_EQ(RoutineMemcpy(buffer, "zz", 0), buffer);
    EXPECT_EQ(".abc....", Bytes(buffer, 8));
    // The value is converted to unsigned char.
    EXPECT_EQ(RoutineMemset(buffer + 4, 0x1ff, 3), buffer + 4);
    EXPECT_EQ(".abc\xff\xff\xff.", Bytes(buffer, 8));
}

TEST(StringRoutines, MoveGivesTheSourceAsItWasWhenRangesOverlap) {
    const struct {
        std::size_t to, from, count;
        const char* result;
    } cases[] = {
        {2, 0, 4, "ababcdgh"},  // destination after the source
        {0, 2, 4, "cdefefgh"},  // destination before the source
        {3, 3, 4, "abcdefgh"},  // the same place
        {1, 0, 7, "aabcdefg"}, {0, 1, 7, "bcdefghh"},
    };
    for (const auto& c : cases) {
        char buffer[] = "abcdefgh";
        EXPECT_EQ(RoutineMemmove(buffer + c.to, buffer + c.from, c.count), buffer + c.to);
        EXPECT_EQ(Bytes(buffer, 9), Bytes(c.result, 9)) << c.to << " " << c.from << " " << c.count;
    }
}

TEST(StringRoutines, ComparisonsReadBytesAsUnsignedAndStopWhereTheyShould) {
    const struct {
        const char* left;
        const char* right;
        std::size_t count;
        int memcmpSign, strncmpSign;
    } cases[] = {
        {"abc", "abc", 3, 0, 0},      {"abc", "abd", 3, -1, -1}, {"abd", "abc", 3, 1, 1},
        {"abc", "abd", 2, 0, 0},      {"\x80", "\x01", 1, 1, 1},  // 128 > 1 as unsigned char
        {"ab\0x", "ab\0y", 4, -1, 0},                             // strncmp stops at the terminator, memcmp does not
        {"ab", "abc", 3, -1, -1},     {"", "", 0, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Sign(RoutineMemcmp(c.left, c.right, c.count)), c.memcmpSign) << c.left << " " << c.right;
        EXPECT_EQ(Sign(RoutineStrncmp(c.left, c.right, c.count)), c.strncmpSign) << c.left << " " << c.right;
    }
}

TEST(StringRoutines, LengthCopyAndAppendEndTextsWithTheirZero) {
    EXPECT_EQ(0u, RoutineStrlen(""));
    EXPECT_EQ(17u, RoutineStrlen("/say My Drives | "));
    char buffer[16];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(RoutineStrcpy(buffer, "C:\\"), buffer);
    EXPECT_EQ(Bytes(buffer, 5), Bytes("C:\\\0#", 5));
    EXPECT_EQ(RoutineStrcat(buffer, " | "), buffer);
    EXPECT_EQ(Bytes(buffer, 8), Bytes("C:\\ | \0#", 8));
    EXPECT_EQ(RoutineStrcat(buffer, ""), buffer);
    EXPECT_EQ(Bytes(buffer, 8), Bytes("C:\\ | \0#", 8));
}

TEST(StringRoutines, SearchesFindTheFirstMatch) {
    const char text[] = "Winamp 5.9 - Winamp";
    EXPECT_EQ(RoutineStrchr(text, '.'), text + 8);
    EXPECT_EQ(RoutineStrchr(text, 'W'), text);
    EXPECT_EQ(RoutineStrchr(text, '\0'), text + 19);  // the terminator is part of the text
    EXPECT_EQ(nullptr, RoutineStrchr(text, 'x'));
    EXPECT_EQ(RoutineStrchr(text, '.' + 256), text + 8);  // converted to char
    EXPECT_EQ(RoutineStrstr(text, " - Winamp"), text + 10);
    EXPECT_EQ(RoutineStrstr(text, "Winamp"), text);
    EXPECT_EQ(RoutineStrstr(text, "amp"), text + 3);
    EXPECT_EQ(RoutineStrstr(text, ""), text);
    const char empty[] = "";
    EXPECT_EQ(RoutineStrstr(empty, ""), empty);
    EXPECT_EQ(nullptr, RoutineStrstr(empty, "a"));
    EXPECT_EQ(nullptr, RoutineStrstr(text, "Winamp 5.9 - Winamp!"));
    EXPECT_EQ(nullptr, RoutineStrstr(text, "winamp"));
    const char restart[] = "aab";  // a partial match that fails, then the match one byte on
    EXPECT_EQ(RoutineStrstr(restart, "ab"), restart + 1);
}

}  // namespace
