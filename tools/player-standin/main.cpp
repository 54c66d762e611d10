// winamp-standin: a test double of the player's message interface. One Unicode window
// of the player's class, "WinAmp v1.x", in a process of its own (registered and titled
// through the W calls, as the real player's is), answering the player's WM_USER
// requests as its mode says (scripted unless told; the modes are in standin.h), and
// logging each WM_COMMAND and WM_USER message it receives as one flushed line,
// "WM_COMMAND|WM_USER <wParam> <lParam>", both unsigned 32-bit decimals.
//
//   winamp-standin [--hidden] [--title TEXT] [--log FILE] [--default VALUE]
//                  [--answer CODE ARG VALUE]... [--mode scripted|realistic|emulator]
//   winamp-standin --send COMMAND
//
// --default and --answer set at start what the control commands of the same names set
// (control.h); --send passes one control command to the running stand-in and exits
// with 0 when it was carried out, 1 when not, 2 when there is no stand-in.
#include "tools/player-standin/control.h"
#include "tools/player-standin/standin.h"

#include <shellapi.h>

#include <cstdlib>
#include <cstring>

namespace {

const char playerClass[] = "WinAmp v1.x";
const char utf8TitleVerb[] = "title-utf8";

const PlayerBehaviour* const behaviours[] = {&scriptedBehaviour, &realisticBehaviour, &emulatorBehaviour};

StandinState state;
const PlayerBehaviour* behaviour = &scriptedBehaviour;

std::uint32_t ParseNumber(const std::string& text, bool& ok) {
    char* end = nullptr;
    long long value = std::strtoll(text.c_str(), &end, 10);
    ok = !text.empty() && *end == '\0';
    return static_cast<std::uint32_t>(value);
}

void SetAnswer(std::uint32_t code, std::uint32_t argument, std::int32_t value) {
    for (RequestAnswer& answer : state.answers)
        if (answer.code == code && answer.argument == argument) {
            answer.value = value;
            return;
        }
    state.answers.push_back({code, argument, value});
}

bool OpenLog() {
    if (state.logPath.empty()) return true;
    if (state.log != nullptr) std::fclose(state.log);
    state.log = std::fopen(state.logPath.c_str(), "w");
    return state.log != nullptr;
}

void LogMessage(const char* name, WPARAM wParam, LPARAM lParam) {
    if (state.log == nullptr) return;
    std::fprintf(state.log, "%s %lu %lu\n", name, static_cast<unsigned long>(static_cast<std::uint32_t>(wParam)),
                 static_cast<unsigned long>(static_cast<std::uint32_t>(lParam)));
    std::fflush(state.log);
}

// Splits text at blanks into at most maxWords words; the last takes the rest.
std::vector<std::string> SplitWords(const std::string& text, std::size_t maxWords) {
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < text.size() && words.size() + 1 < maxWords) {
        std::size_t blank = text.find(' ', at);
        if (blank == std::string::npos) break;
        words.push_back(text.substr(at, blank - at));
        at = blank + 1;
    }
    words.push_back(text.substr(at));
    return words;
}

// A hung player: the sender of "hang" has its answer, and then nothing on this
// thread answers anything (player messages, control commands, timers) until the
// time is over.
void Hang(DWORD milliseconds) {
    ReplyMessage(1);
    Sleep(milliseconds);
}

