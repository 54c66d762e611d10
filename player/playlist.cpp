// The playlist for song requests: an entry's title and file, searches by words, the
// entry that plays next, adding a file, and the current entry's rating. All quiet.
#include "host/held.h"
#include "host/host_buffer.h"
#include "player/case_folding.h"
#include "player/player_text.h"
#include "player/playlist.h"
#include "player/track_match.h"

namespace {

// A search holds the host's own thread no longer than this in all; a search on a thread
// of its own (the host's asynchronous call) may take the longer time.
constexpr DWORD searchOnHostThreadMs = 2000;
constexpr DWORD searchOffHostThreadMs = 60000;
// FindTracks and FindBestTracks give at most this many entries.
constexpr int mostEntriesFound = 10;
// A request of more words than this finds nothing (it is no song's name).
constexpr std::size_t mostRequestWords = 32;

// The titles' folded words that searches read, packed, kept from one search to the next
// while the player (its process) and the playlist's length stay the same, until 60 s
// after the search that first went over every entry (before that, 60 s after the latest
// search that read into them). One block of at most 8 MiB from the heap: this,
// titles[count], then the pool: 50,000 titles of 80 letters fit whole, and past the
// pool's room a title is read again by every search.
constexpr DWORD keptTitlesLastMs = 60000;
constexpr std::int32_t mostKeptEntries = 100000;
constexpr std::uint32_t poolBytesPerEntry = 160;
constexpr std::uint32_t mostKeptBytes = 8u << 20;

struct KeptTitle {
    std::uint32_t offset;  // in pool
    std::uint16_t bytes;
    bool known;
};

struct PlaylistCache {
    DWORD playerProcessId;
    std::int32_t count;
    DWORD keptSinceMs;
    bool wentOverEveryEntry;
    std::uint32_t poolUsed;
    std::uint32_t poolBytes;
    KeptTitle* titles;
    unsigned char* pool;
};

// Whoever holds the claim (an interlocked 0 to 1) owns playlistCache; a search that
// can't have it searches without it.
HeldSlot<HeapBlock> playlistCache;
volatile LONG playlistCacheClaimed = 0;

// Every kept title dropped, for titles that may have moved.
void EmptyCache(PlaylistCache* cache) {
    cache->poolUsed = 0;
    cache->wentOverEveryEntry = false;
    for (std::int32_t i = 0; i < cache->count; ++i) cache->titles[i].known = false;
}

// The cache for this player's playlist of count entries, claimed; null, unclaimed,
// when another search holds it or none can be had.
PlaylistCache* ClaimCache(DWORD playerProcessId, std::int32_t count) {
    if (InterlockedCompareExchange(&playlistCacheClaimed, 1, 0) != 0) return nullptr;
    PlaylistCache* cache = playlistCache.As<PlaylistCache>();
    if (cache != nullptr && cache->playerProcessId == playerProcessId && cache->count == count &&
        GetTickCount() - cache->keptSinceMs < keptTitlesLastMs)
        return cache;
    playlistCache.Release();
    cache = nullptr;
    if (count <= mostKeptEntries) {
        std::uint32_t titlesBytes = static_cast<std::uint32_t>(sizeof(KeptTitle)) * static_cast<std::uint32_t>(count);
        std::uint32_t room = mostKeptBytes - static_cast<std::uint32_t>(sizeof(PlaylistCache)) - titlesBytes;
        std::uint32_t poolBytes = static_cast<std::uint32_t>(count) * poolBytesPerEntry;
        if (poolBytes > room) poolBytes = room;
        cache = static_cast<PlaylistCache*>(
            HeapAlloc(GetProcessHeap(), 0, sizeof(PlaylistCache) + titlesBytes + poolBytes));
        if (cache != nullptr) {
            cache->poolBytes = poolBytes;
            cache->titles = reinterpret_cast<KeptTitle*>(cache + 1);
            cache->pool = reinterpret_cast<unsigned char*>(cache->titles) + titlesBytes;
        }
    }
    if (cache == nullptr) {
        InterlockedExchange(&playlistCacheClaimed, 0);
        return nullptr;
    }
    cache->playerProcessId = playerProcessId;
    cache->count = count;
    EmptyCache(cache);
    playlistCache.Hold(cache);
    return cache;
}

// The 60 s count from the end of the search that went over every entry first, and
// until one has, from the end of each search: never while a search reads them.
void ReleaseCache(PlaylistCache* cache, bool wentOverEveryEntry) {
    if (cache == nullptr) return;
    if (!cache->wentOverEveryEntry) cache->keptSinceMs = GetTickCount();
    cache->wentOverEveryEntry = cache->wentOverEveryEntry || wentOverEveryEntry;
    InterlockedExchange(&playlistCacheClaimed, 0);
}

// Keeps a title's words at the pool's end when there is room, else not at all.
void RememberTitle(PlaylistCache* cache, std::int32_t entry, const FoldedWords& words) {
    if (cache == nullptr) return;
    KeptTitle& kept = cache->titles[entry];
    std::size_t bytes = PackedWordsBytes(words);
    kept.known = bytes <= 0xFFFF && bytes <= cache->poolBytes - cache->poolUsed;
    if (!kept.known) return;
    kept.offset = cache->poolUsed;
    kept.bytes = static_cast<std::uint16_t>(bytes);
    PackWords(words, cache->pool + kept.offset);
    cache->poolUsed += static_cast<std::uint32_t>(bytes);
}

// An entry found, with its rank and whether its title came from the kept ones.
struct Found {
    std::int32_t entry;
    MatchRank rank;
    bool kept;
};

// What a search needs besides the player text, from the heap with it.
struct Search {
    PlayerText text;
    FoldedWords request;
    FoldedWords title;
    HWND player;
    HANDLE process;
    bool eightBit;  // the player has 8-bit titles only
    PlaylistCache* cache;
    Found found[mostEntriesFound];  // best first, in the search's order within a rank
    int foundCount;
    int most;
};

// An entry's title read from process into search.text.wide (its units), -1 for none;
// eightBit asks for the 8-bit title of a player that has no UTF-16 ones.
long EntryTitle(Search& search, std::int32_t entry, bool* answered) {
    std::int32_t answer;
    bool eightBit = search.eightBit;
    *answered = AskPlayerWithin(search.player, eightBit ? RequestEntryTitle : RequestEntryTitleWide, AsWParam(entry),
                                answerTimeoutMs, &answer);
    TextForm form = eightBit ? TextForm::EightBit : TextForm::Utf16;
    if (!*answered || !IsTextAddress(answer, form)) return -1;
    std::uint32_t address = static_cast<std::uint32_t>(answer);
    if (!eightBit)
        return ReadPlayerText(search.process, address, reinterpret_cast<unsigned char*>(search.text.wide), 2);
    long bytes = ReadPlayerText(search.process, address, search.text.bytes, 1);
    if (bytes <= 0) return bytes;
    return MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<const char*>(search.text.bytes), static_cast<int>(bytes),
                               search.text.wide, static_cast<int>(longestPlayerText));
}

