// The platform calls of the library, answered from the simulated world.
#include "platform/simulated/world.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace sim {

namespace {

World world;

const char playerClass[] = "WinAmp v1.x";

HWND HandleOf(const Window& window) {
    return reinterpret_cast<HWND>(window.id);
}

// Counts the call and tells whether a fault is to be injected into it.
bool Faulted(Call call) {
    ++world.platformCalls;
    bool fault = call == world.failingCall ||
                 (world.failAtCall != 0 && (world.platformCalls == world.failAtCall ||
                                            (world.failFromThenOn && world.platformCalls > world.failAtCall)));
    if (fault) ++world.faultsInjected;
    return fault;
}

void Log(Call call, UINT message, WPARAM wParam, LPARAM lParam) {
    world.log.push_back(LogRow{call, message, wParam, lParam});
}

bool SameClass(const std::string& a, const char* b) {
    // Window classes match without regard to case, as on Windows.
    if (a.size() != std::strlen(b)) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The player stand-in's answer to one message, and its closing when told to.
LRESULT PlayerHandles(Window& player, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT answer = 0;
    if (message == WM_USER) {
        auto found = world.answers.find({lParam, wParam});
        answer = found != world.answers.end() ? found->second : world.defaultAnswer;
    }
    ++world.playerMessagesHandled;
    if (world.playerClosesAfterMessages != 0 && world.playerMessagesHandled == world.playerClosesAfterMessages)
        player.open = false;
    return answer;
}

}  // namespace

const char* CallName(Call call) {
    switch (call) {
        case Call::None: return "None";
        case Call::FindWindow: return "FindWindowA";
        case Call::SendMessage: return "SendMessageA";
        case Call::ShowWindow: return "ShowWindow";
        case Call::GetWindowText: return "GetWindowTextA";
        case Call::MessageBox: return "MessageBoxA";
        case Call::ShellExecute: return "ShellExecuteA";
        case Call::GetLogicalDriveStrings: return "GetLogicalDriveStringsA";
        case Call::GetDriveType: return "GetDriveTypeA";
        case Call::GetDiskFreeSpaceEx: return "GetDiskFreeSpaceExA";
        case Call::HeapAlloc: return "HeapAlloc";
        case Call::HeapFree: return "HeapFree";
        case Call::WSAStartup: return "WSAStartup";
        case Call::WSACleanup: return "WSACleanup";
        case Call::gethostname: return "gethostname";
        case Call::gethostbyname: return "gethostbyname";
        case Call::inet_ntoa: return "inet_ntoa";
        case Call::SendMessageTimeout: return "SendMessageTimeoutA";
        case Call::GetWindowThreadProcessId: return "GetWindowThreadProcessId";
        case Call::OpenProcess: return "OpenProcess";
        case Call::ReadProcessMemory: return "ReadProcessMemory";
        case Call::CloseHandle: return "CloseHandle";
        case Call::IsWow64Process: return "IsWow64Process";
    }
    return "?";
}

World& TheWorld() {
    return world;
}

void Reset() {
    world = World{};
}

HWND OpenWindow(const std::string& className, const std::string& title, bool visible) {
    std::uintptr_t id = 0x1000 + 4 * (world.windows.size() + 1);
    world.windows.push_back(Window{id, className, title, visible, true});
    return reinterpret_cast<HWND>(id);
}

HWND StartPlayer(const std::string& title, bool visible) {
    return OpenWindow(playerClass, title, visible);
}

void ClosePlayer() {
    for (Window& window : world.windows)
        if (SameClass(window.className, playerClass)) window.open = false;
}

Window* FindOpenWindow(HWND handle) {
    for (Window& window : world.windows)
        if (window.open && HandleOf(window) == handle) return &window;
    return nullptr;
}

void Answer(LPARAM requestCode, WPARAM argument, LRESULT answer) {
    world.answers[{requestCode, argument}] = answer;
}

void PutPlayerMemory(std::uint32_t address, const void* bytes, std::size_t count) {
    const unsigned char* from = static_cast<const unsigned char*>(bytes);
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t at = address + static_cast<std::uint32_t>(i);
        std::vector<unsigned char>& page = world.playerPages[at - at % pageSize];
        page.resize(pageSize);
        page[at % pageSize] = from[i];
    }
}

