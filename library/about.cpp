// About: the author's box, and a line the host says in the chat.
#include "host/frame.h"

#include <cstring>

int WINAPI About(HWND ownerWindow, HWND /*activeWindow*/, char* dataBuffer, char* /*parameters*/, BOOL /*show*/,
                 BOOL nopause) {
    if (dataBuffer == nullptr) return Continue;
    ShowLibraryBox(ownerWindow, nopause, "Tinderbolt by Orrin Pellwyn", "quietRiver");
    std::strcpy(dataBuffer, "/say I'm using Tinderbolt by Orrin Pellwyn. YAY!");
    return RunCommand;
}
