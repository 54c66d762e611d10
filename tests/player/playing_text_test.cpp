// GetPlayingTitle and GetPlayingFile: texts read from the player's memory, the order in
// which they are asked for, and what each kind of host receives.
#include "tests/support/expect.h"

#include <string>

namespace {

using namespace expect;

constexpr std::uint32_t titleAddress = 0x00421000;
constexpr std::uint32_t fileAddress = 0x00530000;

// The ANSI title that GetTrackName's rule makes of the fixture's window title.
const std::u16string windowTitle = u"3. Dr. Octavia - Slow Tide - Winamp";
const char windowTrackTitle[] = "Dr. Octavia - Slow Tide";

const std::u16string wideTitle = u"Bj\u00F6rk - J\u00F3ga \u9752\u8449 \U0001F3B5";
const char wideTitleInUtf8[] = "Bj\xC3\xB6rk - J\xC3\xB3ga \xE9\x9D\x92\xE8\x91\x89 \xF0\x9F\x8E\xB5";
const std::u16string wideFile = u"C:\\Music\\Bj\u00F6rk\\J\u00F3ga.flac";
const char wideFileInUtf8[] = "C:\\Music\\Bj\xC3\xB6rk\\J\xC3\xB3ga.flac";

void PutWide(std::uint32_t address, const std::u16string& text, bool terminated = true) {
    sim::PutPlayerMemory(address, text.data(), text.size() * 2);
    if (terminated) sim::PutPlayerMemory(address + 2 * static_cast<std::uint32_t>(text.size()), u"", 2);
}

void PutNarrow(std::uint32_t address, const std::string& text) {
    sim::PutPlayerMemory(address, text.c_str(), text.size() + 1);
}

// A text read goes in pieces, none of which crosses a page boundary.
::testing::AssertionResult NoReadCrossesAPage(const sim::World& world) {
    for (const sim::World::MemoryRead& read : world.memoryReads)
        if (read.address % sim::pageSize + read.bytes > sim::pageSize)
            return ::testing::AssertionFailure() << "a read of " << read.bytes << " bytes at 0x" << std::hex
                                                 << read.address << " crosses a page boundary";
    return ::testing::AssertionSuccess();
}

std::size_t BytesRead(const sim::World& world) {
    std::size_t bytes = 0;
    for (const sim::World::MemoryRead& read : world.memoryReads) bytes += read.bytes;
    return bytes;
}

class PlayingText : public Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        sim::StartUnicodePlayer(windowTitle);
        world.defaultAnswer = 1;  // what the real player answers to a request it does not know
    }

    // A player of version 0x5050 or later, holding its playing title and file.
    void NewerPlayer() {
        sim::Answer(0, 0, 0x5092);
        sim::Answer(3034, 0, titleAddress);
        sim::Answer(3031, 0, fileAddress);
        PutWide(titleAddress, wideTitle);
        PutWide(fileAddress, wideFile);
    }

    // The text that procedure leaves, with the checks that hold for every call.
    std::string Call(Procedure procedure) {
        std::string text = ReturnedText(procedure, "former text of the buffer");
        EXPECT_TRUE(NoReadCrossesAPage(world));
        return text;
    }
};

TEST_F(PlayingText, NewerPlayersGiveThePlayingTitleAndFileInUtf16) {
    HostHandshake(7, 85, 10240);
    NewerPlayer();
    EXPECT_EQ(wideTitleInUtf8, Call(GetPlayingTitle));
    const sim::LogRow titleRequests[] = {Lookup, QuietRequest(0, 0), Lookup, QuietRequest(3034, 0), End};
    EXPECT_TRUE(LogIs(titleRequests));
    EXPECT_NE(0u, world.openedProcessAccess & PROCESS_VM_READ);
    ClearLog();
    EXPECT_EQ(wideFileInUtf8, Call(GetPlayingFile));
    const sim::LogRow fileRequests[] = {Lookup, QuietRequest(0, 0), Lookup, QuietRequest(3031, 0), End};
    EXPECT_TRUE(LogIs(fileRequests));
}

