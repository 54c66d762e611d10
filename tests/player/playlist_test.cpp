// The playlist procedures against the simulated player's kept playlist: entry texts,
// the search, the next entry, adding a file, the rating and the sample rate in Hz.
#include "player/case_folding.h"
#include "tests/support/expect.h"

#include <string>
#include <vector>

namespace {

using namespace expect;

// "Мира Соколова - Белые ночи", "青葉ミナ - 夏の雨" and their UTF-8.
const std::u16string cyrillicTitle =
    u"\u041C\u0438\u0440\u0430 \u0421\u043E\u043A\u043E\u043B\u043E\u0432\u0430 - "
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
        {"0", "", ""},
        {"6", "", ""},
        {"-1", "", ""},
        {"words", "", ""},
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
    const sim::LogRow asked[] = {
        Lookup, QuietRequest(124, 0), QuietRequest(125, 0), QuietRequest(213, 2), QuietRequest(0xF00B, 0), End};
    EXPECT_TRUE(LogIs(asked));
}

TEST_F(Playlist, FindTrackFoldsCaseAsUnicodeAndStartsAfterTheCurrentEntry) {
    const struct {
        std::int32_t position;
        std::u16string words;
        const char* expected;
    } cases[] = {
        {0, u"harbour", "5"},                         // entry 1 holds it too, but the search starts after it
        {4, u"HARBOUR", "1"},                         // and wraps
        {0, u"\u0431\u0415\u041B\u044B\u0435", "2"},  // бЕЛые
        {0, u"\u590F\u306E", "3"},                    // 夏の
        {0, u"\u00E9cole des \u00E0\u00E9\u00EE", "4"},
        {0, u"\u03C3\u03BF\u03C6\u03AF\u03B1", "4"},  // σοφία against ΣΟΦΊΑ
        {0, u"\uFF54\uFF4F\uFF4B\uFF59\uFF4F", "5"},  // full-width
        {0, u"marla", "1"},                           // only the current entry holds it
        {0, u"nowhere", ""},
        {0, u"harbourxyz", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(sim::ToUtf8(c.words));
        world.playlistPosition = c.position;
        ClearLog();
        EXPECT_EQ(c.expected, ReturnedText(FindTrack, sim::ToUtf8(c.words)));
        EXPECT_EQ(1u, Lookups());
    }
    // An ANSI host's words, against UTF-16 titles and then an older player's ANSI ones.
    ForgetHostHandshake();
    world.playlistPosition = 0;
    EXPECT_EQ("4", ReturnedText(FindTrack,
                                "\xE9"
                                "cole"));
    ForgetPlaylistCache();
    world.defaultAnswer = 0;  // no 213 and not the emulator
    sim::Answer(0xF00B, 0, 0);
    for (std::int32_t i = 0; i < 5; ++i) sim::Answer(213, static_cast<WPARAM>(i), 0);
    EXPECT_EQ("4", ReturnedText(FindTrack,
                                "\xC9"
                                "COLE"));
}

TEST_F(Playlist, FindTrackWithoutWordsAsksNothing) {
    EXPECT_EQ("", ReturnedText(FindTrack, ""));
    EXPECT_TRUE(world.log.empty());
}

// The entries (from 0) whose titles the log shows asked for, in order.
std::vector<WPARAM> TitlesAsked(const std::vector<sim::LogRow>& log) {
    std::vector<WPARAM> asked;
    for (const sim::LogRow& row : log)
        if (row.call == sim::Call::SendMessageTimeout && row.message == WM_USER && row.lParam == 213)
            asked.push_back(row.wParam);
    return asked;
}

// A playlist of count fillers whose last entry alone holds "last one", and a player
// that takes msPerAnswer to answer each request.
class PlaylistSearch : public Playlist {
protected:
    void FillPlaylist(std::size_t count, DWORD msPerAnswer) {
        world.playlist.assign(count, sim::PlaylistEntry{u"Filler - Song", u"C:\\Music\\Filler.mp3"});
        world.playlist.back().title = u"The Last One";
        world.playlistPosition = 0;
        world.msPerTimedSend = msPerAnswer;
    }
    // The host's window, whose thread GetWindowThreadProcessId gives as 0x77; the
    // library's thread is the host's own while world.currentThreadId is that too.
    void CallFromHostWindow(bool onItsThread) {
        owner = sim::OpenWindow("mIRC", "mIRC", true);
        world.currentThreadId = onItsThread ? 0x77 : 0x4321;
    }
};

// On the host's thread a search has about 2 s in all; one that runs out answers 0 and
// keeps what it read, so that the next goes on from there and asks no entry twice.
TEST_F(PlaylistSearch, ASearchOutOfTimeAnswers0AndTheNextGoesOnFromThere) {
    FillPlaylist(100, 50);  // 40 requests fit in 2 s
    CallFromHostWindow(true);
    std::vector<WPARAM> asked;
    std::string answer;
    int searches = 0;
    do {
        ClearLog();
        std::int64_t start = world.clockMs;
        answer = ReturnedText(FindTrack, "LAST ONE");
        EXPECT_LE(world.clockMs - start, 2000);
        // The request that ran out of time is asked again by the next search.
        std::vector<WPARAM> now = TitlesAsked(world.log);
        if (!asked.empty() && !now.empty() && asked.back() == now.front()) asked.pop_back();
        asked.insert(asked.end(), now.begin(), now.end());
        ++searches;
    } while (answer == "0" && searches < 10);
    EXPECT_EQ("100", answer);
    EXPECT_GE(searches, 3);
    // Every entry once, in order from the one after the current.
    std::vector<WPARAM> expected;
    for (WPARAM entry = 1; entry < 100; ++entry) expected.push_back(entry);
    EXPECT_EQ(expected, asked);
    // Not found after a whole search is the empty text.
    EXPECT_EQ("", ReturnedText(FindTrack, "nowhere"));
}

// Off the host's thread (its asynchronous call), 60 s: the same search in one call, and
// a player too slow even for that gives 0 after 60 s, not 2.
TEST_F(PlaylistSearch, OffTheHostsThreadASearchHas60Seconds) {
    FillPlaylist(100, 50);
    CallFromHostWindow(false);
    EXPECT_EQ("100", ReturnedText(FindTrack, "last one"));
    ForgetPlaylistCache();
    FillPlaylist(100, 1000);
    std::int64_t start = world.clockMs;
    EXPECT_EQ("0", ReturnedText(FindTrack, "last one"));
    EXPECT_GT(world.clockMs - start, 50000);
    EXPECT_LE(world.clockMs - start, 60000);
    // The host's own thread, with the same player: about 2 s.
    ForgetPlaylistCache();
    CallFromHostWindow(true);
    start = world.clockMs;
    EXPECT_EQ("0", ReturnedText(FindTrack, "last one"));
    EXPECT_LE(world.clockMs - start, 2000);
}

TEST_F(PlaylistSearch, TitlesAreKeptWhileThePlaylistsLengthStaysAndForAtMost60Seconds) {
    FillPlaylist(50, 1);
    EXPECT_EQ("50", ReturnedText(FindTrack, "last one"));
    // The same playlist: only the match is asked again, before it is given.
    ClearLog();
    EXPECT_EQ("50", ReturnedText(FindTrack, "last one"));
    EXPECT_EQ(std::vector<WPARAM>{49}, TitlesAsked(world.log));
    // The entry before the match, the current one, had not been read yet: only it now.
    ClearLog();
    EXPECT_EQ("", ReturnedText(FindTrack, "nowhere"));
    EXPECT_EQ(std::vector<WPARAM>{0}, TitlesAsked(world.log));
    ClearLog();
    EXPECT_EQ("", ReturnedText(FindTrack, "nowhere"));
    EXPECT_TRUE(TitlesAsked(world.log).empty());
    // A kept title that no longer holds the words, read again before it is given, shows
    // that the kept titles no longer say which entry holds which: all are read again,
    // from the entry after the current one, and the one that now holds them is found.
    world.playlist[49].title = u"Filler - Tune";
    world.playlist[10].title = u"The Last One Again";
    ClearLog();
    EXPECT_EQ("11", ReturnedText(FindTrack, "last one"));
    EXPECT_EQ((std::vector<WPARAM>{49, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), TitlesAsked(world.log));
    // An entry added or removed: the length changed, and the entries are read again.
    for (int change : {+1, -1}) {
        SCOPED_TRACE(change);
        if (change > 0) world.playlist.push_back({u"Filler - Song", u"C:\\Music\\Filler.mp3"});
        else world.playlist.pop_back();
        ClearLog();
        EXPECT_EQ("11", ReturnedText(FindTrack, "last one"));
        EXPECT_EQ(10u, TitlesAsked(world.log).size());  // entries 2 to 11
    }
    // 60 s after the titles were first kept, they are read again.
    ClearLog();
    EXPECT_EQ("11", ReturnedText(FindTrack, "last one"));
    EXPECT_EQ(std::vector<WPARAM>{10}, TitlesAsked(world.log));
    world.clockMs += 60000;
    ClearLog();
    EXPECT_EQ("11", ReturnedText(FindTrack, "last one"));
    EXPECT_EQ(10u, TitlesAsked(world.log).size());
    // A new player (another process) is another playlist.
    world.playerProcessId = 0x5B8;
    ClearLog();
    EXPECT_EQ("11", ReturnedText(FindTrack, "last one"));
    EXPECT_EQ(10u, TitlesAsked(world.log).size());
}

// While one search holds the kept titles (here: a call made on the same thread while
// the player handles a request), another searches without them, and both answer right.
TEST_F(PlaylistSearch, ASearchThatCantHaveTheKeptTitlesSearchesWithoutThem) {
    FillPlaylist(20, 1);
    world.playlist[4].title = u"The Last One Too";
    DataBuffer inner;
    std::string innerAnswer;
    int handled = 0;
    world.whilePlayerHandles = [&] {
        if (++handled != 5) return;  // while the outer search reads the third entry's title
        Fill(inner, "last one");
        EXPECT_EQ(ReturnValue, CallProcedure(FindTracks, owner, inner));
        innerAnswer = inner.bytes.data();
    };
    EXPECT_EQ("5", ReturnedText(FindTrack, "last one"));
    EXPECT_EQ("5 20", innerAnswer);
    world.whilePlayerHandles = nullptr;
    // The outer search kept what it read (entries 2 to 5); the inner one kept nothing.
    // The rest are read, then the kept match again before it is given.
    ClearLog();
    EXPECT_EQ("5 20", ReturnedText(FindTracks, "last one"));
    std::vector<WPARAM> expected;
    for (WPARAM entry = 5; entry < 20; ++entry) expected.push_back(entry);
    expected.push_back(0);
    expected.push_back(4);
    EXPECT_EQ(expected, TitlesAsked(world.log));
}

// Up to ten entries, from the one after the current, wrapping; the same 0 and empty text.
TEST_F(PlaylistSearch, FindTracksGivesUpToTenMatchesFromTheNextEntryOn) {
    FillPlaylist(15, 1);
    for (int i : {0, 1, 2, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14})
        world.playlist[static_cast<std::size_t>(i)].title =
            u"Song " + std::u16string(1, static_cast<char16_t>(u'A' + i));
    world.playlist[3].title = u"Other D";
    world.playlist[4].title = u"Other E";
    world.playlistPosition = 7;  // entry 8 plays
    EXPECT_EQ("9 10 11 12 13 14 15 1 2 3", ReturnedText(FindTracks, "song"));
    EXPECT_EQ("4 5", ReturnedText(FindTracks, "OTHER"));
    EXPECT_EQ("8", ReturnedText(FindTracks, "song h"));  // the current entry, last
    EXPECT_EQ("", ReturnedText(FindTracks, "nowhere"));
    ForgetPlaylistCache();
    FillPlaylist(100, 50);
    EXPECT_EQ("0", ReturnedText(FindTracks, "last one"));
}

// Best first: side by side in order, then every word whole, then beginnings, then
// slips; within a rank from the entry after the current one, wrapping.
TEST_F(Playlist, TheSearchesGiveTheBestMatchesFirst) {
    world.playlist = {
        {u"Bohemian Rhapsody", u"C:\\Music\\1.mp3"},           // whole, in order (the current entry)
        {u"Rhapsody Bohemian - Cover", u"C:\\Music\\2.mp3"},   // whole, another order
        {u"Queen - Bohemian Rhapsody", u"C:\\Music\\3.mp3"},   // whole, in order
        {u"Bohemian Rhapsodyy", u"C:\\Music\\4.mp3"},          // a beginning
        {u"Bohemian Rapsody - Karaoke", u"C:\\Music\\5.mp3"},  // a slip
        {u"Panic - Bohemian Rhapsody", u"C:\\Music\\6.mp3"},   // whole, in order
        {u"Bohemian Like You", u"C:\\Music\\7.mp3"},           // no match
    };
    const struct {
        std::int32_t position;
        Procedure procedure;
        const char* words;
        const char* expected;
    } cases[] = {
        {0, FindTracks, "bohemian rhapsody", "3 6 1 2 4 5"},
        {0, FindTrack, "bohemian rhapsody", "3"},
        {0, FindBestTracks, "bohemian rhapsody", "3 6 1"},
        {2, FindTrack, "bohemian rhapsody", "6"},  // after PlayTrack 3: the next equal match
        {5, FindTrack, "bohemian rhapsody", "1"},  // and wrapping
        {5, FindBestTracks, "bohemian rhapsody", "1 3 6"},
        {0, FindTracks, "rhapsody bohemian", "2 3 6 1 4 5"},  // 2 alone has them in this order
        {0, FindBestTracks, "bohemian rhapsodu", "2 3 6 1"},  // the best are slips
        {0, FindTracks, "bohem", "2 3 4 5 6 7 1"},
        {0, FindBestTracks, "bohemian like you", "7"},
        {0, FindBestTracks, "bohemian nowhere", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.words) + " from entry " + std::to_string(c.position + 1));
        world.playlistPosition = c.position;
        EXPECT_EQ(c.expected, ReturnedText(c.procedure, c.words));
    }
}

// Whatever the host passes, a plain answer: the search of the words it holds, or the
// empty text, asking the player nothing, when it holds no word or more than 32.
TEST_F(Playlist, ARequestOfAnyBytesGetsAPlainAnswer) {
    const std::string nulInside("harbour\0lights", 14);
    const struct {
        std::string words;
        const char* expected;
        bool asksTitles;
    } cases[] = {
        {"\xFF"
         "harbour\xC3",
         "5", true},                        // invalid UTF-8 separates words
        {"\xE2\x80\x99 - '", "", false},    // punctuation alone
        {"\xCC\x81\xCC\x88", "", false},    // combining marks alone
        {nulInside, "5", true},             // the text ends at the terminator
        {std::string(899, 'a'), "", true},  // one word longer than any title's
        {[] {
             std::string w;
             for (int i = 0; i < 1000; ++i) w += "harbour ";
             return w;
         }(),
         "", false},
        {[] {
             std::string w;
             for (int i = 0; i < 32; ++i) w += "harbour ";
             return w;
         }(),
         "5", true},
        {std::string(8191, 'x'), "", false},  // the host's whole buffer, more than a title holds
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words.substr(0, 40));
        ClearLog();
        EXPECT_EQ(c.expected, ReturnedText(FindTrack, c.words));
        EXPECT_EQ(c.asksTitles, !TitlesAsked(world.log).empty());
    }
    // An ANSI host's bytes, in its code page, and its whole buffer.
    ForgetHostHandshake();
    EXPECT_EQ("4", ReturnedText(FindTrack,
                                "\xC9"
                                "COLE DES AEI"));
    EXPECT_EQ("", ReturnedText(FindTrack, std::string(899, '-')));
}