// How a search ended: every entry searched (or enough found), the time up first, or a
// player that stopped answering or whose titles can't be read by index.
enum class SearchEnd { Searched, TimeUp, NoAnswer, CannotSearch };

SearchEnd Unanswered() {
    return TimeLeftOfCall(1) == 0 ? SearchEnd::TimeUp : SearchEnd::NoAnswer;
}

// The entry's title, read afresh, into search.title as folded words.
bool ReadTitleWords(Search& search, std::int32_t entry, SearchEnd* end) {
    bool answered;
    long read = EntryTitle(search, entry, &answered);
    if (answered && read < 0 && !search.eightBit) {
        // No UTF-16 titles: an older player's 8-bit ones, but not the emulator's, which
        // give the current entry's title whatever the index.
        std::int32_t emulator;
        if (!AskPlayerWithin(search.player, RequestIsUtf8Emulator, 0, answerTimeoutMs, &emulator)) {
            *end = Unanswered();
            return false;
        }
        if (emulator == 1) {
            *end = SearchEnd::CannotSearch;
            return false;
        }
        search.eightBit = true;
        read = EntryTitle(search, entry, &answered);
    }
    if (!answered) {
        *end = Unanswered();
        return false;
    }
    FoldWords(search.text.wide, read > 0 ? static_cast<std::size_t>(read) : 0, &search.title);
    return true;
}

