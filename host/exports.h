// The 42 exported procedures, by ordinal. host/Tinderbolt.def gives the same names
// at the same ordinals to the linker; the export-table check holds the two together.
#pragma once

#include "host/frame.h"

#define TINDERBOLT_EXPORTS(X)                                                                  \
    X(1, About) X(2, OpenWinAmp) X(3, Play) X(4, Stop) X(5, Pause) X(6, Prev) X(7, Next)      \
    X(8, VolUp) X(9, VolDown) X(10, FastForward) X(11, Rewind) X(12, FadeAndStop)            \
    X(13, PlayCD) X(14, GetPlayStatus) X(15, Restart) X(16, GetNumTracks) X(17, SetVolume)   \
    X(18, SetPanning) X(19, PlayTrack) X(20, ShuffleOn) X(21, ShuffleOff) X(22, RepeatOn)    \
    X(23, RepeatOff) X(24, CloseWinAmp) X(25, RawCommand) X(26, OpenLocation)                \
    X(27, GetWinAmpVersion) X(28, GetTrackName) X(29, GetTinderboltVersion) X(30, Show)      \
    X(31, Hide) X(32, GetTrackNumber) X(33, GetTrackLength) X(34, GetTrackPos)               \
    X(35, GetIPAddress) X(36, Test) X(37, OpenJumpToFile) X(38, OpenJumpToTime)              \
    X(39, OpenSkinSelector) X(40, GetSampleRate) X(41, GetBitRate) X(42, GetNumChannels)      \
    X(44, IsPlayerRunning) X(45, GetVolume) X(46, GetPanning) X(47, GetShuffle)              \
    X(48, GetRepeat) X(49, GetTrackPosMs) X(50, GetTrackLengthMs) X(51, SeekTo)               \
    X(52, GetPlayingTitle) X(53, GetPlayingFile)                                              \
    X(55, GetMediaApp) X(56, GetMediaStatus) X(57, GetMediaTitle) X(58, GetMediaArtist)       \
    X(59, GetMediaAlbum) X(60, GetMediaPosMs) X(61, GetMediaLengthMs) X(62, GetMediaSessions) \
    X(63, SelectMediaApp) X(64, MediaPlay) X(65, MediaPause) X(66, MediaPlayPause)            \
    X(67, MediaStop) X(68, MediaNext) X(69, MediaPrev) X(70, MediaSeekTo)

#define DECLARE_TINDERBOLT_EXPORT(ordinal, name) TINDERBOLT_PROCEDURE(name);
TINDERBOLT_EXPORTS(DECLARE_TINDERBOLT_EXPORT)
#undef DECLARE_TINDERBOLT_EXPORT
