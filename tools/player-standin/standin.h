// The player stand-in: what its modes share.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct RequestAnswer {
    std::uint32_t code;      // lParam of the WM_USER request
    std::uint32_t argument;  // its wParam
    std::int32_t value;
};

struct StandinState {
    std::vector<RequestAnswer> answers;
    std::int32_t defaultAnswer = 0;
    std::uint32_t closeAfterMessages = 0;  // 0: stays open
    std::uint32_t answerDelayMs = 0;       // each player message waits this long first
    // Set before the window is destroyed when a new one is to come up this long
    // after, as on the player's restart; 0: the program ends with its window.
    std::uint32_t reopenAfterMs = 0;
    std::string logPath;
    std::FILE* log = nullptr;
};

// Text in one code page to UTF-16. Strictly: false, and nothing converted, when the
// text is not valid in that code page (CP_ACP converts every byte, so never fails).
bool WidenStrictly(const std::string& text, UINT codePage, std::wstring& wide);
std::wstring Widen(const std::string& text, UINT codePage);
// UTF-16 to one code page; characters that it lacks become its default character.
std::string Narrow(const std::wstring& wide, UINT codePage);

// How a mode answers the player's two kinds of message. The stand-in logs each
// message before it hands it over, whatever the mode.
struct PlayerBehaviour {
    const char* mode;
    LRESULT (*answerRequest)(StandinState& state, HWND window, WPARAM argument, LPARAM code);
    void (*handleCommand)(StandinState& state, HWND window, WPARAM commandId);
    const char* windowClass;  // the class that the mode registers
    // Runs for each window once it exists (a restart makes a new one), before any
    // message is handled; may be null.
    void (*start)(StandinState& state, HWND window);
    // A control command that only this mode knows; false when it does not know it
    // either. May be null.
    bool (*control)(StandinState& state, HWND window, const std::string& verb, const std::string& rest);
    // A WM_COPYDATA that is no control command: its answer. May be null (answers 0, as
    // the real player does to a kind it does not know).
    LRESULT (*copyData)(StandinState& state, HWND window, const COPYDATASTRUCT* data);
};

// Answers from the table that the control channel fills, and acts on no command.
extern const PlayerBehaviour scriptedBehaviour;
// Behaves as the real player does, with a built-in playlist (realistic.h).
extern const PlayerBehaviour realisticBehaviour;
// Another player's Winamp-compatibility component, faults and all (emulator.h).
extern const PlayerBehaviour emulatorBehaviour;