// A player slow for a moment: the search it held up answers 0, not "no match", and the
// next one goes on to the match.
TEST_F(PlaylistSearch, APlayerSlowForAMomentGives0AndNeverTheEmptyText) {
    FillPlaylist(100, 50);
    CallFromHostWindow(true);
    EXPECT_EQ("0", ReturnedText(FindTrack, "last one"));  // about 40 entries in 2 s
    // The answer after the first comes after its send's time-out.
    int handled = 0;
    world.whilePlayerHandles = [&] { world.msPerTimedSend = ++handled == 1 ? 2500 : 50; };
    EXPECT_EQ("0", ReturnedText(FindTrack, "last one"));
    world.whilePlayerHandles = nullptr;
    world.msPerTimedSend = 1;
    EXPECT_EQ("100", ReturnedText(FindTrack, "last one"));
    // Off the host's thread, with time left: a title that doesn't come in time.
    ForgetPlaylistCache();
    CallFromHostWindow(false);
    handled = 0;
    world.whilePlayerHandles = [&] { world.msPerTimedSend = ++handled == 10 ? 2500 : 1; };
    std::int64_t start = world.clockMs;
    EXPECT_EQ("0", ReturnedText(FindTracks, "last one"));
    EXPECT_LT(world.clockMs - start, 10000);  // it gave up at the unanswered title
    world.whilePlayerHandles = nullptr;
    world.msPerTimedSend = 1;
    EXPECT_EQ("100", ReturnedText(FindTracks, "last one"));
}

