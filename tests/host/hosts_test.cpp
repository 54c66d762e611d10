// What each kind of host gets: the track title in its encoding and within its buffer,
// and a drive report of whole commands that fits.
#include "tests/support/expect.h"
#include "tests/support/title_examples.h"

namespace {

using namespace expect;

// Latin-1 text (all that the worked examples hold beyond ASCII) as UTF-8.
std::string Utf8OfLatin1(const std::string& latin1) {
    std::string utf8;
    for (unsigned char c : latin1) {
        if (c < 0x80) {
            utf8 += static_cast<char>(c);
        } else {
            utf8 += static_cast<char>(0xC0 | (c >> 6));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return utf8;
}

class TrackNameForHosts : public Fixture {
protected:
    void ExpectTrackName(const std::string& text) {
        Fill(buffer, "former text");
        EXPECT_EQ(ReturnValue, CallProcedure(GetTrackName, owner, buffer));
        EXPECT_TRUE(Holds(buffer, text));
        EXPECT_TRUE(world.boxes.empty());
        EXPECT_EQ(0, world.liveAllocations);
    }
};

TEST_F(TrackNameForHosts, Utf8HostsGetTheWorkedExamplesFromTheUnicodeTitleInUtf8) {
    for (const TitleExample& c : titleExamples) {
        SCOPED_TRACE(std::string("window title \"") + c.windowTitle + "\"");
        sim::Reset();
        HostHandshake(7, 85, 10240);
        sim::StartUnicodePlayer(sim::FromAnsi(c.windowTitle));
        ExpectTrackName(Utf8OfLatin1(c.trackTitle));
        const sim::LogRow expected[] = {Lookup, WideTitleRead(2048), End};
        EXPECT_TRUE(LogIs(expected));
        EXPECT_EQ(2048u * 2, world.allocatedBytes);
    }
}

const std::u16string cyrillic =
    u"1. \u041A\u0438\u043D\u043E - \u0413\u0440\u0443\u043F\u043F\u0430 \u043A\u0440\u043E\u0432\u0438 - Winamp";
const std::u16string japanese = u"2. \u5B87\u591A\u7530\u30D2\u30AB\u30EB - \u82B1\u675F\u3092\u541B\u306B - Winamp";
const std::u16string emoji = u"3. Party \U0001F389 Time \U0001F600 - Winamp";

TEST_F(TrackNameForHosts, UnicodeTitlesReachUtf8HostsWholeAndAnsiHostsAsTheAnsiText) {
    const struct {
        unsigned major, minor;
        std::u16string windowTitle;
        std::string trackTitle;
    } cases[] = {
        {7, 85, cyrillic,
         "\xD0\x9A\xD0\xB8\xD0\xBD\xD0\xBE - \xD0\x93\xD1\x80\xD1\x83\xD0\xBF\xD0\xBF\xD0\xB0 "
         "\xD0\xBA\xD1\x80\xD0\xBE\xD0\xB2\xD0\xB8"},
        {7, 85, japanese,
         "\xE5\xAE\x87\xE5\xA4\x9A\xE7\x94\xB0\xE3\x83\x92\xE3\x82\xAB\xE3\x83\xAB - "
         "\xE8\x8A\xB1\xE6\x9D\x9F\xE3\x82\x92\xE5\x90\x9B\xE3\x81\xAB"},
        {7, 85, emoji, "Party \xF0\x9F\x8E\x89 Time \xF0\x9F\x98\x80"},
        // The ANSI read of the same window, as the system gives it, cut by the same rule.
        {6, 32, cyrillic, "???? - ?????? ?????"},
        {6, 32, japanese, "?????? - ?????"},
        {0, 0, emoji, "Party ? Time ?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor) + ": " + c.trackTitle);
        sim::Reset();
        ForgetHostHandshake();
        if (c.major != 0) HostHandshake(c.major, c.minor, 10240);
        sim::StartUnicodePlayer(c.windowTitle);
        ExpectTrackName(c.trackTitle);
    }
}

TEST_F(TrackNameForHosts, TheCharacterAfterTheDotIsSkippedWholeAndOnlyTheFirst2047UnitsAreExamined) {
    HostHandshake(7, 84, 10240);
    sim::StartUnicodePlayer(u"1.\U0001F600Song - Winamp");
    ExpectTrackName("Song");
    sim::Reset();
    sim::StartUnicodePlayer(u"1. " + std::u16string(3000, u'\u00E9'));
    std::string expected;
    for (int i = 0; i < 2044; ++i) expected += "\xC3\xA9";
    ExpectTrackName(expected);
}

TEST_F(TrackNameForHosts, LongTitlesAreCutAtACharacterBoundaryWithinTheHostsBuffer) {
    const struct {
        const char* what;
        unsigned major, minor;
        DWORD mBytes;
        UINT codePage;
        std::u16string windowTitle;
        std::string trackTitle;
    } cases[] = {
        {"no handshake: 899 bytes of text", 0, 0, 0, 1252, u"1. " + std::u16string(2000, u'b'), std::string(899, 'b')},
        {"no handshake, double-byte", 0, 0, 0, 932, u"1. " + std::u16string(898, u'a') + u"\u3042 - Winamp",
         std::string(898, 'a')},
        {"UTF-8: emoji that fits", 7, 84, 1000, 1252, u"1. " + std::u16string(995, u'a') + u"\U0001F600 - Winamp",
         std::string(995, 'a') + "\xF0\x9F\x98\x80"},
        {"UTF-8: emoji never split", 7, 84, 1000, 1252, u"1. " + std::u16string(996, u'a') + u"\U0001F600 - Winamp",
         std::string(996, 'a')},
        {"UTF-8: 7.63 gives 4,200 bytes", 7, 63, 0, 1252, u"1. " + std::u16string(1400, u'\u3042'),
         [] {
             std::string text;
             for (int i = 0; i < 1399; ++i) text += "\xE3\x81\x82";  // 4,197 bytes; one more would be 4,200
             return text;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sim::Reset();
        ForgetHostHandshake();
        if (c.major != 0) HostHandshake(c.major, c.minor, c.mBytes);
        world.ansiCodePage = c.codePage;
        sim::StartUnicodePlayer(c.windowTitle);
        ExpectTrackName(c.trackTitle);
    }
}

// ---- The drive report --------------------------------------------------------------

class DriveReportForHosts : public Fixture {
protected:
    // count drives whose commands are 124 characters each, the longest there are.
    void LongestDrives(int count) {
        world.drives.clear();
        for (int i = 0; i < count; ++i)
            world.drives.push_back({std::string(1, static_cast<char>('A' + i)) + ":\\", DRIVE_NO_ROOT_DIR, true, 0,
                                    9223372036854775807ull, 9223372036854775807ull});
    }
    static std::string Command(int i) {
        return std::string("/say ") + static_cast<char>('A' + i) +
               ":\\ [Type: ROOT DIR DOES NOT EXIST]  [Disk Size: 9223372036854775807 bytes] [Free Space: "
               "9223372036854775807 bytes]  | ";
    }
    static std::string Report(int shown, int leftOut) {
        std::string report = "/say My Drives | ";
        for (int i = 0; i < shown; ++i) report += Command(i);
        if (leftOut > 0) report += "/say ...and " + std::to_string(leftOut) + " more drives | ";
        return report;
    }
};

TEST_F(DriveReportForHosts, KeepsWholeCommandsAndCountsTheDrivesLeftOut) {
    ASSERT_EQ(124u, Command(0).size());
    const struct {
        const char* what;
        unsigned major, minor;
        DWORD mBytes;
        int drives, shown;
    } cases[] = {
        // 900 bytes: 17 + 7 x 124 = 885 characters fit, but with an eighth drive the seventh
        // command would leave no room for the last one (28 characters).
        {"no handshake, 7 drives", 0, 0, 0, 7, 7},
        {"no handshake, 8 drives", 0, 0, 0, 8, 6},
        {"no handshake, 26 drives", 0, 0, 0, 26, 6},
        {"6.31, 26 drives", 6, 31, 0, 26, 6},
        {"6.32 holds all 26 drives", 6, 32, 0, 26, 26},
        {"7.64 with 2,000 bytes: 1,000", 7, 64, 2000, 26, 7},
        {"7.84 with 1,017 bytes: the last command exactly", 7, 84, 17 + 7 * 124 + 29 + 1, 26, 7},
        {"7.84 with one byte less", 7, 84, 17 + 7 * 124 + 29, 26, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sim::Reset();
        ForgetHostHandshake();
        if (c.major != 0) HostHandshake(c.major, c.minor, c.mBytes);
        LongestDrives(c.drives);
        Fill(buffer, "former text");
        EXPECT_EQ(RunCommand, CallProcedure(::Test, nullptr, buffer));
        std::string expected = Report(c.shown, c.drives - c.shown);
        EXPECT_LT(expected.size(), HostBufferCapacity());
        EXPECT_TRUE(Holds(buffer, expected));
    }
}

}  // namespace
