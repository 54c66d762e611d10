// The playlist for song requests: an entry's title and file, a search by words, the
// entry that plays next, adding a file, and the current entry's rating. All quiet.
#include "host/host_buffer.h"
#include "player/case_folding.h"
#include "player/player_text.h"

namespace {

// A search or a read of the playlist holds the host's thread no longer than this in all.
constexpr DWORD playlistSearchMs = 2000;
// Words beyond this many units are more than any title read holds.
constexpr std::size_t longestSearchWords = longestPlayerText;

// What a search needs besides the player text: the folded words, from the heap with it.
struct Search {
    PlayerText text;
    WCHAR words[longestSearchWords];
};

// The time left of the search's budget, or 0 when it is up.
UINT MsLeft() {
    return TimeLeftOfCall(playlistSearchMs);
}

// An entry's title read from process into search.text.wide (its units), -1 for none;
// eightBit asks for the 8-bit title of a player that has no UTF-16 ones.
long EntryTitle(HANDLE process, Search& search, std::int32_t entry, bool eightBit, UINT timeoutMs,
                bool* answered) {
    std::int32_t answer;
    *answered = AskPlayerWithin(eightBit ? RequestEntryTitle : RequestEntryTitleWide, AsWParam(entry), timeoutMs,
                               &answer);
    TextForm form = eightBit ? TextForm::EightBit : TextForm::Utf16;
    if (!*answered || !IsTextAddress(answer, form)) return -1;
    std::uint32_t address = static_cast<std::uint32_t>(answer);
    if (!eightBit) return ReadPlayerText(process, address, reinterpret_cast<unsigned char*>(search.text.wide), 2);
    long bytes = ReadPlayerText(process, address, search.text.bytes, 1);
    if (bytes <= 0) return bytes;
    return MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<const char*>(search.text.bytes), static_cast<int>(bytes),
                               search.text.wide, static_cast<int>(longestPlayerText));
}

// The entry (from 0) after position, wrapping, whose title holds the words; -1 for none,
// for a player that stops answering, or once the time is up.
std::int32_t FindEntry(HANDLE process, Search& search, std::size_t wordUnits, std::int32_t count,
                       std::int32_t position) {
    if (position < 0 || position >= count) position = -1;
    bool eightBit = false;
    for (std::int32_t step = 1; step <= count; ++step) {
        // position + step lies in 0 .. 2 * count - 1, which 32 unsigned bits hold.
        auto entry = static_cast<std::int32_t>((static_cast<std::uint32_t>(position) + static_cast<std::uint32_t>(step)) %
                                               static_cast<std::uint32_t>(count));
        UINT left = MsLeft();
        bool answered;
        long units = left == 0 ? -1 : EntryTitle(process, search, entry, eightBit, left, &answered);
        if (left == 0 || !answered) return -1;
        if (units < 0 && !eightBit) {
            // No UTF-16 titles: an older player's 8-bit ones, but not the emulator's,
            // which give the current entry's title whatever the index.
            std::int32_t emulator;
            if (!AskPlayerWithin(RequestIsUtf8Emulator, 0, MsLeft(), &emulator) || emulator == 1) return -1;
            eightBit = true;
            units = EntryTitle(process, search, entry, eightBit, MsLeft(), &answered);
            if (!answered) return -1;
        }
        if (units <= 0) continue;
        FoldText(search.text.wide, static_cast<std::size_t>(units));
        if (HoldsText(search.text.wide, static_cast<std::size_t>(units), search.words, wordUnits)) return entry;
    }
    return -1;
}

bool IsSeparator(WCHAR unit) {
    return unit == u'\\' || unit == u'/';
}

WCHAR AsciiUpper(WCHAR unit) {
    return unit >= u'a' && unit <= u'z' ? static_cast<WCHAR>(unit - 32) : unit;
}

// A device's name (CON, NUL, AUX, PRN, COM1-COM9, LPT1-LPT9) as a part of a path, with
// or without an extension: the system opens the device, whatever folder it stands in.
bool IsDeviceName(const WCHAR* part, std::size_t units) {
    std::size_t base = 0;
    while (base < units && part[base] != u'.') ++base;
    static const char threeLetterNames[][4] = {"CON", "NUL", "AUX", "PRN"};
    static const char numberedNames[][4] = {"COM", "LPT"};
    auto same = [part](const char* name) {
        for (int i = 0; i < 3; ++i)
            if (AsciiUpper(part[i]) != static_cast<WCHAR>(name[i])) return false;
        return true;
    };
    if (base == 3)
        for (const char* name : threeLetterNames)
            if (same(name)) return true;
    if (base == 4 && part[3] >= u'1' && part[3] <= u'9')
        for (const char* name : numberedNames)
            if (same(name)) return true;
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
int WINAPI FindTrack(HWND /*ownerWindow*/, HWND /*activeWindow*/, char* dataBuffer, char* /*parameters*/,
                     BOOL /*show*/, BOOL /*nopause*/) {
    if (dataBuffer == nullptr) return Continue;
    Search* search = static_cast<Search*>(HeapAlloc(GetProcessHeap(), 0, sizeof(Search)));
    if (search == nullptr) return EmptyValue(dataBuffer);
    std::size_t wordUnits = ReadHostText(dataBuffer, search->words, longestSearchWords);
    FoldText(search->words, wordUnits);
    CallBudget budget(playlistSearchMs);
    std::int32_t count = 0, position = 0, found = -1;
    if (wordUnits > 0 && PlayerFoundQuietly() && AskPlayerWithin(RequestPlaylistLength, 0, MsLeft(), &count) &&
        count > 0 && AskPlayerWithin(RequestPlaylistPosition, 0, MsLeft(), &position)) {
        HANDLE process = OpenPlayerForReading();
        if (process != nullptr) {
            found = FindEntry(process, *search, wordUnits, count, position);
            CloseHandle(process);
        }
    }
    HeapFree(GetProcessHeap(), 0, search);
    return found < 0 ? EmptyValue(dataBuffer) : NumberValue(dataBuffer, std::int64_t{found} + 1);
}

int WINAPI GetNextTrack(HWND /*ownerWindow*/, HWND /*activeWindow*/, char* dataBuffer, char* /*parameters*/,
                        BOOL /*show*/, BOOL /*nopause*/) {
    if (dataBuffer == nullptr) return Continue;
    CallBudget budget;
    std::int32_t version, next, count;
    if (!AskPlayerQuietly(RequestVersion, 0, &version) || version < firstVersionWithNextEntry ||
        !AskPlayerQuietly(RequestNextEntry, 0, &next) || next < 0)
        return EmptyValue(dataBuffer);
    // With repeat on, the player names the first entry of an empty playlist too.
    if (next == 0 && (!AskPlayerQuietly(RequestPlaylistLength, 0, &count) || count <= 0)) return EmptyValue(dataBuffer);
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
        int bytes = WideCharToMultiByte(CP_ACP, 0, path, static_cast<int>(units + 1), ansiPath, sizeof ansiPath,
                                        nullptr, &lossy);
        // A path that the code page cannot spell would name another file, or none.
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