// Takes an entry among the best found: after those of its rank or better, before worse.
void Offer(Search& search, Found found) {
    int at = search.foundCount;
    while (at > 0 && search.found[at - 1].rank > found.rank) --at;
    if (at == search.most) return;
    int last = search.foundCount < search.most ? search.foundCount++ : search.most - 1;
    for (int i = last; i > at; --i) search.found[i] = search.found[i - 1];
    search.found[at] = found;
}

// Ranks the entries after position, wrapping, by their titles, into search.found. A
// title kept from an earlier search is not read; those found are read again after.
// *wentOver tells whether every entry's title was ranked.
SearchEnd SearchPlaylist(Search& search, std::int32_t count, std::int32_t position, bool* wentOver) {
    if (position < 0 || position >= count) position = -1;
    search.foundCount = 0;
    *wentOver = false;
    for (std::int32_t step = 1; step <= count; ++step) {
        // Enough side by side in order: none after them can come first.
        if (search.foundCount == search.most && search.found[search.most - 1].rank == MatchRank::SideBySide)
            return SearchEnd::Searched;
        // position + step lies in 0 .. 2 * count - 1, which 32 unsigned bits hold.
        auto entry =
            static_cast<std::int32_t>((static_cast<std::uint32_t>(position) + static_cast<std::uint32_t>(step)) %
                                      static_cast<std::uint32_t>(count));
        bool kept = search.cache != nullptr && search.cache->titles[entry].known;
        if (kept) {
            const KeptTitle& title = search.cache->titles[entry];
            UnpackWords(search.cache->pool + title.offset, title.bytes, &search.title);
        } else {
            SearchEnd end;
            if (!ReadTitleWords(search, entry, &end)) return end;
            RememberTitle(search.cache, entry, search.title);
        }
        MatchRank rank = TitleRank(search.request, search.title);
        if (rank != MatchRank::NoMatch) Offer(search, Found{entry, rank, kept});
    }
    *wentOver = true;
    return SearchEnd::Searched;
}

// Reads again each entry found by its kept title; false when one changed: the kept
// titles no longer say which entry holds which, and are all dropped.
bool KeptTitlesHold(Search& search, SearchEnd* end) {
    for (int i = 0; i < search.foundCount; ++i) {
        if (!search.found[i].kept) continue;
        const KeptTitle& kept = search.cache->titles[search.found[i].entry];
        if (!ReadTitleWords(search, search.found[i].entry, end)) return true;
        if (!PackedAs(search.title, search.cache->pool + kept.offset, kept.bytes)) {
            EmptyCache(search.cache);
            return false;
        }
    }
    return true;
}

// FindTrack, FindTracks and FindBestTracks: up to most entry numbers (from 1), best
// first, separated by blanks, and only those of the best rank when bestOnly; the empty
// text when every entry was searched and none matched, for a request without words, or
// without a player; 0 when the search stopped before, for its time or the player.
HostResult FoundEntries(HWND ownerWindow, char* dataBuffer, int most, bool bestOnly) {
    if (dataBuffer == nullptr) return Continue;
    CallBudget budget(OnHostsOwnThread(ownerWindow) ? searchOnHostThreadMs : searchOffHostThreadMs);
    Held<HeapBlock> held = NewHeapBlock(sizeof(Search));
    Search* search = held.As<Search>();
    if (search == nullptr) return NumberValue(dataBuffer, 0);
    std::size_t units = ReadHostText(dataBuffer, search->text.wide, longestPlayerText);
    FoldWords(search->text.wide, units, &search->request);
    search->eightBit = false;
    search->most = most;
    search->foundCount = 0;
    std::int32_t count = 0, position = 0;
    DWORD playerProcessId = 0;
    SearchEnd end = SearchEnd::CannotSearch;
    search->player =
        search->request.count > 0 && search->request.count <= mostRequestWords ? FindPlayerQuietly() : nullptr;
    if (search->player != nullptr) {
        end = SearchEnd::NoAnswer;
        if (AskPlayerWithin(search->player, RequestPlaylistLength, 0, answerTimeoutMs, &count) && count <= 0) {
            end = SearchEnd::Searched;
        } else if (count > 0 &&
                   AskPlayerWithin(search->player, RequestPlaylistPosition, 0, answerTimeoutMs, &position) &&
                   GetWindowThreadProcessId(search->player, &playerProcessId) != 0) {
            Held<KernelObject> process(OpenPlayerForReading(search->player));
            search->process = process.Get();
            end = SearchEnd::CannotSearch;  // a player whose memory can't be read, for good
            if (process) {
                search->cache = ClaimCache(playerProcessId, count);
                bool wentOver = false;
                end = SearchPlaylist(*search, count, position, &wentOver);
                if (end == SearchEnd::Searched && search->cache != nullptr && !KeptTitlesHold(*search, &end))
                    end = SearchPlaylist(*search, count, position, &wentOver);
                ReleaseCache(search->cache, end == SearchEnd::Searched && wentOver);
            }
        }
    }
    const Found* found = search->found;
    int foundCount = search->foundCount;
    if (end == SearchEnd::TimeUp || end == SearchEnd::NoAnswer) return NumberValue(dataBuffer, 0);
    if (end == SearchEnd::CannotSearch || foundCount == 0) return EmptyValue(dataBuffer);
    NumberValue(dataBuffer, std::int64_t{found[0].entry} + 1);
    for (int i = 1; i < foundCount && (!bestOnly || found[i].rank == found[0].rank); ++i)
        FormatIntoBuffer(dataBuffer, "%s %i", dataBuffer, found[i].entry + 1);
    return ReturnValue;
}

}  // namespace

