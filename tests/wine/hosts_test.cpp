// The real DLL in hosts of every kind, through the host console (a process of its own
// per call, as a host is): titles in the host's encoding, every output within the
// host's buffer as the console's overrun check sees it, one box at a time for a host
// on a timer, and a launch that only takes the registered player.
#include "tests/wine/harness/suite.h"
#include "tools/player-standin/control.h"

#include <psapi.h>
#include <shellapi.h>

#include <algorithm>

namespace {

std::string Beside(const std::string& fileName) {
    std::string program = wine_host::standinProgram;
    program.erase(program.find_last_of('\\') + 1);
    return program + fileName;
}

// What the console printed for one call: the buffer's text as the host reads it.
struct ConsoleCall {
    DWORD exitCode;
    std::string output;
    std::string text;  // between -> RESULT " and the closing quote
};

ConsoleCall RunConsole(const std::string& hostFlags, const std::string& procedure) {
    wine_host::ProgramRun run =
        wine_host::RunProgram("\"" + Beside("tinderbolt-host.exe") + "\" " + hostFlags + " " + procedure);
    ConsoleCall call{run.exitCode, run.output, ""};
    std::size_t open = run.output.find(" \"");
    std::size_t close = run.output.rfind("\"\n");
    if (open != std::string::npos && close != std::string::npos && close > open)
        call.text = run.output.substr(open + 2, close - open - 2);
    return call;
}

struct HostRow {
    const char* flags;
    std::size_t capacity;
    bool utf8;
};

// Every row of the hosts' table; without a handshake the library counts on 900 bytes.
const HostRow hostRows[] = {
    {"--capacity 900", 900, false},
    {"--host-version 6.31", 900, false},
    {"--host-version 6.32", 4151, false},
    {"--host-version 7.52", 4151, true},
    {"--host-version 7.53", 4200, true},
    {"--host-version 7.63", 4200, true},
    {"--host-version 7.64 --host-bytes 8192", 4096, true},
    {"--host-version 7.84 --host-bytes 5000", 5000, true},
    {"--host-version 7.85 --host-bytes 10240", 10240, true},
};

TEST_F(PlayerPresent, UnicodeTitlesReachUtf8HostsByteExactAndAnsiHostsAsTheAnsiText) {
    const struct {
        const wchar_t* windowTitle;
        const wchar_t* trackTitle;
    } titles[] = {
        {L"1. \u041A\u0438\u043D\u043E - \u0413\u0440\u0443\u043F\u043F\u0430 \u043A\u0440\u043E\u0432\u0438 - Winamp",
         L"\u041A\u0438\u043D\u043E - \u0413\u0440\u0443\u043F\u043F\u0430 \u043A\u0440\u043E\u0432\u0438"},
        {L"2. \u5B87\u591A\u7530\u30D2\u30AB\u30EB - \u82B1\u675F\u3092\u541B\u306B - Winamp",
         L"\u5B87\u591A\u7530\u30D2\u30AB\u30EB - \u82B1\u675F\u3092\u541B\u306B"},
        {L"3. Party \U0001F389 Time \U0001F600 - Winamp", L"Party \U0001F389 Time \U0001F600"},
        {L"4. Bj\u00F6rk - J\u00F3ga - Winamp", L"Bj\u00F6rk - J\u00F3ga"},
    };
    for (const auto& t : titles) {
        std::string utf8Track = Narrowed(t.trackTitle, CP_UTF8);
        SCOPED_TRACE(utf8Track);
        ASSERT_TRUE(wine_host::ControlStandin(standin, "title-utf8 " + Narrowed(t.windowTitle, CP_UTF8)));
        ConsoleCall utf8Host = RunConsole("--host-version 7.85 --host-bytes 10240", "GetTrackName");
        EXPECT_EQ("GetTrackName -> ReturnValue \"" + utf8Track + "\"\n", utf8Host.output);
        EXPECT_EQ(0u, utf8Host.exitCode);
        for (const char* ansiHost : {"--host-version 6.32", ""}) {
            ConsoleCall call = RunConsole(ansiHost, "GetTrackName");
            EXPECT_EQ("GetTrackName -> ReturnValue \"" + Narrowed(t.trackTitle, CP_ACP) + "\"\n", call.output)
                << ansiHost;
        }
    }
    ASSERT_TRUE(wine_host::ControlStandin(standin, "title Winamp"));
}

TEST_F(PlayerPresent, EveryHostRowGetsTheLongestTitleWithinItsBuffer) {
    // 2,047 characters: the most the title read takes; three bytes each in UTF-8.
    for (wchar_t character : {L'\u3042', L'\u00E9'}) {
        std::wstring title(2047, character);
        ASSERT_TRUE(wine_host::ControlStandin(standin, "title-utf8 " + Narrowed(title, CP_UTF8)));
        for (const HostRow& row : hostRows) {
            SCOPED_TRACE(row.flags);
            std::string one = Narrowed(std::wstring(1, character), row.utf8 ? CP_UTF8 : CP_ACP);
            std::size_t fits = std::min<std::size_t>(2047, (row.capacity - 1) / one.size());
            std::string expected;
            for (std::size_t i = 0; i < fits; ++i) expected += one;
            // GetPlayingTitle: the scripted player answers 0, no address, so the window title.
            for (const char* procedure : {"GetTrackName", "GetPlayingTitle"}) {
                ConsoleCall call = RunConsole(row.flags, procedure);
                EXPECT_EQ(0u, call.exitCode) << procedure << ": " << call.output;  // 3: written past the buffer
                EXPECT_EQ(expected.size(), call.text.size()) << procedure;
                EXPECT_TRUE(call.text == expected) << procedure;
            }
        }
    }
    ASSERT_TRUE(wine_host::ControlStandin(standin, "title Winamp"));
}

TEST_F(PlayerPresent, HostConsoleWithAHandshakeStillSeesAWritePastItsCapacity) {
    ASSERT_TRUE(wine_host::ControlStandin(standin, "title 1. " + std::string(2000, 'x')));
    const struct {
        const char* arguments;
        DWORD exitCode;
    } cases[] = {
        {"--host-version 7.85 --host-bytes 10240 GetTrackName", 0},
        // The library believes the host's 10,240 bytes; the console gives only 1,000.
        {"--host-version 7.85 --host-bytes 10240 --capacity 1000 GetTrackName", 3},
        {"--host-version 7.64 GetTrackName", 2},  // such a host passes its size
        {"--host-version 7 GetTrackName", 2},
        {"--host-bytes 10240 GetTrackName", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        ConsoleCall call = RunConsole("", c.arguments);
        EXPECT_EQ(c.exitCode, call.exitCode) << call.output;
    }
    ASSERT_TRUE(wine_host::ControlStandin(standin, "title Winamp"));
}

TEST_F(PlayerPresent, OfALongTitleOnlyTheFirst2047CharactersAreExamined) {
    const std::string straddling = "7. " + std::string(2037, 'b');  // the suffix starts at 2040 and ends past 2047
    const std::string exactFit = "9. " + std::string(2035, 'c');    // with the suffix, exactly 2047 characters
    const struct {
        std::string windowTitle, trackTitle;
    } cases[] = {
        {"12. " + std::string(3000, 'a') + " - Winamp", std::string(2047 - 4, 'a')},
        {straddling + " - Winamp", straddling.substr(3) + " - Wina"},
        {exactFit + " - Winamp", exactFit.substr(3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.windowTitle.substr(0, 20));
        ASSERT_TRUE(wine_host::ControlStandin(standin, "title " + c.windowTitle));
        for (const char* host : {"--host-version 6.32", "--host-version 7.85 --host-bytes 10240"}) {
            ConsoleCall call = RunConsole(host, "GetTrackName");
            EXPECT_EQ(0u, call.exitCode) << host;
            EXPECT_TRUE(call.text == c.trackTitle) << host << ": " << call.text.size() << " bytes";
        }
    }
    ASSERT_TRUE(wine_host::ControlStandin(standin, "title Winamp"));
}

// Every drive letter there is, for as long as the test runs.
class EveryDriveLetter : public WineTest {
protected:
    std::vector<std::string> defined;
    void SetUp() override {
        WineTest::SetUp();
        DWORD present = GetLogicalDrives();
        for (char letter = 'A'; letter <= 'Z'; ++letter) {
            if (present & (1u << (letter - 'A'))) continue;
            std::string device = std::string(1, letter) + ":";
            if (DefineDosDeviceA(0, device.c_str(), "C:\\windows")) defined.push_back(device);
        }
    }
    void TearDown() override {
        for (const std::string& device : defined) DefineDosDeviceA(DDD_REMOVE_DEFINITION, device.c_str(), nullptr);
        WineTest::TearDown();
    }
};

TEST_F(EveryDriveLetter, EveryHostRowGetsWholeDriveCommandsWithinItsBuffer) {
    ASSERT_EQ(0x3FFFFFFu, GetLogicalDrives()) << "not every drive letter could be had";
    for (const HostRow& row : hostRows) {
        SCOPED_TRACE(row.flags);
        ConsoleCall call = RunConsole(row.flags, "Test");
        EXPECT_EQ(0u, call.exitCode) << call.output;
        ASSERT_LT(call.text.size(), row.capacity);
        // "/say My Drives | ", then one whole command per drive in the system's order,
        // then, when some were left out, a command that counts them.
        const std::string heading = "/say My Drives | ";
        ASSERT_EQ(0, call.text.compare(0, heading.size(), heading)) << call.text;
        std::size_t at = heading.size();
        int shown = 0;
        for (char letter = 'A'; letter <= 'Z'; ++letter) {
            std::string start = std::string("/say ") + letter + ":\\";
            if (call.text.compare(at, start.size(), start) != 0) break;
            std::size_t end = call.text.find(" | ", at);
            ASSERT_NE(std::string::npos, end);
            at = end + 3;
            ++shown;
        }
        std::string rest = call.text.substr(at);
        if (shown == 26) {
            EXPECT_EQ("", rest);
            continue;
        }
        EXPECT_EQ("/say ...and " + std::to_string(26 - shown) + " more drives | ", rest);
        EXPECT_GE(shown, 6);
        EXPECT_LT(row.capacity, 4151u) << "the whole report fits this host";
        // The next drive's command, with the count of those after it, would not have fitted.
        std::string whole = DriveReportFromTheSystem();
        std::size_t next = heading.size();
        for (int i = 0; i < shown; ++i) next = whole.find(" | ", next) + 3;
        std::size_t nextCommand = whole.find(" | ", next) + 3 - next;
        std::size_t countAfter =
            shown + 1 < 26 ? ("/say ...and " + std::to_string(26 - shown - 1) + " more drives | ").size() : 0;
        EXPECT_GT(at + nextCommand + countAfter, row.capacity - 1) << "a drive was left out that fitted";
    }
}

// ---- One box at a time ------------------------------------------------------------

struct TimerHost {
    DWORD started = 0;
    int calls = 0;
    int callsWhileABoxWasOpen = 0;
    int mostBoxesOpen = 0;
    bool nestedCallsKeptTheContract = true;
} timerHost;

BOOL CALLBACK CountBox(HWND window, LPARAM count) {
    char className[16] = {};
    GetClassNameA(window, className, sizeof className);
    if (std::strcmp(className, "#32770") == 0 && IsWindowVisible(window)) ++*reinterpret_cast<int*>(count);
    return TRUE;
}

int OpenBoxes() {
    int count = 0;
    EnumThreadWindows(GetCurrentThreadId(), CountBox, reinterpret_cast<LPARAM>(&count));
    return count;
}

// The host's 300 ms timer: it calls a player procedure whatever else is going on.
void CALLBACK HostTimer(HWND, UINT, UINT_PTR timer, DWORD) {
    if (GetTickCount() - timerHost.started > 4000) {
        KillTimer(nullptr, timer);
        return;
    }
    int open = OpenBoxes();
    timerHost.mostBoxesOpen = std::max(timerHost.mostBoxesOpen, open);
    ++timerHost.calls;
    if (open > 0) ++timerHost.callsWhileABoxWasOpen;
    CallResult call = CallProcedure("GetTrackName", "timer");
    if (open > 0 && (call.result != Continue || !Unchanged(call.buffer))) timerHost.nestedCallsKeptTheContract = false;
    timerHost.mostBoxesOpen = std::max(timerHost.mostBoxesOpen, OpenBoxes());
}

void PumpMessagesFor(DWORD milliseconds) {
    DWORD start = GetTickCount();
    while (GetTickCount() - start < milliseconds) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
}

TEST_F(PlayerAbsent, AHostOnATimerHasAtMostOneBoxOpenAtAnyTime) {
    // Each box stays open 1.2 s, as a user takes a moment to press OK; the host's timer
    // goes on firing meanwhile, from within the box's own message loop.
    for (int i = 0; i < 40; ++i) wine_host::BoxActions().push_back([] { PumpMessagesFor(1200); });
    timerHost = TimerHost();
    timerHost.started = GetTickCount();
    SetTimer(nullptr, 0, 300, HostTimer);
    PumpMessagesFor(5500);
    EXPECT_EQ(1, timerHost.mostBoxesOpen);
    // However few times a loaded machine fires it, the timer must have fired within a box.
    EXPECT_GE(timerHost.callsWhileABoxWasOpen, 1) << "the timer never fired while a box was open";
    EXPECT_TRUE(timerHost.nestedCallsKeptTheContract);
    // The calls in between boxes, one after another, still show theirs.
    std::size_t boxes = wine_host::CapturedBoxes().size();
    EXPECT_GE(boxes, 2u);
    EXPECT_EQ(timerHost.calls - timerHost.callsWhileABoxWasOpen, static_cast<int>(boxes));
    EXPECT_TRUE(ErrorBoxes(notRunningText, boxes));
}

// ---- The launch -----------------------------------------------------------------------

const char appPathsKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\winamp.exe";

std::string ProcessProgram(HWND window) {
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId);
    char path[MAX_PATH] = {};
    if (process != nullptr) {
        GetModuleFileNameExA(process, nullptr, path, MAX_PATH);
        CloseHandle(process);
    }
    return path;
}

bool FileExists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

TEST_F(PlayerAbsent, APlantedWinAmpIsNeverStartedAndTheRegisteredPlayerIs) {
    const std::string root = wine_host::scratchDirectory + "\\launch";
    const std::string current = root + "\\current", onPath = root + "\\on path", player = root + "\\Registered Player";
    for (const std::string& folder : {root, current, onPath, player}) CreateDirectoryA(folder.c_str(), nullptr);
    const std::string planted[] = {current + "\\WinAmp.exe", onPath + "\\WinAmp.exe"};
    for (const std::string& copy : planted) {
        DeleteFileA((copy + ".ran").c_str());
        ASSERT_TRUE(CopyFileA(Beside("planted-player.exe").c_str(), copy.c_str(), FALSE)) << copy;
    }
    const std::string registered = player + "\\winamp.exe";
    ASSERT_TRUE(CopyFileA(wine_host::standinProgram.c_str(), registered.c_str(), FALSE));

    // The host's current directory and PATH hold a WinAmp.exe each, for as long as the test runs.
    struct PlantedEnvironment {
        char savedDirectory[MAX_PATH] = {};
        std::vector<char> savedPath = std::vector<char>(32768);
        PlantedEnvironment(const std::string& current, const std::string& onPath) {
            GetCurrentDirectoryA(MAX_PATH, savedDirectory);
            GetEnvironmentVariableA("PATH", savedPath.data(), static_cast<DWORD>(savedPath.size()));
            SetCurrentDirectoryA(current.c_str());
            SetEnvironmentVariableA("PATH", (onPath + ";" + savedPath.data()).c_str());
        }
        ~PlantedEnvironment() {
            SetCurrentDirectoryA(savedDirectory);
            SetEnvironmentVariableA("PATH", savedPath.data());
            RegDeleteKeyA(HKEY_CURRENT_USER, appPathsKey);
            RegDeleteKeyA(HKEY_LOCAL_MACHINE, appPathsKey);
        }
    } environment(current, onPath);
    auto plantedRan = [&] {
        std::string ran;
        for (const std::string& copy : planted)
            if (FileExists(copy + ".ran")) ran += copy + " was started. ";
        return ran;
    };

    // Registered for the user, quoted, as installers write it for a path with blanks.
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS,
              RegCreateKeyExA(HKEY_CURRENT_USER, appPathsKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr));
    std::string quoted = "\"" + registered + "\"";
    RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(quoted.c_str()),
                   static_cast<DWORD>(quoted.size() + 1));
    RegCloseKey(key);