TEST_F(PlayingText, AnAnsiHostGetsTheAnsiText) {
    NewerPlayer();
    EXPECT_EQ("Bj\xF6rk - J\xF3ga ?? ?", Call(GetPlayingTitle));
    EXPECT_EQ("C:\\Music\\Bj\xF6rk\\J\xF3ga.flac", Call(GetPlayingFile));
}

// Texts that start anywhere in a page and run on into the next ones.
TEST_F(PlayingText, TextsAreReadInPiecesThatEndAtPageBoundaries) {
    HostHandshake(7, 85, 10240);
    const std::u16string longTitle(2500, u'x');  // 5000 bytes: every start crosses a page
    for (std::uint32_t offset : {0u, 2u, 4090u, 4094u}) {
        SCOPED_TRACE("title at page offset " + std::to_string(offset));
        world.memoryReads.clear();
        world.playerPages.clear();
        NewerPlayer();
        PutWide(titleAddress + offset, longTitle);
        sim::Answer(3034, 0, titleAddress + offset);
        EXPECT_EQ(std::string(2048, 'x'), Call(GetPlayingTitle));
        EXPECT_EQ(offset == 0 ? 1u : 2u, world.memoryReads.size());  // 2048 characters are one page
    }
}

// The player's memory ends before the text does: no text, so the next request is asked.
TEST_F(PlayingText, ATextRunningIntoAnUnmappedPageIsNotTaken) {
    NewerPlayer();
    std::uint32_t nearPageEnd = titleAddress + sim::pageSize - 8;
    PutWide(nearPageEnd, u"Slow Ti", false);
    sim::Answer(3034, 0, nearPageEnd);
    sim::UnmapPlayerPage(titleAddress + sim::pageSize);
    sim::Answer(125, 0, 2);
    sim::Answer(213, 2, 0x00600000);
    PutWide(0x00600000, u"Entry three");
    EXPECT_EQ("Entry three", Call(GetPlayingTitle));
    const sim::LogRow expected[] = {Lookup, QuietRequest(0, 0),   Lookup, QuietRequest(3034, 0),
                                    Lookup, QuietRequest(125, 0), Lookup, QuietRequest(213, 2),
                                    End};
    EXPECT_TRUE(LogIs(expected));
}

TEST_F(PlayingText, AnswersBelow0x10000AreNoAddressAndAreNotRead) {
    for (std::int32_t answer : {1, 0, 0xFFFE, -1}) {
        SCOPED_TRACE("answer " + std::to_string(answer));
        world.processesOpened = 0;
        NewerPlayer();
        if (answer != -1) PutNarrow(static_cast<std::uint32_t>(answer), "low memory");
        sim::Answer(3034, 0, answer);
        sim::Answer(213, 1, answer);
        sim::Answer(212, 1, answer);
        // -1 is 0xFFFFFFFF: an address, but its text runs out of the address space.
        EXPECT_EQ(windowTrackTitle, Call(GetPlayingTitle));
        if (answer != -1) {
            EXPECT_EQ(0, world.processesOpened);
        }
    }
    NewerPlayer();
    PutWide(0x10000, u"lowest address");
    sim::Answer(3034, 0, 0x10000);
    EXPECT_EQ("lowest address", Call(GetPlayingTitle));
}

TEST_F(PlayingText, APlayerProcessThatCannotBeOpenedGivesTheWindowTitle) {
    NewerPlayer();
    world.failingCall = sim::Call::OpenProcess;
    EXPECT_EQ(windowTrackTitle, Call(GetPlayingTitle));
    EXPECT_EQ("", Call(GetPlayingFile));
    EXPECT_TRUE(world.memoryReads.empty());
}

// On 64-bit Windows a 64-bit player's answer is the low half of its address.
TEST_F(PlayingText, OnlyA32BitPlayersAddressesAreRead) {
    NewerPlayer();
    world.windowsIs64Bit = true;
    world.playerIs64Bit = true;
    EXPECT_EQ(windowTrackTitle, Call(GetPlayingTitle));
    EXPECT_EQ("", Call(GetPlayingFile));
    EXPECT_TRUE(world.memoryReads.empty());
    world.playerIs64Bit = false;
    EXPECT_EQ("C:\\Music\\Bj\xF6rk\\J\xF3ga.flac", Call(GetPlayingFile));
    EXPECT_NE(0u, world.openedProcessAccess & PROCESS_QUERY_LIMITED_INFORMATION);
}

