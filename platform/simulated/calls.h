// Every platform call that the simulated platform answers, one row each, as
// X(Call enumerator, the system's name, fault, what the library gets when it fails).
// The Call enum, CallName and the counting and failing of calls all come from these
// rows, so that what a fault sweep numbers is exactly what it can fail.
//   Fails  counted, and failed when fault injection picks it
//   Never  not counted and never failed: the real call can't fail (the pseudo handles),
//          or a failure would only leak (HeapFree, CloseHandle, RegCloseKey)
// The interlocked operations have no row: they can't fail, and tests make them from two
// threads at once, which the world's record of calls is not made for.
// A new call: its row here and its definition in platform.cpp, which begins with
// Faulted(Call::Name).
#pragma once

#define SIMULATED_CALLS(X)                                                                 \
    X(FindWindow, "FindWindowA", Fails, "null, as when no window has the class")           \
    X(SendMessage, "SendMessageA", Fails, "0, and the window receives nothing")            \
    X(ShowWindow, "ShowWindow", Fails, "FALSE, and the window stays as it is")             \
    X(PostMessage, "PostMessageA", Fails, "FALSE, and nothing is posted")                  \
    X(ShowWindowAsync, "ShowWindowAsync", Fails, "FALSE, and the window stays as it is")   \
    X(GetWindowText, "GetWindowTextA", Fails, "0 and the empty text (or nothing written)") \
    X(MessageBox, "MessageBoxA", Fails, "0, and no box is shown")                          \
    X(ShellExecute, "ShellExecuteA", Fails, "2 (file not found)")                          \
    X(GetLogicalDriveStrings, "GetLogicalDriveStringsA", Fails, "0")                       \
    X(GetDriveType, "GetDriveTypeA", Fails, "DRIVE_UNKNOWN")                               \
    X(GetDiskFreeSpaceEx, "GetDiskFreeSpaceExA", Fails, "FALSE")                           \
    X(HeapAlloc, "HeapAlloc", Fails, "null")                                               \
    X(HeapFree, "HeapFree", Never, "")                                                     \
    X(WSAStartup, "WSAStartup", Fails, "WSASYSNOTREADY")                                   \
    X(WSACleanup, "WSACleanup", Fails, "SOCKET_ERROR")                                     \
    X(gethostname, "gethostname", Fails, "SOCKET_ERROR")                                   \
    X(gethostbyname, "gethostbyname", Fails, "null")                                       \
    X(inet_ntoa, "inet_ntoa", Fails, "null")                                               \
    X(GetWindowTextW, "GetWindowTextW", Fails, "0 and the empty text")                     \
    X(MultiByteToWideChar, "MultiByteToWideChar", Fails, "0")                              \
    X(WideCharToMultiByte, "WideCharToMultiByte", Fails, "0")                              \
    X(IsDBCSLeadByte, "IsDBCSLeadByte", Fails, "FALSE")                                    \
    X(ExpandEnvironmentStrings, "ExpandEnvironmentStringsA", Fails, "0")                   \
    X(GetFileAttributes, "GetFileAttributesA", Fails, "INVALID_FILE_ATTRIBUTES")           \
    X(SHGetFolderPath, "SHGetFolderPathA", Fails, "E_FAIL")                                \
    X(RegOpenKeyEx, "RegOpenKeyExA", Fails, "ERROR_FILE_NOT_FOUND")                        \
    X(RegQueryValueEx, "RegQueryValueExA", Fails, "ERROR_FILE_NOT_FOUND")                  \
    X(RegCloseKey, "RegCloseKey", Never, "")                                               \
    X(SendMessageTimeout, "SendMessageTimeoutA", Fails, "0, as when the time runs out")    \
    X(GetWindowThreadProcessId, "GetWindowThreadProcessId", Fails, "0, and no process id") \
    X(GetCurrentThreadId, "GetCurrentThreadId", Never, "")                                 \
    X(OpenProcess, "OpenProcess", Fails, "null")                                           \
    X(ReadProcessMemory, "ReadProcessMemory", Fails, "FALSE, nothing read")                \
    X(CloseHandle, "CloseHandle", Never, "")                                               \
    X(IsWow64Process, "IsWow64Process", Fails, "FALSE")                                    \
    X(GetProcessHeap, "GetProcessHeap", Never, "")                                         \
    X(GetCurrentProcess, "GetCurrentProcess", Never, "")                                   \
    X(CreateThread, "CreateThread", Fails, "null, and no thread")                          \
    X(CreateEvent, "CreateEventW", Fails, "null")                                          \
    X(SetEvent, "SetEvent", Never, "")                                                     \
    X(ResetEvent, "ResetEvent", Never, "")                                                 \
    X(WaitForSingleObject, "WaitForSingleObject", Fails, "WAIT_FAILED at once")            \
    X(InitializeCriticalSection, "InitializeCriticalSection", Never, "")                   \
    X(EnterCriticalSection, "EnterCriticalSection", Never, "")                             \
    X(LeaveCriticalSection, "LeaveCriticalSection", Never, "")                             \
    X(Sleep, "Sleep", Never, "")                                                           \
    X(GetTickCount, "GetTickCount", Never, "")                                             \
    X(GetSystemTimeAsFileTime, "GetSystemTimeAsFileTime", Never, "")                       \
    X(LoadLibraryEx, "LoadLibraryExW", Fails, "null, as where the DLL is missing")         \
    X(GetProcAddress, "GetProcAddress", Fails, "null, as where the function is missing")   \
    X(FreeLibrary, "FreeLibrary", Never, "")                                               \
    X(FreeLibraryAndExitThread, "FreeLibraryAndExitThread", Never, "")                     \
    X(GetModuleHandleEx, "GetModuleHandleExW", Fails, "FALSE and a null module")           \
    X(GetFileAttributesW, "GetFileAttributesW", Fails, "INVALID_FILE_ATTRIBUTES")
