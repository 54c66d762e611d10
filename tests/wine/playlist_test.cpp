// The playlist procedures on the real DLL, against the stand-in's
// realistic mode (the real player's answers) and its emulator mode (index-blind 211
// and 212), for a host that reads UTF-8.
#include "tests/wine/harness/media_world.h"
#include "tests/wine/harness/suite.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// "Мира Соколова - Белые ночи", "青葉ミナ - 夏の雨" in UTF-8.
const char cyrillicTitle[] = "\xD0\x9C\xD0\xB8\xD1\x80\xD0\xB0 \xD0\xA1\xD0\xBE\xD0\xBA\xD0\xBE\xD0\xBB\xD0\xBE\xD0\xB2"
                             "\xD0\xB0 - \xD0\x91\xD0\xB5\xD0\xBB\xD1\x8B\xD0\xB5 \xD0\xBD\xD0\xBE\xD1\x87\xD0\xB8";
const char japaneseTitle[] = "\xE9\x9D\x92\xE8\x91\x89\xE3\x83\x9F\xE3\x83\x8A - \xE5\xA4\x8F\xE3\x81\xAE\xE9\x9B\xA8";

std::wstring Widened(const std::string& utf8) {
    std::wstring wide(utf8.size(), L'\0');
    wide.resize(static_cast<std::size_t>(
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0], static_cast<int>(wide.size()))));
    return wide;
}

// A file of the test's own in the temporary folder, named name (UTF-8); its full path.
std::string MadeFile(const std::string& name) {
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    std::wstring path = std::wstring(folder) + Widened(name);
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(INVALID_HANDLE_VALUE, file);
    CloseHandle(file);
    return Narrowed(path, CP_UTF8);
}

class Playlist : public StandinForUtf8Host {
protected:
    void Start(const char* mode) {
        media_world::WriteScript("");  // no media session but where a test makes one
        StandinForUtf8Host::Start(mode);
    }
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
    // Asking again from where the last match plays walks on.
    Control("PlayTrack", Value("FindTrack", " - "));
    EXPECT_EQ("3", Value("FindTrack", " - "));
}

// The stand-in fills 10,000 entries; the last one is the only match.
TEST_F(Playlist, FindTrackSearchesTenThousandEntries) {
    ASSERT_NO_FATAL_FAILURE(Start("realistic"));
    ASSERT_TRUE(wine_host::ControlStandin(standin, std::string("playlist 10000 ") + japaneseTitle + " " + cyrillicTitle));
    EXPECT_EQ("10000", Value("GetNumTracks"));
    // Found: the search reached the last entry before its 2 s were up (it would give "" then).
    EXPECT_EQ("10000", Value("FindTrack", "\xD0\xBD\xD0\x9E\xD0\xA7\xD0\x98"));  // нОЧИ
    EXPECT_EQ("Entry 05000 - Filler", Value("GetPlaylistTitle", "5000"));
    EXPECT_EQ("C:\\Music\\Filler\\09999.mp3", Value("GetPlaylistFile", "9999"));
}

TEST_F(Playlist, EnqueueFileAddsOnlyAnExistingLocalPath) {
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
    for (const std::string& refused : {std::string("Music\\Harbour Lights.mp3"), std::string("http://example.com/a.pls"),
                                       unicodePath + ".missing", std::string("\\\\server\\share\\a.mp3")}) {
        ASSERT_TRUE(wine_host::ControlStandin(standin, "clear"));
        EXPECT_EQ("0", Value("EnqueueFile", refused)) << refused;
        EXPECT_TRUE(LogIs({}, wine_host::ReadPlayerLog(standin))) << refused;
    }
    EXPECT_EQ("8", Value("GetNumTracks"));
}

// The emulator's 211 and 212 ignore their index: only the current entry can be read.
TEST_F(Playlist, TheEmulatorGivesOnlyTheCurrentEntryAndFindsNothing) {
    ASSERT_NO_FATAL_FAILURE(Start("emulator"));
    EXPECT_EQ("Marla Quinn - Harbour Lights", Value("GetPlaylistTitle", "1"));
    EXPECT_EQ("", Value("GetPlaylistTitle", "2"));
    Control("PlayTrack", "6");
    EXPECT_EQ(cyrillicTitle, Value("GetPlaylistTitle", "6"));
    EXPECT_EQ("C:\\Music\\\xD0\x9C\xD0\xB8\xD1\x80\xD0\xB0 \xD0\xA1\xD0\xBE\xD0\xBA\xD0\xBE\xD0\xBB\xD0\xBE\xD0\xB2\xD0\xB0\\"
              "\xD0\x91\xD0\xB5\xD0\xBB\xD1\x8B\xD0\xB5 \xD0\xBD\xD0\xBE\xD1\x87\xD0\xB8.mp3",
              Value("GetPlaylistFile", "6"));
    EXPECT_EQ("", Value("GetPlaylistFile", "1"));
    EXPECT_EQ("", Value("FindTrack", "harbour"));
    EXPECT_EQ("", Value("GetNextTrack"));        // version 0x2080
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
}

}  // namespace