bool RunControlCommand(HWND window, const std::string& command) {
    std::vector<std::string> words = SplitWords(command, 2);
    const std::string& verb = words[0];
    std::string rest = words.size() > 1 ? words[1] : std::string();
    if (verb == "title") return SetWindowTextW(window, Widen(rest, CP_ACP).c_str()) != FALSE;
    if (verb == utf8TitleVerb) {
        std::wstring title;
        return WidenStrictly(rest, CP_UTF8, title) && SetWindowTextW(window, title.c_str()) != FALSE;
    }
    if (verb == "hang") {
        bool ok;
        std::uint32_t milliseconds = ParseNumber(rest, ok);
        if (!ok || rest[0] == '-') return false;  // a negative time would be a hang for ever
        Hang(milliseconds);
        return true;
    }
    if (verb == "slow") {
        bool ok;
        std::uint32_t milliseconds = ParseNumber(rest, ok);
        if (!ok || rest[0] == '-') return false;
        state.answerDelayMs = milliseconds;
        return true;
    }
    if (verb == "answer") {
        std::vector<std::string> numbers = SplitWords(rest, 3);
        if (numbers.size() != 3) return false;
        bool okCode, okArgument, okValue;
        std::uint32_t code = ParseNumber(numbers[0], okCode);
        std::uint32_t argument = ParseNumber(numbers[1], okArgument);
        std::uint32_t value = ParseNumber(numbers[2], okValue);
        if (!okCode || !okArgument || !okValue) return false;
        SetAnswer(code, argument, static_cast<std::int32_t>(value));
        return true;
    }
    if (verb == "default") {
        bool ok;
        std::uint32_t value = ParseNumber(rest, ok);
        if (ok) state.defaultAnswer = static_cast<std::int32_t>(value);
        return ok;
    }
    if (verb == "forget" && rest.empty()) {
        state.answers.clear();
        return true;
    }
    if (verb == "close-after") {
        bool ok;
        std::uint32_t count = ParseNumber(rest, ok);
        if (ok) state.closeAfterMessages = count;
        return ok;
    }
    if (verb == "clear" && rest.empty()) return OpenLog();
    if (verb == "quit" && rest.empty()) {
        state.reopenAfterMs = 0;
        return DestroyWindow(window) != FALSE;
    }
    return behaviour->control != nullptr && behaviour->control(state, window, verb, rest);
}

// The window goes while the sender still waits for this answer, so the sender's next
// lookup finds no player.
void CloseWhenCountReached(HWND window) {
    if (state.closeAfterMessages != 0 && --state.closeAfterMessages == 0) DestroyWindow(window);
}

// What every window of the player is made from.
struct WindowSetup {
    HINSTANCE instance;
    std::wstring className;
    std::wstring title;
    bool hidden;
    int showCommand;
} windowSetup;

HWND OpenPlayerWindow() {
    HWND window = CreateWindowExW(0, windowSetup.className.c_str(), nullptr, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                  CW_USEDEFAULT, 275, 116, nullptr, nullptr, windowSetup.instance, nullptr);
    if (window == nullptr) return nullptr;
    SetWindowTextW(window, windowSetup.title.c_str());
    if (behaviour->start != nullptr) behaviour->start(state, window);
    if (!windowSetup.hidden) ShowWindow(window, windowSetup.showCommand);
    return window;
}

VOID CALLBACK ReopenPlayerWindow(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    if (OpenPlayerWindow() == nullptr) PostQuitMessage(2);
}

LRESULT CALLBACK PlayerWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        LogMessage("WM_COMMAND", wParam, lParam);
        Sleep(state.answerDelayMs);
        behaviour->handleCommand(state, window, wParam);
        CloseWhenCountReached(window);
        return 0;
    case WM_USER: {
        LogMessage("WM_USER", wParam, lParam);
        Sleep(state.answerDelayMs);
        LRESULT answer = behaviour->answerRequest(state, window, wParam, lParam);
        CloseWhenCountReached(window);
        return answer;
    }
    case WM_COPYDATA: {
        const COPYDATASTRUCT* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        if (data == nullptr) return 0;
        if (data->dwData != standinControlTag) {
            // Logged as the data's kind and size; a mode that takes it answers for it.
            LogMessage("WM_COPYDATA", static_cast<WPARAM>(data->dwData), static_cast<LPARAM>(data->cbData));
            Sleep(state.answerDelayMs);
            LRESULT answer = behaviour->copyData == nullptr ? 0 : behaviour->copyData(state, window, data);
            CloseWhenCountReached(window);
            return answer;
        }
        std::string command(static_cast<const char*>(data->lpData), data->cbData);
        return RunControlCommand(window, command) ? 1 : 0;
    }
    case WM_DESTROY:
        if (state.reopenAfterMs == 0) PostQuitMessage(0);
        else SetTimer(nullptr, 0, state.reopenAfterMs, ReopenPlayerWindow);
        state.reopenAfterMs = 0;
        return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

int SendToRunningStandin(const std::wstring& command) {
    HWND standin = FindWindowA(playerClass, nullptr);
    if (standin == nullptr) return 2;
    std::wstring verb = command.substr(0, command.find(L' '));
    UINT codePage = verb == Widen(utf8TitleVerb, CP_ACP) ? CP_UTF8 : CP_ACP;
    return SendStandinControl(standin, Narrow(command, codePage).c_str()) ? 0 : 1;
}

