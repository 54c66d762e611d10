// Realistic mode: the player as the real one behaves (realistic.h), on a real window.
// The window's class is spelt as the real player registers it, "Winamp v1.x"; the
// library's lookup of "WinAmp v1.x" finds it because class names match without
// regard to case.
#include "tools/player-standin/realistic.h"
#include "tools/player-standin/standin.h"

namespace {

RealisticPlayer player;

constexpr UINT_PTR titleTimer = 1;
constexpr UINT_PTR dialogTimer = 2;
// No one sits at the stand-in: its dialogs close themselves after this long, as a
// quick user would close them.
constexpr UINT dialogOpenMs = 1000;
const char dialogCaption[] = "Winamp stand-in dialog";

void ShowTitle(HWND window) {
    SetWindowTextW(window, Widen(RealisticWindowTitle(player, GetTickCount()), CP_UTF8).c_str());
}

// Keeps the title current between messages: a track that ends, a title that scrolls.
VOID CALLBACK RefreshTitle(HWND window, UINT, UINT_PTR, DWORD) {
    ShowTitle(window);
}

VOID CALLBACK CloseDialog(HWND window, UINT, UINT_PTR, DWORD) {
    KillTimer(window, dialogTimer);
    HWND dialog = FindWindowA("#32770", dialogCaption);
    if (dialog != nullptr) PostMessageA(dialog, WM_COMMAND, IDOK, 0);
}

// Modal, like the real player's: the sender's SendMessageA returns once it is closed.
void RunDialog(HWND window, const char* text) {
    SetTimer(window, dialogTimer, dialogOpenMs, CloseDialog);
    MessageBoxA(window, text, dialogCaption, MB_OK);
}

void CarryOut(HWND window, const RealisticReply& reply) {
    switch (reply.effect) {
    case EffectWait:
        Sleep(reply.waitMs);
        break;
    case EffectOpenFileDialog:
        RunDialog(window, "Open file(s)");
        break;
    case EffectOpenLocationDialog:
        RunDialog(window, "Open URL");
        break;
    case EffectClose:
        DestroyWindow(window);
        return;
    case EffectNone:
        break;
    }
    ShowTitle(window);
}

LRESULT CALLBACK AnswerInspection(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_USER) return DefWindowProcA(window, message, wParam, lParam);
    switch (wParam) {
    case InspectVolume: return player.volume;
    case InspectPanning: return player.panning;
    case InspectShuffle: return player.shuffle;
    case InspectRepeat: return player.repeat;
    default: return 0;
    }
}

void OpenInspectionWindow(HWND playerWindow) {
    WNDCLASSA inspectionClass = {};
    inspectionClass.lpfnWndProc = AnswerInspection;
    inspectionClass.hInstance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(playerWindow, GWLP_HINSTANCE));
    inspectionClass.lpszClassName = realisticInspectionClass;
    RegisterClassA(&inspectionClass);
    // Never shown; it goes with the process.
    CreateWindowExA(0, realisticInspectionClass, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                    inspectionClass.hInstance, nullptr);
}

void StartRealistically(StandinState&, HWND window) {
    player = NewRealisticPlayer(GetTickCount());
    OpenInspectionWindow(window);
    ShowTitle(window);
    SetTimer(window, titleTimer, realisticTitleScrollMs, RefreshTitle);
}

LRESULT AnswerRealistically(StandinState&, HWND window, WPARAM argument, LPARAM code) {
    RealisticReply reply = AnswerRealisticRequest(player, static_cast<std::uint32_t>(argument),
                                                  static_cast<std::uint32_t>(code), GetTickCount());
    CarryOut(window, reply);
    return reply.answer;
}

void HandleRealistically(StandinState&, HWND window, WPARAM commandId) {
    CarryOut(window, HandleRealisticCommand(player, static_cast<std::uint32_t>(commandId), GetTickCount()));
}

}  // namespace

const PlayerBehaviour realisticBehaviour = {"realistic", AnswerRealistically, HandleRealistically, "Winamp v1.x",
                                            StartRealistically};
