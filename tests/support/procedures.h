// Every exported procedure's facts, one row each: what it sends to the player, whether
// it looks the player up, whether it reads or writes the host's data buffer, and what
// it returns. Written out from the player's interface and the host's contract, never
// taken from the library's own enums or tables, so that a wrong ordinal, command id or
// request code in the library shows as a mismatch. The native suite, the fault matrix,
// the Wine suite, the soak, the export checks of the DLL file and both benchmarks take
// their rows from here.
//
// Adding a procedure: its row here, its entry P(ordinal, Name) in the export list of
// include/tinderbolt.h (the build makes both definition files from that list), its
// definition with the six arguments spelled out (int WINAPI Name(HWND ownerWindow, ...),
// which the compiler checks against the header), its entry in docs/procedures.md, and
// its own behaviour tests. One that
// writes a text also needs its longest output (fault_matrix_test.cpp), its soak text
// (wine/soak_test.cpp) and, unless it is quiet, its text for answers of 0
// (wine/player_test.cpp); the suites say so when one is missing.
//
// Plain data with no header of either platform, so that every suite can include it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace procedures {

// The host's result codes, as numbers.
enum class Result : std::int32_t { Continue = 1, RunCommand = 2, ReturnValue = 3 };

enum class Message : std::uint8_t {
    None,     // ends the list
    Command,  // WM_COMMAND, wParam = code
    Request,  // WM_USER, lParam = code, wParam = argument
};

// What the argument of a request is.
enum class Argument : std::uint8_t {
    Fixed,          // argument as given
    Number,         // the data text's number (leading blanks, a sign, digits; 0 when none)
    NumberLessOne,  // the same, less one, in 32-bit arithmetic
};

struct PlayerMessage {
    Message kind;
    std::uint32_t code;      // command id or request code
    std::uint32_t argument;  // the request's wParam when Fixed
    Argument from;
    int repeats;  // sent this many times in a row, each after a lookup of its own
};

// What a procedure does to the player's window besides sending messages: ShowWindow
// with SW_SHOWNORMAL or SW_HIDE, or GetWindowTextA (W: GetWindowTextW) into a buffer of titleCapacity
// bytes (units).
enum class WindowCall : std::uint8_t { None, Show, Hide, ReadTitle, ReadWideTitle };
constexpr int showNormal = 1;
constexpr int hide = 0;
constexpr int titleCapacity = 2048;

struct Procedure {
    int ordinal;
    const char* name;
    bool looksUpPlayer;
    PlayerMessage sends[4];  // with the player running and every answer 0; ends at the first Message::None
    WindowCall window;
    int notRunningBoxes;      // boxes shown with no player running
    bool readsBuffer;         // takes a number from the data text
    bool writesBuffer;        // may leave a text in the buffer
    Result withPlayer;        // with the player running and everything working
    Result withoutPlayer;     // with no player running (and no media session), everything else working
    int argumentBytes = 24;   // removed from the stack on return; 24 is the host's six-argument frame
    bool failureBox = false;  // a failure of its own (not the player's absence) ends in a box and Continue
    bool oneLookup = false;   // one lookup for the whole call, not one before each message
};

constexpr int hostFrameBytes = 24;

// The host's six-argument procedures; the others (the load handshake) have their own callers.
constexpr bool TakesHostFrame(const Procedure& p) {
    return p.argumentBytes == hostFrameBytes;
}

// A message as the player receives it: a command id (Message::Command), or a request
// code and its argument (Message::Request).
struct ReceivedMessage {
    Message kind;
    std::uint32_t code;
    std::uint32_t argument;
};

// The messages that a row's procedure sends to a player that stays, in order, each
// repeat written out, from the row alone; number is the data text's number, for the
// rows that read one. Both suites expand a row into their own log rows from this.
inline std::vector<ReceivedMessage> MessagesSent(const Procedure& row, std::int32_t number = 0) {
    std::vector<ReceivedMessage> messages;
    for (const PlayerMessage& sent : row.sends) {
        if (sent.kind == Message::None) break;
        std::uint32_t value = sent.argument;
        if (sent.from == Argument::Number) value = static_cast<std::uint32_t>(number);
        if (sent.from == Argument::NumberLessOne) value = static_cast<std::uint32_t>(number) - 1u;
        ReceivedMessage message = sent.kind == Message::Command
                                      ? ReceivedMessage{sent.kind, sent.from == Argument::Fixed ? sent.code : value, 0}
                                      : ReceivedMessage{sent.kind, sent.code, value};
        messages.insert(messages.end(), static_cast<std::size_t>(sent.repeats), message);
    }
    return messages;
}

