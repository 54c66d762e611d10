// GetPlayingTitle and GetPlayingFile: the player answers with the address of a text
// in its own memory, which is read from its process; the one text found is then
// written for the host.
#include "host/held.h"
#include "host/host_buffer.h"
#include "player/player_text.h"
#include "player/title.h"

namespace {

// Below this an answer is no address: the real player answers 1 to what it does not know.
constexpr std::uint32_t lowestTextAddress = 0x10000;
constexpr std::uint32_t memoryPageBytes = 4096;

// A 64-bit player's answer is the low half of its address: nothing there to read.
bool PlayerAddressesAreWhole(HANDLE process) {
    BOOL onWow64 = FALSE;
#ifndef _WIN64
    BOOL libraryOnWow64 = FALSE;
    if (!IsWow64Process(GetCurrentProcess(), &libraryOnWow64)) return false;
    if (!libraryOnWow64) return true;  // 32-bit Windows: every process is 32-bit
#endif
    return IsWow64Process(process, &onWow64) && onWow64;
}

// A text cut at the limit may end inside a UTF-8 character: that character goes.
std::size_t WithoutCutUtf8Character(const unsigned char* text, std::size_t length) {
    std::size_t lead = length;
    while (lead > 0 && length - lead < 3 && (text[lead - 1] & 0xC0) == 0x80) --lead;
    if (lead == 0) return length;
    --lead;
    unsigned first = text[lead];
    std::size_t bytes = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
    return length - lead < bytes ? lead : length;
}

// The playing entry's text from the first request that gives one: the current entry's
// (newer players), the entry's at the playlist position in UTF-16, then in 8 bits.
// NoText when none does; a player that stops answering ends the search.
TextOutcome ReadPlayingText(PlayerText& text, LPARAM playingWide, LPARAM entryWide, LPARAM entryEightBit,
                            ReadText* read) {
    PlayerRoute route{nullptr, true};
    std::int32_t version, position;
    if (!AskPlayerQuietly(RequestVersion, 0, &version)) return TextOutcome::NoAnswer;
    TextOutcome outcome = TextOutcome::NoText;
    if (version >= firstVersionWithPlayingTexts)
        outcome = AskForText(text, playingWide, 0, TextForm::Utf16, route, read);
    if (outcome != TextOutcome::NoText) return outcome;
    if (!AskPlayerQuietly(RequestPlaylistPosition, 0, &position)) return TextOutcome::NoAnswer;
    outcome = AskForText(text, entryWide, AsWParam(position), TextForm::Utf16, route, read);
    if (outcome != TextOutcome::NoText) return outcome;
    return AskForText(text, entryEightBit, AsWParam(position), TextForm::EightBit, route, read);
}

}  // namespace

TextOutcome ReadWindowTitle(PlayerText& text, PlayerRoute& route, ReadText* read) {
    if (route.freshLookup) route.window = FindPlayerQuietly();
    if (route.window == nullptr) return TextOutcome::NoAnswer;
    int length = GetWindowTextW(route.window, text.wide, windowTitleCapacity);
    if (length < 0 || length >= windowTitleCapacity) length = 0;
    text.wide[length] = 0;
    std::size_t units;
    const WCHAR* title = TrackTitleFromWideTitle(text.wide, &units);
    *read = ReadText{title, nullptr, units};
    return TextOutcome::Written;
}

namespace {

HostResult WrittenOrEmpty(char* dataBuffer, TextOutcome outcome, const ReadText& read) {
    if (outcome == TextOutcome::Written) WriteReadText(dataBuffer, read);
    return outcome == TextOutcome::Written ? ReturnValue : EmptyValue(dataBuffer);
}

HostResult PlayingTextValue(char* dataBuffer, LPARAM playingWide, LPARAM entryWide, LPARAM entryEightBit,
                            bool windowTitleLast) {
    if (dataBuffer == nullptr) return Continue;
    CallBudget budget;
    Held<HeapBlock> heldText = NewHeapBlock(sizeof(PlayerText));
    PlayerText* text = heldText.As<PlayerText>();
    if (text == nullptr) return EmptyValue(dataBuffer);
    ReadText read{};
    TextOutcome outcome = ReadPlayingText(*text, playingWide, entryWide, entryEightBit, &read);
    PlayerRoute route{nullptr, true};
    if (outcome == TextOutcome::NoText && windowTitleLast) outcome = ReadWindowTitle(*text, route, &read);
    return WrittenOrEmpty(dataBuffer, outcome, read);
}

}  // namespace

