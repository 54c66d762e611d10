// The worked title examples: a window title, then the text that GetTrackName writes
// for it. Shared by the native suite and the Wine suite, which check the same rule
// on simulated and on real window titles.
#pragma once

struct TitleExample {
    const char* windowTitle;
    const char* trackTitle;
};

inline constexpr TitleExample titleExamples[] = {
    {"12. Artist - Song - Winamp", "Artist - Song"},
    {"Artist - Song - Winamp", "Artist - Song"},
    {"3. Dr. Fox - Tune - Winamp", "Dr. Fox - Tune"},
    {"Dr. Fox - Tune - Winamp", "Fox - Tune"},
    {"7. A - B - Winamp - Winamp", "A - B"},
    {"1. X - Winamp extra", "X"},
    {"12. Song - WINAMP", "Song - WINAMP"},
    {"Track 2.50", "0"},
    {"Song 1.0 - Winamp", ""},
    {" - Winamp", ""},
    {"", ""},
    {"Winamp 5.94", "4"},
    // The cut at " - Winamp" comes before the "." is looked for.
    {"Song - Winamp 5.9", "Song"},
    {"1. 100% %s %d - Winamp", "100% %s %d"},
    {"5. Caf\xE9 \xC0 l'\xE9t\xE9 - Winamp", "Caf\xE9 \xC0 l'\xE9t\xE9"},
    // The first "." as the last character: nothing after it is the title.
    {"Song 1. - Winamp", ""},
    {"Intro.", ""},
    {".", ""},
    {"Ends with a dot.", ""},
};