bool PlaylistTitlesAreKept() {
    return playlistCache.Get() != nullptr;
}

void ForgetPlaylistCache() {
    if (InterlockedCompareExchange(&playlistCacheClaimed, 1, 0) != 0) return;
    playlistCache.Release();
    InterlockedExchange(&playlistCacheClaimed, 0);
}

namespace {

bool IsSeparator(WCHAR unit) {
    return unit == u'\\' || unit == u'/';
}

WCHAR AsciiUpper(WCHAR unit) {
    return unit >= u'a' && unit <= u'z' ? static_cast<WCHAR>(unit - 32) : unit;
}

// A device's name as a part of a path, with or without an extension: the system opens
// the device, whatever folder it stands in. The reserved names: CON, NUL, AUX, PRN,
// CONIN$, CONOUT$, and COM and LPT with a digit, 0 to 9 or a superscript 1 to 3.
bool IsDeviceName(const WCHAR* part, std::size_t units) {
    std::size_t base = 0;
    while (base < units && part[base] != u'.') ++base;
    static const char plainNames[][8] = {"CON", "NUL", "AUX", "PRN", "CONIN$", "CONOUT$"};
    static const char16_t portDigits[] = u"0123456789\u00B9\u00B2\u00B3";
    // How many units of part the name spells, in any case; 0 when part does not begin with it.
    auto spelled = [part, base](const char* name) -> std::size_t {
        std::size_t i = 0;
        for (; name[i] != '\0'; ++i)
            if (i >= base || AsciiUpper(part[i]) != static_cast<WCHAR>(name[i])) return 0;
        return i;
    };
    for (const char* name : plainNames)
        if (base != 0 && spelled(name) == base) return true;
    if (base == 4 && (spelled("COM") == 3 || spelled("LPT") == 3))
        for (char16_t digit : portDigits)
            if (digit != 0 && part[3] == digit) return true;
    return false;
}

// A full path on a drive letter whose every part names a file or folder of its own: not
// a share (\\server\...), a device path (\\?\, \\.\) or a relative one (C:Music); no
// "." or "..", no empty part, no device name, no second ':' (a file's stream), and no
// part that ends in a dot or a blank, which the system drops to find another name.
// Decided on the text alone, before anything touches the file system.
bool IsPlainFullPath(const WCHAR* path, std::size_t units) {
    WCHAR drive = AsciiUpper(path[0]);
    if (units < 4 || drive < u'A' || drive > u'Z' || path[1] != u':' || !IsSeparator(path[2])) return false;
    for (std::size_t start = 3; start <= units;) {
        std::size_t end = start;
        while (end < units && !IsSeparator(path[end])) {
            if (path[end] == u':') return false;
            ++end;
        }
        std::size_t length = end - start;
        if (length == 0 || path[end - 1] == u'.' || path[end - 1] == u' ' || IsDeviceName(path + start, length))
            return false;
        start = end + 1;
    }
    return true;
}

// A drive that holds its files here: fixed, removable or CD, not a network drive.
bool IsLocalDrive(WCHAR letter) {
    char root[] = {static_cast<char>(AsciiUpper(letter)), ':', '\\', '\0'};
    UINT type = GetDriveTypeA(root);
    return type == DRIVE_FIXED || type == DRIVE_REMOVABLE || type == DRIVE_CDROM;
}

// An existing file that is neither a folder (which the player would add whole) nor a device.
bool IsExistingRegularFile(const WCHAR* path) {
    DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

// Sends the path as WM_COPYDATA of kind; false when the player did not take it in time.
bool SendPath(HWND player, COPYDATASTRUCT& data) {
    DWORD_PTR result = 0;
    return SendToPlayerWithin(player, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), answerTimeoutMs, &result);
}

HostResult SentOrRefused(char* dataBuffer, bool sent) {
    return NumberValue(dataBuffer, sent ? 1 : 0);
}

}  // namespace

