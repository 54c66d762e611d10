// The shared text routines of the host boundary and the load routine.
#include "tests/support/expect.h"

#include <climits>
#include <cstring>

// Runs the shared number and text routines against tables of inputs and expected results: a
// leading number is parsed, a 64-bit value divided, a format written into the host's buffer. The
// loops put the current row into the failure message through SCOPED_TRACE or an appended text, so
// one broken row does not hide the others. The tests of the error box and of DllMain reset the
// simulated world first, because they judge what it recorded.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, void*);

namespace {

struct ParseCase {
    const char* text;
    std::int32_t value;
};

// Values wrap modulo 2^32 where they leave the range: 99999999999 less 23 times 4294967296 is
// 1215752191, and 2147483648 lands on INT32_MIN. Literals such as "\xA0" "12" are split because a
// hex escape would otherwise take the digits after it as its own.
const ParseCase parseCases[] = {
    {"  42abc", 42},
    {"+7", 7},
    {"007", 7},
    {"-0", 0},
    {"- 5", 0},
    {"+-3", 0},
    {"1 2", 1},
    {"0x1F", 0},
    {"x1", 0},
    {"", 0},
    {"+", 0},
    {"-", 0},
    {"\t\n12", 12},
    {"\v\f\r 9", 9},
    {"-17", -17},
    {"4294967297", 1},
    {"99999999999", 1215752191},
    {"2147483647", 2147483647},
    {"2147483648", INT32_MIN},
    {"-2147483648", INT32_MIN},
    {"-2147483649", 2147483647},
    {"\xA0"
     "12",
     0},
    {"\x85"
     "7",
     0},  // NEL is white space in some code pages, never here
    {"12\xA0"
     "3",
     12},
    // Control bytes other than the six are no white space either.
    {"\x01"
     "12",
     0},
    {"\x1F"
     "12",
     0},
};

TEST(ParseIntegerArgument, ReadsTheLeadingNumberAndWrapsWithoutNotice) {
    for (const ParseCase& c : parseCases) {
        SCOPED_TRACE(std::string("text \"") + c.text + "\"");
        EXPECT_EQ(c.value, ParseIntegerArgument(c.text));
    }
}

TEST(ParseIntegerArgument, ReadsOnlyUpToTheFirstNonDigit) {
    // Digits stand again after the first non-digit: a parse that skipped a marker byte
    // or read on past it would take them too.
    char text[16];
    // The bytes become 31, one 0xCD, 57, more 0xCD and a final zero. A parse that skipped the
    // marker would return 3157 instead of 31.
    std::memset(text, 0xCD, sizeof text);
    std::memcpy(text, "31", 2);
    std::memcpy(text + 3, "57", 2);
    text[sizeof text - 1] = '\0';
    EXPECT_EQ(31, ParseIntegerArgument(text));
}

// A text that fills the buffer ends at the capacity (900 bytes without a handshake): on
// the heap, exactly that long, so that the sanitizers catch a read of one byte more.
TEST(ParseIntegerArgument, ReadsNoFurtherThanTheHostsCapacity) {
    // The lengths below are built for a capacity of 900, so a handshake left by an earlier test
    // must not stand.
    ForgetHostHandshake();
    std::uint32_t nineHundredOnes = 0;
    // Unsigned arithmetic wraps by definition, where a signed product would overflow with
    // undefined behaviour. The eleventh digit is the first to wrap: 11111111111 becomes
    // 2521176519.
    for (int i = 0; i < 900; ++i) nineHundredOnes = nineHundredOnes * 10u + 1u;  // modulo 2^32
    const struct {
        std::string text;
        std::int32_t value;
    } cases[] = {
        {std::string(900, '1'), static_cast<std::int32_t>(nineHundredOnes)},
        {std::string(899, ' ') + "5", 5},
        {std::string(898, ' ') + "-5", -5},
        {std::string(899, ' ') + "-", 0},
        {std::string(900, ' '), 0},
    };
    for (const auto& c : cases) {
        // The vector copies the 900 characters without the zero that c_str() would add, so nothing
        // but the capacity can stop the parse.
        std::vector<char> exact(c.text.begin(), c.text.end());
        EXPECT_EQ(c.value, ParseIntegerArgument(exact.data()))
            << "ending \"" << c.text.substr(c.text.size() - 4) << "\"";
    }
}

struct FormatCase {
    const char* format;
    std::int32_t value;
    const char* text;
};

// The sign counts toward the width of %02i, so -5 is already two characters and gets no zero. %x
// shows the 32 bits as unsigned, which makes -1 eight f's.
const FormatCase formatCases[] = {
    {"%i", 0, "0"},
    {"%i", 42, "42"},
    {"%i", -42, "-42"},
    {"%i", INT32_MIN, "-2147483648"},
    {"%i", INT32_MAX, "2147483647"},
    {"%02i", 0, "00"},
    {"%02i", 5, "05"},
    {"%02i", 12, "12"},
    {"%02i", 123, "123"},
    {"%02i", -5, "-5"},
    {"%02i", -23, "-23"},
    {"%x", 0, "0"},
    {"%x", 255, "ff"},
    {"%x", 256, "100"},
    {"%x", -1, "ffffffff"},
    {"%x", 0x5094, "5094"},
    {"[%i]", 7, "[7]"},
};

// Rounded toward zero, as C++'s own / rounds, over the whole 64-bit range.
TEST(DivideTowardZero, RoundsTowardZeroOnBothSides) {
    // The negative rows tell truncation from flooring: -1999 / 1000 must be -1, not -2. INT64_MIN
    // has no positive counterpart in 64 bits, so a division that simply negates its value first
    // would overflow there.
    const struct {
        std::int64_t value;
        std::uint32_t divisor;
        std::int64_t quotient;
    } cases[] = {
        {7, 2, 3},
        {-7, 2, -3},
        {-1, 1000, 0},
        {-1999, 1000, -1},
        {1999, 1000, 1},
        {0, 255, 0},
        {1234567890123456789LL, 1000, 1234567890123456LL},
        {INT64_MAX, 65535, 140739635871744LL},
        {INT64_MIN, 10000, -922337203685477LL},
        {INT64_MIN, 1, INT64_MIN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " / " + std::to_string(c.divisor));
        EXPECT_EQ(c.quotient, DivideTowardZero(c.value, c.divisor));
    }
}

TEST(FormatIntoBuffer, WritesEachIntegerDirective) {
    for (const FormatCase& c : formatCases) {
        SCOPED_TRACE(std::string("format \"") + c.format + "\" value " + std::to_string(c.value));
        expect::DataBuffer buffer;
        // The former text is longer than any expected result, so a missing terminating zero leaves
        // its tail visible.
        expect::Fill(buffer, "former text that is longer");
        FormatIntoBuffer(buffer.data(), c.format, c.value);
        EXPECT_TRUE(expect::Holds(buffer, c.text));
    }
}

TEST(FormatIntoBuffer, WritesSixtyFourBitCountsInFull) {
    // The values step over the 32-bit limit. 42949672959 divided by 10 is 4294967295, the largest
    // unsigned 32-bit number, so a conversion that goes digit by digit meets that edge as well.
    const struct {
        std::int64_t value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {4294967295LL, "4294967295"},
        {4294967296LL, "4294967296"},
        {42949672959LL, "42949672959"},
        {1234567890123456789LL, "1234567890123456789"},
        {10737418240LL, "10737418240"},
        {INT64_MAX, "9223372036854775807"},
        {INT64_MIN, "-9223372036854775808"},
        {-1, "-1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        expect::DataBuffer buffer;
        expect::Fill(buffer, "");
        FormatIntoBuffer(buffer.data(), "%I64i", c.value);
        EXPECT_TRUE(expect::Holds(buffer, c.text));
    }
}

TEST(FormatIntoBuffer, CopiesTextValuesByteForByteWithoutReadingThemAsFormats) {
    expect::DataBuffer buffer;
    expect::Fill(buffer, "");
    // There is no argument behind the directives inside the value, so a second pass over the text
    // would read arguments that were never given.
    FormatIntoBuffer(buffer.data(), "%s", "100%d %s %I64i \xE9t\xE9");
    EXPECT_TRUE(expect::Holds(buffer, "100%d %s %I64i \xE9t\xE9"));

    expect::Fill(buffer, "xyz");
    FormatIntoBuffer(buffer.data(), "%s", "");
    EXPECT_TRUE(expect::Holds(buffer, ""));
}

TEST(FormatIntoBuffer, MixesDirectivesInOneFormat) {
    expect::DataBuffer buffer;
    expect::Fill(buffer, "");
    FormatIntoBuffer(buffer.data(), "%i.%i.%i.%i", 0, 4, 8, 61);
    EXPECT_TRUE(expect::Holds(buffer, "0.4.8.61"));
    // These are INT32_MIN seconds as minutes and seconds: -35791394 times 60 is -2147483640, and
    // -8 remains.
    FormatIntoBuffer(buffer.data(), "%i:%02i", -35791394, -8);
    EXPECT_TRUE(expect::Holds(buffer, "-35791394:-8"));
    FormatIntoBuffer(buffer.data(), "%s [Disk Size: %I64i bytes] [Free Space: %I64i bytes] ", "C:\\",
                     std::int64_t{10737418240LL}, std::int64_t{4294967296LL});
    EXPECT_TRUE(expect::Holds(buffer, "C:\\ [Disk Size: 10737418240 bytes] [Free Space: 4294967296 bytes] "));
}

TEST(FormatIntoBuffer, AppendsWhenTheFirstTextIsTheBuffersOwn) {
    expect::DataBuffer buffer;
    expect::Fill(buffer, "abc");
    // Source and destination are the same memory here, so "abc" must survive while the rest is
    // written behind it. In the second append the first one's closing blank meets the format's
    // own, hence two blanks before "[Disk Size".
    FormatIntoBuffer(buffer.data(), "%s [Type: %s] ", buffer.data(), "CD Drive");
    EXPECT_TRUE(expect::Holds(buffer, "abc [Type: CD Drive] "));
    // A second append keeps everything before it in place.
    FormatIntoBuffer(buffer.data(), "%s [Disk Size: %I64i bytes] [Free Space: %I64i bytes] ", buffer.data(),
                     std::int64_t{1}, std::int64_t{2});
    EXPECT_TRUE(expect::Holds(buffer, "abc [Type: CD Drive]  [Disk Size: 1 bytes] [Free Space: 2 bytes] "));
}

TEST(ShowErrorBox, FollowsTheMessageBoxConvention) {
    sim::Reset();
    HWND owner = reinterpret_cast<HWND>(std::uintptr_t{0x5150});
    ShowErrorBox(owner, FALSE, "something failed");
    EXPECT_TRUE(expect::ErrorBoxes("something failed", 1, owner));
}

TEST(DllMain, ReportsSuccessForEveryNotificationAndDoesNothingElse) {
    sim::Reset();
    // With a player running, a notification that looked for it or sent it something would have a
    // target, and the call would show in the record.
    sim::StartPlayer();
    for (DWORD reason : {DLL_PROCESS_ATTACH, DLL_THREAD_ATTACH, DLL_THREAD_DETACH, DLL_PROCESS_DETACH}) {
        SCOPED_TRACE(reason);
        EXPECT_EQ(TRUE, DllMain(nullptr, reason, nullptr));
    }
    // The streamed part is evaluated only when the expectation fails, so calls[0] is not read
    // while the list is empty.
    EXPECT_TRUE(sim::TheWorld().calls.empty()) << sim::CallName(sim::TheWorld().calls[0]);
}

}  // namespace
