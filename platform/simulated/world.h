// The simulated platform: a whole small Windows desktop held in plain data, behind the
// same calls that the real build makes. A test sets the world up, runs a procedure and
// reads back what happened: the ordered log of lookups and messages, the message boxes,
// the shell requests and the socket calls.
#pragma once

#include "platform/platform.h"
#include "platform/simulated/fake_sessions.h"
#include "platform/simulated/calls.h"

#include <array>
#include <functional>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace sim {

// Every platform call of the library, by name (the rows of calls.h); also the key of
// fault injection.
#define SIMULATED_CALL_ENUMERATOR(call, name, fault, failure) call,
enum class Call {
    None,  // ends an expected-log table
    SIMULATED_CALLS(SIMULATED_CALL_ENUMERATOR)
};
#undef SIMULATED_CALL_ENUMERATOR

enum class Fault { Fails, Never };

struct CallRow {
    Call call;
    const char* name;  // the system's name for it
    Fault fault;
    const char* failure;  // what the library gets from it when it fails
};
const CallRow& RowOf(Call call);
const char* CallName(Call call);

// One row of the log. Lookups, messages received by a window, ShowWindow and title
// reads are logged; wParam is the show command for ShowWindow, and lParam of a
// WM_COPYDATA is the data's dwData (its pointer would differ from run to run).
struct LogRow {
    Call call;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

struct Window {
    std::uintptr_t id;  // the handle's value; never reused
    std::string className;
    std::string title;
    bool visible;
    bool open;
    // A Unicode window's title; GetWindowTextA then gives it in the ANSI code page.
    std::u16string wideTitle = u"";
    bool hasWideTitle = false;
    // A lying text handler (a window in the host's own process can have one): it
    // copies the title without a terminator and reports this many characters more.
    int titleLengthOverstatedBy = 0;
};

// What the user does once a message box has been read, before pressing OK.
enum class UserAction { PressOk, StartPlayer, ClosePlayer };

struct MessageBoxRecord {
    HWND owner;
    std::string text;
    std::string caption;
    UINT style;
    int cleanupCallsBefore;       // WSACleanup calls made before the box was shown
    std::string watchedTextOpen;  // World::watchedText as it stood while the box was open
};

struct ShellRequest {
    HWND parent;
    std::string verb, file, parameters, directory;
    bool parametersNull, directoryNull;
    int showCommand;
};

struct Drive {
    std::string root;  // "C:\\"
    UINT type;
    bool countsAvailable;
    std::uint64_t availableToCaller, totalBytes, totalFreeBytes;
};

// One value of the simulated registry; name is empty for a key's default value.
struct RegistryValue {
    HKEY root;
    std::string subKey;
    std::string name;
    DWORD type;
    std::string data;  // the stored bytes, terminator included when the writer stored one
    // On 64-bit Windows the machine's keys have a 32-bit and a 64-bit view (the user's App
    // Paths key is one for both): the view a value was written in, 32 or 64.
    int view = 32;
};

// The simulated ANSI code pages: Western (1252) and a double-byte one that maps
// ASCII, half-width katakana, hiragana and katakana as code page 932 does and every
// other lead-byte pair to U+30FB.
constexpr UINT westernCodePage = 1252;
constexpr UINT doubleByteCodePage = 932;

// One entry of the simulated player's playlist.
struct PlaylistEntry {
    std::u16string title;
    std::u16string file;
};

// A WM_COPYDATA that the player received: its dwData and its bytes.
struct CopiedData {
    DWORD_PTR kind;
    std::vector<unsigned char> bytes;
};

struct World {
    std::vector<Window> windows;
    std::vector<LogRow> log;

    // Arguments of the latest calls, as the library passed them.
    std::string lookedUpClass;
    bool lookedUpWithWindowName = false;
    std::size_t allocatedBytes = 0;
    WORD requestedSocketsVersion = 0;
    int hostNameCapacity = 0;
    DWORD driveListCapacity = 0;