// The entry number counts from 1, as PlayTrack's; the player's index from 0.
int WINAPI GetPlaylistTitle(HWND /*ownerWindow*/, HWND /*activeWindow*/, char* dataBuffer, char* /*parameters*/,
                            BOOL /*show*/, BOOL /*nopause*/) {
    if (dataBuffer == nullptr) return Continue;
    std::int32_t entry = static_cast<std::int32_t>(static_cast<std::uint32_t>(ParseIntegerArgument(dataBuffer)) - 1u);
    return EntryTextValue(dataBuffer, entry, RequestEntryTitleWide, RequestEntryTitle);
}

int WINAPI GetPlaylistFile(HWND /*ownerWindow*/, HWND /*activeWindow*/, char* dataBuffer, char* /*parameters*/,
                           BOOL /*show*/, BOOL /*nopause*/) {
    if (dataBuffer == nullptr) return Continue;
    std::int32_t entry = static_cast<std::int32_t>(static_cast<std::uint32_t>(ParseIntegerArgument(dataBuffer)) - 1u);
    return EntryTextValue(dataBuffer, entry, RequestEntryFileWide, RequestEntryFile);
}

// From the entry after the current one, so that asking again walks through the matches.
int WINAPI FindTrack(HWND ownerWindow, HWND /*activeWindow*/, char* dataBuffer, char* /*parameters*/, BOOL /*show*/,
                     BOOL /*nopause*/) {
    return FoundEntries(ownerWindow, dataBuffer, 1, false);
}

// The same search, for a script that offers a choice.
int WINAPI FindTracks(HWND ownerWindow, HWND /*activeWindow*/, char* dataBuffer, char* /*parameters*/, BOOL /*show*/,
                      BOOL /*nopause*/) {
    return FoundEntries(ownerWindow, dataBuffer, mostEntriesFound, false);
}

// Only the entries as good as the best, for a script that asks which one was meant.
int WINAPI FindBestTracks(HWND ownerWindow, HWND /*activeWindow*/, char* dataBuffer, char* /*parameters*/,
                          BOOL /*show*/, BOOL /*nopause*/) {
    return FoundEntries(ownerWindow, dataBuffer, mostEntriesFound, true);
}

namespace {

// The entry (from 0) that the player of version expects to play next.
bool AskNextEntry(std::int32_t version, PlayerRoute& route, std::int32_t* next) {
    std::int32_t count;
    if (version < firstVersionWithNextEntry || !AskQuietRequest(route, RequestNextEntry, 0, next) || *next < 0)
        return false;
    // With repeat on, the player names the first entry of an empty playlist too.
    return *next != 0 || (AskQuietRequest(route, RequestPlaylistLength, 0, &count) && count > 0);
}

}  // namespace

