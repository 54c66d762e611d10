// The texts of the library's boxes, as the user must read them word for word; both
// suites check the boxes against these.
#pragma once

inline constexpr char notRunningText[] =
    "Can't find the WinAmp window. WinAmp is obviously not running. \n\n"
    "Please use the OpenWinAmp function or open WinAmp manually";
inline constexpr char launchFailureText[] =
    "Cannot open WinAmp. This is probably because it is not a registered executable and Orrin has been "
    "lazy and won't search for it or call GetLastError() and show you a usefull error message. Orrin was "
    "even too lazy to do a proper escape sequence at the start of this string so he put cannot instead of "
    "can't. Lazy fucker.\n\nRun WinAmp manually.";
inline constexpr char rawCommandText[] = "You have to actually give a raw command you fool. :)";
