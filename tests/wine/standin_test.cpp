// The stand-in itself, in what the other tests take for granted: a Unicode window
// like the real player's, titles in any script, and a player that can hang.
#include "tests/wine/harness/suite.h"

#include <string>

namespace {

class StandinWindow : public OwnStandin {
protected:
    void SetUp() override {
        OwnStandin::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartStandin());
    }

    std::wstring WideTitle() const {
        wchar_t title[4096] = {};
        GetWindowTextW(standin.window, title, 4096);
        return title;
    }
};

// Runs "winamp-standin --send COMMAND" with a UTF-16 command line, as a shell would.
DWORD SendFromCommandLine(const std::wstring& command) {
    std::wstring program(wine_host::standinProgram.begin(), wine_host::standinProgram.end());
    std::wstring commandLine = L"\"" + program + L"\" --send \"" + command + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return 99;
    // The stand-in's answer comes while this thread waits; it sends nothing here.
    WaitForSingleObject(process.hProcess, wine_host::patienceMs);
    DWORD exitCode = 99;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return exitCode;
}

const struct {
    const char* utf8;
    const wchar_t* utf16;
} unicodeTitles[] = {
    {"6. \xD0\x9C\xD0\xB0\xD1\x80\xD0\xB8\xD1\x8F - \xD0\x9D\xD0\xBE\xD1\x87\xD1\x8C - Winamp",
     L"6. \x041C\x0430\x0440\x0438\x044F - \x041D\x043E\x0447\x044C - Winamp"},
    {"7. \xE9\x9D\x92\xE8\x91\x89 - \xE5\xA4\x8F\xE3\x81\xAE\xE9\x9B\xA8 - Winamp",
     L"7. \x9752\x8449 - \x590F\x306E\x96E8 - Winamp"},
    {"8. Emoji \xF0\x9F\x8E\xB5 - Winamp", L"8. Emoji \xD83C\xDFB5 - Winamp"},
    {"", L""},
};

TEST_F(StandinWindow, IsAUnicodeWindowAndTakesAnyUnicodeTitle) {
    EXPECT_TRUE(IsWindowUnicode(standin.window));
    for (const auto& title : unicodeTitles) {
        SCOPED_TRACE(title.utf8);
        ASSERT_TRUE(wine_host::ControlStandin(standin, std::string("title-utf8 ") + title.utf8));
        EXPECT_EQ(title.utf16, WideTitle());
    }
    // Not UTF-8: refused, the title stays.
    ASSERT_TRUE(wine_host::ControlStandin(standin, "title-utf8 kept"));
    EXPECT_FALSE(wine_host::ControlStandin(standin, "title-utf8 Bj\xF6rk"));
    EXPECT_EQ(L"kept", WideTitle());
}

TEST_F(StandinWindow, AnsiTitleIsReadInTheAnsiCodePage) {
    const std::string bytes = "5. Caf\xE9 \xC0 l'\xE9t\xE9 - Winamp";
    ASSERT_TRUE(wine_host::ControlStandin(standin, "title " + bytes));
    wchar_t expected[64] = {};
    MultiByteToWideChar(CP_ACP, 0, bytes.c_str(), -1, expected, 64);
    EXPECT_EQ(expected, WideTitle());
    char ansi[64] = {};
    GetWindowTextA(standin.window, ansi, sizeof ansi);
    EXPECT_EQ(bytes, ansi);
}

TEST_F(StandinWindow, SendPassesUnicodeTitlesFromTheCommandLine) {
    for (const auto& title : unicodeTitles) {
        SCOPED_TRACE(title.utf8);
        EXPECT_EQ(0u, SendFromCommandLine(std::wstring(L"title-utf8 ") + title.utf16));
        EXPECT_EQ(title.utf16, WideTitle());
    }
    EXPECT_EQ(1u, SendFromCommandLine(L"no-such-command"));
}

TEST_F(StandinWindow, HangAnswersThenLeavesEveryMessageUnansweredForItsTime) {
    ASSERT_TRUE(wine_host::ControlStandin(standin, "hang 4000"));
    DWORD_PTR answer = 0;
    // What a quiet procedure sends: it has to give up.
    EXPECT_EQ(0, SendMessageTimeoutA(standin.window, WM_USER, 0, 104, SMTO_BLOCK | SMTO_ABORTIFHUNG, 2000, &answer));
    // Once the time is over the window answers again, control commands too.
    EXPECT_NE(0, SendMessageTimeoutA(standin.window, WM_USER, 0, 104, SMTO_BLOCK, 10000, &answer));
    EXPECT_TRUE(wine_host::ControlStandin(standin, "clear"));
    EXPECT_FALSE(wine_host::ControlStandin(standin, "hang soon"));
    EXPECT_FALSE(wine_host::ControlStandin(standin, "hang -1"));
}

}  // namespace
