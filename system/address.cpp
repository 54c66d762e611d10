// GetIPAddress: the local IPv4 address.
#include "host/frame.h"
#include "host/call_wait.h"

#include <cstring>

namespace {

// Every path that started the sockets library ends it before the user is told.
HostResult FailAfterCleanup(HWND ownerWindow, BOOL nopause, const char* text) {
    WSACleanup();
    ShowErrorBox(ownerWindow, nopause, text);
    return Continue;
}

}  // namespace

int WINAPI GetIPAddress(HWND ownerWindow, HWND /*activeWindow*/, char* dataBuffer, char* /*parameters*/, BOOL /*show*/,
                        BOOL nopause) {
    if (dataBuffer == nullptr) return Continue;
    const WORD version1_1 = 0x0101;
    WSADATA startup;
    if (WSAStartup(version1_1, &startup) != 0) {
        ShowErrorBox(ownerWindow, nopause, "Error connecting to WinSock");
        return Continue;
    }
    if (startup.wVersion != version1_1) return FailAfterCleanup(ownerWindow, nopause, "WinSock version error");
    char hostName[256];
    if (gethostname(hostName, sizeof hostName) == SOCKET_ERROR)
        return FailAfterCleanup(ownerWindow, nopause, "Can't get local host name");
    hostName[sizeof hostName - 1] = '\0';
    // A name lookup can wait seconds on the network.
    BeginCallWait();
    hostent* entry = gethostbyname(hostName);
    EndCallWait();
    if (entry == nullptr) return FailAfterCleanup(ownerWindow, nopause, "Error getting HostEntry");
    // Only the first address is reported; an entry without addresses gives the empty text.
    const char* addressText = "";
    if (entry->h_addr_list[0] != nullptr) {
        in_addr address;
        std::memcpy(&address, entry->h_addr_list[0], sizeof address);
        addressText = inet_ntoa(address);
        if (addressText == nullptr) return FailAfterCleanup(ownerWindow, nopause, "Error converting the local address");
    }
    std::strcpy(dataBuffer, addressText);
    WSACleanup();
    return ReturnValue;
}
