// The track-title rule: what GetTrackName and GetPlayingTitle's last resort make of the
// player's window title.
#include "player/title.h"

#include "host/host_buffer.h"

#include <cstring>

const char trackTitleSuffix[] = " - Winamp";

const char* TrackTitleFromWindowTitle(char* windowTitle) {
    char* suffix = std::strstr(windowTitle, trackTitleSuffix);
    if (suffix != nullptr) *suffix = '\0';
    const char* dot = std::strchr(windowTitle, '.');
    if (dot == nullptr) return windowTitle;
    // The character after the "." is the blank of "12. "; a "." at the very end leaves nothing.
    return dot[1] == '\0' ? dot + 1 : dot + 2;
}

// The same rule on a Unicode title; the character skipped after the "." is a whole
// character, both halves of a surrogate pair. Gives the title's start and its units.
const WCHAR* TrackTitleFromWideTitle(WCHAR* windowTitle, std::size_t* units) {
    std::size_t length = 0;
    while (windowTitle[length] != 0) ++length;
    std::size_t suffixLength = std::strlen(trackTitleSuffix);
    for (std::size_t at = 0; at + suffixLength <= length; ++at) {
        std::size_t matched = 0;
        while (matched < suffixLength &&
               windowTitle[at + matched] == static_cast<unsigned char>(trackTitleSuffix[matched]))
            ++matched;
        if (matched == suffixLength) {
            length = at;
            break;
        }
    }
    windowTitle[length] = 0;
    std::size_t start = 0;
    while (start < length && windowTitle[start] != '.') ++start;
    if (start == length) start = 0;  // no ".": the whole title
    else if (start + 1 < length) {
        bool pair =
            IsHighSurrogate(windowTitle[start + 1]) && start + 2 < length && IsLowSurrogate(windowTitle[start + 2]);
        start += pair ? 3 : 2;
    } else {
        start = length;
    }
    *units = length - start;
    return windowTitle + start;
}