    // Player answers to WM_USER requests, by {request code, argument}; others get defaultAnswer.
    std::map<std::pair<LPARAM, WPARAM>, LRESULT> answers;
    LRESULT defaultAnswer = 0;
    // A playlist that the player keeps, when playlistKept: requests not in answers then
    // read it as the real player does (124 its length, 125 playlistPosition, 211 to 214
    // an entry's text in a buffer of the player's that each such request overwrites,
    // 0 out of range), and WM_COPYDATA 100 and 1100 append to it. With
    // entryTextsIgnoreIndex it answers as the emulator does: 211 and 212 give the
    // current entry's text in UTF-8 whatever their index, 213 and 214 are unknown.
    bool playlistKept = false;
    bool entryTextsIgnoreIndex = false;
    std::vector<PlaylistEntry> playlist;
    // A long kept playlist without its texts in memory: when generatedPlaylistLength is
    // above 0, the playlist has that many entries, each titled as generatedTitle makes it
    // on demand (its file is empty), and playlist is not read.
    std::int32_t generatedPlaylistLength = 0;
    std::function<std::u16string(std::int32_t)> generatedTitle;
    std::int32_t playlistPosition = 0;
    std::vector<CopiedData> copies;  // every WM_COPYDATA, in order
    LRESULT copyDataAnswer = 1;
    // Each SendMessageTimeoutA moves the clock (clockMs) on this much: the player's time to
    // answer. One longer than the send's time-out moves it by the time-out, and the send
    // gets no answer (the player received it, but nothing it does is seen).
    DWORD msPerTimedSend = 1;
    // A send that runs out its time returns this much later still, as the system's timers
    // do: a call's budget is then spent a little past its end.
    DWORD timedSendOvershootMs = 3;
    // Existing files by full path, beyond files, that the ANSI code page may lack.
    std::vector<std::u16string> wideFiles;
    // The player closes itself after handling this many messages (0: never).
    int playerClosesAfterMessages = 0;
    int playerMessagesHandled = 0;
    // When set, runs while the player handles each message, as a call made meanwhile.
    std::function<void()> whilePlayerHandles;
    // When set, runs inside each call that can take long on a real system (the shell's
    // launch, a drive's free space, the host-name lookup), as a call made meanwhile.
    std::function<void()> whileSystemWaits;

    std::vector<MessageBoxRecord> boxes;
    std::vector<UserAction> userActions;  // by box number; PressOk beyond the end
    const char* watchedText = nullptr;    // when set, each box records this text as it stands

    std::vector<ShellRequest> shellRequests;
    std::intptr_t shellResult = 42;
    bool shellStartsPlayer = false;

    DWORD driveListLengthOverride = 0;  // non-zero: the length reported instead of the real one
    std::vector<Drive> drives;

    int startupResult = 0;
    WORD grantedVersion = 0x0101;
    std::string hostName = "simhost";
    std::vector<std::array<unsigned char, 4>> addresses;
    int startupCalls = 0;
    int cleanupCalls = 0;

    // Blocks of this world's HeapAlloc not yet freed: one kept from an earlier world
    // (the library keeps some from call to call) counts in neither when it is freed.
    long liveAllocations = 0;
    std::set<const void*> heapBlocks;

    UINT ansiCodePage = westernCodePage;

    // When set, each box holds its thread once it is shown, until ReleaseHeldBox():
    // a test calls the library from a second thread meanwhile.
    bool boxesHoldTheirThread = false;
    // actions[i] runs while box number i is open, as a call made from the box's own
    // message loop; boxes shown meanwhile nest inside it.
    std::vector<std::function<void()>> whileBoxOpen;
    int openBoxes = 0;
    int mostOpenBoxes = 0;

    // Where the player is registered and installed.
    std::vector<RegistryValue> registry;
    std::map<std::string, std::string> environment;  // names in upper case
    std::vector<std::string> files;                  // existing files, by full path
    std::string programFilesFolder;                  // empty: the folder can't be had
    std::string programFilesX86Folder;
    int openRegistryKeys = 0;

    // Every platform call made, in order, and the number of those that can fail.
    std::vector<Call> calls;
    long failableCalls = 0;
    // Fault injection: the Nth failable call (from 1) fails, once or from then on; or
    // every call of failingCall fails.
    long failAtCall = 0;
    bool failFromThenOn = false;
    Call failingCall = Call::None;
    long faultsInjected = 0;
    Call lastFailedCall = Call::None;
    bool failedTitleReadWritesNothing = false;  // a faulted GetWindowTextA leaves the text as it was

    // The player's process. A hung player lets every SendMessageTimeoutA run out its
    // time; its memory is pages of pageSize bytes by address, and a read that touches
    // a page not listed fails as a whole.
    bool playerHangs = false;
    struct TimedSend {
        UINT flags;
        UINT timeoutMs;
    };
    std::vector<TimedSend> timedSends;  // every SendMessageTimeoutA, in order
    DWORD playerProcessId = 0x4A4;
    std::map<std::uint32_t, std::vector<unsigned char>> playerPages;
    bool windowsIs64Bit = false;
    bool playerIs64Bit = false;  // only on 64-bit Windows
    // A 64-bit library opens the registry's 64-bit view unless it asks for the 32-bit one.
    bool libraryIs64Bit = false;
    DWORD openedProcessAccess = 0;
    long processesOpened = 0;
    std::vector<HANDLE> openProcessHandles;  // opened and not yet closed
    struct MemoryRead {
        std::uint32_t address;
        std::size_t bytes;
    };
    std::vector<MemoryRead> memoryReads;  // every ReadProcessMemory, failed ones too
    // Every use of a player's window (a message, its title, showing it, its process), with
    // the window that the using thread's latest lookup found; and that lookup, by thread.
    struct PlayerWindowUse {
        HWND used;
        HWND foundByThread;
        std::size_t thread;  // 0: the test's own
    };
    std::vector<PlayerWindowUse> playerWindowUses;
    std::map<std::size_t, HWND> latestLookupByThread;

