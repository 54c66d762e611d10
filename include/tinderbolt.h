/*
 * tinderbolt.h: the procedures of Tinderbolt.dll, for C and C++ programs that link
 * with its import library (libTinderbolt.dll.a for mingw, Tinderbolt.lib for
 * MSVC-style linkers) or load it themselves.
 *
 * Every procedure but LoadDll and UnloadDll takes the six arguments of a chat client's
 * script engine and returns one of the three result codes below. Only the owner window
 * (the owner of any message box), the data buffer and nopause (TRUE: no message box)
 * are read; pass 0 for the others. The data buffer carries the call's input text and
 * receives its output text: give it at least TINDERBOLT_DATA_CAPACITY bytes, or make
 * the load handshake first and give it what the handshake states. Texts are 8-bit: in
 * UTF-8 for a host whose handshake states version 7.0 or later, in the ANSI code page
 * otherwise. What each procedure does is in procedures.md.
 *
 * A program that loads the DLL itself with GetProcAddress, or that has functions of its
 * own named like the procedures (Play, Stop, Test...), defines TINDERBOLT_NO_PROTOTYPES
 * before including this header: it then gets the types and the constants without the
 * declarations, and calls through TinderboltProcedure, TinderboltLoadDll and
 * TinderboltUnloadDll.
 *
 * Copyright (c) 2026 The Tinderbolt developers. MIT license (see LICENSE).
 */
/* A C header for C and C++ callers, laid out by hand (the export list above all, which
   the build reads). */
/* clang-format off */
#ifndef TINDERBOLT_H
#define TINDERBOLT_H

/* The library itself defines TINDERBOLT_API, over its own declarations of these types. */
#ifndef TINDERBOLT_API
#include <windows.h>
#define TINDERBOLT_API __declspec(dllimport)
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The version of the DLL that this header describes, as GetTinderboltVersion gives it. */
#define TINDERBOLT_VERSION_MAJOR 0
#define TINDERBOLT_VERSION_MINOR 4
#define TINDERBOLT_VERSION_PATCH 8
#define TINDERBOLT_VERSION_BUILD 61
#define TINDERBOLT_VERSION "0.4.8.61"

/* What to do with the data buffer once a procedure returns. */
#define TINDERBOLT_CONTINUE 1     /* nothing: the buffer is exactly as it was */
#define TINDERBOLT_RUN_COMMAND 2  /* run the buffer's text as a command line ("/say ...") */
#define TINDERBOLT_RETURN_VALUE 3 /* the buffer's text is the call's value */

/* The data buffer that a caller without the load handshake must give, in bytes. */
#define TINDERBOLT_DATA_CAPACITY 900

/* The six arguments of every procedure but LoadDll and UnloadDll. */
#define TINDERBOLT_ARGUMENTS                                                                \
    HWND ownerWindow, HWND activeWindow, char *dataBuffer, char *parameters, BOOL show, \
        BOOL nopause

/* A procedure found with GetProcAddress. */
typedef int(WINAPI *TinderboltProcedure)(TINDERBOLT_ARGUMENTS);

/*
 * The load handshake, which hosts make once right after loading the DLL. mVersion holds
 * the host's major version in its low word and the minor in its high word. Hosts before
 * 7.0 pass the first three fields only, before 7.51 the first four, before 7.64 the
 * first five; the DLL reads the fields that the stated version has and writes none.
 */
typedef struct LOADINFO {
    DWORD mVersion;
    HWND mHwnd;     /* the host's main window */
    BOOL mKeep;     /* the host's; the DLL leaves it as it is */
    BOOL mUnicode;  /* 7.0 and later; the DLL's texts stay 8-bit */
    DWORD mBeta;    /* 7.51 and later */
    DWORD mBytes;   /* 7.64 and later: the host's data buffer */
} LOADINFO;

/* LoadDll and UnloadDll found with GetProcAddress. */
typedef void(WINAPI *TinderboltLoadDll)(LOADINFO *loadInfo);
typedef int(WINAPI *TinderboltUnloadDll)(int mTimeout);

#ifndef TINDERBOLT_NO_PROTOTYPES
TINDERBOLT_API void WINAPI LoadDll(LOADINFO *loadInfo);
#endif

/*
 * Called by the host before it unloads the DLL. mTimeout: 0 when a script unloads it,
 * 1 when it has not been used for ten minutes, 2 when the host exits. Returns 1 to let
 * it go; for 1 it returns 0, keeping the DLL loaded, while one of its message boxes is
 * open or a call waits for the player or a change on another thread. With 0 and 2 it
 * ends every WaitForChange first.
 */
#ifndef TINDERBOLT_NO_PROTOTYPES
TINDERBOLT_API int WINAPI UnloadDll(int mTimeout);
#endif