// The playlist reordered at the same length: the kept title of the match, read again,
// changed, so every kept title is stale and all are read again.
TEST_F(PlaylistSearch, AReorderedPlaylistIsReadAgainWhenAKeptMatchChanged) {
    for (Procedure procedure : {FindTrack, FindTracks}) {
        ForgetPlaylistCache();
        FillPlaylist(21, 1);
        world.playlist[20].title = u"Filler - Song";
        world.playlist[10].title = u"The Last One";
        EXPECT_EQ("11", ReturnedText(procedure, "last one"));
        EXPECT_EQ("", ReturnedText(procedure, "nowhere"));  // every title kept
        std::swap(world.playlist[9], world.playlist[10]);
        ClearLog();
        EXPECT_EQ("10", ReturnedText(procedure, "last one"));
        std::vector<WPARAM> asked = TitlesAsked(world.log);
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(10u, asked.front());  // the kept match, read again
        EXPECT_EQ(procedure == FindTrack ? 10u : 22u, asked.size());
        ClearLog();
        EXPECT_EQ("10", ReturnedText(procedure, "last one"));
        EXPECT_EQ(std::vector<WPARAM>{9}, TitlesAsked(world.log));
    }
}

// Off the host's thread, a player too slow to give every title in 60 s: each search goes
// on where the last one stopped, and the titles stay until 60 s after the search that
// went over every entry.
TEST_F(PlaylistSearch, ASearchLongerThan60SecondsFinishesAndTheTitlesLast60SecondsAfterIt) {
    FillPlaylist(100, 700);  // 85 titles in 60 s
    CallFromHostWindow(false);
    EXPECT_EQ("0", ReturnedText(FindTrack, "last one"));
    world.clockMs += 30000;
    ClearLog();
    EXPECT_EQ("100", ReturnedText(FindTrack, "last one"));
    EXPECT_LT(TitlesAsked(world.log).size(), 20u);
    // The entry after the match, the current one, is read: the pass is whole now.
    EXPECT_EQ("", ReturnedText(FindTrack, "nowhere"));
    world.clockMs += 58000;
    ClearLog();
    EXPECT_EQ("", ReturnedText(FindTrack, "nowhere"));
    EXPECT_TRUE(TitlesAsked(world.log).empty());
    world.clockMs += 2000;  // 60 s after the pass that went over every entry
    ClearLog();
    EXPECT_EQ("0", ReturnedText(FindTrack, "nowhere"));
    EXPECT_GT(TitlesAsked(world.log).size(), 80u);
}

