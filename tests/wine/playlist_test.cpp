// The playlist procedures on the real DLL, against the stand-in's
// realistic mode (the real player's answers) and its emulator mode (index-blind 211
// and 212), for a host that reads UTF-8.
#include "tests/wine/harness/media_world.h"
#include "tests/wine/harness/suite.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// "Мира Соколова - Белые ночи", "青葉ミナ - 夏の雨" in UTF-8.
const char cyrillicTitle[] =
    "\xD0\x9C\xD0\xB8\xD1\x80\xD0\xB0 \xD0\xA1\xD0\xBE\xD0\xBA\xD0\xBE\xD0\xBB\xD0\xBE\xD0\xB2"
    "\xD0\xB0 - \xD0\x91\xD0\xB5\xD0\xBB\xD1\x8B\xD0\xB5 \xD0\xBD\xD0\xBE\xD1\x87\xD0\xB8";
const char japaneseTitle[] = "\xE9\x9D\x92\xE8\x91\x89\xE3\x83\x9F\xE3\x83\x8A - \xE5\xA4\x8F\xE3\x81\xAE\xE9\x9B\xA8";

std::wstring Widened(const std::string& utf8) {
    std::wstring wide(utf8.size(), L'\0');
    wide.resize(static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                                             &wide[0], static_cast<int>(wide.size()))));
    return wide;
}

// A file of the test's own in the temporary folder, named name (UTF-8); its full path.
std::string MadeFile(const std::string& name) {
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    std::wstring path = std::wstring(folder) + Widened(name);
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(INVALID_HANDLE_VALUE, file) << name;
    CloseHandle(file);
    return Narrowed(path, CP_UTF8);
}

