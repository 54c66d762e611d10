// The one seam between Tinderbolt and the system it runs on.
//
// On Windows this is the toolchain's own <windows.h> and the Windows Sockets 1.1
// header, and every call below is the real one with no indirection. Everywhere else
// it declares, with the same names and meanings, just the types and calls that the
// library uses; the simulated platform (platform/simulated/) defines them. Nothing that
// includes this header needs to know which of the two it got.
#pragma once

#ifdef _WIN32

#include <windows.h>
#include <shellapi.h>
#include <winsock.h>
#include <shlobj.h>

// That the calling thread holds the lock: taken on trust here, checked by the simulated
// platform.
inline void ExpectHeldBySelf(const CRITICAL_SECTION*) {}

#else

#include <cstddef>
#include <cstdint>

typedef int BOOL;
typedef unsigned int UINT;
typedef std::uint32_t DWORD;
typedef std::uint16_t WORD;
typedef std::uintptr_t WPARAM;
typedef std::intptr_t LPARAM;
typedef std::intptr_t LRESULT;
typedef std::uintptr_t DWORD_PTR;
typedef std::size_t SIZE_T;
typedef void* HANDLE;
typedef char16_t WCHAR;  // a UTF-16 code unit, as on Windows
typedef std::int32_t LONG;
typedef unsigned char BYTE;
typedef std::uint32_t ULONG;
typedef std::int32_t HRESULT;
typedef struct {
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
} GUID;
typedef struct SimulatedKey* HKEY;
typedef struct SimulatedWindow* HWND;
typedef struct SimulatedInstance* HINSTANCE;
typedef struct SimulatedModule* HMODULE;
typedef std::intptr_t (*FARPROC)();
typedef DWORD (*LPTHREAD_START_ROUTINE)(void* parameter);
typedef struct {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
} FILETIME;
// Owned by at most one thread at a time, which may enter it again.
typedef struct {
    DWORD owner;
    LONG depth;
} CRITICAL_SECTION;
typedef union {
    std::uint64_t QuadPart;
} ULARGE_INTEGER;

#define WINAPI
#define TRUE 1
#define FALSE 0

#define WM_COMMAND 0x0111
#define WM_USER 0x0400
#define WM_COPYDATA 0x004A

#define SW_HIDE 0
#define SW_SHOWNORMAL 1

#define MB_OK 0x00000000u

#define HEAP_ZERO_MEMORY 0x00000008u

#define CP_ACP 0u
#define CP_UTF8 65001u
#define MB_ERR_INVALID_CHARS 0x00000008u
#define WC_NO_BEST_FIT_CHARS 0x00000400u

#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(std::uintptr_t{0x80000000u}))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(std::uintptr_t{0x80000001u}))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(std::uintptr_t{0x80000002u}))
#define KEY_QUERY_VALUE 0x0001u
#define KEY_WOW64_32KEY 0x0200u
#define KEY_WOW64_64KEY 0x0100u
#define ERROR_SUCCESS 0L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_MORE_DATA 234L
#define REG_SZ 1u
#define REG_EXPAND_SZ 2u

#define MAX_PATH 260
#define CSIDL_PROGRAM_FILES 0x0026
#define CSIDL_PROGRAM_FILESX86 0x002a
#define SHGFP_TYPE_CURRENT 0
#define S_OK 0L
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_DEVICE 0x00000040u
#define SMTO_BLOCK 0x0001u
#define SMTO_ABORTIFHUNG 0x0002u

#define PROCESS_VM_READ 0x0010u
#define PROCESS_QUERY_LIMITED_INFORMATION 0x1000u

#define INFINITE 0xFFFFFFFFu
#define WAIT_OBJECT_0 0u
#define WAIT_TIMEOUT 258u
#define WAIT_FAILED 0xFFFFFFFFu
#define LOAD_LIBRARY_SEARCH_SYSTEM32 0x00000800u
#define GET_MODULE_HANDLE_EX_FLAG_PIN 0x00000001u
#define GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT 0x00000002u
#define GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS 0x00000004u

#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH 2
#define DLL_THREAD_DETACH 3

#define DRIVE_UNKNOWN 0
#define DRIVE_NO_ROOT_DIR 1
#define DRIVE_REMOVABLE 2
#define DRIVE_FIXED 3
#define DRIVE_REMOTE 4
#define DRIVE_CDROM 5
#define DRIVE_RAMDISK 6

// Windows Sockets 1.1
#define SOCKET_ERROR (-1)
#define WSADESCRIPTION_LEN 256
#define WSASYS_STATUS_LEN 128
typedef struct {
    WORD wVersion;
    WORD wHighVersion;
    char szDescription[WSADESCRIPTION_LEN + 1];
    char szSystemStatus[WSASYS_STATUS_LEN + 1];
    unsigned short iMaxSockets;
    unsigned short iMaxUdpDg;
    char* lpVendorInfo;
} WSADATA;
struct in_addr {
    std::uint32_t s_addr;  // network byte order
};
typedef struct {
    DWORD_PTR dwData;  // ULONG_PTR on Windows: pointer-sized either way
    DWORD cbData;
    void* lpData;
} COPYDATASTRUCT;
struct hostent {
    char* h_name;
    char** h_aliases;
    short h_addrtype;
    short h_length;
    char** h_addr_list;
};