/*
 * Every export at its ordinal: P(ordinal, name) for a procedure with the six arguments,
 * H(ordinal, name) for LoadDll and UnloadDll, declared above with their one argument.
 * The build makes the DLL's export table from this list. Ordinals 44 to 53 are the quiet procedures: they never show a message box
 * and wait at most about 2 seconds for the player; with no player, or one that does not
 * answer, they return TINDERBOLT_RETURN_VALUE with the empty text (IsPlayerRunning: "0").
 * Ordinals 55 to 70 read and control the system's media sessions (Windows 10 1809 and
 * later), whichever player publishes one; quiet in the same way, they give the empty
 * text where media sessions are unavailable, with no session or after a time-out. The
 * controls give "1" when the app accepted, "0" when it refused.
 *
 * Ordinal 71, NowPlaying, quiet as well: the data buffer's template ("" means
 * "{title} [{pos}/{len}]") with each {field} filled in from the player or a media
 * session; procedures.md lists the fields.
 *
 * Ordinals 72 to 80: the playlist, quiet as 44 to 53. Entries count from 1.
 * GetPlaylistTitle and GetPlaylistFile read an entry number ("" out of range);
 * FindTrack reads words and gives the entry whose title matches them best (case and
 * marks folded; each word whole, joined, by its beginning or one slip away, in any
 * order), from the one after the current, wrapping, within a rank: "" when every entry
 * was searched and none matches, "0" when the search stopped first (its time, about 2 s
 * on the host's thread and 60 s off it, or the player); FindTracks gives up to 10 such
 * entries, best first, separated by blanks; GetNextTrack gives the entry expected to play next;
 * EnqueueFile reads the full path of an existing file on a local drive and adds it to
 * the end of the playlist ("1" sent, "0" refused: never a URL, share, network drive,
 * folder or device); GetRating gives the current entry's rating 0-5 and SetRating sets
 * it ("1" sent, "0" outside 0-5); GetSampleRateHz gives the sample rate in Hz.
 *
 * Ordinals 81 to 83: the line when it changes. NowPlayingIfChanged is NowPlaying's
 * line when it differs from the last call's for the same template, leaving out
 * {pos}, {remain} and {percent}, else the empty text. WaitForChange reads
 * "SECONDS ALIAS [TEMPLATE]" and, called on a thread other than the owner window's,
 * waits until the line has changed and held for a second: it then returns
 * TINDERBOLT_RUN_COMMAND with "ALIAS $1-" in the data buffer and the line in
 * parameters (the fourth argument, of the data buffer's size); on its time-out, a
 * newer WaitForChange or StopWaiting it returns TINDERBOLT_CONTINUE. StopWaiting ends
 * every wait.
 *
 * Ordinal 84: FindBestTracks is FindTracks' search, giving only the entries of the
 * best rank, for a script that offers a choice.
 */
#define TINDERBOLT_EXPORTS(P, H)                                                           \
    P(1, About) P(2, OpenWinAmp) P(3, Play) P(4, Stop) P(5, Pause) P(6, Prev) P(7, Next)   \
    P(8, VolUp) P(9, VolDown) P(10, FastForward) P(11, Rewind) P(12, FadeAndStop)         \
    P(13, PlayCD) P(14, GetPlayStatus) P(15, Restart) P(16, GetNumTracks)                 \
    P(17, SetVolume) P(18, SetPanning) P(19, PlayTrack) P(20, ShuffleOn)                  \
    P(21, ShuffleOff) P(22, RepeatOn) P(23, RepeatOff) P(24, CloseWinAmp)                 \
    P(25, RawCommand) P(26, OpenLocation) P(27, GetWinAmpVersion) P(28, GetTrackName)     \
    P(29, GetTinderboltVersion) P(30, Show) P(31, Hide) P(32, GetTrackNumber)             \
    P(33, GetTrackLength) P(34, GetTrackPos) P(35, GetIPAddress) P(36, Test)              \
    P(37, OpenJumpToFile) P(38, OpenJumpToTime) P(39, OpenSkinSelector)                   \
    P(40, GetSampleRate) P(41, GetBitRate) P(42, GetNumChannels) H(43, LoadDll)           \
    P(44, IsPlayerRunning) P(45, GetVolume) P(46, GetPanning) P(47, GetShuffle)           \
    P(48, GetRepeat) P(49, GetTrackPosMs) P(50, GetTrackLengthMs) P(51, SeekTo)           \
    P(52, GetPlayingTitle) P(53, GetPlayingFile) H(54, UnloadDll) P(55, GetMediaApp)      \
    P(56, GetMediaStatus) P(57, GetMediaTitle) P(58, GetMediaArtist) P(59, GetMediaAlbum) \
    P(60, GetMediaPosMs) P(61, GetMediaLengthMs) P(62, GetMediaSessions)                  \
    P(63, SelectMediaApp)                                                                 \
    P(64, MediaPlay) P(65, MediaPause) P(66, MediaPlayPause) P(67, MediaStop)             \
    P(68, MediaNext) P(69, MediaPrev) P(70, MediaSeekTo)                                  \
    P(71, NowPlaying)                                                                     \
    P(72, GetPlaylistTitle) P(73, GetPlaylistFile) P(74, FindTrack) P(75, GetNextTrack)   \
    P(76, EnqueueFile) P(77, GetRating) P(78, SetRating) P(79, GetSampleRateHz)           \
    P(80, FindTracks) P(81, NowPlayingIfChanged) P(82, WaitForChange) P(83, StopWaiting)   \
    P(84, FindBestTracks)

#ifndef TINDERBOLT_NO_PROTOTYPES
#define TINDERBOLT_DECLARE_PROCEDURE(ordinal, name) TINDERBOLT_API int WINAPI name(TINDERBOLT_ARGUMENTS);
#define TINDERBOLT_DECLARED_ABOVE(ordinal, name)
TINDERBOLT_EXPORTS(TINDERBOLT_DECLARE_PROCEDURE, TINDERBOLT_DECLARED_ABOVE)
#undef TINDERBOLT_DECLARE_PROCEDURE
#undef TINDERBOLT_DECLARED_ABOVE
#endif

#ifdef __cplusplus
}
#endif

#endif /* TINDERBOLT_H */
