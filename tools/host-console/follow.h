// --follow: the now-playing line at once and then each time it changes, printed or
// written to a file, through the DLL's procedures as a host calls them.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

struct FollowOptions {
    std::string templateText;  // in UTF-8, as given
    std::string writePath, historyPath, selectList;
    bool write = false, history = false, select = false;
};

struct FollowHost {
    HMODULE library;
    std::size_t capacity;
    // The text a procedure wrote, as the host reads it; and text for the DLL as the host passes it.
    std::wstring (*readAsHost)(const char* text);
    std::string (*hostText)(const std::string& utf8);
};

// Runs until Ctrl+C, or the end of standard input when it is a pipe; the exit status.
int Follow(const FollowHost& host, const FollowOptions& options);
