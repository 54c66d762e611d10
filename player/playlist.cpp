// The playlist for song requests: an entry's title and file, searches by words, the
// entry that plays next, adding a file, and the current entry's rating. All quiet.
#include "host/host_buffer.h"
#include "player/case_folding.h"
#include "player/player_text.h"
#include "player/playlist.h"

namespace {

// A search holds the host's own thread no longer than this in all; a search on a thread
// of its own (the host's asynchronous call) may take the longer time.
constexpr DWORD searchOnHostThreadMs = 2000;
constexpr DWORD searchOffHostThreadMs = 60000;
// Words beyond this many units are more than any title read holds.
constexpr std::size_t longestSearchWords = longestPlayerText;
// FindTracks gives at most this many entries.
constexpr int mostEntriesFound = 10;

// The titles that searches read, folded, kept from one search to the next while the
// player (its process), the playlist's length and this much time stay the same. One
// block from the heap: this, titles[count], then pool[poolUnits].
constexpr DWORD cachedTitlesLastMs = 60000;
constexpr std::int32_t mostCachedEntries = 200000;
constexpr std::uint32_t poolUnitsPerEntry = 64;
constexpr std::uint32_t mostPoolUnits = 1u << 20;  // 2 MiB

struct CachedTitle {
    std::uint32_t offset;  // in pool
    std::uint16_t units;
    bool known;
};

struct PlaylistCache {
    DWORD playerProcessId;
    std::int32_t count;
    DWORD madeMs;
    std::uint32_t poolUsed;
    std::uint32_t poolUnits;
    CachedTitle* titles;
    WCHAR* pool;
};

// Whoever holds the claim (an interlocked 0 to 1) owns playlistCache; a search that
// can't have it searches without it.
PlaylistCache* playlistCache = nullptr;
volatile LONG playlistCacheClaimed = 0;

void FreeCache() {
    if (playlistCache != nullptr) HeapFree(GetProcessHeap(), 0, playlistCache);
    playlistCache = nullptr;
}

// The cache for this player's playlist of count entries, claimed; null, unclaimed,
// when another search holds it or none can be had.
PlaylistCache* ClaimCache(DWORD playerProcessId, std::int32_t count) {
    if (InterlockedCompareExchange(&playlistCacheClaimed, 1, 0) != 0) return nullptr;
    PlaylistCache* cache = playlistCache;
    if (cache != nullptr && cache->playerProcessId == playerProcessId && cache->count == count &&
        GetTickCount() - cache->madeMs < cachedTitlesLastMs)
        return cache;
    FreeCache();
    std::uint32_t poolUnits = static_cast<std::uint32_t>(count) * poolUnitsPerEntry;
    if (count > mostCachedEntries || poolUnits > mostPoolUnits) poolUnits = mostPoolUnits;
    std::size_t titlesBytes = sizeof(CachedTitle) * static_cast<std::size_t>(count);
    cache = count > mostCachedEntries ? nullptr
                                      : static_cast<PlaylistCache*>(HeapAlloc(
                                            GetProcessHeap(), 0, sizeof(PlaylistCache) + titlesBytes + 2 * poolUnits));
    if (cache == nullptr) {
        InterlockedExchange(&playlistCacheClaimed, 0);
        return nullptr;
    }
    cache->playerProcessId = playerProcessId;
    cache->count = count;
    cache->madeMs = GetTickCount();
    cache->poolUsed = 0;
    cache->poolUnits = poolUnits;
    cache->titles = reinterpret_cast<CachedTitle*>(cache + 1);
    cache->pool = reinterpret_cast<WCHAR*>(reinterpret_cast<unsigned char*>(cache->titles) + titlesBytes);
    for (std::int32_t i = 0; i < count; ++i) cache->titles[i].known = false;
    playlistCache = cache;
    return cache;
}

void ReleaseCache(PlaylistCache* cache) {
    if (cache != nullptr) InterlockedExchange(&playlistCacheClaimed, 0);
}

// Keeps a title just read: in its old place when it fits there, else at the pool's end
// when there is room, else not at all.
void RememberTitle(PlaylistCache* cache, std::int32_t entry, const WCHAR* title, std::size_t units) {
    if (cache == nullptr) return;
    CachedTitle& kept = cache->titles[entry];
    bool inPlace = kept.known && units <= kept.units;
    if (!inPlace && (units > 0xFFFF || cache->poolUnits - cache->poolUsed < units)) {
        kept.known = false;
        return;
    }
    if (!inPlace) {
        kept.offset = cache->poolUsed;
        cache->poolUsed += static_cast<std::uint32_t>(units);
    }
    for (std::size_t i = 0; i < units; ++i) cache->pool[kept.offset + i] = title[i];
    kept.units = static_cast<std::uint16_t>(units);
    kept.known = true;
}

// What a search needs besides the player text: the folded words, from the heap with it.
struct Search {
    PlayerText text;
    WCHAR words[longestSearchWords];
    std::size_t wordUnits;
    HANDLE process;
    bool eightBit;  // the player has 8-bit titles only
    PlaylistCache* cache;
};

// An entry's title read from process into search.text.wide (its units), -1 for none;
// eightBit asks for the 8-bit title of a player that has no UTF-16 ones.
long EntryTitle(Search& search, std::int32_t entry, bool* answered) {
    std::int32_t answer;
    bool eightBit = search.eightBit;
    *answered = AskPlayerWithin(eightBit ? RequestEntryTitle : RequestEntryTitleWide, AsWParam(entry), answerTimeoutMs,
                                &answer);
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
enum class SearchEnd { Searched, TimeUp, NoAnswer };

SearchEnd Unanswered() {
    return TimeLeftOfCall(1) == 0 ? SearchEnd::TimeUp : SearchEnd::NoAnswer;
}

// The entry's title, read afresh and folded, into search.text.wide, and kept; *units is
// its length (0 for an entry without one).
bool ReadFoldedTitle(Search& search, std::int32_t entry, std::size_t* units, SearchEnd* end) {
    bool answered;
    long read = EntryTitle(search, entry, &answered);
    if (answered && read < 0 && !search.eightBit) {
        // No UTF-16 titles: an older player's 8-bit ones, but not the emulator's, which
        // give the current entry's title whatever the index.
        std::int32_t emulator;
        if (!AskPlayerWithin(RequestIsUtf8Emulator, 0, answerTimeoutMs, &emulator)) {
            *end = Unanswered();
            return false;
        }
        if (emulator == 1) {
            *end = SearchEnd::NoAnswer;
            return false;
        }
        search.eightBit = true;
        read = EntryTitle(search, entry, &answered);
    }
    if (!answered) {
        *end = Unanswered();
        return false;
    }
    *units = read > 0 ? static_cast<std::size_t>(read) : 0;
    FoldText(search.text.wide, *units);
    RememberTitle(search.cache, entry, search.text.wide, *units);
    return true;
}

// The entries (from 0) after position, wrapping, whose titles hold the words, at most
// most of them, into found (*foundCount). A title kept from an earlier search that does
// not hold them is passed over unasked; one that does is read again first.
SearchEnd SearchPlaylist(Search& search, std::int32_t count, std::int32_t position, std::int32_t* found, int most,
                         int* foundCount) {
    if (position < 0 || position >= count) position = -1;
    *foundCount = 0;
    for (std::int32_t step = 1; step <= count && *foundCount < most; ++step) {
        // position + step lies in 0 .. 2 * count - 1, which 32 unsigned bits hold.
        auto entry = static_cast<std::int32_t>((static_cast<std::uint32_t>(position) + static_cast<std::uint32_t>(step)) %
                                               static_cast<std::uint32_t>(count));
        if (search.cache != nullptr) {
            const CachedTitle& kept = search.cache->titles[entry];
            if (kept.known && !HoldsText(search.cache->pool + kept.offset, kept.units, search.words, search.wordUnits))
                continue;
        }
        std::size_t units;
        SearchEnd end;
        if (!ReadFoldedTitle(search, entry, &units, &end)) return end;
        if (HoldsText(search.text.wide, units, search.words, search.wordUnits)) found[(*foundCount)++] = entry;
    }
    return SearchEnd::Searched;
}

// FindTrack and FindTracks: up to most entry numbers (from 1) separated by blanks; the
// empty text for no match (or no player), 0 when the time was up before every entry
// was searched.
HostResult FoundEntries(HWND ownerWindow, char* dataBuffer, int most) {
    if (dataBuffer == nullptr) return Continue;
    CallBudget budget(OnHostsOwnThread(ownerWindow) ? searchOnHostThreadMs : searchOffHostThreadMs);
    Search* search = static_cast<Search*>(HeapAlloc(GetProcessHeap(), 0, sizeof(Search)));
    if (search == nullptr) return EmptyValue(dataBuffer);
    search->wordUnits = ReadHostText(dataBuffer, search->words, longestSearchWords);
    FoldText(search->words, search->wordUnits);
    search->eightBit = false;
    std::int32_t count = 0, position = 0, found[mostEntriesFound];
    int foundCount = 0;
    DWORD playerProcessId = 0;
    SearchEnd end = SearchEnd::NoAnswer;
    if (search->wordUnits > 0 && PlayerFoundQuietly() &&
        AskPlayerWithin(RequestPlaylistLength, 0, answerTimeoutMs, &count) && count > 0 &&
        AskPlayerWithin(RequestPlaylistPosition, 0, answerTimeoutMs, &position) &&
        GetWindowThreadProcessId(playerWindow, &playerProcessId) != 0) {
        search->process = OpenPlayerForReading();
        if (search->process != nullptr) {
            search->cache = ClaimCache(playerProcessId, count);
            end = SearchPlaylist(*search, count, position, found, most, &foundCount);
            ReleaseCache(search->cache);
            CloseHandle(search->process);
        }
    }
    HeapFree(GetProcessHeap(), 0, search);
    if (end == SearchEnd::TimeUp) return NumberValue(dataBuffer, 0);
    if (end == SearchEnd::NoAnswer || foundCount == 0) return EmptyValue(dataBuffer);
    NumberValue(dataBuffer, std::int64_t{found[0]} + 1);
    for (int i = 1; i < foundCount; ++i) FormatIntoBuffer(dataBuffer, "%s %i", dataBuffer, found[i] + 1);
    return ReturnValue;
}

}  // namespace

bool PlaylistTitlesAreKept() {
    return playlistCache != nullptr;
}

void ForgetPlaylistCache() {
    if (InterlockedCompareExchange(&playlistCacheClaimed, 1, 0) != 0) return;
    FreeCache();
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
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

// Sends the path as WM_COPYDATA of kind; false when the player did not take it in time.
bool SendPath(COPYDATASTRUCT& data) {
    DWORD_PTR result = 0;
    return SendToPlayerWithin(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), answerTimeoutMs, &result);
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
    return FoundEntries(ownerWindow, dataBuffer, 1);
}

// The same search, for a script that offers a choice.
int WINAPI FindTracks(HWND ownerWindow, HWND /*activeWindow*/, char* dataBuffer, char* /*parameters*/, BOOL /*show*/,
                      BOOL /*nopause*/) {
    return FoundEntries(ownerWindow, dataBuffer, mostEntriesFound);
}

namespace {

// The entry (from 0) that the player of version expects to play next.
bool AskNextEntry(std::int32_t version, bool freshLookup, std::int32_t* next) {
    std::int32_t count;
    if (version < firstVersionWithNextEntry || !AskQuietRequest(RequestNextEntry, 0, freshLookup, next) || *next < 0)
        return false;
    // With repeat on, the player names the first entry of an empty playlist too.
    return *next != 0 || (AskQuietRequest(RequestPlaylistLength, 0, freshLookup, &count) && count > 0);
}

}  // namespace

bool ReadNextEntryTitle(std::int32_t version, PlayerText& text, const WCHAR** units, std::size_t* length) {
    std::int32_t shuffle, next;
    ReadText read;
    if (!AskQuietRequest(RequestShuffleState, 0, false, &shuffle) || shuffle != 0 ||
        !AskNextEntry(version, false, &next) ||
        AskForText(text, RequestEntryTitleWide, AsWParam(next), TextForm::Utf16, false, &read) != TextOutcome::Written)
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
    if (!AskPlayerQuietly(RequestVersion, 0, &version) || !AskNextEntry(version, true, &next))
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
    if (!PlayerFoundQuietly()) return EmptyValue(dataBuffer);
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
    if (!PlayerFoundQuietly() || !SendPath(data)) return EmptyValue(dataBuffer);
    return SentOrRefused(dataBuffer, true);
}

int WINAPI GetRating(HWND /*ownerWindow*/, HWND /*activeWindow*/, char* dataBuffer, char* /*parameters*/,
                     BOOL /*show*/, BOOL /*nopause*/) {
    if (dataBuffer == nullptr) return Continue;
    return QuietNumber(dataBuffer, RequestRating, 0);
}

// A rating outside 0-5 is not sent.
int WINAPI SetRating(HWND /*ownerWindow*/, HWND /*activeWindow*/, char* dataBuffer, char* /*parameters*/,
                     BOOL /*show*/, BOOL /*nopause*/) {
    if (dataBuffer == nullptr) return Continue;
    CallBudget budget;
    std::int32_t rating = ParseIntegerArgument(dataBuffer), answer;
    if (!PlayerFoundQuietly()) return EmptyValue(dataBuffer);
    if (rating < 0 || rating > 5) return SentOrRefused(dataBuffer, false);
    if (!AskPlayerQuietly(RequestSetRating, AsWParam(rating), &answer)) return EmptyValue(dataBuffer);
    return SentOrRefused(dataBuffer, true);
}
