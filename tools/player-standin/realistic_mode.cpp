// Realistic mode: the player as the real one behaves (realistic.h), on a real window.
// The window's class is spelt as the real player registers it, "Winamp v1.x"; the
// library's lookup of "WinAmp v1.x" finds it because class names match without
// regard to case.
#include "tools/player-standin/player_ids.h"
#include "tools/player-standin/realistic.h"
#include "tools/player-standin/standin.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>

namespace {

RealisticPlayer player;
bool playerMade = false;

constexpr UINT_PTR titleTimer = 1;
constexpr UINT_PTR dialogTimer = 2;
// No one sits at the stand-in: its dialogs close themselves after this long, as a
// quick user would close them ("dialogs MS" sets another length).
UINT dialogOpenMs = 1000;
// Between the old window going and the new one coming up on a restart.
constexpr UINT restartMs = 500;
const char dialogCaption[] = "Winamp stand-in dialog";
const wchar_t playerWindowClass[] = L"Winamp stand-in window";
// "effects off": the player answers and keeps its state as ever, but holds no sender
// through a fade or a dialog, opens no window and neither closes nor restarts, so that
// a benchmark can time those messages a thousand times over.
bool carriesOutEffects = true;

// The texts that pointer answers point at, one copy per text and encoding, kept for
// the life of the process as the real player keeps its playlist's strings.
std::map<std::pair<const char*, RealisticEncoding>, std::string> heldTexts;

// The player's two buffers for entry texts, one per encoding, as fixed as its own.
char entryText[realisticFileBufferUnits];
wchar_t entryTextWide[realisticFileBufferUnits];

LRESULT PointerToEntryBuffer(const char* text, RealisticEncoding encoding, std::uint32_t units) {
    if (encoding == EncodingAnsi) {
        std::string narrow = Narrow(Widen(text, CP_UTF8), CP_ACP).substr(0, units - 1);
        std::memcpy(entryText, narrow.c_str(), narrow.size() + 1);
        return reinterpret_cast<LRESULT>(entryText);
    }
    std::wstring wide = Widen(text, CP_UTF8).substr(0, units - 1);
    std::memcpy(entryTextWide, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
    return reinterpret_cast<LRESULT>(entryTextWide);
}

LRESULT PointerToHeldText(const char* text, RealisticEncoding encoding) {
    std::string& held = heldTexts[{text, encoding}];
    if (held.empty()) {
        if (encoding == EncodingAnsi) {
            held = Narrow(Widen(text, CP_UTF8), CP_ACP);
            held.push_back('\0');
        } else {
            std::wstring wide = Widen(text, CP_UTF8);
            held.assign(reinterpret_cast<const char*>(wide.c_str()), (wide.size() + 1) * sizeof(wchar_t));
        }
    }
    return reinterpret_cast<LRESULT>(held.data());
}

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

// Modeless and owned by the player's window: the sender goes on at once, and the
// window goes with the player's. One of each kind at a time.
void OpenWindow(HWND owner, const char* caption) {
    std::wstring title = Widen(caption, CP_UTF8);
    if (FindWindowW(playerWindowClass, title.c_str()) != nullptr) return;
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(owner, GWLP_HINSTANCE));
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = playerWindowClass;
    RegisterClassW(&windowClass);  // fails harmlessly once registered
    HWND window = CreateWindowExW(0, playerWindowClass, title.c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                  CW_USEDEFAULT, 300, 120, owner, nullptr, instance, nullptr);
    // Seen as the player is: a hidden stand-in keeps its windows hidden too.
    if (window != nullptr && IsWindowVisible(owner)) ShowWindow(window, SW_SHOWNOACTIVATE);
}

LRESULT CarryOut(StandinState& state, HWND window, const RealisticReply& reply) {
    LRESULT answer = reply.answer;
    RealisticEffect effect = reply.effect;
    if (!carriesOutEffects && effect != EffectAnswerText) {
        if (effect == EffectOpenLocationDialog) RealisticDialogClosed(player);
        effect = EffectNone;
    }
    switch (effect) {
    case EffectFade:
        for (std::uint32_t step = 0; step < realisticFadeSteps; ++step) Sleep(realisticFadeStepMs);
        Sleep(realisticFadeEndMs);
        break;
    case EffectOpenFileDialog: RunDialog(window, "Open file(s)"); break;
    case EffectOpenLocationDialog:
        RunDialog(window, "Open URL");
        RealisticDialogClosed(player);
        break;
    case EffectOpenWindow: OpenWindow(window, reply.text); break;
    case EffectAnswerText:
        answer = reply.entryBufferUnits != 0 ? PointerToEntryBuffer(reply.text, reply.encoding, reply.entryBufferUnits)
                                             : PointerToHeldText(reply.text, reply.encoding);
        break;
    case EffectClose: DestroyWindow(window); return answer;
    case EffectRestart:
        state.reopenAfterMs = restartMs;
        DestroyWindow(window);
        return answer;
    case EffectNone: break;
    }
    ShowTitle(window);
    return answer;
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
    CreateWindowExA(0, realisticInspectionClass, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, inspectionClass.hInstance,
                    nullptr);
}

// Once for the program, and again for the window that a restart brings up: the
// player itself lives on.
void StartRealistically(StandinState&, HWND window) {
    if (!playerMade) {
        player = NewRealisticPlayer(GetTickCount());
        OpenInspectionWindow(window);
        playerMade = true;
    }
    ShowTitle(window);
    SetTimer(window, titleTimer, realisticTitleScrollMs, RefreshTitle);
}

LRESULT AnswerRealistically(StandinState& state, HWND window, WPARAM argument, LPARAM code) {
    RealisticReply reply = AnswerRealisticRequest(player, static_cast<std::uint32_t>(argument),
                                                  static_cast<std::uint32_t>(code), GetTickCount());
    return CarryOut(state, window, reply);
}

void HandleRealistically(StandinState& state, HWND window, WPARAM commandId) {
    CarryOut(state, window, HandleRealisticCommand(player, static_cast<std::uint32_t>(commandId), GetTickCount()));
}

// WM_COPYDATA 100 (ANSI) and 1100 (UTF-16): the path, read up to its terminator as the
// real player reads it (never by cbData), goes to the end of the playlist; TRUE always.
LRESULT EnqueueFromCopy(StandinState&, HWND window, const COPYDATASTRUCT* data) {
    if (data->dwData != player_ids::CopyAnsiPath && data->dwData != player_ids::CopyWidePath) return 0;
    if (data->lpData == nullptr) return TRUE;
    std::wstring path = data->dwData == player_ids::CopyWidePath
                            ? std::wstring(static_cast<const wchar_t*>(data->lpData))
                            : Widen(static_cast<const char*>(data->lpData), CP_ACP);
    EnqueueRealistically(player, Narrow(path, CP_UTF8));
    ShowTitle(window);
    return TRUE;
}

// "playlist N [TITLE]": N filler entries, the last titled TITLE (UTF-8) when given.
bool FillPlaylist(HWND window, const std::string& rest) {
    std::size_t blank = rest.find(' ');
    std::string count = rest.substr(0, blank);
    if (count.empty() || count.size() > 6 || count.find_first_not_of("0123456789") != std::string::npos) return false;
    FillRealisticPlaylist(player, std::stoi(count), blank == std::string::npos ? "" : rest.substr(blank + 1));
    ShowTitle(window);
    return true;
}

// "numbering on|off" and "scrolling on|off": the player's two title options; "dialogs MS":
// how long a dialog stays open; "effects on|off": whether fades, dialogs, windows, the
// close and the restart are carried out.
bool SetOptionRealistically(StandinState&, HWND window, const std::string& verb, const std::string& value) {
    if (verb == "playlist") return FillPlaylist(window, value);
    if (verb == "effects") {
        if (value != "on" && value != "off") return false;
        carriesOutEffects = value == "on";
        return true;
    }
    if (verb == "dialogs") {
        char* end = nullptr;
        unsigned long ms = std::strtoul(value.c_str(), &end, 10);
        if (value.empty() || *end != '\0' || ms == 0 || ms > 600000) return false;
        dialogOpenMs = static_cast<UINT>(ms);
        return true;
    }
    bool* option = verb == "numbering" ? &player.numberedTitle : verb == "scrolling" ? &player.scrollTitle : nullptr;
    if (option == nullptr || (value != "on" && value != "off")) return false;
    *option = value == "on";
    ShowTitle(window);
    return true;
}

}  // namespace

const PlayerBehaviour realisticBehaviour = {"realistic",    AnswerRealistically, HandleRealistically,
                                            "Winamp v1.x",  StartRealistically,  SetOptionRealistically,
                                            EnqueueFromCopy};
