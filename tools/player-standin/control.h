// The stand-in's control channel, shared by the stand-in and whoever drives it.
//
// A control command is a WM_COPYDATA message to the stand-in's window whose
// dwData is standinControlTag and whose bytes are one command text (no terminator
// needed). The stand-in answers 1 when it understood and carried out the command,
// 0 otherwise. Control messages never appear in the player log.
//
//   title TEXT               set the window title to TEXT (the rest of the text, maybe empty),
//                            its bytes read in the stand-in's ANSI code page
//   title-utf8 TEXT          the same with TEXT in UTF-8, so any Unicode title; 0 when
//                            TEXT is not valid UTF-8
//   hang MS                  answer this command, then answer nothing at all (player
//                            messages, control commands) for MS milliseconds, as a hung
//                            player does
//   slow MS                  handle each player message (not control commands) only after
//                            MS milliseconds, as a slow player that answers late; 0 ends it
//   answer CODE ARG VALUE    answer player request CODE with wParam ARG by VALUE
//   default VALUE            answer every request not in the table by VALUE (starts at 0)
//   forget                   empty the answer table (the default stays)
//   clear                    empty the player log
//   close-after N            destroy the window once N more player messages are handled,
//                            as a player that the user closes at that moment (0: never)
//   quit                     destroy the window and end the program
//
// The realistic mode also takes the real player's two title options:
//
//   numbering on|off         "N. " in front of the title (on at start)
//   scrolling on|off         the title scrolls every 200 ms (off at start)
//   dialogs MS               its dialogs close themselves after MS ms (1000 at start)
//   effects on|off           off: it answers and changes its state as ever, but holds no
//                            sender through a fade or a dialog, opens no window, and
//                            neither closes nor restarts (on at start)
//   playlist N [TITLE]       the playlist becomes N entries "Entry 00001 - Filler" and so
//                            on, the last titled TITLE (UTF-8) when given
//
// Numbers are decimal, optionally negative, taken as 32-bit values.
#pragma once

#include <windows.h>

#include <cstring>

constexpr ULONG_PTR standinControlTag = 0x54425354;  // "TBST"

inline bool SendStandinControl(HWND standin, const char* command) {
    COPYDATASTRUCT data;
    data.dwData = standinControlTag;
    data.cbData = static_cast<DWORD>(std::strlen(command));
    data.lpData = const_cast<char*>(command);
    return SendMessageA(standin, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)) == 1;
}