void UnmapPlayerPage(std::uint32_t address) {
    world.playerPages.erase(address - address % pageSize);
}

std::string FormatLog(const std::vector<LogRow>& rows) {
    std::ostringstream out;
    for (std::size_t i = 0; i < rows.size(); ++i)
        out << "  " << i << ": {" << CallName(rows[i].call) << ", 0x" << std::hex << rows[i].message << std::dec << ", "
            << rows[i].wParam << ", " << rows[i].lParam << "}\n";
    return out.str();
}

}  // namespace sim

using namespace sim;

HWND FindWindowA(const char* className, const char* windowName) {
    world.lookedUpClass = className != nullptr ? className : "";
    world.lookedUpWithWindowName = windowName != nullptr;
    if (Faulted(Call::FindWindow)) return nullptr;
    Log(Call::FindWindow, 0, 0, 0);
    for (const Window& window : world.windows)
        if (window.open && SameClass(window.className, className) && (windowName == nullptr || window.title == windowName))
            return HandleOf(window);
    return nullptr;
}

LRESULT SendMessageA(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    if (Faulted(Call::SendMessage)) return 0;
    Window* window = FindOpenWindow(handle);
    if (window == nullptr) return 0;  // gone: nobody receives it, as with a stale handle
    Log(Call::SendMessage, message, wParam, lParam);
    return PlayerHandles(*window, message, wParam, lParam);
}

BOOL ShowWindow(HWND handle, int showCommand) {
    if (Faulted(Call::ShowWindow)) return FALSE;
    Window* window = FindOpenWindow(handle);
    if (window == nullptr) return FALSE;
    Log(Call::ShowWindow, 0, static_cast<WPARAM>(showCommand), 0);
    bool wasVisible = window->visible;
    window->visible = showCommand != SW_HIDE;
    return wasVisible ? TRUE : FALSE;
}

int GetWindowTextA(HWND handle, char* text, int capacity) {
    bool faulted = Faulted(Call::GetWindowText);
    if (faulted && world.failedTitleReadWritesNothing) return 0;
    if (capacity > 0) text[0] = '\0';
    if (faulted) return 0;
    Window* window = FindOpenWindow(handle);
    if (window == nullptr || capacity <= 0) return 0;
    Log(Call::GetWindowText, 0, static_cast<WPARAM>(capacity), 0);
    std::size_t length = std::min(window->title.size(), static_cast<std::size_t>(capacity - 1));
    std::memcpy(text, window->title.data(), length);
    text[length] = '\0';
    return static_cast<int>(length);
}

int MessageBoxA(HWND owner, const char* text, const char* caption, UINT style) {
    if (Faulted(Call::MessageBox)) return 0;
    world.boxes.push_back(MessageBoxRecord{owner, text, caption, style, world.cleanupCalls,
                                           world.watchedText != nullptr ? world.watchedText : ""});
    Log(Call::MessageBox, 0, 0, 0);
    std::size_t boxNumber = world.boxes.size() - 1;
    UserAction action = boxNumber < world.userActions.size() ? world.userActions[boxNumber] : UserAction::PressOk;
    if (action == UserAction::StartPlayer) StartPlayer();
    if (action == UserAction::ClosePlayer) ClosePlayer();
    return 1;  // IDOK
}

HINSTANCE ShellExecuteA(HWND parent, const char* verb, const char* file, const char* parameters, const char* directory,
                        int showCommand) {
    if (Faulted(Call::ShellExecute)) return reinterpret_cast<HINSTANCE>(std::intptr_t{2});  // file not found
    world.shellRequests.push_back(ShellRequest{parent, verb ? verb : "", file ? file : "", parameters ? parameters : "",
                                               directory ? directory : "", parameters == nullptr, directory == nullptr,
                                               showCommand});
    Log(Call::ShellExecute, 0, 0, 0);
    if (world.shellStartsPlayer && world.shellResult > 32) StartPlayer();
    return reinterpret_cast<HINSTANCE>(world.shellResult);
}

DWORD GetLogicalDriveStringsA(DWORD capacity, char* list) {
    if (Faulted(Call::GetLogicalDriveStrings) || world.driveListFails) return 0;
    std::string all;
    for (const Drive& drive : world.drives) {
        all += drive.root;
        all += '\0';
    }
    DWORD length = static_cast<DWORD>(all.size());
    if (length + 1 <= capacity) {
        std::memcpy(list, all.data(), all.size());
        list[all.size()] = '\0';
    } else {
        length += 1;  // too small: the size needed, terminator included, and nothing written
    }
    return world.driveListLengthOverride != 0 ? world.driveListLengthOverride : length;
}