// No message box: the stand-in runs unattended, and a box would hold up the test.
int Fail(const char* text) {
    std::fprintf(stderr, "winamp-standin: %s\n", text);
    return 2;
}

}  // namespace

bool WidenStrictly(const std::string& text, UINT codePage, std::wstring& wide) {
    wide.clear();
    if (text.empty()) return true;
    DWORD flags = codePage == CP_UTF8 ? MB_ERR_INVALID_CHARS : 0;
    int size = static_cast<int>(text.size());
    int length = MultiByteToWideChar(codePage, flags, text.data(), size, nullptr, 0);
    if (length == 0) return false;
    wide.resize(static_cast<std::size_t>(length));
    return MultiByteToWideChar(codePage, flags, text.data(), size, &wide[0], length) == length;
}

std::wstring Widen(const std::string& text, UINT codePage) {
    std::wstring wide;
    WidenStrictly(text, codePage, wide);
    return wide;
}

std::string Narrow(const std::wstring& wide, UINT codePage) {
    if (wide.empty()) return std::string();
    int size = static_cast<int>(wide.size());
    int length = WideCharToMultiByte(codePage, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(codePage, 0, wide.data(), size, &text[0], length, nullptr, nullptr);
    return text;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
    // The arguments as UTF-16, so that --title and --send take any text; the others
    // are names and numbers in the ANSI code page.
    int argumentCount = 0;
    LPWSTR* wideArguments = CommandLineToArgvW(GetCommandLineW(), &argumentCount);
    if (wideArguments == nullptr) return Fail("cannot read the command line");
    std::vector<std::wstring> wide(wideArguments, wideArguments + argumentCount);
    LocalFree(wideArguments);
    std::vector<std::string> arguments;
    for (const std::wstring& argument : wide) arguments.push_back(Narrow(argument, CP_ACP));
    const int argc = argumentCount;

    std::wstring title = L"Winamp";
    bool hidden = false;
    for (int i = 1; i < argc; ++i) {
        const std::string& option = arguments[i];
        bool hasOne = i + 1 < argc;
        if (option == "--send" && hasOne) return SendToRunningStandin(wide[i + 1]);
        if (option == "--hidden") {
            hidden = true;
        } else if (option == "--title" && hasOne) {
            title = wide[++i];
        } else if (option == "--log" && hasOne) {
            state.logPath = arguments[++i];
        } else if (option == "--default" && hasOne) {
            bool ok;
            state.defaultAnswer = static_cast<std::int32_t>(ParseNumber(arguments[++i], ok));
            if (!ok) return Fail("--default needs a number");
        } else if (option == "--answer" && i + 3 < argc) {
            bool okCode, okArgument, okValue;
            std::uint32_t code = ParseNumber(arguments[i + 1], okCode);
            std::uint32_t argument = ParseNumber(arguments[i + 2], okArgument);
            std::uint32_t value = ParseNumber(arguments[i + 3], okValue);
            if (!okCode || !okArgument || !okValue) return Fail("--answer needs three numbers");
            SetAnswer(code, argument, static_cast<std::int32_t>(value));
            i += 3;
        } else if (option == "--mode" && hasOne) {
            const std::string& mode = arguments[++i];
            behaviour = nullptr;
            for (const PlayerBehaviour* candidate : behaviours)
                if (mode == candidate->mode) behaviour = candidate;
            if (behaviour == nullptr) return Fail("unknown --mode");
        } else {
            return Fail(
                "usage: winamp-standin [--hidden] [--title TEXT] [--log FILE] [--default VALUE] "
                "[--answer CODE ARG VALUE]... [--mode scripted|realistic|emulator] | --send COMMAND");
        }
    }
    if (!OpenLog()) return Fail("cannot open the log file");

    windowSetup = {instance, Widen(behaviour->windowClass, CP_ACP), title, hidden, showCommand};
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = PlayerWindowProcedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = windowSetup.className.c_str();
    if (RegisterClassW(&windowClass) == 0) return Fail("cannot register the window class");
    if (OpenPlayerWindow() == nullptr) return Fail("cannot create the window");

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    if (state.log != nullptr) std::fclose(state.log);
    return 0;
}
