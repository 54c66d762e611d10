// The playlist procedures against the simulated player's kept playlist: entry texts,
// the search, the next entry, adding a file, the rating and the sample rate in Hz.
#include "tests/support/expect.h"

#include <string>

namespace {

using namespace expect;

// "Мира Соколова - Белые ночи", "青葉ミナ - 夏の雨" and their UTF-8.
const std::u16string cyrillicTitle = u"\u041C\u0438\u0440\u0430 \u0421\u043E\u043A\u043E\u043B\u043E\u0432\u0430 - "
                                     u"\u0411\u0435\u043B\u044B\u0435 \u043D\u043E\u0447\u0438";
const std::u16string japaneseTitle = u"\u9752\u8449\u30DF\u30CA - \u590F\u306E\u96E8";

class Playlist : public Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        sim::StartPlayer();
        world.defaultAnswer = 1;  // what the real player answers to a request it does not know
        world.playlistKept = true;
        world.playlist = {
            {u"Marla Quinn - Harbour Lights", u"C:\\Music\\Harbour Lights.mp3"},
            {cyrillicTitle, u"C:\\Music\\\u041D\u043E\u0447\u0438.mp3"},
            {japaneseTitle, u"C:\\Music\\\u590F.flac"},
            {u"\u00C9COLE DES \u00C0\u00C9\u00CE - \u03A3\u039F\u03A6\u038A\u0391", u"C:\\Music\\Ecole.mp3"},
            {u"\uFF34\uFF2F\uFF2B\uFF39\uFF2F Harbour Two", u"C:\\Music\\Tokyo.mp3"},
        };
        world.drives = {{"C:\\", DRIVE_FIXED, true, 0, 0, 0},
                        {"E:\\", DRIVE_REMOVABLE, true, 0, 0, 0},
                        {"F:\\", DRIVE_CDROM, true, 0, 0, 0}};
        HostHandshake(7, 85, 10240);
    }

    std::size_t Lookups() const {
        std::size_t lookups = 0;
        for (const sim::LogRow& row : world.log) lookups += row.call == sim::Call::FindWindow;
        return lookups;
    }
};