constexpr std::uint32_t NoArgument = 0;
// wParam -666 (as 32 bits) asks requests 122 and 123 for the current value.
constexpr std::uint32_t CurrentValue = 0xFFFFFD66;

constexpr PlayerMessage CommandSent(std::uint32_t id, int repeats = 1) {
    return {Message::Command, id, NoArgument, Argument::Fixed, repeats};
}
constexpr PlayerMessage RequestSent(std::uint32_t code, std::uint32_t argument) {
    return {Message::Request, code, argument, Argument::Fixed, 1};
}
constexpr PlayerMessage RequestOfNumber(std::uint32_t code, Argument from = Argument::Number) {
    return {Message::Request, code, NoArgument, from, 1};
}
constexpr PlayerMessage Nothing{Message::None, 0, 0, Argument::Fixed, 0};

constexpr Result Continue = Result::Continue;
constexpr Result RunCommand = Result::RunCommand;
constexpr Result ReturnValue = Result::ReturnValue;
constexpr WindowCall NoWindowCall = WindowCall::None;

// clang-format off
inline constexpr Procedure all[] = {
//   #   name                   lookup  sends                                                   window                 boxes  reads  writes with player   without player  bytes failure box
    {1,  "About",                false, {Nothing},                                              NoWindowCall,          0,     false, true,  RunCommand,  RunCommand},
    {2,  "OpenWinAmp",           false, {Nothing},                                              NoWindowCall,          0,     false, false, Continue,    Continue,    24, true},
    {3,  "Play",                 true,  {CommandSent(40045)},                                   NoWindowCall,          1,     false, false, Continue,    Continue},
    {4,  "Stop",                 true,  {CommandSent(40047)},                                   NoWindowCall,          1,     false, false, Continue,    Continue},
    {5,  "Pause",                true,  {CommandSent(40046)},                                   NoWindowCall,          1,     false, false, Continue,    Continue},
    {6,  "Prev",                 true,  {CommandSent(40044)},                                   NoWindowCall,          1,     false, false, Continue,    Continue},
    {7,  "Next",                 true,  {CommandSent(40048)},                                   NoWindowCall,          1,     false, false, Continue,    Continue},
    {8,  "VolUp",                true,  {CommandSent(40058, 5)},                                NoWindowCall,          5,     false, false, Continue,    Continue},
    {9,  "VolDown",              true,  {CommandSent(40059, 5)},                                NoWindowCall,          5,     false, false, Continue,    Continue},
    {10, "FastForward",          true,  {CommandSent(40148, 2)},                                NoWindowCall,          2,     false, false, Continue,    Continue},
    {11, "Rewind",               true,  {CommandSent(40144, 2)},                                NoWindowCall,          2,     false, false, Continue,    Continue},
    {12, "FadeAndStop",          true,  {CommandSent(40147)},                                   NoWindowCall,          1,     false, false, Continue,    Continue},
    {13, "PlayCD",               true,  {CommandSent(40323)},                                   NoWindowCall,          1,     false, false, Continue,    Continue},
    {14, "GetPlayStatus",        true,  {RequestSent(104, 0)},                                  NoWindowCall,          1,     false, true,  ReturnValue, Continue},
    {15, "Restart",              true,  {RequestSent(135, 0)},                                  NoWindowCall,          1,     false, false, Continue,    Continue},
    {16, "GetNumTracks",         true,  {RequestSent(124, 0)},                                  NoWindowCall,          1,     false, true,  ReturnValue, Continue},
    {17, "SetVolume",            true,  {RequestOfNumber(122)},                                 NoWindowCall,          1,     true,  false, Continue,    Continue},
    {18, "SetPanning",           true,  {RequestOfNumber(123)},                                 NoWindowCall,          1,     true,  false, Continue,    Continue},
    {19, "PlayTrack",            true,  {RequestOfNumber(121, Argument::NumberLessOne), CommandSent(40045)},
                                                                                                NoWindowCall,          1,     true,  false, Continue,    Continue},
    {20, "ShuffleOn",            true,  {RequestSent(252, 1)},                                  NoWindowCall,          1,     false, false, Continue,    Continue},
    {21, "ShuffleOff",           true,  {RequestSent(252, 0)},                                  NoWindowCall,          1,     false, false, Continue,    Continue},
    {22, "RepeatOn",             true,  {RequestSent(253, 1)},                                  NoWindowCall,          1,     false, false, Continue,    Continue},
    {23, "RepeatOff",            true,  {RequestSent(253, 0)},                                  NoWindowCall,          1,     false, false, Continue,    Continue},
    {24, "CloseWinAmp",          true,  {CommandSent(40001)},                                   NoWindowCall,          1,     false, false, Continue,    Continue},
    // The command id is the data text's number; with no number there is no lookup, only a box.
    {25, "RawCommand",           true,  {{Message::Command, 0, NoArgument, Argument::Number, 1}},
                                                                                                NoWindowCall,          1,     true,  false, Continue,    Continue,    24, true},
    {26, "OpenLocation",         true,  {CommandSent(40155)},                                   NoWindowCall,          1,     false, false, Continue,    Continue},
    {27, "GetWinAmpVersion",     true,  {RequestSent(0, 0)},                                    NoWindowCall,          1,     false, true,  ReturnValue, Continue},
    {28, "GetTrackName",         true,  {Nothing},                                              WindowCall::ReadTitle, 1,     false, true,  ReturnValue, Continue,    24, true},
    {29, "GetTinderboltVersion", false, {Nothing},                                              NoWindowCall,          0,     false, true,  ReturnValue, ReturnValue},
    {30, "Show",                 true,  {Nothing},                                              WindowCall::Show,      1,     false, false, Continue,    Continue},
    {31, "Hide",                 true,  {Nothing},                                              WindowCall::Hide,      1,     false, false, Continue,    Continue},
    {32, "GetTrackNumber",       true,  {RequestSent(125, 0)},                                  NoWindowCall,          1,     false, true,  ReturnValue, Continue},
    {33, "GetTrackLength",       true,  {RequestSent(105, 1)},                                  NoWindowCall,          1,     false, true,  ReturnValue, Continue},
    {34, "GetTrackPos",          true,  {RequestSent(105, 0)},                                  NoWindowCall,          1,     false, true,  ReturnValue, Continue},
    {35, "GetIPAddress",         false, {Nothing},                                              NoWindowCall,          0,     false, true,  ReturnValue, ReturnValue, 24, true},
    {36, "Test",                 false, {Nothing},                                              NoWindowCall,          0,     false, true,  RunCommand,  RunCommand},
    {37, "OpenJumpToFile",       true,  {CommandSent(40194)},                                   NoWindowCall,          1,     false, false, Continue,    Continue},
    {38, "OpenJumpToTime",       true,  {CommandSent(40193)},                                   NoWindowCall,          1,     false, false, Continue,    Continue},
    {39, "OpenSkinSelector",     true,  {CommandSent(40219)},                                   NoWindowCall,          1,     false, false, Continue,    Continue},
    {40, "GetSampleRate",        true,  {RequestSent(126, 0)},                                  NoWindowCall,          1,     false, true,  ReturnValue, Continue},
    {41, "GetBitRate",           true,  {RequestSent(126, 1)},                                  NoWindowCall,          1,     false, true,  ReturnValue, Continue},
    {42, "GetNumChannels",       true,  {RequestSent(126, 2)},                                  NoWindowCall,          1,     false, true,  ReturnValue, Continue},
    // The host's load handshake: one pointer, no result (the two results are never read). Not one of the
    // host's six-argument procedures, so whatever calls those passes it by.
    {43, "LoadDll",              false, {Nothing},                                              NoWindowCall,          0,     false, false, Continue,    Continue,    4},
    // The quiet procedures: no box, an empty text (IsPlayerRunning: 0) without a player.
    {44, "IsPlayerRunning",      true,  {Nothing},                                              NoWindowCall,          0,     false, true,  ReturnValue, ReturnValue},
    {45, "GetVolume",            true,  {RequestSent(122, CurrentValue)},                       NoWindowCall,          0,     false, true,  ReturnValue, ReturnValue},
    {46, "GetPanning",           true,  {RequestSent(123, CurrentValue)},                       NoWindowCall,          0,     false, true,  ReturnValue, ReturnValue},
    {47, "GetShuffle",           true,  {RequestSent(250, 0)},                                  NoWindowCall,          0,     false, true,  ReturnValue, ReturnValue},
    {48, "GetRepeat",            true,  {RequestSent(251, 0)},                                  NoWindowCall,          0,     false, true,  ReturnValue, ReturnValue},
    {49, "GetTrackPosMs",        true,  {RequestSent(105, 0)},                                  NoWindowCall,          0,     false, true,  ReturnValue, ReturnValue},
    // Version 0 is below 0x5000: the length in seconds.
    {50, "GetTrackLengthMs",     true,  {RequestSent(0, 0), RequestSent(105, 1)},               NoWindowCall,          0,     false, true,  ReturnValue, ReturnValue},
    {51, "SeekTo",               true,  {RequestOfNumber(106)},                                 NoWindowCall,          0,     true,  true,  ReturnValue, ReturnValue},
    // No address (0) for the playing text (asked only from version 0x5050), for the entry's UTF-16 text, nor
    // for its 8-bit one; the title then comes from the window title, read as UTF-16.
    {52, "GetPlayingTitle",      true,  {RequestSent(0, 0), RequestSent(125, 0), RequestSent(213, 0), RequestSent(212, 0)},
                                                                                                WindowCall::ReadWideTitle, 0, false, true, ReturnValue, ReturnValue},
    {53, "GetPlayingFile",       true,  {RequestSent(0, 0), RequestSent(125, 0), RequestSent(214, 0), RequestSent(211, 0)},
                                                                                                NoWindowCall,          0,     false, true,  ReturnValue, ReturnValue},
    // The host asks before it unloads the library: one int, answered 1 (let go) or 0 (kept). Like
    // LoadDll, not one of the six-argument procedures.
    {54, "UnloadDll",            false, {Nothing},                                              NoWindowCall,          0,     false, false, Continue,    Continue,    4},
    // The system's media sessions: no player, no box; the empty text where there are none.
    {55, "GetMediaApp",          false, {Nothing},                                              NoWindowCall,          0,     false, true,  ReturnValue, ReturnValue},
    {56, "GetMediaStatus",       false, {Nothing},                                              NoWindowCall,          0,     false, true,  ReturnValue, ReturnValue},
    {57, "GetMediaTitle",        false, {Nothing},                                              NoWindowCall,          0,     false, true,  ReturnValue, ReturnValue},
    {58, "GetMediaArtist",       false, {Nothing},                                              NoWindowCall,          0,     false, true,  ReturnValue, ReturnValue},
    {59, "GetMediaAlbum",        false, {Nothing},                                              NoWindowCall,          0,     false, true,  ReturnValue, ReturnValue},
    {60, "GetMediaPosMs",        false, {Nothing},                                              NoWindowCall,          0,     false, true,  ReturnValue, ReturnValue},
    {61, "GetMediaLengthMs",     false, {Nothing},                                              NoWindowCall,          0,     false, true,  ReturnValue, ReturnValue},
    {62, "GetMediaSessions",     false, {Nothing},                                              NoWindowCall,          0,     false, true,  ReturnValue, ReturnValue},
    {63, "SelectMediaApp",       false, {Nothing},                                              NoWindowCall,          0,     true,  true,  ReturnValue, ReturnValue},
    {64, "MediaPlay",            false, {Nothing},                                              NoWindowCall,          0,     false, true,  ReturnValue, ReturnValue},
    {65, "MediaPause",           false, {Nothing},                                              NoWindowCall,          0,     false, true,  ReturnValue, ReturnValue},
    {66, "MediaPlayPause",       false, {Nothing},                                              NoWindowCall,          0,     false, true,  ReturnValue, ReturnValue},
    {67, "MediaStop",            false, {Nothing},                                              NoWindowCall,          0,     false, true,  ReturnValue, ReturnValue},
    {68, "MediaNext",            false, {Nothing},                                              NoWindowCall,          0,     false, true,  ReturnValue, ReturnValue},
    {69, "MediaPrev",            false, {Nothing},                                              NoWindowCall,          0,     false, true,  ReturnValue, ReturnValue},
    {70, "MediaSeekTo",          false, {Nothing},                                              NoWindowCall,          0,     true,  true,  ReturnValue, ReturnValue},
    // One lookup and the play status, which tells whether the player gives the line.
    {71, "NowPlaying",           true,  {RequestSent(104, 0)},                                  NoWindowCall,          0,     true,  true,  ReturnValue, ReturnValue, 24, false, true},
    // The playlist, quiet as well. With every answer 0: the entry's UTF-16 text is no address, the player
    // not the emulator, and its 8-bit text no address either; an empty playlist; a player older than 5.61 and
    // 5.25; and a rating or path (the quiet entry text) that is refused before anything is sent.
    {72, "GetPlaylistTitle",     true,  {RequestOfNumber(213, Argument::NumberLessOne), RequestSent(0xF00B, 0), RequestOfNumber(212, Argument::NumberLessOne)},
                                                                                                NoWindowCall,          0,     true,  true,  ReturnValue, ReturnValue},
    {73, "GetPlaylistFile",      true,  {RequestOfNumber(214, Argument::NumberLessOne), RequestSent(0xF00B, 0), RequestOfNumber(211, Argument::NumberLessOne)},
                                                                                                NoWindowCall,          0,     true,  true,  ReturnValue, ReturnValue},
    // One lookup for a search through the whole playlist.
    {74, "FindTrack",            true,  {RequestSent(124, 0)},                                  NoWindowCall,          0,     true,  true,  ReturnValue, ReturnValue, 24, false, true},
    {75, "GetNextTrack",         true,  {RequestSent(0, 0)},                                    NoWindowCall,          0,     false, true,  ReturnValue, ReturnValue},
    {76, "EnqueueFile",          true,  {Nothing},                                              NoWindowCall,          0,     true,  true,  ReturnValue, ReturnValue},
    {77, "GetRating",            true,  {RequestSent(640, 0)},                                  NoWindowCall,          0,     false, true,  ReturnValue, ReturnValue},
    {78, "SetRating",            true,  {Nothing},                                              NoWindowCall,          0,     true,  true,  ReturnValue, ReturnValue},
    {79, "GetSampleRateHz",      true,  {RequestSent(0, 0), RequestSent(126, 0)},               NoWindowCall,          0,     false, true,  ReturnValue, ReturnValue},
    {80, "FindTracks",           true,  {RequestSent(124, 0)},                                  NoWindowCall,          0,     true,  true,  ReturnValue, ReturnValue, 24, false, true},
    // NowPlaying's line when it changed: the same lookup and play status as NowPlaying.
    {81, "NowPlayingIfChanged",  true,  {RequestSent(104, 0)},                                  NoWindowCall,          0,     true,  true,  ReturnValue, ReturnValue, 24, false, true},
    // A wait runs only on a thread other than the owner window's, with parameters, and with
    // "SECONDS ALIAS": called as these suites call every procedure, it answers Continue at once,
    // asking nothing. Its command ("ALIAS $1-") comes only from a wait.
    {82, "WaitForChange",        false, {Nothing},                                              NoWindowCall,          0,     true,  true,  Continue,    Continue},
    {83, "StopWaiting",          false, {Nothing},                                              NoWindowCall,          0,     false, false, Continue,    Continue},
    {84, "FindBestTracks",       true,  {RequestSent(124, 0)},                                  NoWindowCall,          0,     true,  true,  ReturnValue, ReturnValue, 24, false, true},
};
// clang-format on