// A file in the temporary folder whose plain full path is units long; that path. Made
// through the long form, which takes paths past the 259 units of the plain one.
std::string MadeFileOfUnits(std::size_t units) {
    wchar_t folder[MAX_PATH];
    std::wstring path(folder, GetTempPathW(MAX_PATH, folder));
    path += std::wstring(units - path.size() - 4, L'a') + L".mp3";
    HANDLE file = CreateFileW((L"\\\\?\\" + path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(INVALID_HANDLE_VALUE, file) << units;
    CloseHandle(file);
    return Narrowed(path, CP_UTF8);
}

class Playlist : public StandinForUtf8Host {
protected:
    void Start(const char* mode) {
        media_world::WriteScript("");  // no media session but where a test makes one
        StandinForUtf8Host::Start(mode);
    }
    std::vector<wine_host::PlayerMessage> Log() const { return wine_host::ReadPlayerLog(standin); }
};

TEST_F(Playlist, TheRealisticPlayerGivesAnyEntrysTitleAndFile) {
    ASSERT_NO_FATAL_FAILURE(Start("realistic"));
    EXPECT_EQ("The Fenwicks - Paper Kites", Value("GetPlaylistTitle", "2"));
    EXPECT_EQ("C:\\Music\\The Fenwicks\\Paper Kites.mp3", Value("GetPlaylistFile", "2"));
    EXPECT_EQ(cyrillicTitle, Value("GetPlaylistTitle", "6"));
    EXPECT_EQ(japaneseTitle, Value("GetPlaylistTitle", "7"));
    for (const char* outOfRange : {"0", "8", "-3"}) {
        EXPECT_EQ("", Value("GetPlaylistTitle", outOfRange)) << outOfRange;
        EXPECT_EQ("", Value("GetPlaylistFile", outOfRange)) << outOfRange;
    }
    ASSERT_TRUE(wine_host::ControlStandin(standin, "clear"));
    Value("GetPlaylistTitle", "3");
    EXPECT_TRUE(LogIs({Request(213, 2)}, wine_host::ReadPlayerLog(standin)));
}

TEST_F(Playlist, TheRealisticPlayersNextEntryRatingAndSampleRate) {
    ASSERT_NO_FATAL_FAILURE(Start("realistic"));
    EXPECT_EQ("2", Value("GetNextTrack"));
    Control("PlayTrack", "7");
    EXPECT_EQ("", Value("GetNextTrack"));  // the last entry, repeat off
    Control("RepeatOn");
    EXPECT_EQ("1", Value("GetNextTrack"));
    EXPECT_EQ("48000", Value("GetSampleRateHz"));
    EXPECT_EQ("0", Value("GetRating"));
    EXPECT_EQ("1", Value("SetRating", "4"));
    EXPECT_EQ("4", Value("GetRating"));
    ASSERT_TRUE(wine_host::ControlStandin(standin, "clear"));
    EXPECT_EQ("0", Value("SetRating", "6"));
    EXPECT_TRUE(LogIs({}, wine_host::ReadPlayerLog(standin)));
    EXPECT_EQ("4", Value("GetRating"));
}

TEST_F(Playlist, FindTrackFoldsUnicodeCaseAndWalksThroughTheMatches) {
    ASSERT_NO_FATAL_FAILURE(Start("realistic"));
    EXPECT_EQ("6", Value("FindTrack", "\xD0\x91\xD0\x95\xD0\x9B\xD0\xab\xD0\x95"));  // БЕЛЫЕ
    EXPECT_EQ("7", Value("FindTrack", "\xE5\xA4\x8F\xE3\x81\xAE"));                  // 夏の
    EXPECT_EQ("1", Value("FindTrack", "HARBOUR lights"));  // after the current entry, wrapping
    EXPECT_EQ("", Value("FindTrack", "no such words"));
    EXPECT_EQ("", Value("FindTrack", ""));
    EXPECT_EQ("", Value("FindTrack", " - "));  // no word
    // Asking again from where the last match plays walks on through equal matches.
    Control("PlayTrack", Value("FindTrack", "t"));  // The, Tide, Tinderbolt: beginnings
    EXPECT_EQ("3", Value("FindTrack", "t"));
    Control("PlayTrack", "4");
    EXPECT_EQ("2", Value("FindTrack", "t"));
}

// The rule on the real DLL: words in any order, joined, with a slip, inside a run
// without spaces; the best rank first, and FindBestTracks gives that rank alone.
TEST_F(Playlist, TheSearchesFindWhatPeopleTypeBestFirst) {
    ASSERT_NO_FATAL_FAILURE(Start("realistic"));
    const struct {
        const char* procedure;
        const char* words;
        const char* expected;
    } cases[] = {
        {"FindTrack", "harbor lights", "1"},  // a slip
        {"FindTrack", "dr octavia", "3"},
        {"FindTrack", "radio 247", "4"},  // 24/7 written together
        {"FindTrack", "\xD0\xB1\xD0\xB5\xD0\xBB\xD1\x8B\xD0\xB5 \xD0\xBC\xD0\xB8\xD1\x80\xD0\xB0", "6"},  // белые мира
        {"FindTrack", "\xE3\x83\x9F\xE3\x83\x8A", "7"},  // ミナ inside 青葉ミナ
        {"FindTracks", "slow s", "3"},
        {"FindTracks", "s", "3 5"},
        {"FindBestTracks", "s", "3 5"},
        {"FindBestTracks", "slow tide", "3"},
        {"FindBestTracks", "' / -", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.expected, Value(c.procedure, c.words)) << c.procedure << " " << c.words;
}

// A player that holds its answer past the time-out, mid-search: 0, never "no match".
TEST_F(Playlist, APlayerThatStopsAnsweringGives0NotTheEmptyText) {
    ASSERT_NO_FATAL_FAILURE(Start("realistic"));
    ASSERT_TRUE(wine_host::ControlStandin(standin, "slow 2500"));
    EXPECT_EQ("0", Value("FindTrack", "harbour"));
    ASSERT_TRUE(wine_host::ControlStandin(standin, "slow 0"));
    std::string answer = Value("FindTrack", "harbour");
    for (int search = 0; search < 5 && answer == "0"; ++search) answer = Value("FindTrack", "harbour");
    EXPECT_EQ("1", answer);
}

// The entries (from 0) whose UTF-16 titles the stand-in was asked for, in order.
std::vector<std::uint32_t> TitlesAsked(const std::vector<wine_host::PlayerMessage>& log) {
    std::vector<std::uint32_t> asked;
    for (const wine_host::PlayerMessage& message : log)
        if (message.message == WM_USER && message.lParam == 213) asked.push_back(message.wParam);
    return asked;
}

TEST_F(Playlist, FindTrackKeepsTheTitlesItReadWhileThePlaylistsLengthStays) {
    ASSERT_NO_FATAL_FAILURE(Start("realistic"));
    const char summerRain[] = "\xE5\xA4\x8F\xE3\x81\xAE";  // 夏の, inside a word: every entry is ranked
    ASSERT_TRUE(wine_host::ControlStandin(standin, "clear"));
    EXPECT_EQ("7", Value("FindTrack", summerRain));
    EXPECT_EQ((std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6, 0}), TitlesAsked(Log()));
    // Again: the match alone is read again, before it is given.
    ASSERT_TRUE(wine_host::ControlStandin(standin, "clear"));
    EXPECT_EQ("7", Value("FindTrack", summerRain));
    EXPECT_EQ(std::vector<std::uint32_t>{6}, TitlesAsked(Log()));
    ASSERT_TRUE(wine_host::ControlStandin(standin, "clear"));
    EXPECT_EQ("", Value("FindTrack", "no such words"));  // every entry searched, none holds them
    EXPECT_TRUE(TitlesAsked(Log()).empty());
    // An entry added: the playlist is another, read anew.
    EXPECT_EQ("1", Value("EnqueueFile", MadeFile("Plain Song.mp3")));
    ASSERT_TRUE(wine_host::ControlStandin(standin, "clear"));
    EXPECT_EQ("7", Value("FindTrack", summerRain));
    EXPECT_EQ((std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6, 7, 0}), TitlesAsked(Log()));
    // Every entry that matches as well, from the one after the current, the current last.
    EXPECT_EQ("3 5 8", Value("FindTracks", "s"));
    Control("PlayTrack", "5");
    EXPECT_EQ("8 3 5", Value("FindTracks", "s"));
    EXPECT_EQ("8", Value("FindTracks", "plain song"));
    EXPECT_EQ("", Value("FindTracks", "no such words"));
}

// A player that takes 300 ms for each message: on the host's thread a search of the
// seven entries can't end within its 2 s and answers 0, and the next goes on from
// there; off it (the host's asynchronous call: another thread), 60 s is time enough.
TEST_F(Playlist, FindTrackOutOfTimeAnswers0AndGoesOnFromThereOrTakesLongerOffTheHostsThread) {
    ASSERT_NO_FATAL_FAILURE(Start("realistic"));
    ASSERT_TRUE(wine_host::ControlStandin(standin, "slow 300"));
    const char summerRain[] = "\xE5\xA4\x8F\xE3\x81\xAE";
    std::string answer = Value("FindTrack", summerRain);
    EXPECT_EQ("0", answer);
    for (int search = 0; search < 10 && answer == "0"; ++search) answer = Value("FindTrack", summerRain);
    EXPECT_EQ("7", answer);
    ASSERT_TRUE(wine_host::ControlStandin(standin, "slow 0"));
    EXPECT_EQ("1", Value("EnqueueFile", MadeFile("Plain Song.mp3")));  // a new playlist, nothing kept
    ASSERT_TRUE(wine_host::ControlStandin(standin, "slow 300"));
    struct Search {
        std::string answer;
        static DWORD WINAPI Run(void* search) {
            static_cast<Search*>(search)->answer = Value("FindTrack", "\xE5\xA4\x8F\xE3\x81\xAE");
            return 0;
        }
    } offTheHostsThread;
    HANDLE thread = CreateThread(nullptr, 0, Search::Run, &offTheHostsThread, 0, nullptr);
    ASSERT_NE(nullptr, thread);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 120000));
    CloseHandle(thread);
    EXPECT_EQ("7", offTheHostsThread.answer);
    ASSERT_TRUE(wine_host::ControlStandin(standin, "slow 0"));
}