    CallResult launch = CallProcedure("OpenWinAmp");
    EXPECT_EQ(Continue, launch.result);
    HWND window = wine_host::WaitForPlayerWindow(wine_host::patienceMs);
    EXPECT_EQ("", plantedRan());
    ASSERT_NE(nullptr, window) << "the registered player did not start";
    EXPECT_EQ(0, lstrcmpiA(registered.c_str(), ProcessProgram(window).c_str())) << ProcessProgram(window);
    SendStandinControl(window, "quit");
    EXPECT_TRUE(wine_host::WaitForNoPlayerWindow(wine_host::patienceMs));

    // Registered for the machine, as an expandable text with blanks and no quotes.
    RegDeleteKeyA(HKEY_CURRENT_USER, appPathsKey);
    ASSERT_EQ(ERROR_SUCCESS,
              RegCreateKeyExA(HKEY_LOCAL_MACHINE, appPathsKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr));
    std::string expandable = "%TEMP%\\launch\\Registered Player\\winamp.exe";
    RegSetValueExA(key, nullptr, 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(expandable.c_str()),
                   static_cast<DWORD>(expandable.size() + 1));
    RegCloseKey(key);
    EXPECT_EQ(Continue, CallProcedure("OpenWinAmp").result);
    window = wine_host::WaitForPlayerWindow(wine_host::patienceMs);
    ASSERT_NE(nullptr, window) << "the player registered for the machine did not start";
    EXPECT_EQ(0, lstrcmpiA(registered.c_str(), ProcessProgram(window).c_str())) << ProcessProgram(window);
    SendStandinControl(window, "quit");
    EXPECT_TRUE(wine_host::WaitForNoPlayerWindow(wine_host::patienceMs));
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, appPathsKey);

    // Not registered, not installed: the launch-failure box, and still nothing planted runs.
    CallResult unregistered = CallProcedure("OpenWinAmp");
    EXPECT_EQ(Continue, unregistered.result);
    EXPECT_TRUE(ErrorBoxes(launchFailureText, 1));
    Sleep(1000);  // time enough for a planted program to have left its mark
    EXPECT_EQ("", plantedRan());
    EXPECT_EQ(nullptr, wine_host::FindPlayerWindow());
}