constexpr std::size_t count = sizeof all / sizeof all[0];

// Quiet procedures look the player up but show no box without it: each send waits
// about 2 s at most, and no player or no answer gives an empty text.
constexpr bool IsQuiet(const Procedure& p) {
    return p.looksUpPlayer && p.notRunningBoxes == 0;
}

inline std::vector<const Procedure*> QuietRows() {
    std::vector<const Procedure*> rows;
    for (const Procedure& p : all)
        if (IsQuiet(p)) rows.push_back(&p);
    return rows;
}

// The shortest time-out of a timed send: about 2 s, but the now-playing line gives the
// player's status 1 s, so that a player that gives none leaves a media session the rest.
constexpr unsigned ShortestTimeOutMs(const Procedure& p) {
    return p.ordinal == 71 || p.ordinal == 81 ? 1000 : 2000;
}

// The script's text for the quiet procedures that read a number, and that number.
constexpr char quietEntryText[] = "  30000 ms";
constexpr std::int32_t quietEntryNumber = 30000;

// The row of the procedure with this name, or null.
inline const Procedure* Named(const char* name) {
    for (const Procedure& p : all) {
        const char* a = p.name;
        const char* b = name;
        while (*a != '\0' && *a == *b) ++a, ++b;
        if (*a == *b) return &p;
    }
    return nullptr;
}

}  // namespace procedures