// Long titles fill the pool before every one is kept: a title past its room is not kept
// and is read by every search. A kept match changed to another title of the same length
// drops the kept titles, and those kept anew fill the pool as before. Under the
// sanitizers, no write passes the block.
TEST_F(PlaylistSearch, TitlesPastThePoolsRoomAreReadEachTime) {
    FillPlaylist(400, 1);
    for (std::size_t i = 0; i < world.playlist.size(); ++i)
        world.playlist[i].title = u"Filler " + std::u16string(290, static_cast<char16_t>(u'a' + i % 26)) + u" Song";
    world.playlist[1].title = u"The Last One " + std::u16string(287, u'z');
    EXPECT_EQ("", ReturnedText(FindTrack, "nowhere"));
    ClearLog();
    EXPECT_EQ("", ReturnedText(FindTrack, "nowhere"));
    std::size_t notKept = TitlesAsked(world.log).size();
    EXPECT_GT(notKept, 100u);  // 160 bytes an entry: about half of the 300-letter titles
    EXPECT_LT(notKept, 300u);
    ClearLog();
    EXPECT_EQ("2", ReturnedText(FindTrack, "last one"));
    EXPECT_EQ(std::vector<WPARAM>{1}, TitlesAsked(world.log));
    world.playlist[1].title = u"The Last One " + std::u16string(287, u'y');
    ClearLog();
    EXPECT_EQ("2", ReturnedText(FindTrack, "last one"));
    EXPECT_EQ((std::vector<WPARAM>{1, 1}), TitlesAsked(world.log));  // read again, changed: read anew
    EXPECT_EQ("", ReturnedText(FindTrack, "nowhere"));
    ClearLog();
    EXPECT_EQ("", ReturnedText(FindTrack, "nowhere"));
    EXPECT_EQ(notKept, TitlesAsked(world.log).size());
}