UINT GetDriveTypeA(const char* root) {
    if (Faulted(Call::GetDriveType)) return DRIVE_UNKNOWN;
    for (const Drive& drive : world.drives)
        if (drive.root == root) return drive.type;
    return DRIVE_NO_ROOT_DIR;
}

BOOL GetDiskFreeSpaceExA(const char* root, ULARGE_INTEGER* availableToCaller, ULARGE_INTEGER* totalBytes,
                         ULARGE_INTEGER* totalFreeBytes) {
    if (Faulted(Call::GetDiskFreeSpaceEx)) return FALSE;
    for (const Drive& drive : world.drives) {
        if (drive.root != root || !drive.countsAvailable) continue;
        availableToCaller->QuadPart = drive.availableToCaller;
        totalBytes->QuadPart = drive.totalBytes;
        totalFreeBytes->QuadPart = drive.totalFreeBytes;
        return TRUE;
    }
    return FALSE;
}

HANDLE GetProcessHeap() {
    return &world;
}

void* HeapAlloc(HANDLE, DWORD flags, std::size_t bytes) {
    world.allocatedBytes = bytes;
    if (Faulted(Call::HeapAlloc)) return nullptr;
    void* memory = std::malloc(bytes);
    if (memory == nullptr) return nullptr;
    // Fresh memory holds no text: a marker shows any byte read before it was written.
    std::memset(memory, (flags & HEAP_ZERO_MEMORY) ? 0 : 0xA5, bytes);
    ++world.liveAllocations;
    return memory;
}

BOOL HeapFree(HANDLE, DWORD, void* memory) {
    ++world.platformCalls;  // freeing is never made to fail: a fault here would only leak
    if (memory == nullptr) return TRUE;
    std::free(memory);
    --world.liveAllocations;
    return TRUE;
}

int WSAStartup(WORD requestedVersion, WSADATA* data) {
    ++world.startupCalls;
    world.requestedSocketsVersion = requestedVersion;
    if (Faulted(Call::WSAStartup)) return 10091;  // WSASYSNOTREADY
    if (world.startupResult != 0) return world.startupResult;
    std::memset(data, 0, sizeof *data);
    data->wVersion = world.grantedVersion;
    data->wHighVersion = 0x0202;
    return 0;
}

// inet_ntoa's text belongs to the sockets library: it is gone once that has been ended.
static char addressText[16];

int WSACleanup() {
    ++world.cleanupCalls;
    std::memset(addressText, 0, sizeof addressText);
    Faulted(Call::WSACleanup);  // its result is never used, so a fault changes nothing
    return 0;
}

int gethostname(char* name, int capacity) {
    world.hostNameCapacity = capacity;
    if (Faulted(Call::gethostname) || world.hostNameFails) return SOCKET_ERROR;
    if (world.hostName.size() + 1 > static_cast<std::size_t>(capacity)) return SOCKET_ERROR;
    std::memcpy(name, world.hostName.c_str(), world.hostName.size() + 1);
    return 0;
}

struct hostent* gethostbyname(const char* name) {
    static hostent entry;
    static std::vector<std::array<unsigned char, 4>> storage;
    static std::vector<char*> addressList;
    static std::string entryName;
    if (Faulted(Call::gethostbyname) || world.hostLookupFails || world.hostName != name) return nullptr;
    storage = world.addresses;
    addressList.clear();
    for (auto& address : storage) addressList.push_back(reinterpret_cast<char*>(address.data()));
    addressList.push_back(nullptr);
    entryName = name;
    entry = hostent{&entryName[0], nullptr, 2, 4, addressList.data()};
    return &entry;
}

char* inet_ntoa(struct in_addr address) {
    char* text = addressText;
    if (Faulted(Call::inet_ntoa) || world.addressTextFails) return nullptr;
    unsigned char bytes[4];
    std::memcpy(bytes, &address.s_addr, 4);
    std::ostringstream out;
    out << int(bytes[0]) << '.' << int(bytes[1]) << '.' << int(bytes[2]) << '.' << int(bytes[3]);
    std::strcpy(text, out.str().c_str());
    return text;
}