HANDLE OpenPlayerForReading(HWND player) {
    DWORD processId = 0;
    if (GetWindowThreadProcessId(player, &processId) == 0) return nullptr;
    // IsWow64Process needs the query right besides the read.
    Held<KernelObject> process(OpenProcess(PROCESS_VM_READ | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    return process && PlayerAddressesAreWhole(process.Get()) ? process.Take() : nullptr;
}

// Read in pieces that end at page boundaries (a read that reaches into an unmapped page
// fails whole), up to the terminator or longestPlayerText units.
long ReadPlayerText(HANDLE process, std::uint32_t address, unsigned char* text, std::uint32_t unitBytes) {
    const std::uint32_t wanted = longestPlayerText * unitBytes;
    for (std::uint32_t have = 0; have < wanted;) {
        std::uint32_t from = address + have;
        std::uint32_t piece = memoryPageBytes - from % memoryPageBytes;
        if (piece > wanted - have) piece = wanted - have;
        SIZE_T read = 0;
        // A text that would run past the top of the address space is none.
        if (from < address ||
            !ReadProcessMemory(process, reinterpret_cast<const void*>(std::uintptr_t{from}), text + have, piece,
                               &read) ||
            read != piece)
            return -1;
        for (std::uint32_t end = have + piece; have < end; have += unitBytes)
            if (text[have] == 0 && text[have + unitBytes - 1] == 0) return static_cast<long>(have / unitBytes);
    }
    return static_cast<long>(longestPlayerText);
}

bool IsTextAddress(std::int32_t answer, TextForm form) {
    std::uint32_t address = static_cast<std::uint32_t>(answer);
    return address >= lowestTextAddress && (form == TextForm::EightBit || address % 2 == 0);
}

bool AskQuietRequest(PlayerRoute& route, LPARAM requestCode, WPARAM argument, std::int32_t* answer) {
    if (route.freshLookup) route.window = FindPlayerQuietly();
    return route.window != nullptr && AskPlayerInTime(route.window, requestCode, argument, answer);
}

TextOutcome ReadAnsweredText(PlayerText& text, std::int32_t answer, TextForm form, PlayerRoute& route, ReadText* read) {
    if (!IsTextAddress(answer, form)) return TextOutcome::NoText;
    Held<KernelObject> process(OpenPlayerForReading(route.window));
    if (!process) return TextOutcome::NoText;
    std::uint32_t unitBytes = form == TextForm::Utf16 ? 2 : 1;
    unsigned char* into = form == TextForm::Utf16 ? reinterpret_cast<unsigned char*>(text.wide) : text.bytes;
    long units = ReadPlayerText(process.Get(), static_cast<std::uint32_t>(answer), into, unitBytes);
    process.Release();
    if (units <= 0) return TextOutcome::NoText;
    std::size_t length = static_cast<std::size_t>(units);
    if (form == TextForm::Utf16) {
        // A text cut at the limit may end in the first half of a pair.
        if (length == longestPlayerText && IsHighSurrogate(text.wide[length - 1])) --length;
        *read = ReadText{text.wide, nullptr, length};
        return TextOutcome::Written;
    }
    std::int32_t emulator = 0;
    if (!AskQuietRequest(route, RequestIsUtf8Emulator, 0, &emulator)) return TextOutcome::NoAnswer;
    if (length == longestPlayerText) length = WithoutCutUtf8Character(text.bytes, length);
    text.bytes[length] = 0;
    const char* narrow = reinterpret_cast<const char*>(text.bytes);
    // A player that answers 1 to every request it does not know claims to be the
    // emulator too; its ANSI texts beyond ASCII are no UTF-8, which the strict
    // conversion refuses.
    int wideUnits = emulator != 1 ? 0
                                  : MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, narrow, static_cast<int>(length),
                                                        text.wide, static_cast<int>(longestPlayerText));
    if (wideUnits > 0) *read = ReadText{text.wide, nullptr, static_cast<std::size_t>(wideUnits)};
    else *read = ReadText{nullptr, narrow, length};
    return TextOutcome::Written;
}

TextOutcome AskForText(PlayerText& text, LPARAM requestCode, WPARAM argument, TextForm form, PlayerRoute& route,
                       ReadText* read) {
    std::int32_t answer;
    if (!AskQuietRequest(route, requestCode, argument, &answer)) return TextOutcome::NoAnswer;
    return ReadAnsweredText(text, answer, form, route, read);
}

void WriteReadText(char* dataBuffer, const ReadText& read) {
    if (read.wide != nullptr) WriteRemoteTextForHost(dataBuffer, read.wide, read.length);
    else WriteRemoteAnsiForHost(dataBuffer, read.ansi);
}

// The emulator's 8-bit requests give the current entry's text whatever their index (and
// it knows no UTF-16 ones), so there only the current entry's text is taken.
HostResult EntryTextValue(char* dataBuffer, std::int32_t entry, LPARAM entryWide, LPARAM entryEightBit) {
    CallBudget budget;
    Held<HeapBlock> heldText = NewHeapBlock(sizeof(PlayerText));
    PlayerText* text = heldText.As<PlayerText>();
    if (text == nullptr) return EmptyValue(dataBuffer);
    ReadText read{};
    PlayerRoute route{nullptr, true};
    TextOutcome outcome = AskForText(*text, entryWide, AsWParam(entry), TextForm::Utf16, route, &read);
    std::int32_t emulator = 0, position = 0;
    if (outcome == TextOutcome::NoText) {
        if (!AskPlayerQuietly(RequestIsUtf8Emulator, 0, &emulator) ||
            (emulator == 1 && !AskPlayerQuietly(RequestPlaylistPosition, 0, &position)))
            outcome = TextOutcome::NoAnswer;
        else if (emulator != 1 || position == entry)
            outcome = AskForText(*text, entryEightBit, AsWParam(entry), TextForm::EightBit, route, &read);
    }
    return WrittenOrEmpty(dataBuffer, outcome, read);
}

// Requests: the playing entry's (0x5050 on), the entry's in UTF-16, in 8 bits; then the window title.
int WINAPI GetPlayingTitle(HWND /*ownerWindow*/, HWND /*activeWindow*/, char* dataBuffer, char* /*parameters*/,
                           BOOL /*show*/, BOOL /*nopause*/) {
    return PlayingTextValue(dataBuffer, RequestPlayingTitleWide, RequestEntryTitleWide, RequestEntryTitle, true);
}

int WINAPI GetPlayingFile(HWND /*ownerWindow*/, HWND /*activeWindow*/, char* dataBuffer, char* /*parameters*/,
                          BOOL /*show*/, BOOL /*nopause*/) {
    return PlayingTextValue(dataBuffer, RequestPlayingFileWide, RequestEntryFileWide, RequestEntryFile, false);
}