// The kept titles' bound: 50,000 titles of 80 letters are kept whole in at most 8 MiB, and
// a playlist of the most entries kept (100,000) has its titles kept, one more not.
TEST_F(PlaylistSearch, FiftyThousandTitlesOf80LettersAreKeptWholeAndThe100001stEntryIsNot) {
    CallFromHostWindow(false);
    world.msPerTimedSend = 1;
    world.generatedTitle = [](std::int32_t entry) {
        std::u16string title = u"Art\u00EDst ";
        for (char digit : std::to_string(entry)) title += static_cast<char16_t>(digit);
        title += u" - ";
        while (title.size() < 80) title += u"Song Words ";
        title.resize(80);
        if (entry == 45000) title.replace(0, 12, u"The Last One");
        return title;
    };
    world.generatedPlaylistLength = 50000;
    EXPECT_EQ("45001", ReturnedText(FindTrack, "last one"));
    EXPECT_LE(world.allocatedBytes, 8u << 20);
    EXPECT_EQ("", ReturnedText(FindTrack, "nowhere"));
    ClearLog();
    EXPECT_EQ("", ReturnedText(FindTrack, "nowhere"));
    EXPECT_TRUE(TitlesAsked(world.log).empty());
    // One more entry: the titles kept for the shorter playlist go, and none are kept.
    for (std::int32_t length : {100000, 100001}) {
        SCOPED_TRACE(length);
        world.generatedPlaylistLength = length;
        CallFromHostWindow(true);  // 2 s: enough to see whether titles are kept
        EXPECT_EQ("0", ReturnedText(FindTrack, "nowhere"));
        EXPECT_EQ(length == 100000, PlaylistTitlesAreKept());
        EXPECT_LE(world.allocatedBytes, 8u << 20);
    }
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
    // Full-width letters and backslashes, which the code page lacks: its nearest letters
    // would make them the device CON and a way up out of the folder.
    const std::u16string fullWidthCon = u"C:\\\uFF23\uFF2F\uFF2E.mp3",
                         fullWidthUp = u"C:\\Music\uFF3C..\uFF3CMusic\\a.mp3";
    world.wideFiles = {u"C:\\Music\\\u590F.flac",
                       u"C:\\Music\\Bj\u00F6rk.mp3",
                       u"E:\\Stick\\a.mp3",
                       u"F:\\Disc\\b.mp3",
                       fullWidthCon,
                       fullWidthUp};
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
        {0x2095, japanese, "0", 0, u""},                                                  // not in the ANSI code page
        {0x4FFF, sim::ToUtf8(fullWidthCon), "0", 0, u""},
        {0x4FFF, sim::ToUtf8(fullWidthUp), "0", 0, u""},
        {0x5000, sim::ToUtf8(fullWidthCon), "1", 1100, fullWidthCon},  // UTF-16 names the file itself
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
// A path as the system takes it holds at most 259 units before its terminator.
std::string PathOfUnits(std::size_t units) {
    std::string path = "C:\\Music\\";
    return path + std::string(units - path.size() - 4, 'a') + ".mp3";
}
const std::string pathOf259Units = PathOfUnits(259), pathOf260Units = PathOfUnits(260),
                  pathOf261Units = PathOfUnits(261);

TEST_F(Playlist, EnqueueFileRefusesWhatNoRequestShouldAdd) {
    const struct {
        std::string path;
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
        {"C:\\Music\\COM0", "COM0", false, false},
        {"C:\\Music\\lpt0.mp3", "LPT0", false, false},
        {"C:\\Music\\COM\xC2\xB9", "COM and a superscript 1", false, false},
        {"C:\\Music\\com\xC2\xB2.mp3", "COM and a superscript 2", false, false},
        {"C:\\Music\\COM\xC2\xB3", "COM and a superscript 3", false, false},
        {"C:\\Music\\LPT\xC2\xB9.txt", "LPT and a superscript 1", false, false},
        {"C:\\Music\\Lpt\xC2\xB2", "LPT and a superscript 2", false, false},
        {"C:\\Music\\LPT\xC2\xB3", "LPT and a superscript 3", false, false},
        {"C:\\Music\\CONIN$", "the console's input", false, false},
        {"C:\\conout$.mp3", "the console's output", false, false},
        {pathOf260Units, "260 units, one more than a path holds", false, false},
        {pathOf261Units, "261 units", false, false},
        {"Z:\\Shared\\a.mp3", "a network drive", true, false},
        {"R:\\Ram\\a.mp3", "a RAM disk", true, false},
        {"Q:\\a.mp3", "no such drive", true, false},
        {"C:\\Music", "a folder", true, true},
    };
    world.files = {"C:\\Music\\a.mp3",
                   "C:\\NUL",
                   "C:\\Windows\\CON",
                   "C:\\Music\\aux.mp3",
                   "C:\\prn\\a.mp3",
                   "C:\\Music\\COM1",
                   "C:\\Music\\com9.txt",
                   "C:\\Music\\LPT1.mp3",
                   "C:\\Music\\Lpt9",
                   "C:\\Music\\a.mp3:hidden",
                   "C:\\Music\\a.mp3.",
                   "C:\\Music\\a.mp3 ",
                   "C:\\Music. \\a.mp3",
                   "C:\\Music\\\\a.mp3",
                   "\\\\server\\share\\a.mp3",
                   "\\\\?\\C:\\Music\\a.mp3",
                   "\\\\.\\C:\\Music\\a.mp3",
                   "Music\\a.mp3",
                   "\\Music\\a.mp3",
                   "C:Music\\a.mp3",
                   "http://radio.example/a.mp3",
                   "file://C:/Music/a.mp3",
                   "Z:\\Shared\\a.mp3",
                   "R:\\Ram\\a.mp3",
                   "Q:\\a.mp3"};
    world.files.insert(world.files.end(),
                       {"C:\\Music\\COM0", "C:\\Music\\lpt0.mp3", "C:\\Music\\COM\xB9", "C:\\Music\\com\xB2.mp3",
                        "C:\\Music\\COM\xB3", "C:\\Music\\LPT\xB9.txt", "C:\\Music\\Lpt\xB2", "C:\\Music\\LPT\xB3",
                        "C:\\Music\\CONIN$", "C:\\conout$.mp3", pathOf260Units, pathOf261Units});
    world.drives.push_back({"Z:\\", DRIVE_REMOTE, true, 0, 0, 0});
    world.drives.push_back({"R:\\", DRIVE_RAMDISK, true, 0, 0, 0});
    sim::Answer(0, 0, 0x5092);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + " (" + c.why + ")");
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

// Names that only resemble a device's, and the longest path, are files like any other,
// sent as they are.
TEST_F(Playlist, EnqueueFileTakesNamesBesideTheDevicesAndAPathOf259Units) {
    world.files = {"C:\\Music\\COM10.mp3",
                   "C:\\Music\\LPT\xB9"
                   "0",
                   "C:\\Music\\COM\xB4",  // U+00B4: no digit
                   "C:\\Music\\CONIN.mp3",
                   "C:\\Music\\CONOUT$1",
                   "C:\\Music\\CONSOLE.mp3",
                   "C:\\Music\\.mp3",
                   "C:\\Music\\NUL1",
                   pathOf259Units};
    sim::Answer(0, 0, 0x5092);
    for (const std::string& file : world.files) {
        SCOPED_TRACE(file);
        std::u16string wide = sim::FromAnsi(file) + u'\0';
        world.copies.clear();
        EXPECT_EQ("1", ReturnedText(EnqueueFile, sim::ToUtf8(sim::FromAnsi(file))));
        ASSERT_EQ(1u, world.copies.size());
        EXPECT_EQ(std::vector<unsigned char>(reinterpret_cast<const unsigned char*>(wide.data()),
                                             reinterpret_cast<const unsigned char*>(wide.data() + wide.size())),
                  world.copies[0].bytes);
    }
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

namespace {

// Each run of capitals that FindTrack folds, by its first and last capital, with the
// small letters that Unicode's simple case folding gives them; and letters just beside
// the runs, which fold to themselves.
TEST(CaseFolding, EachRunsFirstAndLastCapitalFoldsAsUnicodeSays) {
    const struct {
        char16_t capital, small;
    } folds[] = {
        {u'A', u'a'},     {u'Z', u'z'},                                          // Basic Latin
        {0x00C0, 0x00E0}, {0x00D6, 0x00F6}, {0x00D8, 0x00F8}, {0x00DE, 0x00FE},  // À Ö Ø Þ
        {0x0100, 0x0101}, {0x012E, 0x012F},                                      // Ā Į
        {0x0132, 0x0133}, {0x0136, 0x0137},                                      // Ĳ Ķ
        {0x0139, 0x013A}, {0x0147, 0x0148},                                      // Ĺ Ň
        {0x014A, 0x014B}, {0x0176, 0x0177},                                      // Ŋ Ŷ
        {0x0178, 0x00FF},                                                        // Ÿ
        {0x0179, 0x017A}, {0x017D, 0x017E},                                      // Ź Ž
        {0x017F, u's'},                                                          // long s
        {0x01CD, 0x01CE}, {0x01DB, 0x01DC},                                      // Ǎ Ǜ
        {0x01DE, 0x01DF}, {0x01EE, 0x01EF},                                      // Ǟ Ǯ
        {0x01F8, 0x01F9}, {0x021E, 0x021F},                                      // Ǹ Ȟ
        {0x0222, 0x0223}, {0x0232, 0x0233},                                      // Ȣ Ȳ
        {0x0246, 0x0247}, {0x024E, 0x024F},                                      // Ɇ Ɏ
        {0x0386, 0x03AC},                                                        // Ά
        {0x0388, 0x03AD}, {0x038A, 0x03AF},                                      // Έ Ί
        {0x038C, 0x03CC},                                                        // Ό
        {0x038E, 0x03CD}, {0x038F, 0x03CE},                                      // Ύ Ώ
        {0x0391, 0x03B1}, {0x03A1, 0x03C1},                                      // Α Ρ
        {0x03A3, 0x03C3}, {0x03AB, 0x03CB},                                      // Σ Ϋ
        {0x03C2, 0x03C3},                                                        // final sigma
        {0x03D8, 0x03D9}, {0x03EE, 0x03EF},                                      // Ϙ Ϯ
        {0x0400, 0x0450}, {0x040F, 0x045F},                                      // Ѐ Џ
        {0x0410, 0x0430}, {0x042F, 0x044F},                                      // А Я
        {0x0460, 0x0461}, {0x0480, 0x0481},                                      // Ѡ Ҁ
        {0x048A, 0x048B}, {0x04BE, 0x04BF},                                      // Ҋ Ҿ
        {0x04C0, 0x04CF},                                                        // Ӏ
        {0x04C1, 0x04C2}, {0x04CD, 0x04CE},                                      // Ӂ Ӎ
        {0x04D0, 0x04D1}, {0x052E, 0x052F},                                      // Ӑ Ԯ
        {0x0531, 0x0561}, {0x0556, 0x0586},                                      // Ա Ֆ
        {0x1E00, 0x1E01}, {0x1E94, 0x1E95},                                      // Ḁ Ẕ
        {0x1E9E, 0x00DF},                                                        // capital sharp s
        {0x1EA0, 0x1EA1}, {0x1EFE, 0x1EFF},                                      // Ạ Ỿ
        {0xFF21, 0xFF41}, {0xFF3A, 0xFF5A},                                      // Ａ Ｚ
    };
    for (const auto& fold : folds) {
        SCOPED_TRACE(static_cast<unsigned>(fold.capital));
        EXPECT_EQ(fold.small, FoldCase(fold.capital));
        EXPECT_EQ(fold.small, FoldCase(fold.small));
    }
    const char16_t unchanged[] = {u'@',   u'[',   u'`',   u'{',   0x00D7, 0x00F7, 0x00DF, 0x0138,
                                  0x0387, 0x03A2, 0x0530, 0x0557, 0xFF20, 0xFF3B, 0x3042, 0xD83C};
    for (char16_t unit : unchanged) EXPECT_EQ(unit, FoldCase(unit)) << static_cast<unsigned>(unit);
}

}  // namespace
