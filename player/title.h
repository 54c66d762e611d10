// The track-title rule, shared by GetTrackName, GetPlayingTitle and whoever checks it on
// arbitrary titles.
#pragma once

#include "player/link.h"

#include <cstddef>

// The window title is read into this many bytes: at most 2047 characters and a zero byte.
constexpr int windowTitleCapacity = 2048;

extern const char trackTitleSuffix[];

// Cuts windowTitle at its first " - Winamp" and gives the title that starts two
// characters after the first "." of what remains (all of it when there is no ".").
// The result always points into windowTitle, at or before its terminator.
const char* TrackTitleFromWindowTitle(char* windowTitle);

// The same rule on a Unicode window title: cuts windowTitle and gives where the track
// title starts and how many units it has.
const WCHAR* TrackTitleFromWideTitle(WCHAR* windowTitle, std::size_t* units);