TEST_F(Playlist, EntryTextsCountFromOneAndAreEmptyOutOfRange) {
    const struct {
        const char* entry;
        std::string title, file;
    } cases[] = {
        {"1", "Marla Quinn - Harbour Lights", "C:\\Music\\Harbour Lights.mp3"},
        {" 2", sim::ToUtf8(cyrillicTitle), sim::ToUtf8(u"C:\\Music\\\u041D\u043E\u0447\u0438.mp3")},
        {"3", sim::ToUtf8(japaneseTitle), sim::ToUtf8(u"C:\\Music\\\u590F.flac")},
        {"0", "", ""}, {"6", "", ""}, {"-1", "", ""}, {"words", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(c.title, ReturnedText(GetPlaylistTitle, c.entry));
        EXPECT_EQ(c.file, ReturnedText(GetPlaylistFile, c.entry));
    }
    ClearLog();
    ReturnedText(GetPlaylistTitle, "2");
    const sim::LogRow asked[] = {Lookup, QuietRequest(213, 1), End};
    EXPECT_TRUE(LogIs(asked));
}

TEST_F(Playlist, EntryTextsHaveTheirControlCharactersBlanked) {
    world.playlist[0].title = u"Evil\r\n/quit bye\x7F";
    EXPECT_EQ("Evil  /quit bye ", ReturnedText(GetPlaylistTitle, "1"));
}

// The emulator's 211 and 212 give the current entry's text whatever the index.
TEST_F(Playlist, TheEmulatorAnswersOnlyForTheCurrentEntryAndFindsNothing) {
    world.entryTextsIgnoreIndex = true;
    world.defaultAnswer = 0;
    sim::Answer(0xF00B, 0, 1);
    world.playlistPosition = 1;
    EXPECT_EQ(sim::ToUtf8(cyrillicTitle), ReturnedText(GetPlaylistTitle, "2"));
    EXPECT_EQ(sim::ToUtf8(u"C:\\Music\\\u041D\u043E\u0447\u0438.mp3"), ReturnedText(GetPlaylistFile, "2"));
    EXPECT_EQ("", ReturnedText(GetPlaylistTitle, "1"));
    EXPECT_EQ("", ReturnedText(GetPlaylistFile, "3"));
    ClearLog();
    EXPECT_EQ("", ReturnedText(FindTrack, "harbour"));
    const sim::LogRow asked[] = {Lookup, QuietRequest(124, 0), QuietRequest(125, 0), QuietRequest(213, 2),
                                 QuietRequest(0xF00B, 0), End};
    EXPECT_TRUE(LogIs(asked));
}

TEST_F(Playlist, FindTrackFoldsCaseAsUnicodeAndStartsAfterTheCurrentEntry) {
    const struct {
        std::int32_t position;
        std::u16string words;
        const char* expected;
    } cases[] = {
        {0, u"harbour", "5"},                     // entry 1 holds it too, but the search starts after it
        {4, u"HARBOUR", "1"},                     // and wraps
        {0, u"\u0431\u0415\u041B\u044B\u0435", "2"},  // бЕЛые
        {0, u"\u590F\u306E", "3"},                // 夏の
        {0, u"\u00E9cole des \u00E0\u00E9\u00EE", "4"},
        {0, u"\u03C3\u03BF\u03C6\u03AF\u03B1", "4"},  // σοφία against ΣΟΦΊΑ
        {0, u"\uFF54\uFF4F\uFF4B\uFF59\uFF4F", "5"},  // full-width
        {0, u"marla", "1"},                       // only the current entry holds it
        {0, u"nowhere", ""},
        {0, u"harbourx", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(sim::ToUtf8(c.words));
        world.playlistPosition = c.position;
        ClearLog();
        EXPECT_EQ(c.expected, ReturnedText(FindTrack, sim::ToUtf8(c.words)));
        EXPECT_EQ(1u, Lookups());
    }
    // An ANSI host's words.
    ForgetHostHandshake();
    world.playlistPosition = 0;
    EXPECT_EQ("4", ReturnedText(FindTrack, "\xE9" "cole"));
}

TEST_F(Playlist, FindTrackWithoutWordsAsksNothing) {
    EXPECT_EQ("", ReturnedText(FindTrack, ""));
    EXPECT_TRUE(world.log.empty());
}

// 10,000 entries: a quick player is searched through; a slow one is given up on after about 2 s in all.
TEST_F(Playlist, FindTrackStopsAfterAbout2SecondsInAll) {
    world.playlist.assign(10000, sim::PlaylistEntry{u"Filler - Song", u"C:\\Music\\Filler.mp3"});
    world.playlist.back().title = u"The Last One";
    world.msPerTimedSend = 0;
    EXPECT_EQ("10000", ReturnedText(FindTrack, "last one"));
    world.msPerTimedSend = 1;
    world.timedSends.clear();
    EXPECT_EQ("", ReturnedText(FindTrack, "last one"));
    EXPECT_GE(world.timedSends.size(), 1900u);
    EXPECT_LE(world.timedSends.size(), 2100u);
    for (const sim::World::TimedSend& send : world.timedSends) EXPECT_LE(send.timeoutMs, 2000u);
}

TEST_F(Playlist, FindTrackTakesAnOlderPlayersAnsiTitles) {
    world.defaultAnswer = 0;  // no 213 and not the emulator
    sim::Answer(0xF00B, 0, 0);
    for (std::int32_t i = 0; i < 5; ++i) sim::Answer(213, static_cast<WPARAM>(i), 0);
    ForgetHostHandshake();
    EXPECT_EQ("4", ReturnedText(FindTrack, "\xC9" "COLE"));
}

TEST_F(Playlist, GetNextTrackAsksPlayersFrom561) {
    sim::Answer(0, 0, 0x5061);
    sim::Answer(136, 0, 3);
    EXPECT_EQ("4", ReturnedText(GetNextTrack, ""));
    sim::Answer(136, 0, -1);
    EXPECT_EQ("", ReturnedText(GetNextTrack, ""));
    // The first entry, with repeat on: of the playlist when there is one, of none when it is empty.
    sim::Answer(136, 0, 0);
    sim::Answer(124, 0, 5);
    EXPECT_EQ("1", ReturnedText(GetNextTrack, ""));
    sim::Answer(124, 0, 0);
    EXPECT_EQ("", ReturnedText(GetNextTrack, ""));
    sim::Answer(0, 0, 0x5060);
    ClearLog();
    EXPECT_EQ("", ReturnedText(GetNextTrack, ""));
    const sim::LogRow asked[] = {Lookup, QuietRequest(0, 0), End};
    EXPECT_TRUE(LogIs(asked));
}

TEST_F(Playlist, EnqueueFileSendsAnExistingFileInUtf16From50OnElseInAnsi) {
    world.wideFiles = {u"C:\\Music\\\u590F.flac", u"C:\\Music\\Bj\u00F6rk.mp3", u"E:\\Stick\\a.mp3",
                       u"F:\\Disc\\b.mp3"};
    const std::string japanese = sim::ToUtf8(u"C:\\Music\\\u590F.flac");
    const struct {
        std::int32_t version;
        std::string path;
        const char* expected;
        DWORD_PTR kind;
        std::u16string sent;
    } cases[] = {
        {0x5092, japanese, "1", 1100, u"C:\\Music\\\u590F.flac"},
        {0x5000, "C:\\Music\\Bj\xC3\xB6rk.mp3", "1", 1100, u"C:\\Music\\Bj\u00F6rk.mp3"},  // the first with UTF-16
        {0x4FFF, "C:\\Music\\Bj\xC3\xB6rk.mp3", "1", 100, u"C:\\Music\\Bj\u00F6rk.mp3"},
        {0x2095, "c:\\music\\bj\xC3\xB6rk.mp3", "1", 100, u"c:\\music\\bj\u00F6rk.mp3"},  // as the script wrote it
        {0x2095, japanese, "0", 0, u""},  // not in the ANSI code page
        {0x5092, "E:\\Stick\\a.mp3", "1", 1100, u"E:\\Stick\\a.mp3"},  // removable
        {0x5092, "F:\\Disc\\b.mp3", "1", 1100, u"F:\\Disc\\b.mp3"},    // CD
        {0x5092, "C:\\Music\\missing.mp3", "0", 0, u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        world.copies.clear();
        sim::Answer(0, 0, c.version);
        std::size_t entries = world.playlist.size();
        EXPECT_EQ(c.expected, ReturnedText(EnqueueFile, c.path));
        if (c.kind == 0) {
            EXPECT_TRUE(world.copies.empty());
            continue;
        }
        ASSERT_EQ(1u, world.copies.size());
        EXPECT_EQ(c.kind, world.copies[0].kind);
        std::vector<unsigned char> bytes;
        if (c.kind == 1100) {
            std::u16string terminated = c.sent + u'\0';
            bytes.assign(reinterpret_cast<const unsigned char*>(terminated.data()),
                         reinterpret_cast<const unsigned char*>(terminated.data() + terminated.size()));
        } else {
            std::string ansi = sim::ToAnsi(c.sent);
            bytes.assign(ansi.begin(), ansi.end());
            bytes.push_back(0);
        }
        EXPECT_EQ(bytes, world.copies[0].bytes);
        EXPECT_EQ(entries + 1, world.playlist.size());
    }
}

// Each of these exists in the world (a file, or a folder of one), so that only the rule
// can refuse it: with 0, no WM_COPYDATA, and, for all but the drive's type and the
// folder, no look-up of the file or its drive at all.
TEST_F(Playlist, EnqueueFileRefusesWhatNoRequestShouldAdd) {
    const struct {
        const char* path;
        const char* why;
        bool asksDrive;
        bool looksUpFile;
    } cases[] = {
        {"\\\\server\\share\\a.mp3", "a share", false, false},
        {"\\\\?\\C:\\Music\\a.mp3", "a device path", false, false},
        {"\\\\.\\C:\\Music\\a.mp3", "a device path", false, false},
        {"Music\\a.mp3", "relative", false, false},
        {"\\Music\\a.mp3", "relative to the current drive", false, false},
        {"C:Music\\a.mp3", "relative to the drive's current folder", false, false},
        {"http://radio.example/a.mp3", "a URL", false, false},
        {"file://C:/Music/a.mp3", "a URL", false, false},
        {"C:\\", "a whole drive", false, false},
        {"C:\\Music\\", "a folder's path", false, false},
        {"C:\\Music\\..\\Music\\a.mp3", "..", false, false},
        {"C:\\Music\\.\\a.mp3", ".", false, false},
        {"C:/Music/../Music/a.mp3", ".. between slashes", false, false},
        {"C:\\Music\\\\a.mp3", "an empty part", false, false},
        {"C:\\Music\\a.mp3:hidden", "a second colon", false, false},
        {"C:\\Music\\a.mp3.", "a trailing dot", false, false},
        {"C:\\Music\\a.mp3 ", "a trailing blank", false, false},
        {"C:\\Music. \\a.mp3", "a folder's trailing blank", false, false},
        {"C:\\NUL", "a device", false, false},
        {"C:\\Windows\\CON", "a device in a folder", false, false},
        {"C:\\Music\\aux.mp3", "a device with an extension", false, false},
        {"C:\\prn\\a.mp3", "a device as a folder", false, false},
        {"C:\\Music\\COM1", "COM1", false, false},
        {"C:\\Music\\com9.txt", "COM9", false, false},
        {"C:\\Music\\LPT1.mp3", "LPT1", false, false},
        {"C:\\Music\\Lpt9", "LPT9", false, false},
        {"Z:\\Shared\\a.mp3", "a network drive", true, false},
        {"R:\\Ram\\a.mp3", "a RAM disk", true, false},
        {"Q:\\a.mp3", "no such drive", true, false},
        {"C:\\Music", "a folder", true, true},
    };
    world.files = {"C:\\Music\\a.mp3", "C:\\NUL", "C:\\Windows\\CON", "C:\\Music\\aux.mp3", "C:\\prn\\a.mp3",
                   "C:\\Music\\COM1", "C:\\Music\\com9.txt", "C:\\Music\\LPT1.mp3", "C:\\Music\\Lpt9",
                   "C:\\Music\\a.mp3:hidden", "C:\\Music\\a.mp3.", "C:\\Music\\a.mp3 ", "C:\\Music. \\a.mp3",
                   "C:\\Music\\\\a.mp3", "\\\\server\\share\\a.mp3", "\\\\?\\C:\\Music\\a.mp3",
                   "\\\\.\\C:\\Music\\a.mp3", "Music\\a.mp3", "\\Music\\a.mp3", "C:Music\\a.mp3",
                   "http://radio.example/a.mp3", "file://C:/Music/a.mp3", "Z:\\Shared\\a.mp3", "R:\\Ram\\a.mp3",
                   "Q:\\a.mp3"};
    world.drives.push_back({"Z:\\", DRIVE_REMOTE, true, 0, 0, 0});
    world.drives.push_back({"R:\\", DRIVE_RAMDISK, true, 0, 0, 0});
    sim::Answer(0, 0, 0x5092);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " (" + c.why + ")");
        world.calls.clear();
        world.copies.clear();
        EXPECT_EQ("0", ReturnedText(EnqueueFile, c.path));
        EXPECT_TRUE(world.copies.empty());
        std::size_t driveTypes = 0, fileLookUps = 0;
        for (sim::Call call : world.calls) {
            driveTypes += call == sim::Call::GetDriveType;
            fileLookUps += call == sim::Call::GetFileAttributes || call == sim::Call::GetFileAttributesW;
        }
        EXPECT_EQ(c.asksDrive ? 1u : 0u, driveTypes);
        EXPECT_EQ(c.looksUpFile ? 1u : 0u, fileLookUps);
    }
    // The same file by its plain path is taken.
    EXPECT_EQ("1", ReturnedText(EnqueueFile, "C:\\Music\\a.mp3"));
}

TEST_F(Playlist, TheRatingIsReadAndSetWithin0To5) {
    sim::Answer(640, 0, 4);
    EXPECT_EQ("4", ReturnedText(GetRating, ""));
    for (const char* rating : {"0", "5", "3"}) {
        ClearLog();
        EXPECT_EQ("1", ReturnedText(SetRating, rating));
        const sim::LogRow sent[] = {Lookup, Lookup, QuietRequest(639, static_cast<WPARAM>(rating[0] - '0')), End};
        EXPECT_TRUE(LogIs(sent));
    }
    for (const char* rating : {"6", "-1", "2147483647"}) {
        ClearLog();
        EXPECT_EQ("0", ReturnedText(SetRating, rating));
        const sim::LogRow nothingSent[] = {Lookup, End};
        EXPECT_TRUE(LogIs(nothingSent));
    }
}

TEST_F(Playlist, TheSampleRateInHzFromPlayersOf525OnElseKhzTimes1000) {
    sim::Answer(0, 0, 0x5025);
    sim::Answer(126, 5, 44100);
    sim::Answer(126, 0, 44);
    EXPECT_EQ("44100", ReturnedText(GetSampleRateHz, ""));
    sim::Answer(0, 0, 0x5024);
    EXPECT_EQ("44000", ReturnedText(GetSampleRateHz, ""));
}

TEST_F(Playlist, WithoutAPlayerEveryOneIsEmpty) {
    sim::ClosePlayer();
    world.wideFiles = {u"C:\\Music\\a.mp3"};
    for (Procedure procedure : {GetPlaylistTitle, GetPlaylistFile, FindTrack, GetNextTrack, EnqueueFile, GetRating,
                                SetRating, GetSampleRateHz, NowPlaying}) {
        EXPECT_EQ("", ReturnedText(procedure, "C:\\Music\\a.mp3"));
        EXPECT_TRUE(world.copies.empty());
    }
}

}  // namespace