TEST_F(PlayingText, TextsAreReadUpTo2048Characters) {
    HostHandshake(7, 85, 10240);
    const struct {
        std::size_t characters;
        bool terminated;
        std::size_t expected;
    } cases[] = {
        {2047, true, 2047},
        {2048, true, 2048},
        {2049, true, 2048},
        {5000, false, 2048},  // no terminator within the limit, and none for long after
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.characters) + " characters");
        world.memoryReads.clear();
        world.playerPages.clear();
        NewerPlayer();
        PutWide(titleAddress, std::u16string(c.characters, u'y'), c.terminated);
        EXPECT_EQ(std::string(c.expected, 'y'), Call(GetPlayingTitle));
        EXPECT_LE(BytesRead(world), 2u * 2048);
    }
    // The host's buffer cuts what was read: 900 bytes without a handshake.
    ForgetHostHandshake();
    NewerPlayer();
    PutWide(titleAddress, std::u16string(2048, u'z'));
    EXPECT_EQ(std::string(899, 'z'), Call(GetPlayingTitle));
}

// A text cut at 2048 characters keeps no half of a character.
TEST_F(PlayingText, ATextCutAtTheLimitEndsOnACharacter) {
    HostHandshake(7, 85, 10240);
    NewerPlayer();
    PutWide(titleAddress, std::u16string(2047, u'a') + u"\U0001F3B5\U0001F3B5");
    EXPECT_EQ(std::string(2047, 'a'), Call(GetPlayingTitle));
    // The emulator's UTF-8: a three-byte character across the cut.
    sim::Reset();
    sim::StartUnicodePlayer(windowTitle);
    sim::Answer(0, 0, 0x2080);
    sim::Answer(125, 0, 0);
    sim::Answer(0xF00B, 0, 1);
    sim::Answer(211, 0, fileAddress);
    PutNarrow(fileAddress, std::string(2047, 'b') + "\xE9\x9D\x92");
    EXPECT_EQ(std::string(2047, 'b'), Call(GetPlayingFile));
}

// The emulator knows neither 3034 nor 213 (it answers 0 to what it does not know) and
// gives its 8-bit texts in UTF-8, which it says by answering 1 to 0xF00B.
TEST_F(PlayingText, TheEmulatorsEightBitTextsAreTakenAsUtf8) {
    world.defaultAnswer = 0;
    sim::Answer(0, 0, 0x2080);
    sim::Answer(125, 0, 2);
    sim::Answer(0xF00B, 0, 1);
    sim::Answer(212, 2, titleAddress);
    sim::Answer(211, 2, fileAddress);
    PutNarrow(titleAddress, "Bj\xC3\xB6rk - J\xC3\xB3ga \xE9\x9D\x92\xE8\x91\x89 \xF0\x9F\x8E\xB5");
    PutNarrow(fileAddress, "C:\\Music\\Bj\xC3\xB6rk\\J\xC3\xB3ga.flac");
    HostHandshake(7, 85, 10240);
    EXPECT_EQ(wideTitleInUtf8, Call(GetPlayingTitle));
    const sim::LogRow titleRequests[] = {Lookup, QuietRequest(0, 0),      Lookup, QuietRequest(125, 0),
                                         Lookup, QuietRequest(213, 2),    Lookup, QuietRequest(212, 2),
                                         Lookup, QuietRequest(0xF00B, 0), End};
    EXPECT_TRUE(LogIs(titleRequests));
    ClearLog();
    EXPECT_EQ(wideFileInUtf8, Call(GetPlayingFile));
    const sim::LogRow fileRequests[] = {Lookup, QuietRequest(0, 0),      Lookup, QuietRequest(125, 0),
                                        Lookup, QuietRequest(214, 2),    Lookup, QuietRequest(211, 2),
                                        Lookup, QuietRequest(0xF00B, 0), End};
    EXPECT_TRUE(LogIs(fileRequests));
    ForgetHostHandshake();
    EXPECT_EQ("Bj\xF6rk - J\xF3ga ?? ?", Call(GetPlayingTitle));
}

