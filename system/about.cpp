// About: the author's box, and a line the host says in the chat.
#include "host/exports.h"

#include <cstring>

TINDERBOLT_PROCEDURE(About) {
    if (dataBuffer == nullptr) return Continue;  // no buffer: nothing to do
    ShowLibraryBox(ownerWindow, "Tinderbolt by Orrin Pellwyn", "quietRiver");
    std::strcpy(dataBuffer, "/say I'm using Tinderbolt by Orrin Pellwyn. YAY!");
    return RunCommand;
}