bool ReadNextEntryTitle(HWND player, std::int32_t version, PlayerText& text, const WCHAR** units, std::size_t* length) {
    std::int32_t shuffle, next;
    ReadText read;
    PlayerRoute route{player, false};
    if (!AskQuietRequest(route, RequestShuffleState, 0, &shuffle) || shuffle != 0 ||
        !AskNextEntry(version, route, &next) ||
        AskForText(text, RequestEntryTitleWide, AsWParam(next), TextForm::Utf16, route, &read) != TextOutcome::Written)
        return false;
    *units = read.wide;
    *length = read.length;
    return true;
}

int WINAPI GetNextTrack(HWND /*ownerWindow*/, HWND /*activeWindow*/, char* dataBuffer, char* /*parameters*/,
                        BOOL /*show*/, BOOL /*nopause*/) {
    if (dataBuffer == nullptr) return Continue;
    CallBudget budget;
    std::int32_t version, next;
    PlayerRoute route{nullptr, true};
    if (!AskQuietRequest(route, RequestVersion, 0, &version) || !AskNextEntry(version, route, &next))
        return EmptyValue(dataBuffer);
    return NumberValue(dataBuffer, std::int64_t{next} + 1);
}

// Only an existing file on a local drive, by its plain full path: a chat user's URL,
// share or network drive would have the player reach out wherever it points, a folder
// would add all that it holds, and a device name would open the device.
int WINAPI EnqueueFile(HWND /*ownerWindow*/, HWND /*activeWindow*/, char* dataBuffer, char* /*parameters*/,
                       BOOL /*show*/, BOOL /*nopause*/) {
    if (dataBuffer == nullptr) return Continue;
    CallBudget budget;
    if (FindPlayerQuietly() == nullptr) return EmptyValue(dataBuffer);
    WCHAR path[MAX_PATH];
    std::size_t units = ReadHostText(dataBuffer, path, MAX_PATH - 1);
    if (units == 0) return SentOrRefused(dataBuffer, false);
    path[units] = 0;
    if (!IsPlainFullPath(path, units) || !IsLocalDrive(path[0]) || !IsExistingRegularFile(path))
        return SentOrRefused(dataBuffer, false);
    std::int32_t version;
    if (!AskPlayerQuietly(RequestVersion, 0, &version)) return EmptyValue(dataBuffer);
    COPYDATASTRUCT data;
    char ansiPath[2 * MAX_PATH];
    if (version >= firstVersionWithWidePaths) {
        data.dwData = CopyWidePath;
        data.cbData = static_cast<DWORD>((units + 1) * sizeof(WCHAR));
        data.lpData = path;
    } else {
        BOOL lossy = FALSE;
        int bytes = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, path, static_cast<int>(units + 1), ansiPath,
                                        sizeof ansiPath, nullptr, &lossy);
        // A path that the code page cannot spell would name another file, or none: a
        // look-alike letter makes a full-width CON the device.
        if (bytes <= 0 || lossy) return SentOrRefused(dataBuffer, false);
        data.dwData = CopyAnsiPath;
        data.cbData = static_cast<DWORD>(bytes);
        data.lpData = ansiPath;
    }
    HWND player = FindPlayerQuietly();
    if (player == nullptr || !SendPath(player, data)) return EmptyValue(dataBuffer);
    return SentOrRefused(dataBuffer, true);
}

int WINAPI GetRating(HWND /*ownerWindow*/, HWND /*activeWindow*/, char* dataBuffer, char* /*parameters*/, BOOL /*show*/,
                     BOOL /*nopause*/) {
    if (dataBuffer == nullptr) return Continue;
    return QuietNumber(dataBuffer, RequestRating, 0);
}

// A rating outside 0-5 is not sent.
int WINAPI SetRating(HWND /*ownerWindow*/, HWND /*activeWindow*/, char* dataBuffer, char* /*parameters*/, BOOL /*show*/,
                     BOOL /*nopause*/) {
    if (dataBuffer == nullptr) return Continue;
    CallBudget budget;
    std::int32_t rating = ParseIntegerArgument(dataBuffer), answer;
    if (FindPlayerQuietly() == nullptr) return EmptyValue(dataBuffer);
    if (rating < 0 || rating > 5) return SentOrRefused(dataBuffer, false);
    if (!AskPlayerQuietly(RequestSetRating, AsWParam(rating), &answer)) return EmptyValue(dataBuffer);
    return SentOrRefused(dataBuffer, true);
}
