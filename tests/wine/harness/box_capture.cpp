// Every message box that the calling thread shows, read and closed by a CBT hook.
#include "tests/wine/harness/wine_host.h"

#include <cstring>

namespace wine_host {

namespace {

// Between BeginBoxCapture and EndBoxCapture, the hook notices a dialog being activated and puts a
// timer on it. The timer's callback reads the child windows, adds a record to boxes, runs the
// action with the same index and posts the command that answers the box. Records and actions
// outlive the hook, until ClearBoxes. The lists have no lock: hook and callback run on the thread
// that began the capture.
HHOOK boxHook = nullptr;
std::vector<CapturedBox> boxes;
std::vector<std::function<void()>> actions;
// Boxes that already have their timer, so that a box activated again is not recorded twice. An
// entry goes when its window is destroyed, since Windows can reuse the handle.
std::vector<HWND> openBoxes;

struct BoxParts {
    std::string text;
    unsigned buttons = 0;  // bit n: a visible button with id n
    HICON icon = nullptr;
};

BOOL CALLBACK ReadBoxPart(HWND child, LPARAM partsAddress) {
    BoxParts& parts = *reinterpret_cast<BoxParts*>(partsAddress);
    if (!IsWindowVisible(child)) return TRUE;
    char className[32] = {};
    GetClassNameA(child, className, sizeof className);
    LONG style = GetWindowLongA(child, GWL_STYLE);
    if (lstrcmpiA(className, "Button") == 0) {
        int id = GetDlgCtrlID(child);
        // The range check keeps the shift within 32 bits. OK (1) and Cancel (2) together give
        // binary 110, that is 6.
        if (id >= 0 && id < 32) parts.buttons |= 1u << id;
    } else if (lstrcmpiA(className, "Static") == 0) {
        if ((style & SS_TYPEMASK) == SS_ICON) {
            parts.icon = reinterpret_cast<HICON>(SendMessageA(child, STM_GETICON, 0, 0));
        } else if (parts.text.empty()) {
            // Only the first static control with text counts, cut at 4095 characters.
            char text[4096] = {};
            GetWindowTextA(child, text, sizeof text);
            parts.text = text;
        }
    }
    return TRUE;
}

// The MB_ bits that give a box with these buttons and this icon.
UINT StyleOfBox(HWND box, const BoxParts& parts) {
    struct ButtonSet {
        unsigned buttons;
        UINT style;
    };
    const ButtonSet buttonSets[] = {
        {1u << IDOK, MB_OK},
        {1u << IDOK | 1u << IDCANCEL, MB_OKCANCEL},
        {1u << IDABORT | 1u << IDRETRY | 1u << IDIGNORE, MB_ABORTRETRYIGNORE},
        {1u << IDYES | 1u << IDNO | 1u << IDCANCEL, MB_YESNOCANCEL},
        {1u << IDYES | 1u << IDNO, MB_YESNO},
        {1u << IDRETRY | 1u << IDCANCEL, MB_RETRYCANCEL},
    };
    const unsigned helpButton = 1u << IDHELP;
    UINT style = MB_TYPEMASK;  // no known set of buttons
    // Help is masked out before the comparison: Yes, No and Help give 0x2C0, which matches Yes and
    // No (0xC0), and MB_HELP is added afterwards.
    for (const ButtonSet& set : buttonSets)
        if ((parts.buttons & ~helpButton) == set.buttons) style = set.style;
    if (parts.buttons & helpButton) style |= MB_HELP;
    struct StandardIcon {
        LPCSTR name;
        UINT style;
    };
    const StandardIcon icons[] = {{IDI_HAND, MB_ICONHAND},
                                  {IDI_QUESTION, MB_ICONQUESTION},
                                  {IDI_EXCLAMATION, MB_ICONEXCLAMATION},
                                  {IDI_ASTERISK, MB_ICONASTERISK}};
    if (parts.icon != nullptr) {
        UINT iconStyle = MB_ICONMASK;  // an icon that is none of the standard ones
        // The system's icons are shared, so loading one again gives the same handle and comparing
        // handles is enough.
        for (const StandardIcon& icon : icons)
            if (LoadIconA(nullptr, icon.name) == parts.icon) iconStyle = icon.style;
        style |= iconStyle;
    }
    if (GetWindowLongA(box, GWL_EXSTYLE) & WS_EX_TOPMOST) style |= MB_SYSTEMMODAL;
    return style;
}

bool IsMessageBox(HWND window) {
    char className[16] = {};
    GetClassNameA(window, className, sizeof className);
    return std::strcmp(className, "#32770") == 0;
}

// Runs from the box's own modal loop, once the box is fully set up: Wine activates
// a box before it has filled in its text, so the activation is too early to read it.
void CALLBACK ReadAndCloseBox(HWND box, UINT, UINT_PTR timer, DWORD) {
    // A window timer repeats, and an action that runs a message loop would let it read this box
    // again.
    KillTimer(box, timer);
    BoxParts parts;
    EnumChildWindows(box, ReadBoxPart, reinterpret_cast<LPARAM>(&parts));
    char caption[1024] = {};
    GetWindowTextA(box, caption, sizeof caption);
    // Taken before the record is added: the first box runs actions[0]. The action runs while the
    // box is still open; a missing or empty one is skipped.
    std::size_t index = boxes.size();
    boxes.push_back({parts.text, caption, GetWindow(box, GW_OWNER), StyleOfBox(box, parts)});
    if (index < actions.size() && actions[index]) actions[index]();
    // Posted, so that this callback returns before the box handles it. The command is IDOK
    // whatever buttons the box has.
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
}

LRESULT CALLBACK WatchForBoxes(int code, WPARAM wParam, LPARAM lParam) {
    HWND window = reinterpret_cast<HWND>(wParam);
    if (code == HCBT_ACTIVATE && IsMessageBox(window)) {
        bool seen = false;
        for (HWND open : openBoxes) seen = seen || open == window;
        if (!seen) {
            openBoxes.push_back(window);
            SetTimer(window, 1, USER_TIMER_MINIMUM, ReadAndCloseBox);
        }
    } else if (code == HCBT_DESTROYWND) {
        for (std::size_t i = 0; i < openBoxes.size(); ++i)
            if (openBoxes[i] == window) openBoxes.erase(openBoxes.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // A nonzero result would refuse the activation or the destruction, so the answer is left to
    // the next hook.
    return CallNextHookEx(boxHook, code, wParam, lParam);
}

}  // namespace

void BeginBoxCapture() {
    if (boxHook == nullptr) boxHook = SetWindowsHookExA(WH_CBT, WatchForBoxes, nullptr, GetCurrentThreadId());
}

void EndBoxCapture() {
    if (boxHook != nullptr) UnhookWindowsHookEx(boxHook);
    boxHook = nullptr;
}

std::vector<CapturedBox>& CapturedBoxes() {
    return boxes;
}

std::vector<std::function<void()>>& BoxActions() {
    return actions;
}

// Emptying both lists together makes the next box number 0 again, in step with the next action
// added.
void ClearBoxes() {
    boxes.clear();
    actions.clear();
}

}  // namespace wine_host