// An older player answers 1 to 0xF00B as to everything it does not know; its 8-bit
// texts are ANSI, which text beyond ASCII shows by not being UTF-8.
TEST_F(PlayingText, AnOlderPlayersEightBitTextsAreAnsi) {
    sim::Answer(0, 0, 0x2095);
    sim::Answer(125, 0, 0);
    sim::Answer(212, 0, titleAddress);
    PutNarrow(titleAddress, "Bj\xF6rk - J\xF3ga");
    HostHandshake(7, 85, 10240);
    EXPECT_EQ("Bj\xC3\xB6rk - J\xC3\xB3ga", Call(GetPlayingTitle));
    ForgetHostHandshake();
    EXPECT_EQ("Bj\xF6rk - J\xF3ga", Call(GetPlayingTitle));
}

TEST_F(PlayingText, WithNoTextAnywhereTheTitleIsTheWindowsAndTheFileIsEmpty) {
    sim::Answer(0, 0, 0x5092);
    HostHandshake(7, 85, 10240);
    EXPECT_EQ(windowTrackTitle, Call(GetPlayingTitle));
    const sim::LogRow titleRequests[] = {Lookup, QuietRequest(0, 0),   Lookup, QuietRequest(3034, 0),
                                         Lookup, QuietRequest(125, 0), Lookup, QuietRequest(213, 1),
                                         Lookup, QuietRequest(212, 1), Lookup, WideTitleRead(2048),
                                         End};
    EXPECT_TRUE(LogIs(titleRequests));
    ClearLog();
    EXPECT_EQ("", Call(GetPlayingFile));
    const sim::LogRow fileRequests[] = {Lookup, QuietRequest(0, 0),   Lookup, QuietRequest(3031, 0),
                                        Lookup, QuietRequest(125, 0), Lookup, QuietRequest(214, 1),
                                        Lookup, QuietRequest(211, 1), End};
    EXPECT_TRUE(LogIs(fileRequests));
    EXPECT_EQ(0, world.processesOpened);
}

// The player closes after answering the version: no window title either.
TEST_F(PlayingText, APlayerGoneMidwayGivesTheEmptyText) {
    NewerPlayer();
    world.playerClosesAfterMessages = 1;
    EXPECT_EQ("", Call(GetPlayingTitle));
    const sim::LogRow expected[] = {Lookup, QuietRequest(0, 0), Lookup, End};
    EXPECT_TRUE(LogIs(expected));
}

}  // namespace

// A station's title with CR LF in it would be a second command line in a chat: every
// text from the player arrives with its control characters as blanks.
TEST_F(PlayingText, ControlCharactersFromThePlayerArriveAsBlanks) {
    const std::u16string evil = u"Evil\r\n/quit bye\r\nPRIVMSG #x :pwn\t\x7F";
    const char blanked[] = "Evil  /quit bye  PRIVMSG #x :pwn  ";
    for (bool utf8Host : {false, true}) {
        SCOPED_TRACE(utf8Host ? "a host that reads UTF-8" : "an ANSI host");
        sim::Reset();
        ForgetHostHandshake();
        if (utf8Host) HostHandshake(7, 85, 10240);
        // The window title, after the title rule: the ANSI read and the Unicode one.
        sim::StartPlayer("1. Evil\r\n/quit bye\r\nPRIVMSG #x :pwn\t\x7F - Winamp");
        EXPECT_EQ(blanked, Call(GetTrackName));
        sim::Reset();
        sim::StartUnicodePlayer(u"1. " + evil + u" - Winamp");
        world.defaultAnswer = 1;
        EXPECT_EQ(blanked, Call(GetTrackName));
        // The window title as GetPlayingTitle's last resort.
        sim::Answer(0, 0, 0x5092);
        EXPECT_EQ(blanked, Call(GetPlayingTitle));
        // The playing title and file in UTF-16, an older player's 8-bit entry text.
        NewerPlayer();
        PutWide(titleAddress, evil);
        PutWide(fileAddress, u"C:\\x\r\ny.mp3");
        EXPECT_EQ(blanked, Call(GetPlayingTitle));
        EXPECT_EQ("C:\\x  y.mp3", Call(GetPlayingFile));
        sim::Answer(0, 0, 0x2095);
        sim::Answer(125, 0, 0);
        sim::Answer(212, 0, titleAddress + 0x100);
        PutNarrow(titleAddress + 0x100, "Evil\r\n/quit bye\r\nPRIVMSG #x :pwn\t\x7F");
        EXPECT_EQ(blanked, Call(GetPlayingTitle));
    }
}