    // Threads, events and the clock (platform/simulated/threads.cpp). Only one thread
    // runs at a time; when all wait, the virtual clock jumps to the earliest time-out.
    std::int64_t clockMs = 0;  // since the world began
    // GetCurrentThreadId on the test's own thread; GetWindowThreadProcessId gives 0x77 for
    // every window, so there the test's thread is the host's own.
    DWORD currentThreadId = 0x77;
    long liveThreadHandles = 0;  // threads and events not yet closed
    long liveEventHandles = 0;
    long threadsStarted = 0;
    long threadsRunning = 0;  // started and not yet ended
    // References that GetModuleHandleExW gave on the library's own module, less FreeLibrary's.
    long libraryReferences = 0;
    bool libraryPinned = false;    // GetModuleHandleExW's PIN: loaded until the process ends
    long libraryEndedThreads = 0;  // threads that left through FreeLibraryAndExitThread

    // combase.dll and the media-session class (platform/simulated/media.cpp); the
    // sessions themselves are TheMedia()'s.
    bool combaseInstalled = true;               // false: a Windows before 8
    std::string combaseMissingFunction;         // a function that this combase.dll lacks
    bool mediaClassRegistered = true;           // false: before 10 1809, or Wine without a provider
    HRESULT apartmentAnswer = 0;                // RoInitialize's: 0, 1 (already in the MTA) or RPC_E_CHANGED_MODE
    std::vector<std::int32_t> apartmentsAsked;  // RoInitialize's argument, each time
    long combaseReferences = 0;                 // LoadLibraryExW's less FreeLibrary's
    long apartmentsEntered = 0;                 // successful RoInitialize calls less RoUninitialize's
    long liveStrings = 0;                       // made by WindowsCreateString and not yet deleted
    long combaseCallsOnTestThread = 0;          // any combase function called by the thread that calls the library
};

constexpr std::uint32_t pageSize = 4096;
// Where the kept playlist's player holds the text of its latest 211 or 212, and of 213 or 214.
constexpr std::uint32_t eightBitEntryTextAddress = 0x00460000;
constexpr std::uint32_t wideEntryTextAddress = 0x00470000;
// Maps the pages that count bytes at address need in the player's process (zero-filled) and writes them.
void PutPlayerMemory(std::uint32_t address, const void* bytes, std::size_t count);
void UnmapPlayerPage(std::uint32_t address);

World& TheWorld();
// With World::boxesHoldTheirThread: waits until a box holds its thread, then lets it go on.
void WaitForHeldBox();
void ReleaseHeldBox();
void Reset();  // a fresh world: no windows, no drives, nothing logged

HWND OpenWindow(const std::string& className, const std::string& title, bool visible);
HWND StartPlayer(const std::string& title = "1. Artist - Song - Winamp", bool visible = true);
// The player's program at path, registered under the machine's App Paths key as its installer does.
constexpr char installedPlayerPath[] = "C:\\Program Files\\Winamp\\winamp.exe";
constexpr char appPathsKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\winamp.exe";
void InstallPlayer(const std::string& path = installedPlayerPath);
// A player whose window is a Unicode window with this title.
HWND StartUnicodePlayer(const std::u16string& title);
void ClosePlayer();  // closes every open player window
Window* FindOpenWindow(HWND handle);

void Answer(LPARAM requestCode, WPARAM argument, LRESULT answer);

// The ANSI code page's text for wide, as the system converts it ('?' for what the
// code page lacks), and back.
std::string ToAnsi(const std::u16string& wide);
std::u16string FromAnsi(const std::string& ansi);
std::string ToUtf8(const std::u16string& wide);

std::string FormatLog(const std::vector<LogRow>& rows);

// FILETIME ticks (100 ns since 1601) of the world's clock at 0: 2026-01-01 00:00 UTC.
constexpr std::int64_t worldStartFileTime = 134116992000000000;
std::int64_t NowFileTime();

// Lets every simulated thread but the caller's run to its end, the clock going on as
// it must (a worker that stops when idle stops at once); then joins them. Reset does
// this first.
void FinishThreads();
// The calling simulated thread's number: 0 for the test's own, in the order they started.
std::size_t CurrentThreadIndex();

// The media sessions that the simulated combase.dll activates; fresh with each Reset.
FakeMediaWorld& TheMedia();
void ResetMedia();

// The test's own thread, which makes every window: GetWindowThreadProcessId gives its id
// for each, and GetCurrentThreadId on it. Simulated threads have ids of their own.
constexpr DWORD testThreadId = 0x77;

// Between the files of the simulated platform.
bool Faulted(Call call);                   // counts the call and tells whether a fault is to be injected into it
bool CloseSimulatedHandle(HANDLE handle);  // a thread's or event's; false for any other
HMODULE LibraryModule();
bool OnTestThread();
// A thread of the system's own (one that completes a WinRT operation): not counted
// among the threads that the library starts, and with no handle.
void StartSystemThread(LPTHREAD_START_ROUTINE start, void* parameter);

}  // namespace sim
