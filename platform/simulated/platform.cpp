// The platform calls of the library, answered from the simulated world.
#include "platform/simulated/world.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace sim {

namespace {

// Answers the library's Windows calls from this one World, which tests fill beforehand and inspect
// afterwards. A typical call goes through Faulted, which records it and may make it fail, then
// looks up its window, file, key or page in the world and notes what was asked. Messages that
// reach a window go on to PlayerHandles, which answers from a fixed table, a kept playlist or a
// default. Texts it answers with are written into simulated player memory, from which
// ReadProcessMemory later copies them. Reset replaces the whole world and has to finish running
// threads first, as they share it.
World world;

// Marks a window as the player's: use records, closing and the process id all go by this class.
const char playerClass[] = "WinAmp v1.x";

HWND HandleOf(const Window& window) {
    // The handle is the id and not an address, so it stays good when the vector of windows moves
    // its elements.
    return reinterpret_cast<HWND>(window.id);
}

#define SIMULATED_CALL_ROW(call, name, fault, failure) {Call::call, name, Fault::fault, failure},
// RowOf indexes this table with the enum's value, so the rows must stand in the order of Call,
// with None at 0.
const CallRow callRows[] = {{Call::None, "None", Fault::Never, ""}, SIMULATED_CALLS(SIMULATED_CALL_ROW)};
#undef SIMULATED_CALL_ROW

void Log(Call call, UINT message, WPARAM wParam, LPARAM lParam) {
    // Callers in this file log only after the fault check, so this log holds what got through,
    // while world.calls also holds the calls that were made to fail.
    world.log.push_back(LogRow{call, message, wParam, lParam});
}

bool SameClass(const std::string& a, const char* b) {
    // Window classes match without regard to case, as on Windows.
    if (a.size() != std::strlen(b)) return false;
    // Without the casts a byte from 0x80 up could reach tolower as a negative number, which is
    // undefined.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The answer address of an entry's text, written there in the form the request asks for.
LRESULT EntryText(std::uint32_t address, const std::u16string& text, bool wide) {
    // Both forms write the terminator as well: "ab" takes 6 bytes wide and 3 bytes narrow.
    if (wide) {
        PutPlayerMemory(address, text.c_str(), (text.size() + 1) * sizeof(char16_t));
    } else {
        // A player that ignores the index gives its eight-bit texts as UTF-8, others in the ANSI
        // code page.
        std::string narrow = world.entryTextsIgnoreIndex ? ToUtf8(text) : ToAnsi(text);
        PutPlayerMemory(address, narrow.c_str(), narrow.size() + 1);
    }
    return static_cast<LRESULT>(address);
}

// The kept playlist's answer to request code with argument; false for a request it leaves to the table.
bool PlaylistAnswer(LPARAM code, WPARAM argument, LRESULT* answer) {
    // A generated length above zero takes the place of the stored list; titles are then made on
    // request, so a huge playlist costs no memory.
    bool generated = world.generatedPlaylistLength > 0;
    std::int32_t count = generated ? world.generatedPlaylistLength : static_cast<std::int32_t>(world.playlist.size());
    // Cut to 32 bits and read as signed, so an argument of 0xFFFFFFFF becomes -1 and fails the
    // range check below.
    std::int32_t entry = static_cast<std::int32_t>(static_cast<std::uint32_t>(argument));
    bool emulator = world.entryTextsIgnoreIndex;
    switch (code) {
    case 124: *answer = count; return true;
    case 125: *answer = world.playlistPosition; return true;
    case 211:
    case 212:
    case 213:
    case 214: {
        // The four codes cross two choices: 213 and 214 are wide, 211 and 214 ask for the file,
        // 212 and 213 for the title.
        bool wide = code == 213 || code == 214;
        // Returning false leaves the answer to the default, as for a request this player does not
        // know.
        if (emulator && wide) return false;
        // Whatever entry was asked for, the current one is answered.
        if (emulator) entry = world.playlistPosition;
        // Outside the list the answer is 0, a null address, and player memory is left as it was.
        if (entry < 0 || entry >= count) {
            *answer = 0;
            return true;
        }
        bool file = code == 211 || code == 214;
        // A generated entry has an empty file, so a file request for it answers the address of an
        // empty text.
        PlaylistEntry e = generated ? PlaylistEntry{world.generatedTitle(entry), u""}
                                    : world.playlist[static_cast<std::size_t>(entry)];
        *answer = EntryText(wide ? wideEntryTextAddress : eightBitEntryTextAddress, file ? e.file : e.title, wide);
        return true;
    }
    default: return false;
    }
}

// WM_COPYDATA 100 (ANSI) and 1100 (UTF-16) append a path to the kept playlist.
LRESULT CopyDataHandled(LPARAM lParam) {
    const COPYDATASTRUCT* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    const unsigned char* bytes = static_cast<const unsigned char*>(data->lpData);
    // The bytes are copied because the sender's buffer need only live as long as the call.
    world.copies.push_back(CopiedData{data->dwData, std::vector<unsigned char>(bytes, bytes + data->cbData)});
    if (world.playlistKept && (data->dwData == 100 || data->dwData == 1100)) {
        // The path is read up to its terminator and not by cbData, so the sender has to include
        // one.
        std::u16string path;
        if (data->dwData == 1100) path = std::u16string(static_cast<const char16_t*>(data->lpData));
        else path = FromAnsi(static_cast<const char*>(data->lpData));
        // The path doubles as the title, since nothing here reads tags from the file.
        world.playlist.push_back(PlaylistEntry{path, path});
    }
    return world.copyDataAnswer;
}

LPARAM LoggedLParam(UINT message, LPARAM lParam) {
    // For copied data the log keeps the kind of request in place of the structure's address, which
    // would tell a test nothing and change between runs.
    if (message != WM_COPYDATA || lParam == 0) return lParam;
    return static_cast<LPARAM>(reinterpret_cast<const COPYDATASTRUCT*>(lParam)->dwData);
}

// The player stand-in's answer to one message, and its closing when told to.
LRESULT PlayerHandles(Window& player, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT answer = 0;
    if (message == WM_USER) {
        // The key is code first, then argument, the reverse of the order in which the message
        // carries them. A fixed answer wins over the kept playlist, and the default comes last.
        auto found = world.answers.find({lParam, wParam});
        if (found != world.answers.end()) answer = found->second;
        else if (!world.playlistKept || !PlaylistAnswer(lParam, wParam, &answer)) answer = world.defaultAnswer;
    }
    if (message == WM_COPYDATA) answer = CopyDataHandled(lParam);
    ++world.playerMessagesHandled;
    // Runs once the answer is settled, so what the hook changes in the table or playlist shows
    // only from the next message on.
    if (world.whilePlayerHandles) world.whilePlayerHandles();
    // With a limit of 3 the third message is still answered and the window is closed after it; a
    // fourth finds no window. Being an equality, it does not close a player opened later, and 0
    // turns it off.
    if (world.playerClosesAfterMessages != 0 && world.playerMessagesHandled == world.playerClosesAfterMessages)
        player.open = false;
    return answer;
}

// Code page 1252's bytes 0x80 to 0x9F; the rest of its upper half is Latin-1.
const char16_t westernHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Given for bytes of the double-byte page that this small table cannot decode.
constexpr char16_t doubleByteDefault = 0x30FB;

bool IsLeadByteOf(UINT codePage, unsigned char byte) {
    // The gap from 0xA0 to 0xDF holds no lead bytes; the half-width katakana there are single
    // bytes. Under another code page no byte leads.
    return codePage == doubleByteCodePage && ((byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC));
}

char16_t DoubleByteToUnit(unsigned char lead, unsigned char trail) {
    if (lead == 0x81 && trail == 0x40) return 0x3000;
    // Hiragana lie in one run: 0x82 0xA0 gives 0x3041 + 1 = U+3042.
    if (lead == 0x82 && trail >= 0x9F && trail <= 0xF1) return static_cast<char16_t>(0x3041 + (trail - 0x9F));
    // Katakana come in two runs because 0x7F is not used as a trail byte: 0x83 0x7E gives U+30DF
    // and 0x83 0x80 the next one, U+30E0.
    if (lead == 0x83 && trail >= 0x40 && trail <= 0x7E) return static_cast<char16_t>(0x30A1 + (trail - 0x40));
    if (lead == 0x83 && trail >= 0x80 && trail <= 0x96) return static_cast<char16_t>(0x30E0 + (trail - 0x80));
    return doubleByteDefault;
}

// One character of ansi at i, as a UTF-16 unit; advances i past it.
char16_t AnsiToUnit(const std::string& ansi, std::size_t& i) {
    // Needs i to be inside the text. The index moves on even for a byte that cannot be decoded, so
    // a caller's loop always ends.
    unsigned char byte = static_cast<unsigned char>(ansi[i++]);
    if (byte < 0x80) return byte;
    if (world.ansiCodePage == doubleByteCodePage) {
        // Half-width katakana map straight across: 0xB1 gives 0xFF61 + 0x10 = U+FF71.
        if (byte >= 0xA1 && byte <= 0xDF) return static_cast<char16_t>(0xFF61 + (byte - 0xA1));
        if (!IsLeadByteOf(world.ansiCodePage, byte)) return byte == 0x80 ? 0x80 : doubleByteDefault;
        // A lead byte that ends the text has no trail byte to read and becomes the default
        // character.
        if (i >= ansi.size()) return doubleByteDefault;
        return DoubleByteToUnit(byte, static_cast<unsigned char>(ansi[i++]));
    }
    // Only 0x80 to 0x9F need the table, where 0x80 gives U+20AC; from 0xA0 up byte and unit are
    // equal, as 0xE9 is U+00E9.
    return byte < 0xA0 ? westernHighControls[byte - 0x80] : byte;
}

// The code page's bytes for one character, or '?' when it has none.
std::string UnitToAnsi(char16_t unit) {
    if (unit < 0x80) return std::string(1, static_cast<char>(unit));
    // These ranges are the inverse of those in AnsiToUnit and DoubleByteToUnit; a change to one
    // side needs the same change on the other, or texts stop surviving the round trip.
    if (world.ansiCodePage == doubleByteCodePage) {
        if (unit == 0x80) return "\x80";
        if (unit >= 0xFF61 && unit <= 0xFF9F) return std::string(1, static_cast<char>(0xA1 + (unit - 0xFF61)));
        auto pair = [](int lead, int trail) { return std::string{static_cast<char>(lead), static_cast<char>(trail)}; };
        if (unit == 0x3000) return pair(0x81, 0x40);
        if (unit >= 0x3041 && unit <= 0x3093) return pair(0x82, 0x9F + (unit - 0x3041));
        if (unit >= 0x30A1 && unit <= 0x30DF) return pair(0x83, 0x40 + (unit - 0x30A1));
        if (unit >= 0x30E0 && unit <= 0x30F6) return pair(0x83, 0x80 + (unit - 0x30E0));
        return "?";
    }
    if (unit >= 0xA0 && unit <= 0xFF) return std::string(1, static_cast<char>(unit));
    // A search of the decoding table backwards: U+20AC stands at index 0 and gives 0x80.
    for (int i = 0; i < 32; ++i)
        if (westernHighControls[i] == unit) return std::string(1, static_cast<char>(0x80 + i));
    return "?";
}

bool SameText(const std::string& a, const std::string& b) {
    // SameClass measures its second text up to the first null, so the sizes are compared as well;
    // otherwise "x" would equal a text of "x", a null and more.
    return a.size() == b.size() && SameClass(a, b.c_str());
}

std::string Upper(std::string text) {
    // Variable names are looked up in capitals, so the world's environment must hold its keys in
    // capitals.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

// Every platform call begins here: it is logged in world.calls, counted when it can
// fail, and told whether a fault is to be injected into it.
bool Faulted(Call call) {
    // Recorded before the early return, so calls that cannot fail appear here too, though they do
    // not move the failure counter.
    world.calls.push_back(call);
    if (RowOf(call).fault == Fault::Never) return false;
    ++world.failableCalls;
    // Two ways to choose: a named call fails each time it is made, or the failable calls are
    // counted from 1. With failAtCall 3 the third one fails, and with failFromThenOn those after
    // it as well; 0 switches counting off.
    bool fault = call == world.failingCall ||
                 (world.failAtCall != 0 && (world.failableCalls == world.failAtCall ||
                                            (world.failFromThenOn && world.failableCalls > world.failAtCall)));
    if (fault) {
        ++world.faultsInjected;
        world.lastFailedCall = call;
    }
    return fault;
}

std::string ToAnsi(const std::u16string& wide) {
    std::string ansi;
    for (std::size_t i = 0; i < wide.size(); ++i) {
        // A high surrogate counts as a pair only with a low one right behind it. A lone one goes
        // to UnitToAnsi and becomes '?' there.
        bool pair = wide[i] >= 0xD800 && wide[i] <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 &&
                    wide[i + 1] <= 0xDFFF;
        if (pair) ++i;  // one character, one default character
        ansi += pair ? std::string("?") : UnitToAnsi(wide[i]);
    }
    return ansi;
}

std::string ToUtf8(const std::u16string& wide) {
    std::string utf8;
    for (std::size_t i = 0; i < wide.size(); ++i) {
        char32_t c = wide[i];
        // Joins a surrogate pair and steps over its second half: D83D DE00 gives 0x10000 + 0xF400
        // + 0x200 = U+1F600. A lone surrogate stays as it is and is written as three bytes below.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (wide[++i] - 0xDC00);
        if (c < 0x80) {
            utf8 += static_cast<char>(c);
        } else if (c < 0x800) {
            // The lead byte takes the bits above the low six: U+00E9 becomes C3 A9.
            utf8 += static_cast<char>(0xC0 | (c >> 6));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            utf8 += static_cast<char>(0xE0 | (c >> 12));
            utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            utf8 += static_cast<char>(0xF0 | (c >> 18));
            utf8 += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return utf8;
}

std::u16string FromAnsi(const std::string& ansi) {
    std::u16string wide;
    // The loop has no step of its own because AnsiToUnit moves i by one or two bytes.
    for (std::size_t i = 0; i < ansi.size();) wide += AnsiToUnit(ansi, i);
    return wide;
}

const CallRow& RowOf(Call call) {
    // There is no range check: call must be one of the enum's real entries.
    return callRows[static_cast<std::size_t>(call)];
}

const char* CallName(Call call) {
    return RowOf(call).name;
}

World& TheWorld() {
    // Reset assigns into the same object, so this reference stays valid, though what was reached
    // through it does not.
    return world;
}

namespace {

// A box that holds its thread, and the test that waits for it and lets it go: the
// mutex orders every access to the world between the two threads.
std::mutex heldBoxMutex;
// Shared by both directions, held and released, so each waiter tests boxHeld for the state it
// wants and the notices go to all.
std::condition_variable heldBoxChanged;
bool boxHeld = false;

void HoldBoxThread() {
    std::unique_lock<std::mutex> lock(heldBoxMutex);
    boxHeld = true;
    heldBoxChanged.notify_all();
    // Waiting gives up the mutex, which lets the test's thread in; the predicate keeps a spurious
    // wake-up from ending the box early.
    heldBoxChanged.wait(lock, [] { return !boxHeld; });
}

}  // namespace

void WaitForHeldBox() {
    std::unique_lock<std::mutex> lock(heldBoxMutex);
    // Returns at once when the box is already held, so it does not matter which thread arrives
    // first.
    heldBoxChanged.wait(lock, [] { return boxHeld; });
}

void ReleaseHeldBox() {
    std::unique_lock<std::mutex> lock(heldBoxMutex);
    boxHeld = false;
    heldBoxChanged.notify_all();
}

void Reset() {
    // Must come first: a thread still running would use the world while it is being replaced.
    FinishThreads();
    world = World{};
    // Comes after the new world is in place and gives the fake sessions a fresh start with their
    // hooks set again.
    ResetMedia();
}

HWND OpenWindow(const std::string& className, const std::string& title, bool visible) {
    // The first window gets 0x1004, the second 0x1008. Closing only clears the open flag and
    // leaves the entry, so the list keeps growing and a stale handle never comes to mean a newer
    // window.
    std::uintptr_t id = 0x1000 + 4 * (world.windows.size() + 1);
    world.windows.push_back(Window{id, className, title, visible, true});
    return reinterpret_cast<HWND>(id);
}

HWND StartPlayer(const std::string& title, bool visible) {
    return OpenWindow(playerClass, title, visible);
}

void InstallPlayer(const std::string& path) {
    world.files.push_back(path);
    // The path stands as the key's default value, and its terminator is part of the data, as
    // REG_SZ data normally includes it.
    world.registry.push_back(RegistryValue{HKEY_LOCAL_MACHINE, appPathsKey, "", REG_SZ, path + '\0'});
}

HWND StartUnicodePlayer(const std::u16string& title) {
    HWND player = OpenWindow(playerClass, "", true);
    // OpenWindow appends, so the last window is the one just opened. From here on its wide title
    // is used and the empty ANSI one is ignored.
    world.windows.back().wideTitle = title;
    world.windows.back().hasWideTitle = true;
    return player;
}

void ClosePlayer() {
    // Closes every open player, not just the first, and keeps the entries so that later uses of
    // their handles can still be recorded.
    for (Window& window : world.windows)
        if (SameClass(window.className, playerClass)) window.open = false;
}

Window* FindOpenWindow(HWND handle) {
    // The pointer is good only until another window is opened, since that may move the vector's
    // contents.
    for (Window& window : world.windows)
        if (window.open && HandleOf(window) == handle) return &window;
    return nullptr;
}

void Answer(LPARAM requestCode, WPARAM argument, LRESULT answer) {
    // A second answer for the same code and argument replaces the first.
    world.answers[{requestCode, argument}] = answer;
}

void PutPlayerMemory(std::uint32_t address, const void* bytes, std::size_t count) {
    const unsigned char* from = static_cast<const unsigned char*>(bytes);
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t at = address + static_cast<std::uint32_t>(i);
        // Pages are keyed by their first address and come into being on the first write, so a text
        // that crosses a boundary maps the next page as well.
        std::vector<unsigned char>& page = world.playerPages[at - at % pageSize];
        // Fills a new page with zeros and changes nothing on one that already has its size.
        page.resize(pageSize);
        page[at % pageSize] = from[i];
    }
}

void UnmapPlayerPage(std::uint32_t address) {
    // The whole page goes, with any other text on it, and a read that touches it fails until
    // something is written there again.
    world.playerPages.erase(address - address % pageSize);
}

std::string FormatLog(const std::vector<LogRow>& rows) {
    std::ostringstream out;
    // Only the message is written in hex; the stream keeps its base, so it has to be set back
    // before the next number.
    for (std::size_t i = 0; i < rows.size(); ++i)
        out << "  " << i << ": {" << CallName(rows[i].call) << ", 0x" << std::hex << rows[i].message << std::dec << ", "
            << rows[i].wParam << ", " << rows[i].lParam << "}\n";
    return out.str();
}

}  // namespace sim

using namespace sim;

namespace {

HWND FoundWindow(const char* className, const char* windowName) {
    // Noted before the fault check, so a test can see what was asked for even when the lookup is
    // made to fail.
    world.lookedUpClass = className != nullptr ? className : "";
    world.lookedUpWithWindowName = windowName != nullptr;
    if (Faulted(Call::FindWindow)) return nullptr;
    Log(Call::FindWindow, 0, 0, 0);
    // The window opened first wins. A null window name accepts any title, while a given one must
    // match exactly, case included.
    for (const Window& window : world.windows)
        if (window.open && SameClass(window.className, className) &&
            (windowName == nullptr || window.title == windowName))
            return HandleOf(window);
    return nullptr;
}

// Before anything else in a call that takes a window, open or not.
void RecordWindowUse(HWND handle) {
    for (const Window& window : world.windows) {
        // Closed windows are not skipped, so using a stale player handle is recorded too; windows
        // of other classes are not of interest.
        if (HandleOf(window) != handle || !SameClass(window.className, playerClass)) continue;
        std::size_t thread = CurrentThreadIndex();
        // Pairs the use with the handle this thread last got from FindWindowA, or null when it
        // never looked, so a test can tell whether a handle was freshly looked up.
        auto found = world.latestLookupByThread.find(thread);
        world.playerWindowUses.push_back(
            {handle, found != world.latestLookupByThread.end() ? found->second : nullptr, thread});
        return;
    }
}

}  // namespace

HWND FindWindowA(const char* className, const char* windowName) {
    HWND found = FoundWindow(className, windowName);
    // A lookup that found nothing is stored as null and so displaces the thread's earlier handle.
    world.latestLookupByThread[CurrentThreadIndex()] = found;
    return found;
}

LRESULT SendMessageA(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    RecordWindowUse(handle);
    if (Faulted(Call::SendMessage)) return 0;
    Window* window = FindOpenWindow(handle);
    if (window == nullptr) return 0;  // gone: nobody receives it, as with a stale handle
    // Logged only once the window is known to be there, so the log shows messages received and not
    // merely sent.
    Log(Call::SendMessage, message, wParam, LoggedLParam(message, lParam));
    return PlayerHandles(*window, message, wParam, lParam);
}

namespace {

// Both show calls change the window at once, logged under the call that made it; null
// when there is no such window.
Window* ShownWindow(Call call, HWND handle, int showCommand, bool* wasVisible) {
    Window* window = FindOpenWindow(handle);
    if (window == nullptr) return nullptr;
    Log(call, 0, static_cast<WPARAM>(showCommand), 0);
    *wasVisible = window->visible;
    // Anything but SW_HIDE counts as showing, minimized states included.
    window->visible = showCommand != SW_HIDE;
    return window;
}

}  // namespace

BOOL ShowWindow(HWND handle, int showCommand) {
    RecordWindowUse(handle);
    if (Faulted(Call::ShowWindow)) return FALSE;
    bool wasVisible = false;
    // The answer is whether the window was visible before. The order matters: ShownWindow has to
    // run before wasVisible is read.
    return ShownWindow(Call::ShowWindow, handle, showCommand, &wasVisible) != nullptr && wasVisible ? TRUE : FALSE;
}

// The caller learns only that the request was queued.
BOOL ShowWindowAsync(HWND handle, int showCommand) {
    RecordWindowUse(handle);
    if (Faulted(Call::ShowWindowAsync)) return FALSE;
    bool wasVisible = false;
    // The former visibility is dropped here, because a queued request cannot report it.
    return ShownWindow(Call::ShowWindowAsync, handle, showCommand, &wasVisible) != nullptr ? TRUE : FALSE;
}

// Handled as it is posted, and logged apart from a sent message; the answer goes nowhere.
BOOL PostMessageA(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    RecordWindowUse(handle);
    if (Faulted(Call::PostMessage)) return FALSE;
    Window* window = FindOpenWindow(handle);
    if (window == nullptr) return FALSE;
    Log(Call::PostMessage, message, wParam, lParam);
    // The result is dropped, yet the message counts as handled, so it can trigger the hook and the
    // closing like a sent one.
    PlayerHandles(*window, message, wParam, lParam);
    return TRUE;
}

int GetWindowTextA(HWND handle, char* text, int capacity) {
    RecordWindowUse(handle);
    bool faulted = Faulted(Call::GetWindowText);
    // A failing read comes in two forms: the caller's buffer left untouched, or emptied. Both
    // return 0, so the length alone does not show which.
    if (faulted && world.failedTitleReadWritesNothing) return 0;
    if (capacity > 0) text[0] = '\0';
    if (faulted) return 0;
    Window* window = FindOpenWindow(handle);
    if (window == nullptr || capacity <= 0) return 0;
    Log(Call::GetWindowText, 0, static_cast<WPARAM>(capacity), 0);
    std::string title = window->hasWideTitle ? ToAnsi(window->wideTitle) : window->title;
    // One place is kept for the terminator: "Winamp" with a capacity of 5 gives "Wina" and a
    // length of 4.
    std::size_t length = std::min(title.size(), static_cast<std::size_t>(capacity - 1));
    std::memcpy(text, title.data(), length);
    // Imitates a title call that reports more than it copied. It returns before the terminator is
    // written, so a caller going by the length runs past the title.
    if (window->titleLengthOverstatedBy != 0) return static_cast<int>(length) + window->titleLengthOverstatedBy;
    text[length] = '\0';
    return static_cast<int>(length);
}

int MessageBoxA(HWND owner, const char* text, const char* caption, UINT style) {
    if (Faulted(Call::MessageBox)) return 0;
    // The number of cleanups so far and the watched text are taken as the box opens, so a test can
    // see what had been done before the user was told.
    world.boxes.push_back(MessageBoxRecord{owner, text, caption, style, world.cleanupCalls,
                                           world.watchedText != nullptr ? world.watchedText : ""});
    Log(Call::MessageBox, 0, 0, 0);
    // Kept now because the action below may open further boxes, after which the size would no
    // longer give this box's number.
    std::size_t boxNumber = world.boxes.size() - 1;
    // Boxes can be open within boxes or on several threads; the peak shows whether two were ever
    // up together.
    ++world.openBoxes;
    world.mostOpenBoxes = std::max(world.mostOpenBoxes, world.openBoxes);
    // Blocks until ReleaseHeldBox, with the box still counted as open.
    if (world.boxesHoldTheirThread) HoldBoxThread();
    if (boxNumber < world.whileBoxOpen.size() && world.whileBoxOpen[boxNumber]) {
        std::function<void()> action = world.whileBoxOpen[boxNumber];  // the vector may grow meanwhile
        action();
    }
    --world.openBoxes;
    // The user acts only after the box is gone from the count; boxes without an entry in the list
    // simply get OK.
    UserAction action = boxNumber < world.userActions.size() ? world.userActions[boxNumber] : UserAction::PressOk;
    if (action == UserAction::StartPlayer) StartPlayer();
    if (action == UserAction::ClosePlayer) ClosePlayer();
    return 1;  // IDOK
}

HINSTANCE ShellExecuteA(HWND parent, const char* verb, const char* file, const char* parameters, const char* directory,
                        int showCommand) {
    // The hook runs even if the call is then made to fail, as the time spent in the shell passes
    // either way.
    if (world.whileSystemWaits) world.whileSystemWaits();
    if (Faulted(Call::ShellExecute)) return reinterpret_cast<HINSTANCE>(std::intptr_t{2});  // file not found
    // Null texts are stored as empty ones, so for parameters and directory a flag records whether
    // the caller passed null.
    world.shellRequests.push_back(ShellRequest{parent, verb ? verb : "", file ? file : "", parameters ? parameters : "",
                                               directory ? directory : "", parameters == nullptr, directory == nullptr,
                                               showCommand});
    Log(Call::ShellExecute, 0, 0, 0);
    // ShellExecute reports success by a value above 32, so only then does a player appear.
    if (world.shellStartsPlayer && world.shellResult > 32) StartPlayer();
    return reinterpret_cast<HINSTANCE>(world.shellResult);
}

DWORD GetLogicalDriveStringsA(DWORD capacity, char* list) {
    world.driveListCapacity = capacity;
    if (Faulted(Call::GetLogicalDriveStrings)) return 0;
    std::string all;
    for (const Drive& drive : world.drives) {
        // Each root keeps its terminator and one more ends the list: two roots of 3 letters make a
        // length of 8 and need a capacity of 9.
        all += drive.root;
        all += '\0';
    }
    DWORD length = static_cast<DWORD>(all.size());
    if (length + 1 <= capacity) {
        std::memcpy(list, all.data(), all.size());
        list[all.size()] = '\0';
    } else {
        length += 1;  // too small: the size needed, terminator included, and nothing written
    }
    // Lets a test return a length that does not fit what was written.
    return world.driveListLengthOverride != 0 ? world.driveListLengthOverride : length;
}

UINT GetDriveTypeA(const char* root) {
    if (Faulted(Call::GetDriveType)) return DRIVE_UNKNOWN;
    // Roots are compared exactly, so the caller must pass one as the drive list spells it.
    for (const Drive& drive : world.drives)
        if (drive.root == root) return drive.type;
    return DRIVE_NO_ROOT_DIR;
}

BOOL GetDiskFreeSpaceExA(const char* root, ULARGE_INTEGER* availableToCaller, ULARGE_INTEGER* totalBytes,
                         ULARGE_INTEGER* totalFreeBytes) {
    if (world.whileSystemWaits) world.whileSystemWaits();
    if (Faulted(Call::GetDiskFreeSpaceEx)) return FALSE;
    for (const Drive& drive : world.drives) {
        // A drive may be listed and still have no sizes to give, like a reader without a disc; the
        // call then fails as for an unknown root.
        if (drive.root != root || !drive.countsAvailable) continue;
        availableToCaller->QuadPart = drive.availableToCaller;
        totalBytes->QuadPart = drive.totalBytes;
        totalFreeBytes->QuadPart = drive.totalFreeBytes;
        return TRUE;
    }
    return FALSE;
}

HANDLE GetProcessHeap() {
    // Recorded only. The heap handle is never null, and HeapAlloc and HeapFree ignore it.
    Faulted(Call::GetProcessHeap);
    return &world;
}

void* HeapAlloc(HANDLE, DWORD flags, std::size_t bytes) {
    // The size is noted before the fault check, so it is known for failed allocations too.
    world.allocatedBytes = bytes;
    if (Faulted(Call::HeapAlloc)) return nullptr;
    void* memory = std::malloc(bytes);
    if (memory == nullptr) return nullptr;
    // Fresh memory holds no text: a marker shows any byte read before it was written.
    std::memset(memory, (flags & HEAP_ZERO_MEMORY) ? 0 : 0xA5, bytes);
    ++world.liveAllocations;
    // The set lets HeapFree recognize the blocks that this world has counted.
    world.heapBlocks.insert(memory);
    return memory;
}

BOOL HeapFree(HANDLE, DWORD, void* memory) {
    Faulted(Call::HeapFree);
    if (memory == nullptr) return TRUE;
    // A block made before the last Reset is not in the new world's set: it is still freed, but the
    // new count is left alone.
    if (world.heapBlocks.erase(memory) != 0) --world.liveAllocations;
    std::free(memory);
    return TRUE;
}

int WSAStartup(WORD requestedVersion, WSADATA* data) {
    ++world.startupCalls;
    world.requestedSocketsVersion = requestedVersion;
    if (Faulted(Call::WSAStartup)) return 10091;  // WSASYSNOTREADY
    // A failure set by the test leaves data untouched, as the fault above does.
    if (world.startupResult != 0) return world.startupResult;
    std::memset(data, 0, sizeof *data);
    // May differ from the version asked for while the call still succeeds, so the caller has to
    // look at it.
    data->wVersion = world.grantedVersion;
    data->wHighVersion = 0x0202;
    return 0;
}

// inet_ntoa's text belongs to the sockets library: it is gone once that has been ended.
static char addressText[16];

int WSACleanup() {
    ++world.cleanupCalls;
    // Wiped even when the cleanup is made to fail, so an address text kept across this call reads
    // as empty.
    std::memset(addressText, 0, sizeof addressText);
    return Faulted(Call::WSACleanup) ? SOCKET_ERROR : 0;
}

int gethostname(char* name, int capacity) {
    world.hostNameCapacity = capacity;
    if (Faulted(Call::gethostname)) return SOCKET_ERROR;
    // The terminator needs room too: a name of 4 letters fails with a capacity of 4 and fits in 5.
    if (world.hostName.size() + 1 > static_cast<std::size_t>(capacity)) return SOCKET_ERROR;
    std::memcpy(name, world.hostName.c_str(), world.hostName.size() + 1);
    return 0;
}

struct hostent* gethostbyname(const char* name) {
    static hostent entry;
    static std::vector<std::array<unsigned char, 4>> storage;
    static std::vector<char*> addressList;
    static std::string entryName;
    if (world.whileSystemWaits) world.whileSystemWaits();
    if (Faulted(Call::gethostbyname) || world.hostName != name) return nullptr;
    // The answer points into these statics, not into the world, so it survives changes to the
    // world; the next successful lookup overwrites it.
    storage = world.addresses;
    addressList.clear();
    for (auto& address : storage) addressList.push_back(reinterpret_cast<char*>(address.data()));
    // Callers walk the list up to this null; a host without addresses yields a list holding only
    // the null.
    addressList.push_back(nullptr);
    entryName = name;
    // The 2 is AF_INET and the 4 the size of one address in bytes.
    entry = hostent{&entryName[0], nullptr, 2, 4, addressList.data()};
    return &entry;
}

char* inet_ntoa(struct in_addr address) {
    char* text = addressText;
    if (Faulted(Call::inet_ntoa)) return nullptr;
    unsigned char bytes[4];
    // s_addr is in network order, so its bytes already lie in the order in which they are printed,
    // whatever the machine's own order.
    std::memcpy(bytes, &address.s_addr, 4);
    std::ostringstream out;
    out << int(bytes[0]) << '.' << int(bytes[1]) << '.' << int(bytes[2]) << '.' << int(bytes[3]);
    // The longest text, four numbers of three digits, takes 15 characters and the terminator,
    // which just fills the buffer.
    std::strcpy(text, out.str().c_str());
    return text;
}

int GetWindowTextW(HWND handle, WCHAR* text, int capacity) {
    RecordWindowUse(handle);
    bool faulted = Faulted(Call::GetWindowTextW);
    if (capacity > 0) text[0] = 0;
    if (faulted) return 0;
    Window* window = FindOpenWindow(handle);
    if (window == nullptr || capacity <= 0) return 0;
    Log(Call::GetWindowTextW, 0, static_cast<WPARAM>(capacity), 0);
    // A window with only an ANSI title is read through the code page, so both title calls agree on
    // what it says.
    std::u16string title = window->hasWideTitle ? window->wideTitle : FromAnsi(window->title);
    // Capacity and length count UTF-16 units, so a short buffer can cut a surrogate pair in half.
    std::size_t length = std::min(title.size(), static_cast<std::size_t>(capacity - 1));
    std::memcpy(text, title.data(), length * sizeof(WCHAR));
    text[length] = 0;
    return static_cast<int>(length);
}

namespace {

// UTF-8 as the system reads it: a malformed sequence (overlong, a surrogate, beyond
// U+10FFFF, cut short) fails the whole text when strict, else becomes U+FFFD.
bool FromUtf8(const std::string& utf8, bool strict, std::u16string& wide) {
    for (std::size_t at = 0; at < utf8.size();) {
        unsigned char lead = static_cast<unsigned char>(utf8[at]);
        // Length 0 marks a byte that cannot start a sequence: a continuation byte, 0xC0 and 0xC1,
        // which could only be overlong, and 0xF5 upward, which would pass U+10FFFF.
        std::size_t length = lead < 0x80                   ? 1
                             : lead >= 0xC2 && lead < 0xE0 ? 2
                             : lead >= 0xE0 && lead < 0xF0 ? 3
                             : lead >= 0xF0 && lead < 0xF5 ? 4
                                                           : 0;
        char32_t codePoint = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        // The length is checked against the text before any further byte is read.
        bool good = length != 0 && at + length <= utf8.size();
        for (std::size_t k = 1; good && k < length; ++k) {
            unsigned char next = static_cast<unsigned char>(utf8[at + k]);
            good = (next & 0xC0) == 0x80;
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        // Catches what the lead byte alone does not show: E0 80 80 has the right form but yields
        // 0, which belongs in one byte.
        good = good && !(length == 3 && codePoint < 0x800) &&
               !(length == 4 && (codePoint < 0x10000 || codePoint > 0x10FFFF)) &&
               !(codePoint >= 0xD800 && codePoint < 0xE000);
        if (!good) {
            if (strict) return false;
            wide += u'\uFFFD';
            // Moves on by one byte, not by the whole sequence, so a valid character after the bad
            // byte is not lost. E2 82 at the end of a text gives two U+FFFD.
            ++at;
            continue;
        }
        // Splits the 20 bits left after taking off 0x10000: U+1F600 leaves 0xF600, whose halves
        // 0x3D and 0x200 give D83D DE00.
        if (codePoint >= 0x10000) {
            wide += static_cast<char16_t>(0xD800 + ((codePoint - 0x10000) >> 10));
            wide += static_cast<char16_t>(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
        } else {
            wide += static_cast<char16_t>(codePoint);
        }
        at += length;
    }
    return true;
}

}  // namespace

// Both conversions: -1 as the length takes the terminator too; a capacity of 0 asks
// for the size; a capacity too small fails with 0.
int MultiByteToWideChar(UINT codePage, DWORD flags, const char* text, int bytes, WCHAR* wide, int capacity) {
    if (Faulted(Call::MultiByteToWideChar) || (codePage != CP_ACP && codePage != CP_UTF8)) return 0;
    std::string ansi =
        bytes < 0 ? std::string(text, std::strlen(text) + 1) : std::string(text, static_cast<std::size_t>(bytes));
    std::u16string converted;
    // The strict flag matters for UTF-8 alone; under the ANSI page undecodable bytes turn into
    // default characters and the call succeeds.
    if (codePage == CP_UTF8 && !FromUtf8(ansi, (flags & MB_ERR_INVALID_CHARS) != 0, converted)) return 0;
    if (codePage == CP_ACP) converted = FromAnsi(ansi);
    int units = static_cast<int>(converted.size());
    // Answered before wide is touched, so a caller that only wants the size may pass null.
    if (capacity == 0) return units;
    if (units > capacity) return 0;
    std::memcpy(wide, converted.data(), converted.size() * sizeof(WCHAR));
    return units;
}

// Unless told WC_NO_BEST_FIT_CHARS, the system spells a character that the code page lacks
// by one that looks like it, without a word: the full-width forms U+FF01-U+FF5E as
// their ASCII letters (a full-width CON as CON). Only what has no such
// letter becomes the default character.
int WideCharToMultiByte(UINT codePage, DWORD flags, const WCHAR* wide, int units, char* text, int capacity, const char*,
                        BOOL* usedDefaultChar) {
    if (Faulted(Call::WideCharToMultiByte) || codePage != CP_ACP) return 0;
    std::size_t count = units < 0 ? std::char_traits<char16_t>::length(wide) + 1 : static_cast<std::size_t>(units);
    std::u16string source(wide, count);
    // Counts the question marks that are really in the text, to tell them later from those that
    // stand for a lost character.
    std::size_t marks = 0;
    for (char16_t& unit : source) {
        bool fullWidth = unit >= 0xFF01 && unit <= 0xFF5E && UnitToAnsi(unit) == "?";
        // U+FF23 becomes 0x43, the letter C. A full-width question mark becomes a plain one here
        // and is counted as such, so it is not reported as a default character.
        if (fullWidth && (flags & WC_NO_BEST_FIT_CHARS) == 0) unit = static_cast<char16_t>(unit - 0xFF01 + 0x21);
        marks += unit == u'?';
    }
    std::string converted = ToAnsi(source);
    // The default character stands in for what the code page lacks: more '?' than the text had.
    if (usedDefaultChar != nullptr)
        *usedDefaultChar = static_cast<std::size_t>(std::count(converted.begin(), converted.end(), '?')) > marks;
    int bytes = static_cast<int>(converted.size());
    if (capacity == 0) return bytes;
    // Too small a buffer is left untouched, not filled in part.
    if (bytes > capacity) return 0;
    std::memcpy(text, converted.data(), converted.size());
    return bytes;
}

BOOL IsDBCSLeadByte(BYTE byte) {
    if (Faulted(Call::IsDBCSLeadByte)) return FALSE;
    return IsLeadByteOf(world.ansiCodePage, byte) ? TRUE : FALSE;
}

// Atomic, and touching nothing of the world: two threads make them at once.
LONG InterlockedCompareExchange(volatile LONG* target, LONG exchange, LONG comparand) {
    // On a mismatch the builtin puts the value it found into comparand; on a match comparand
    // already equals it.
    __atomic_compare_exchange_n(target, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return comparand;  // the former value, whether or not it was exchanged
}

LONG InterlockedExchange(volatile LONG* target, LONG value) {
    // Gives the former value, while the increment and decrement below give the new one.
    return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}

LONG InterlockedIncrement(volatile LONG* target) {
    return __atomic_add_fetch(target, 1, __ATOMIC_SEQ_CST);
}

LONG InterlockedDecrement(volatile LONG* target) {
    return __atomic_sub_fetch(target, 1, __ATOMIC_SEQ_CST);
}

DWORD ExpandEnvironmentStringsA(const char* text, char* expanded, DWORD capacity) {
    if (Faulted(Call::ExpandEnvironmentStrings)) return 0;
    std::string in = text, out;
    for (std::size_t i = 0; i < in.size();) {
        // A percent sign without a partner gives no end and is copied as plain text.
        std::size_t end = in[i] == '%' ? in.find('%', i + 1) : std::string::npos;
        auto value = end != std::string::npos ? world.environment.find(Upper(in.substr(i + 1, end - i - 1)))
                                              : world.environment.end();
        if (value != world.environment.end()) {
            out += value->second;
            i = end + 1;
        } else {
            // Copies just this one character, so the closing percent sign of an unknown name can
            // still open the next: in %no%TEMP% the part %TEMP% is replaced.
            out += in[i++];  // no such variable: left as it stands
        }
    }
    // The size includes the terminator and is returned in either case; a result above capacity
    // tells the caller that nothing was written.
    DWORD needed = static_cast<DWORD>(out.size() + 1);
    if (needed <= capacity) std::memcpy(expanded, out.c_str(), needed);
    return needed;
}

namespace {

// The attributes of path among files (full paths, matched without regard to ASCII case,
// as the system's file names): a file's, or a folder's when a file lies below it.
template <typename Text>
DWORD AttributesAmong(const std::vector<Text>& files, const Text& path) {
    auto same = [](const Text& a, const Text& b) {
        // Folds ASCII letters only, for narrow and wide text alike, so the outcome does not depend
        // on the C locale.
        auto lower = [](typename Text::value_type c) {
            return c >= 'A' && c <= 'Z' ? static_cast<typename Text::value_type>(c + ('a' - 'A')) : c;
        };
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (lower(a[i]) != lower(b[i])) return false;
        return true;
    };
    // An exact match is looked for among all files before any is taken as proof of a folder.
    for (const Text& file : files)
        if (same(file, path)) return 0x80;  // FILE_ATTRIBUTE_NORMAL
    // The separator must follow right after path: C:\a\b.exe makes C:\a a folder, C:\ab.exe does
    // not. Folders exist only through the files below them, so an empty one cannot be described.
    for (const Text& file : files)
        if (file.size() > path.size() && same(file.substr(0, path.size()), path) && file[path.size()] == '\\')
            return FILE_ATTRIBUTE_DIRECTORY;
    return INVALID_FILE_ATTRIBUTES;
}

}  // namespace

DWORD GetFileAttributesA(const char* path) {
    if (Faulted(Call::GetFileAttributes)) return INVALID_FILE_ATTRIBUTES;
    return AttributesAmong(world.files, std::string(path));
}

// Also the files whose names the ANSI code page lacks.
DWORD GetFileAttributesW(const WCHAR* path) {
    if (Faulted(Call::GetFileAttributesW)) return INVALID_FILE_ATTRIBUTES;
    std::vector<std::u16string> all = world.wideFiles;
    // The narrow names are converted so that both kinds are searched as one list.
    for (const std::string& file : world.files) all.push_back(FromAnsi(file));
    return AttributesAmong(all, std::u16string(path));
}

LONG SHGetFolderPathA(HWND, int folder, HANDLE, DWORD, char* path) {
    // Any other folder gives an empty text and fails below. The reference keeps the chosen
    // temporary alive to the end of the call.
    const std::string& found = folder == CSIDL_PROGRAM_FILES      ? world.programFilesFolder
                               : folder == CSIDL_PROGRAM_FILESX86 ? world.programFilesX86Folder
                                                                  : std::string();
    // The path and its terminator must fit in the MAX_PATH characters the caller is bound to
    // provide.
    if (Faulted(Call::SHGetFolderPath) || found.empty() || found.size() >= MAX_PATH)
        return static_cast<LONG>(0x80004005u);
    std::memcpy(path, found.c_str(), found.size() + 1);
    return S_OK;
}

namespace {

// The view that access opens: the one it asks for, else the library's own.
int ViewOpened(DWORD access) {
    // The 32-bit flag is tested first, so it wins if both are given.
    if (access & KEY_WOW64_32KEY) return 32;
    if (access & KEY_WOW64_64KEY) return 64;
    return world.libraryIs64Bit ? 64 : 32;
}

// 32-bit Windows has one view, and the user's key is the same in both.
bool InView(const RegistryValue& value, HKEY root, int view) {
    // In those two cases the stored view is ignored, so one value is seen whichever view was
    // opened.
    return !world.windowsIs64Bit || root == HKEY_CURRENT_USER || value.view == view;
}

}  // namespace

// An open key is the number of its first value in the view opened, plus one, in the key's handle.
LONG RegOpenKeyExA(HKEY root, const char* subKey, DWORD, DWORD access, HKEY* opened) {
    if (Faulted(Call::RegOpenKeyEx)) return ERROR_FILE_NOT_FOUND;
    // Keys exist only through their values, so a key without any cannot be opened.
    for (std::size_t i = 0; i < world.registry.size(); ++i) {
        if (world.registry[i].root != root || !SameText(world.registry[i].subKey, subKey) ||
            !InView(world.registry[i], root, ViewOpened(access)))
            continue;
        *opened = reinterpret_cast<HKEY>(std::uintptr_t{0x5000} + i + 1);
        // Goes up only on success, which lets a test check that each opened key was closed.
        ++world.openRegistryKeys;
        return ERROR_SUCCESS;
    }
    return ERROR_FILE_NOT_FOUND;
}

LONG RegQueryValueExA(HKEY key, const char* valueName, DWORD*, DWORD* type, BYTE* data, DWORD* bytes) {
    if (Faulted(Call::RegQueryValueEx)) return ERROR_FILE_NOT_FOUND;
    // The inverse of the opening: 0x5001 is value 0. A handle below that wraps to a huge number
    // and fails the range check.
    std::size_t first = reinterpret_cast<std::uintptr_t>(key) - 0x5000 - 1;
    if (first >= world.registry.size()) return 6;  // ERROR_INVALID_HANDLE
    const RegistryValue& keyOf = world.registry[first];
    // A null name means the key's default value, which is stored under the empty name.
    std::string name = valueName != nullptr ? valueName : "";
    for (const RegistryValue& value : world.registry) {
        // The handle's first value only supplies root, subkey and view; all values are searched
        // for the one with this name.
        if (value.root != keyOf.root || !SameText(value.subKey, keyOf.subKey) || !SameText(value.name, name) ||
            !InView(value, keyOf.root, keyOf.view))
            continue;
        if (type != nullptr) *type = value.type;
        DWORD size = static_cast<DWORD>(value.data.size());
        // Without a buffer the caller just learns the size, and bytes must not be null for that.
        if (data == nullptr) {
            *bytes = size;
            return ERROR_SUCCESS;
        }
        // The size needed is handed back and data stays untouched, so the caller can try again
        // with a larger buffer.
        if (*bytes < size) {
            *bytes = size;
            return ERROR_MORE_DATA;
        }
        std::memcpy(data, value.data.data(), size);
        *bytes = size;
        return ERROR_SUCCESS;
    }
    return ERROR_FILE_NOT_FOUND;
}

LONG RegCloseKey(HKEY) {
    Faulted(Call::RegCloseKey);
    --world.openRegistryKeys;
    return ERROR_SUCCESS;
}

LRESULT SendMessageTimeoutA(HWND handle, UINT message, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeoutMs,
                            DWORD_PTR* result) {
    RecordWindowUse(handle);
    // Recorded before anything can fail, so a test can check the flags and timeout of failed sends
    // as well.
    world.timedSends.push_back(World::TimedSend{flags, timeoutMs});
    bool late = world.msPerTimedSend > timeoutMs;
    // The clock moves even when the send then fails. With a timeout of 500 and an overshoot of 20,
    // an answer that takes 300 adds 300, and one that takes 700 adds 520.
    world.clockMs += late ? timeoutMs + world.timedSendOvershootMs : world.msPerTimedSend;
    if (Faulted(Call::SendMessageTimeout)) return 0;
    Window* window = FindOpenWindow(handle);
    if (window == nullptr) return 0;  // ERROR_INVALID_WINDOW_HANDLE
    Log(Call::SendMessageTimeout, message, wParam, LoggedLParam(message, lParam));
    // The message is already in the log, but the player does not handle it and result keeps what
    // the caller put there.
    if (world.playerHangs || late) return 0;  // the time ran out with no answer
    *result = static_cast<DWORD_PTR>(PlayerHandles(*window, message, wParam, lParam));
    return 1;
}

DWORD GetWindowThreadProcessId(HWND handle, DWORD* processId) {
    RecordWindowUse(handle);
    if (Faulted(Call::GetWindowThreadProcessId)) return 0;
    Window* window = FindOpenWindow(handle);
    if (window == nullptr) return 0;
    // Every window but the player's belongs to the calling process.
    if (processId != nullptr) *processId = SameClass(window->className, playerClass) ? world.playerProcessId : 1;
    // One thread id serves for every window, the player's included.
    return testThreadId;
}

namespace {
bool IsOpenProcessHandle(HANDLE handle) {
    return std::find(world.openProcessHandles.begin(), world.openProcessHandles.end(), handle) !=
           world.openProcessHandles.end();
}
}  // namespace

// The same pseudo-handle as on Windows: it is not in the list of opened ones and needs no closing.
const HANDLE currentProcess = reinterpret_cast<HANDLE>(std::intptr_t{-1});

HANDLE GetCurrentProcess() {
    Faulted(Call::GetCurrentProcess);
    return currentProcess;
}

HANDLE OpenProcess(DWORD access, BOOL, DWORD processId) {
    // There is one record, not one per handle: later reads are judged by the access asked for in
    // the latest call, even if that call failed.
    world.openedProcessAccess = access;
    if (Faulted(Call::OpenProcess) || processId != world.playerProcessId) return nullptr;
    // Far from the handles of threads and events (threads.cpp), however many a long wait opens.
    HANDLE handle = reinterpret_cast<HANDLE>(std::uintptr_t{0x60000000} + 4 * ++world.processesOpened);
    // Stays listed until CloseHandle, so handles left over here are ones that were never closed.
    world.openProcessHandles.push_back(handle);
    return handle;
}

BOOL ReadProcessMemory(HANDLE process, const void* address, void* buffer, SIZE_T bytes, SIZE_T* bytesRead) {
    // Kept in 64 bits so that adding the size cannot wrap before it is compared with the 4 GB
    // limit.
    std::uint64_t from = reinterpret_cast<std::uintptr_t>(address);
    world.memoryReads.push_back(World::MemoryRead{static_cast<std::uint32_t>(from), bytes});
    if (bytesRead != nullptr) *bytesRead = 0;
    if (Faulted(Call::ReadProcessMemory) || !IsOpenProcessHandle(process) ||
        (world.openedProcessAccess & PROCESS_VM_READ) == 0 || from + bytes > (std::uint64_t{1} << 32))
        return FALSE;
    // Every page is checked before the first byte is copied, so a read that runs into an unmapped
    // page leaves the buffer untouched and reports 0 bytes.
    for (std::uint64_t page = from - from % pageSize; page < from + bytes; page += pageSize)
        if (world.playerPages.count(static_cast<std::uint32_t>(page)) == 0) return FALSE;  // ERROR_PARTIAL_COPY
    // A page at a time: a wait of a day reads the title some 400,000 times.
    unsigned char* to = static_cast<unsigned char*>(buffer);
    for (std::size_t i = 0; i < bytes;) {
        std::uint32_t at = static_cast<std::uint32_t>(from + i);
        // A piece ends at the page's end or the request's, whichever comes first; pages are
        // separate vectors, so no copy may cross from one to the next.
        std::size_t piece = std::min<std::size_t>(bytes - i, pageSize - at % pageSize);
        std::memcpy(to + i, world.playerPages[at - at % pageSize].data() + at % pageSize, piece);
        i += piece;
    }
    if (bytesRead != nullptr) *bytesRead = bytes;
    return TRUE;
}

BOOL CloseHandle(HANDLE handle) {
    Faulted(Call::CloseHandle);
    // Handles of threads and events are tried first; only what is not one of those is looked for
    // among the processes.
    if (CloseSimulatedHandle(handle)) return TRUE;
    auto open = std::find(world.openProcessHandles.begin(), world.openProcessHandles.end(), handle);
    // A handle that was never opened, or has been closed already, answers FALSE and changes
    // nothing.
    if (open == world.openProcessHandles.end()) return FALSE;
    world.openProcessHandles.erase(open);
    return TRUE;
}

BOOL IsWow64Process(HANDLE process, BOOL* isWow64) {
    if (Faulted(Call::IsWow64Process)) return FALSE;
    // Tested first because the pseudo-handle is not in the opened list and would be refused below.
    if (process == currentProcess) {
        *isWow64 = world.windowsIs64Bit ? TRUE : FALSE;  // the library is 32-bit
        return TRUE;
    }
    // An opened handle needs the query right. The answer is then TRUE only for a 32-bit player on
    // 64-bit Windows; on 32-bit Windows it is FALSE for every process.
    if (!IsOpenProcessHandle(process) || (world.openedProcessAccess & PROCESS_QUERY_LIMITED_INFORMATION) == 0)
        return FALSE;  // ERROR_ACCESS_DENIED
    *isWow64 = world.windowsIs64Bit && !world.playerIs64Bit ? TRUE : FALSE;
    return TRUE;
}