// The stand-in fills 10,000 entries, the last titled as asked. (How long a search of
// them takes is measured by scripts/benchmark.)
TEST_F(Playlist, TheStandinsLongPlaylistHasItsEntriesTitles) {
    ASSERT_NO_FATAL_FAILURE(Start("realistic"));
    ASSERT_TRUE(
        wine_host::ControlStandin(standin, std::string("playlist 10000 ") + japaneseTitle + " " + cyrillicTitle));
    EXPECT_EQ("10000", Value("GetNumTracks"));
    EXPECT_EQ(std::string(japaneseTitle) + " " + cyrillicTitle, Value("GetPlaylistTitle", "10000"));
    EXPECT_EQ("Entry 05000 - Filler", Value("GetPlaylistTitle", "5000"));
    EXPECT_EQ("C:\\Music\\Filler\\09999.mp3", Value("GetPlaylistFile", "9999"));
}

TEST_F(Playlist, EnqueueFileAddsOnlyAnExistingFileByItsPlainFullPath) {
    ASSERT_NO_FATAL_FAILURE(Start("realistic"));
    std::string unicodePath = MadeFile("\xE5\xA4\x8F\xE3\x81\xAE\xE9\x9B\xA8 \xD0\xBD\xD0\xBE\xD1\x87\xD0\xB8.mp3");
    ASSERT_TRUE(wine_host::ControlStandin(standin, "clear"));
    EXPECT_EQ("1", Value("EnqueueFile", unicodePath));
    std::vector<wine_host::PlayerMessage> log = wine_host::ReadPlayerLog(standin);
    ASSERT_EQ(2u, log.size());
    EXPECT_EQ(static_cast<UINT>(WM_COPYDATA), log[1].message);
    EXPECT_EQ(1100u, log[1].wParam);
    EXPECT_EQ((Widened(unicodePath).size() + 1) * 2, log[1].lParam);
    EXPECT_EQ("8", Value("GetNumTracks"));
    EXPECT_EQ("\xE5\xA4\x8F\xE3\x81\xAE\xE9\x9B\xA8 \xD0\xBD\xD0\xBE\xD1\x87\xD0\xB8", Value("GetPlaylistTitle", "8"));
    EXPECT_EQ(unicodePath, Value("GetPlaylistFile", "8"));
    // Each but the missing file names, to the system, a file or folder that exists (or a
    // device): only the rule refuses them.
    std::string plain = MadeFile("Plain Song.mp3");
    std::size_t slash = plain.rfind('\\');
    std::string folder = plain.substr(0, slash), name = plain.substr(slash + 1);
    std::string folderName = folder.substr(folder.rfind('\\') + 1);
    ASSERT_EQ(DWORD{0}, GetFileAttributesA(plain.c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    const std::string refused[] = {"Music\\Harbour Lights.mp3",
                                   "http://example.com/a.pls",
                                   unicodePath + ".missing",
                                   "\\\\server\\share\\a.mp3",
                                   "\\\\?\\" + plain,
                                   folder,
                                   folder + "\\",
                                   folder + "\\..\\" + folderName + "\\" + name,
                                   folder + "\\.\\" + name,
                                   plain + ".",
                                   plain + " ",
                                   plain + ":stream",
                                   plain.substr(0, 2) + plain.substr(3),
                                   "C:\\NUL",
                                   "C:\\windows\\CON",
                                   "C:\\windows\\aux.mp3",
                                   folder + "\\COM1",
                                   folder + "\\lpt9.txt",
                                   "C:\\",
                                   MadeFile("COM0"),
                                   MadeFile("lpt0.mp3"),
                                   MadeFile("COM\xC2\xB9"),
                                   MadeFile("com\xC2\xB2.txt"),
                                   MadeFile("COM\xC2\xB3"),
                                   MadeFile("LPT\xC2\xB9"),
                                   MadeFile("Lpt\xC2\xB2.mp3"),
                                   MadeFile("LPT\xC2\xB3"),
                                   folder + "\\CONIN$",
                                   folder + "\\conout$.mp3",
                                   MadeFileOfUnits(260),
                                   MadeFileOfUnits(261)};
    for (const std::string& path : refused) {
        ASSERT_TRUE(wine_host::ControlStandin(standin, "clear"));
        EXPECT_EQ("0", Value("EnqueueFile", path)) << path;
        EXPECT_TRUE(LogIs({}, wine_host::ReadPlayerLog(standin))) << path;
    }
    EXPECT_EQ("8", Value("GetNumTracks"));
    EXPECT_EQ("1", Value("EnqueueFile", plain));
    EXPECT_EQ("1", Value("EnqueueFile", MadeFileOfUnits(259)));  // the longest plain path
    EXPECT_EQ("10", Value("GetNumTracks"));
}

// The emulator's 211 and 212 ignore their index: only the current entry can be read.
TEST_F(Playlist, TheEmulatorGivesOnlyTheCurrentEntryAndFindsNothing) {
    ASSERT_NO_FATAL_FAILURE(Start("emulator"));
    EXPECT_EQ("Marla Quinn - Harbour Lights", Value("GetPlaylistTitle", "1"));
    EXPECT_EQ("", Value("GetPlaylistTitle", "2"));
    Control("PlayTrack", "6");
    EXPECT_EQ(cyrillicTitle, Value("GetPlaylistTitle", "6"));
    EXPECT_EQ(
        "C:\\Music\\\xD0\x9C\xD0\xB8\xD1\x80\xD0\xB0 \xD0\xA1\xD0\xBE\xD0\xBA\xD0\xBE\xD0\xBB\xD0\xBE\xD0\xB2\xD0\xB0\\"
        "\xD0\x91\xD0\xB5\xD0\xBB\xD1\x8B\xD0\xB5 \xD0\xBD\xD0\xBE\xD1\x87\xD0\xB8.mp3",
        Value("GetPlaylistFile", "6"));
    EXPECT_EQ("", Value("GetPlaylistFile", "1"));
    EXPECT_EQ("", Value("FindTrack", "harbour"));
    EXPECT_EQ("", Value("GetNextTrack"));          // version 0x2080
    EXPECT_EQ("44000", Value("GetSampleRateHz"));  // kHz times 1000
    // Its version is below 5.0: the path goes as ANSI, when it converts.
    std::string asciiPath = MadeFile("Plain Song.mp3");
    ASSERT_TRUE(wine_host::ControlStandin(standin, "clear"));
    EXPECT_EQ("1", Value("EnqueueFile", asciiPath));
    std::vector<wine_host::PlayerMessage> log = wine_host::ReadPlayerLog(standin);
    ASSERT_EQ(2u, log.size());
    EXPECT_EQ(100u, log[1].wParam);
    EXPECT_EQ(asciiPath.size() + 1, log[1].lParam);
    std::string unicodePath = MadeFile("\xE5\xA4\x8F.mp3");
    EXPECT_EQ("0", Value("EnqueueFile", unicodePath));
    // Full-width letters, which the code page spells only by their look-alikes: CON.
    ASSERT_TRUE(wine_host::ControlStandin(standin, "clear"));
    EXPECT_EQ("0", Value("EnqueueFile", MadeFile("\xEF\xBC\xA3\xEF\xBC\xAF\xEF\xBC\xAE.mp3")));
    EXPECT_TRUE(LogIs({Request(0, 0)}, wine_host::ReadPlayerLog(standin)));
}

}  // namespace