// Characters whose low byte is 0 are no terminator: only a whole zero unit ends a text.
TEST_F(PlayingText, CharactersWithAZeroLowByteArriveWhole) {
    HostHandshake(7, 85, 10240);
    NewerPlayer();
    PutWide(titleAddress, u"A\u0100B\u3000C\u4E00D");
    EXPECT_EQ(
        "A\xC4\x80"
        "B\xE3\x80\x80"
        "C\xE4\xB8\x80"
        "D",
        Call(GetPlayingTitle));
    PutWide(titleAddress, u"\u0100");  // at the very start, too
    EXPECT_EQ("\xC4\x80", Call(GetPlayingTitle));
}

// An answer that points at an empty text gives no text: the next request is asked, and
// for the title the window title comes last.
TEST_F(PlayingText, AnEmptyTextAtTheAnswerFallsThroughToTheNextRequest) {
    HostHandshake(7, 85, 10240);
    NewerPlayer();
    PutWide(titleAddress, u"");
    sim::Answer(125, 0, 4);
    sim::Answer(213, 4, 0x00600000);
    PutWide(0x00600000, u"Entry five");
    EXPECT_EQ("Entry five", Call(GetPlayingTitle));
    const sim::LogRow toTheEntry[] = {Lookup, QuietRequest(0, 0),   Lookup, QuietRequest(3034, 0),
                                      Lookup, QuietRequest(125, 0), Lookup, QuietRequest(213, 4),
                                      End};
    EXPECT_TRUE(LogIs(toTheEntry));
    // Every text empty, the 8-bit one too: the window title.
    PutWide(0x00600000, u"");
    sim::Answer(212, 4, 0x00700000);
    PutNarrow(0x00700000, "");
    ClearLog();
    EXPECT_EQ(windowTrackTitle, Call(GetPlayingTitle));
    const sim::LogRow toTheWindow[] = {Lookup, QuietRequest(0, 0),   Lookup, QuietRequest(3034, 0),
                                       Lookup, QuietRequest(125, 0), Lookup, QuietRequest(213, 4),
                                       Lookup, QuietRequest(212, 4), Lookup, WideTitleRead(2048),
                                       End};
    EXPECT_TRUE(LogIs(toTheWindow));
    PutWide(fileAddress, u"");
    EXPECT_EQ("", Call(GetPlayingFile));  // the file has no window title to fall back on
}

// The playing entry's own texts are asked from version 0x5050 on, that version included.
TEST_F(PlayingText, VersionExactly0x5050AsksForThePlayingTexts) {
    HostHandshake(7, 85, 10240);
    for (std::int32_t version : {0x504F, 0x5050}) {
        SCOPED_TRACE(version);
        NewerPlayer();
        sim::Answer(0, 0, version);
        sim::Answer(125, 0, 0);
        ClearLog();
        std::string title = Call(GetPlayingTitle);
        bool asked = false;
        for (const sim::LogRow& row : world.log) asked = asked || (row.message == WM_USER && row.lParam == 3034);
        EXPECT_EQ(version == 0x5050, asked) << sim::FormatLog(world.log);
        if (version == 0x5050) {
            EXPECT_EQ(wideTitleInUtf8, title);
        }
    }
}
