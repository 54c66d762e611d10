/*
 * tinderbolt.h: the procedures of Tinderbolt.dll, for C and C++ programs that link
 * with its import library (libTinderbolt.dll.a for mingw, Tinderbolt.lib for
 * MSVC-style linkers) or load it themselves.
 *
 * Every procedure but LoadDll takes the six arguments of a chat client's script
 * engine and returns one of the three result codes below. Only the owner window (the
 * owner of any message box) and the data buffer are read; pass 0 for the others. The
 * data buffer carries the call's input text and receives its output text: give it at
 * least TINDERBOLT_DATA_CAPACITY bytes, or make the load handshake first and give it
 * what the handshake states. Texts are 8-bit, in the ANSI code page unless the
 * handshake asks for UTF-8. What each procedure does is in procedures.md.
 *
 * Copyright (c) 2026 The Tinderbolt developers. MIT license (see LICENSE).
 */
#ifndef TINDERBOLT_H
#define TINDERBOLT_H

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

/* What to do with the data buffer once a procedure returns. */
#define TINDERBOLT_CONTINUE 1     /* nothing: the buffer is exactly as it was */
#define TINDERBOLT_RUN_COMMAND 2  /* run the buffer's text as a command line ("/say ...") */
#define TINDERBOLT_RETURN_VALUE 3 /* the buffer's text is the call's value */

/* The data buffer that a caller without the load handshake must give, in bytes. */
#define TINDERBOLT_DATA_CAPACITY 900

#ifndef TINDERBOLT_API
#define TINDERBOLT_API __declspec(dllimport)
#endif

/* The six arguments of every procedure but LoadDll. */
#define TINDERBOLT_ARGUMENTS                                                                  \
    HWND ownerWindow, UINT_PTR unused2, char *dataBuffer, UINT_PTR unused4, UINT_PTR unused5, \
        UINT_PTR unused6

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

TINDERBOLT_API void WINAPI LoadDll(LOADINFO *loadInfo); /* 43 */

/* Ordinals 1 to 42 */
TINDERBOLT_API int WINAPI About(TINDERBOLT_ARGUMENTS);
TINDERBOLT_API int WINAPI OpenWinAmp(TINDERBOLT_ARGUMENTS);
TINDERBOLT_API int WINAPI Play(TINDERBOLT_ARGUMENTS);
TINDERBOLT_API int WINAPI Stop(TINDERBOLT_ARGUMENTS);
TINDERBOLT_API int WINAPI Pause(TINDERBOLT_ARGUMENTS);
TINDERBOLT_API int WINAPI Prev(TINDERBOLT_ARGUMENTS);
TINDERBOLT_API int WINAPI Next(TINDERBOLT_ARGUMENTS);
TINDERBOLT_API int WINAPI VolUp(TINDERBOLT_ARGUMENTS);
TINDERBOLT_API int WINAPI VolDown(TINDERBOLT_ARGUMENTS);
TINDERBOLT_API int WINAPI FastForward(TINDERBOLT_ARGUMENTS);
TINDERBOLT_API int WINAPI Rewind(TINDERBOLT_ARGUMENTS);
TINDERBOLT_API int WINAPI FadeAndStop(TINDERBOLT_ARGUMENTS);
TINDERBOLT_API int WINAPI PlayCD(TINDERBOLT_ARGUMENTS);
TINDERBOLT_API int WINAPI GetPlayStatus(TINDERBOLT_ARGUMENTS);
TINDERBOLT_API int WINAPI Restart(TINDERBOLT_ARGUMENTS);
TINDERBOLT_API int WINAPI GetNumTracks(TINDERBOLT_ARGUMENTS);
TINDERBOLT_API int WINAPI SetVolume(TINDERBOLT_ARGUMENTS);
TINDERBOLT_API int WINAPI SetPanning(TINDERBOLT_ARGUMENTS);
TINDERBOLT_API int WINAPI PlayTrack(TINDERBOLT_ARGUMENTS);
TINDERBOLT_API int WINAPI ShuffleOn(TINDERBOLT_ARGUMENTS);
TINDERBOLT_API int WINAPI ShuffleOff(TINDERBOLT_ARGUMENTS);
TINDERBOLT_API int WINAPI RepeatOn(TINDERBOLT_ARGUMENTS);
TINDERBOLT_API int WINAPI RepeatOff(TINDERBOLT_ARGUMENTS);
TINDERBOLT_API int WINAPI CloseWinAmp(TINDERBOLT_ARGUMENTS);
TINDERBOLT_API int WINAPI RawCommand(TINDERBOLT_ARGUMENTS);
TINDERBOLT_API int WINAPI OpenLocation(TINDERBOLT_ARGUMENTS);
TINDERBOLT_API int WINAPI GetWinAmpVersion(TINDERBOLT_ARGUMENTS);
TINDERBOLT_API int WINAPI GetTrackName(TINDERBOLT_ARGUMENTS);
TINDERBOLT_API int WINAPI GetTinderboltVersion(TINDERBOLT_ARGUMENTS);
TINDERBOLT_API int WINAPI Show(TINDERBOLT_ARGUMENTS);
TINDERBOLT_API int WINAPI Hide(TINDERBOLT_ARGUMENTS);
TINDERBOLT_API int WINAPI GetTrackNumber(TINDERBOLT_ARGUMENTS);
TINDERBOLT_API int WINAPI GetTrackLength(TINDERBOLT_ARGUMENTS);
TINDERBOLT_API int WINAPI GetTrackPos(TINDERBOLT_ARGUMENTS);
TINDERBOLT_API int WINAPI GetIPAddress(TINDERBOLT_ARGUMENTS);
TINDERBOLT_API int WINAPI Test(TINDERBOLT_ARGUMENTS);
TINDERBOLT_API int WINAPI OpenJumpToFile(TINDERBOLT_ARGUMENTS);
TINDERBOLT_API int WINAPI OpenJumpToTime(TINDERBOLT_ARGUMENTS);
TINDERBOLT_API int WINAPI OpenSkinSelector(TINDERBOLT_ARGUMENTS);
TINDERBOLT_API int WINAPI GetSampleRate(TINDERBOLT_ARGUMENTS);
TINDERBOLT_API int WINAPI GetBitRate(TINDERBOLT_ARGUMENTS);
TINDERBOLT_API int WINAPI GetNumChannels(TINDERBOLT_ARGUMENTS);

