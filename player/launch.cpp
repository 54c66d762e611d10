// OpenWinAmp: the player's program found where its installer registers or puts it, and
// started by the shell.
#include "player/link.h"
#include "host/call_wait.h"

#include <cstring>

namespace {

// Where the player's installer registers it, under the current user and then the machine.
const char appPathsKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\winamp.exe";
// Where it installs itself by default, below a program-files folder.
const char installedPlayer[] = "\\Winamp\\winamp.exe";

// A drive's or a share's full path; anything else the shell would search for, in the
// current directory and along PATH among other places.
bool IsFullPath(const char* path) {
    bool driveLetter = (path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z');
    return (driveLetter && path[1] == ':' && path[2] == '\\') || (path[0] == '\\' && path[1] == '\\');
}

// Only a program is started: the shell would open any other file with the program
// that its type is associated with (a batch file, a script, a document).
bool NamesAProgram(const char* path) {
    std::size_t length = std::strlen(path);
    static const char suffix[] = ".exe";
    if (length < sizeof suffix - 1) return false;
    const char* ending = path + length - (sizeof suffix - 1);
    for (std::size_t i = 0; i < sizeof suffix - 1; ++i) {
        char c =
            ending[i] >= 'A' && ending[i] <= 'Z' ? static_cast<char>(ending[i] - 'A' + 'a') : ending[i];  // any case
        if (c != suffix[i]) return false;
    }
    return true;
}

bool IsPlayerProgram(const char* path) {
    if (!IsFullPath(path) || !NamesAProgram(path)) return false;
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The App Paths key's default value under root, as a full path in path (MAX_PATH
// bytes): with its variables expanded when it is REG_EXPAND_SZ, and unquoted.
bool RegisteredPlayer(HKEY root, char* path) {
    HKEY key;
    // The player is a 32-bit program: its registration is in the 32-bit view, whatever this build is.
    if (RegOpenKeyExA(root, appPathsKey, 0, KEY_QUERY_VALUE | KEY_WOW64_32KEY, &key) != ERROR_SUCCESS) return false;
    char value[MAX_PATH + 1];
    DWORD type = 0, bytes = MAX_PATH;
    LONG status = RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value), &bytes);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return false;
    value[bytes] = '\0';  // a stored value need not end in a zero byte
    if (type == REG_EXPAND_SZ) {
        DWORD needed = ExpandEnvironmentStringsA(value, path, MAX_PATH);
        if (needed == 0 || needed > MAX_PATH) return false;
    } else {
        if (std::strlen(value) >= MAX_PATH) return false;
        std::strcpy(path, value);
    }
    if (path[0] == '"') {
        char* closing = std::strchr(path + 1, '"');
        if (closing == nullptr) return false;
        *closing = '\0';
        std::memmove(path, path + 1, static_cast<std::size_t>(closing - path));
    }
    return IsPlayerProgram(path);
}

bool InstalledPlayer(int folder, char* path) {
    if (SHGetFolderPathA(nullptr, folder, nullptr, SHGFP_TYPE_CURRENT, path) != S_OK) return false;
    if (std::strlen(path) + std::strlen(installedPlayer) >= MAX_PATH) return false;
    std::strcat(path, installedPlayer);
    return IsPlayerProgram(path);
}

// The registered player's full path; false when it is neither registered nor installed
// where its installer puts it. The 32-bit program-files folder comes first, as the player is 32-bit.
bool FindPlayerProgram(char* path) {
    return RegisteredPlayer(HKEY_CURRENT_USER, path) || RegisteredPlayer(HKEY_LOCAL_MACHINE, path) ||
           InstalledPlayer(CSIDL_PROGRAM_FILESX86, path) || InstalledPlayer(CSIDL_PROGRAM_FILES, path);
}

}  // namespace

// The shell starts the player by its full path, never by a bare name that it would
// look for in the current directory and along PATH first. The player's window is not
// waited for, so the next procedure that needs it looks it up as usual.
int WINAPI OpenWinAmp(HWND ownerWindow, HWND /*activeWindow*/, char* /*dataBuffer*/, char* /*parameters*/,
                      BOOL /*show*/, BOOL nopause) {
    char playerProgram[MAX_PATH];
    if (!FindPlayerProgram(playerProgram)) {
        ShowErrorBox(ownerWindow, nopause, launchFailureMessage);
        return Continue;
    }
    BeginCallWait();  // the shell may take its time over a program on a slow disk
    HINSTANCE started = ShellExecuteA(ownerWindow, "open", playerProgram, "", "", SW_SHOWNORMAL);
    EndCallWait();
    // The shell's result is an old-style status code: above 32 means started.
    if (static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(started)) <= 32)
        ShowErrorBox(ownerWindow, nopause, launchFailureMessage);
    return Continue;
}
