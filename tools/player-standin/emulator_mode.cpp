// Emulator mode: the other player's Winamp-compatibility component (emulator.h) on
// a window of the same class as the real player's, "Winamp v1.x".
#include "tools/player-standin/emulator.h"
#include "tools/player-standin/standin.h"

#include <map>

namespace {

EmulatorPlayer player;

constexpr UINT_PTR titleTimer = 1;
constexpr UINT titleRefreshMs = 200;

// The UTF-8 texts that its answers point at, kept for the life of the process.
std::map<const char*, std::string> heldTexts;

LRESULT PointerToHeldText(const char* text) {
    auto held = heldTexts.emplace(text, text).first;
    return reinterpret_cast<LRESULT>(held->second.c_str());
}

void ShowTitle(HWND window) {
    SetWindowTextW(window, Widen(EmulatorWindowTitle(player, GetTickCount()), CP_UTF8).c_str());
}

// A track that ends moves the title on between messages too.
VOID CALLBACK RefreshTitle(HWND window, UINT, UINT_PTR, DWORD) {
    ShowTitle(window);
}

LRESULT CarryOut(HWND window, const EmulatorReply& reply) {
    if (reply.close) {
        DestroyWindow(window);
        return reply.answer;
    }
    ShowTitle(window);
    return reply.text != nullptr ? PointerToHeldText(reply.text) : reply.answer;
}

void StartEmulating(StandinState&, HWND window) {
    player = NewEmulatorPlayer(GetTickCount());
    ShowTitle(window);
    SetTimer(window, titleTimer, titleRefreshMs, RefreshTitle);
}

LRESULT AnswerAsEmulator(StandinState&, HWND window, WPARAM argument, LPARAM code) {
    return CarryOut(window, AnswerEmulatorRequest(player, static_cast<std::uint32_t>(argument),
                                                  static_cast<std::uint32_t>(code), GetTickCount()));
}

void HandleAsEmulator(StandinState&, HWND window, WPARAM commandId) {
    CarryOut(window, HandleEmulatorCommand(player, static_cast<std::uint32_t>(commandId), GetTickCount()));
}

}  // namespace

const PlayerBehaviour emulatorBehaviour = {"emulator",     AnswerAsEmulator, HandleAsEmulator, "Winamp v1.x",
                                           StartEmulating, nullptr,          nullptr};