// A registered batch file is no program: the shell would run it through cmd. The launch
// refuses it, with the launch-failure box, and the file never runs.
TEST_F(PlayerAbsent, ARegisteredBatchFileIsNotRun) {
    const std::string folder = wine_host::scratchDirectory + "\\batch";
    CreateDirectoryA(folder.c_str(), nullptr);
    const std::string batch = folder + "\\winamp.bat", mark = folder + "\\ran.txt";
    DeleteFileA(mark.c_str());
    HANDLE file = CreateFileA(batch.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    const std::string script = "@echo ran> \"" + mark + "\"\r\n";
    DWORD written = 0;
    WriteFile(file, script.data(), static_cast<DWORD>(script.size()), &written, nullptr);
    CloseHandle(file);
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS,
              RegCreateKeyExA(HKEY_CURRENT_USER, appPathsKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr));
    RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(batch.c_str()),
                   static_cast<DWORD>(batch.size() + 1));
    RegCloseKey(key);
    CallResult launch = CallProcedure("OpenWinAmp");
    RegDeleteKeyA(HKEY_CURRENT_USER, appPathsKey);
    EXPECT_EQ(Continue, launch.result);
    EXPECT_TRUE(ErrorBoxes(launchFailureText, 1));
    Sleep(2000);  // time enough for cmd to have run it
    EXPECT_FALSE(FileExists(mark)) << "the batch file ran";
    // The shell itself does run it: what the launch must not do.
    ShellExecuteA(nullptr, "open", batch.c_str(), "", "", SW_HIDE);
    EXPECT_TRUE(wine_host::WaitUntil([&] { return FileExists(mark); }))
        << "the shell ran no batch file here, so the check above shows nothing";
}

}  // namespace