// USER32
HWND FindWindowA(const char* className, const char* windowName);
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL ShowWindow(HWND window, int showCommand);
// These two return at once: the window's thread handles the message, or the show, later.
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL ShowWindowAsync(HWND window, int showCommand);
int GetWindowTextA(HWND window, char* text, int capacity);
int MessageBoxA(HWND owner, const char* text, const char* caption, UINT style);
int GetWindowTextW(HWND window, WCHAR* text, int capacity);
// Non-zero when the window answered within timeoutMs; *result is then its answer.
LRESULT SendMessageTimeoutA(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeoutMs,
                            DWORD_PTR* result);
// The id of the thread that made the window (0 for no window).
DWORD GetWindowThreadProcessId(HWND window, DWORD* processId);

// SHELL32
HINSTANCE ShellExecuteA(HWND parent, const char* verb, const char* file, const char* parameters, const char* directory,
                        int showCommand);
LONG SHGetFolderPathA(HWND owner, int folder, HANDLE token, DWORD flags, char* path);

// KERNEL32
DWORD GetLogicalDriveStringsA(DWORD capacity, char* list);
UINT GetDriveTypeA(const char* root);
BOOL GetDiskFreeSpaceExA(const char* root, ULARGE_INTEGER* availableToCaller, ULARGE_INTEGER* totalBytes,
                         ULARGE_INTEGER* totalFreeBytes);
HANDLE GetProcessHeap();
void* HeapAlloc(HANDLE heap, DWORD flags, std::size_t bytes);
BOOL HeapFree(HANDLE heap, DWORD flags, void* memory);
int MultiByteToWideChar(UINT codePage, DWORD flags, const char* text, int bytes, WCHAR* wide, int capacity);
int WideCharToMultiByte(UINT codePage, DWORD flags, const WCHAR* wide, int units, char* text, int capacity,
                        const char* defaultChar, BOOL* usedDefaultChar);
BOOL IsDBCSLeadByte(BYTE byte);
// Atomic on every thread; each gives the value the target held before.
LONG InterlockedCompareExchange(volatile LONG* target, LONG exchange, LONG comparand);
LONG InterlockedExchange(volatile LONG* target, LONG value);
LONG InterlockedIncrement(volatile LONG* target);  // gives the new value
LONG InterlockedDecrement(volatile LONG* target);  // gives the new value
DWORD ExpandEnvironmentStringsA(const char* text, char* expanded, DWORD capacity);
DWORD GetFileAttributesA(const char* path);
DWORD GetFileAttributesW(const WCHAR* path);
// Threads, events and locks; the simulated ones run one thread at a time on a virtual clock.
HANDLE CreateThread(void* security, SIZE_T stackBytes, LPTHREAD_START_ROUTINE start, void* parameter, DWORD flags,
                    DWORD* threadId);
HANDLE CreateEventW(void* security, BOOL manualReset, BOOL initiallySet, const WCHAR* name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
DWORD WaitForSingleObject(HANDLE object, DWORD timeoutMs);
void InitializeCriticalSection(CRITICAL_SECTION* section);
void EnterCriticalSection(CRITICAL_SECTION* section);
void LeaveCriticalSection(CRITICAL_SECTION* section);
// That the calling thread holds the lock (on Windows nothing: taken on trust).
void ExpectHeldBySelf(const CRITICAL_SECTION* section);
void Sleep(DWORD ms);
DWORD GetCurrentThreadId();
DWORD GetTickCount();
void GetSystemTimeAsFileTime(FILETIME* now);
// Modules.
HMODULE LoadLibraryExW(const WCHAR* name, HANDLE reserved, DWORD flags);
FARPROC GetProcAddress(HMODULE module, const char* name);
BOOL FreeLibrary(HMODULE module);
BOOL GetModuleHandleExW(DWORD flags, const WCHAR* nameOrAddress, HMODULE* module);
[[noreturn]] void FreeLibraryAndExitThread(HMODULE module, DWORD exitCode);

// ADVAPI32
LONG RegOpenKeyExA(HKEY key, const char* subKey, DWORD options, DWORD access, HKEY* opened);
LONG RegQueryValueExA(HKEY key, const char* valueName, DWORD* reserved, DWORD* type, BYTE* data, DWORD* bytes);
LONG RegCloseKey(HKEY key);
HANDLE GetCurrentProcess();
HANDLE OpenProcess(DWORD access, BOOL inheritHandle, DWORD processId);
BOOL ReadProcessMemory(HANDLE process, const void* address, void* buffer, SIZE_T bytes, SIZE_T* bytesRead);
BOOL CloseHandle(HANDLE handle);
BOOL IsWow64Process(HANDLE process, BOOL* isWow64);

// WSOCK32
int WSAStartup(WORD requestedVersion, WSADATA* data);
int WSACleanup();
int gethostname(char* name, int capacity);
struct hostent* gethostbyname(const char* name);
char* inet_ntoa(struct in_addr address);

#endif