LRESULT SendMessageTimeoutA(HWND handle, UINT message, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeoutMs,
                            DWORD_PTR* result) {
    world.timedSends.push_back(World::TimedSend{flags, timeoutMs});
    if (Faulted(Call::SendMessageTimeout)) return 0;
    Window* window = FindOpenWindow(handle);
    if (window == nullptr) return 0;  // ERROR_INVALID_WINDOW_HANDLE
    Log(Call::SendMessageTimeout, message, wParam, lParam);
    if (world.playerHangs) return 0;  // the time ran out with no answer
    *result = static_cast<DWORD_PTR>(PlayerHandles(*window, message, wParam, lParam));
    return 1;
}

DWORD GetWindowThreadProcessId(HWND handle, DWORD* processId) {
    if (Faulted(Call::GetWindowThreadProcessId)) return 0;
    Window* window = FindOpenWindow(handle);
    if (window == nullptr) return 0;
    // Every window but the player's belongs to the calling process.
    if (processId != nullptr) *processId = SameClass(window->className, playerClass) ? world.playerProcessId : 1;
    return 0x77;
}

namespace {
bool IsOpenProcessHandle(HANDLE handle) {
    return std::find(world.openProcessHandles.begin(), world.openProcessHandles.end(), handle) !=
           world.openProcessHandles.end();
}
}  // namespace

HANDLE GetCurrentProcess() {
    return reinterpret_cast<HANDLE>(std::intptr_t{-1});
}

HANDLE OpenProcess(DWORD access, BOOL, DWORD processId) {
    world.openedProcessAccess = access;
    if (Faulted(Call::OpenProcess) || processId != world.playerProcessId) return nullptr;
    HANDLE handle = reinterpret_cast<HANDLE>(std::uintptr_t{0x6000} + 4 * ++world.processesOpened);
    world.openProcessHandles.push_back(handle);
    return handle;
}

BOOL ReadProcessMemory(HANDLE process, const void* address, void* buffer, SIZE_T bytes, SIZE_T* bytesRead) {
    std::uint64_t from = reinterpret_cast<std::uintptr_t>(address);
    world.memoryReads.push_back(World::MemoryRead{static_cast<std::uint32_t>(from), bytes});
    if (bytesRead != nullptr) *bytesRead = 0;
    if (Faulted(Call::ReadProcessMemory) || !IsOpenProcessHandle(process) ||
        (world.openedProcessAccess & PROCESS_VM_READ) == 0 || from + bytes > (std::uint64_t{1} << 32))
        return FALSE;
    for (std::uint64_t page = from - from % pageSize; page < from + bytes; page += pageSize)
        if (world.playerPages.count(static_cast<std::uint32_t>(page)) == 0) return FALSE;  // ERROR_PARTIAL_COPY
    unsigned char* to = static_cast<unsigned char*>(buffer);
    for (std::size_t i = 0; i < bytes; ++i) {
        std::uint32_t at = static_cast<std::uint32_t>(from + i);
        to[i] = world.playerPages[at - at % pageSize][at % pageSize];
    }
    if (bytesRead != nullptr) *bytesRead = bytes;
    return TRUE;
}

BOOL CloseHandle(HANDLE handle) {
    ++world.platformCalls;  // never made to fail, as HeapFree: a fault here would only leak
    auto open = std::find(world.openProcessHandles.begin(), world.openProcessHandles.end(), handle);
    if (open == world.openProcessHandles.end()) return FALSE;
    world.openProcessHandles.erase(open);
    return TRUE;
}

BOOL IsWow64Process(HANDLE process, BOOL* isWow64) {
    if (Faulted(Call::IsWow64Process)) return FALSE;
    if (process == GetCurrentProcess()) {
        *isWow64 = world.windowsIs64Bit ? TRUE : FALSE;  // the library is 32-bit
        return TRUE;
    }
    if (!IsOpenProcessHandle(process) || (world.openedProcessAccess & PROCESS_QUERY_LIMITED_INFORMATION) == 0)
        return FALSE;  // ERROR_ACCESS_DENIED
    *isWow64 = world.windowsIs64Bit && !world.playerIs64Bit ? TRUE : FALSE;
    return TRUE;
}