/*
 * Ordinals 44 to 53: the quiet procedures. They never show a message box and wait at
 * most about 2 seconds for the player; with no player, or one that does not answer,
 * they return TINDERBOLT_RETURN_VALUE with the empty text (IsPlayerRunning: "0").
 */
TINDERBOLT_API int WINAPI IsPlayerRunning(TINDERBOLT_ARGUMENTS);
TINDERBOLT_API int WINAPI GetVolume(TINDERBOLT_ARGUMENTS);
TINDERBOLT_API int WINAPI GetPanning(TINDERBOLT_ARGUMENTS);
TINDERBOLT_API int WINAPI GetShuffle(TINDERBOLT_ARGUMENTS);
TINDERBOLT_API int WINAPI GetRepeat(TINDERBOLT_ARGUMENTS);
TINDERBOLT_API int WINAPI GetTrackPosMs(TINDERBOLT_ARGUMENTS);
TINDERBOLT_API int WINAPI GetTrackLengthMs(TINDERBOLT_ARGUMENTS);
TINDERBOLT_API int WINAPI SeekTo(TINDERBOLT_ARGUMENTS);
TINDERBOLT_API int WINAPI GetPlayingTitle(TINDERBOLT_ARGUMENTS);
TINDERBOLT_API int WINAPI GetPlayingFile(TINDERBOLT_ARGUMENTS);

/*
 * Ordinals 55 to 70: the system's media sessions (Windows 10 1809 and later), from any
 * player that publishes one. Quiet as the procedures above: no box, at most about 2
 * seconds; where media sessions are unavailable, with no session, or after a time-out,
 * TINDERBOLT_RETURN_VALUE with the empty text. The controls give "1" (the app accepted)
 * or "0" (it refused).
 */
TINDERBOLT_API int WINAPI GetMediaApp(TINDERBOLT_ARGUMENTS);
TINDERBOLT_API int WINAPI GetMediaStatus(TINDERBOLT_ARGUMENTS);
TINDERBOLT_API int WINAPI GetMediaTitle(TINDERBOLT_ARGUMENTS);
TINDERBOLT_API int WINAPI GetMediaArtist(TINDERBOLT_ARGUMENTS);
TINDERBOLT_API int WINAPI GetMediaAlbum(TINDERBOLT_ARGUMENTS);
TINDERBOLT_API int WINAPI GetMediaPosMs(TINDERBOLT_ARGUMENTS);
TINDERBOLT_API int WINAPI GetMediaLengthMs(TINDERBOLT_ARGUMENTS);
TINDERBOLT_API int WINAPI GetMediaSessions(TINDERBOLT_ARGUMENTS);
TINDERBOLT_API int WINAPI SelectMediaApp(TINDERBOLT_ARGUMENTS);
TINDERBOLT_API int WINAPI MediaPlay(TINDERBOLT_ARGUMENTS);
TINDERBOLT_API int WINAPI MediaPause(TINDERBOLT_ARGUMENTS);
TINDERBOLT_API int WINAPI MediaPlayPause(TINDERBOLT_ARGUMENTS);
TINDERBOLT_API int WINAPI MediaStop(TINDERBOLT_ARGUMENTS);
TINDERBOLT_API int WINAPI MediaNext(TINDERBOLT_ARGUMENTS);
TINDERBOLT_API int WINAPI MediaPrev(TINDERBOLT_ARGUMENTS);
TINDERBOLT_API int WINAPI MediaSeekTo(TINDERBOLT_ARGUMENTS);

#ifdef __cplusplus
}
#endif

#endif /* TINDERBOLT_H */
