// The host console (tinderbolt-host.exe) run as a program of its own against the real
// DLL: what a user of it sees, unattended.
#include "tests/wine/harness/media_world.h"
#include "tests/wine/harness/suite.h"

#include <algorithm>

namespace {

std::string HostConsole() {
    std::string program = wine_host::standinProgram;
    // Keeps the folder with its final backslash: "C:\t\player.exe" becomes "C:\t\". Without a
    // backslash, npos + 1 wraps to 0 and the whole text goes, leaving the bare program name.
    program.erase(program.find_last_of('\\') + 1);
    // The quotes keep a path with blanks together as one argument.
    return "\"" + program + "tinderbolt-host.exe\"";
}

// The exit code is compared in every case. The output, when given, must match to the last newline,
// and includes the boxes that --auto-ok prints.
struct ConsoleCase {
    const char* arguments;
    const char* output;  // nullptr: not compared
    DWORD exitCode;
};

void RunConsoleCases(const std::vector<ConsoleCase>& cases) {
    for (const ConsoleCase& c : cases) {
        SCOPED_TRACE(c.arguments);
        wine_host::ProgramRun run = wine_host::RunProgram(HostConsole() + " " + c.arguments);
        // A failed comparison does not end the loop, so one run reports all the rows that differ,
        // each under its own arguments.
        EXPECT_EQ(c.exitCode, run.exitCode) << run.output;
        if (c.output != nullptr) {
            EXPECT_EQ(c.output, run.output);
        }
    }
}

TEST_F(PlayerAbsent, HostConsolePrintsResultsAndBoxesAsAScriptAuthorSeesThem) {
    RunConsoleCases({
        {"GetTinderboltVersion", "GetTinderboltVersion -> ReturnValue \"0.4.8.61\"\n", 0},
        {"--auto-ok Play",
         "[message box \"Error\"] Can't find the WinAmp window. WinAmp is obviously not running. \n    \n"
         "    Please use the OpenWinAmp function or open WinAmp manually\n[OK]\nPlay -> Continue \"\"\n",
         0},
        {"--auto-ok RawCommand \"no number\"",
         "[message box \"Error\"] You have to actually give a raw command you fool. :)\n[OK]\n"
         "RawCommand \"no number\" -> Continue \"no number\"\n",
         0},
        {"--auto-ok About",
         "[message box \"quietRiver\"] Tinderbolt by Orrin Pellwyn\n[OK]\n"
         "About -> RunCommand \"/say I'm using Tinderbolt by Orrin Pellwyn. YAY!\"\n",
         0},
        // The value as the call left it, and that the host drops it.
        {"--async GetTinderboltVersion",
         "(asynchronous) GetTinderboltVersion -> ReturnValue \"0.4.8.61\"\n"
         "(a value from an asynchronous call is lost: the host runs only a command, then the alias)\n",
         0},
        {"UnloadDll 0", "UnloadDll 0 -> 1 (let it go)\n", 0},
        {"UnloadDll 1", "UnloadDll 1 -> 1 (let it go)\n", 0},
        {"UnloadDll 2", "UnloadDll 2 -> 1 (let it go)\n", 0},
    });
    EXPECT_TRUE(ErrorBoxes("", 0));  // the boxes were the console's, not this program's
}

// The same calls as a host makes them from a routine that must not be held up: no box
// for --auto-ok to print, and otherwise the same answers.
TEST_F(PlayerAbsent, HostConsoleWithNopauseCallsWithoutABox) {
    // The two options are given in both orders, since neither may depend on its place. The result
    // lines equal those of the test above with the box text gone.
    RunConsoleCases({
        {"--nopause --auto-ok Play", "Play -> Continue \"\"\n", 0},
        {"--auto-ok --nopause RawCommand \"no number\"", "RawCommand \"no number\" -> Continue \"no number\"\n", 0},
        {"--nopause --auto-ok About", "About -> RunCommand \"/say I'm using Tinderbolt by Orrin Pellwyn. YAY!\"\n", 0},
    });
    wine_host::ProgramRun help = wine_host::RunProgram(HostConsole() + " --help");
    EXPECT_NE(std::string::npos, help.output.find("\n  --nopause ")) << help.output;
}

TEST_F(PlayerAbsent, HostConsoleRefusesWhatItCannotCallAndReportsAnOverflow) {
    RunConsoleCases({
        {"NoSuchProcedure", nullptr, 2},
        {"--dll missing.dll Play", nullptr, 2},
        {"--capacity 3 SetVolume 123", nullptr, 2},  // the text and its terminator need 4
        {"", nullptr, 2},
        // The library writes 9 bytes whatever the capacity; the console notices.
        {"--capacity 4 GetTinderboltVersion", nullptr, 3},
        {"--calls no-such-file.txt", nullptr, 2},
        {"--calls no-such-file.txt GetTinderboltVersion", nullptr, 2},  // calls, or one procedure
    });
}

// Writes a --calls file into the scratch folder; its path.
std::string CallsFile(const char* name, const std::string& text) {
    const std::string path = wine_host::scratchDirectory + "\\" + name;
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    if (file != INVALID_HANDLE_VALUE) {
        WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        CloseHandle(file);
    }
    return path;
}

// A Cyrillic argument, taken in UTF-16 from the command line: a current host passes it
// in UTF-8 and reads the buffer back so; a host without the handshake passes it in its
// ANSI code page, which here lacks those letters.
TEST_F(PlayerAbsent, HostConsolePassesAnArgumentInAnyLanguageAsTheHostWould) {
    const char cyrillic[] =
        "\xD0\x9C\xD0\xB8\xD1\x80\xD0\xB0 "
        "\xD0\xA1\xD0\xBE\xD0\xBA\xD0\xBE\xD0\xBB\xD0\xBE\xD0\xB2\xD0\xB0";  // Мира Соколова
    wchar_t wide[64] = {};
    MultiByteToWideChar(CP_UTF8, 0, cyrillic, -1, wide, 64);
    char ansi[64] = {};
    WideCharToMultiByte(CP_ACP, 0, wide, -1, ansi, sizeof ansi, nullptr, nullptr);
    ASSERT_STRNE(cyrillic, ansi) << "the ANSI code page holds these letters; the two hosts would read alike";
    const std::string echoed = std::string("RawCommand \"") + cyrillic + "\" -> Continue \"";
    RunConsoleCases({
        {(std::string("--host-version 7.85 --host-bytes 10240 --nopause RawCommand \"") + cyrillic + "\"").c_str(),
         (echoed + cyrillic + "\"\n").c_str(), 0},
        {(std::string("--nopause RawCommand \"") + cyrillic + "\"").c_str(), (echoed + ansi + "\"\n").c_str(), 0},
    });
}

// Several calls in one load: the session that SelectMediaApp chose is still chosen for
// GetMediaApp, which a second run of the console, with a fresh library, would not see.
TEST_F(PlayerAbsent, HostConsoleMakesSeveralCallsInOneLoad) {
    media_world::WriteScript(media_world::playerAndBrowser);
    const std::string calls = CallsFile("calls.txt", "SelectMediaApp chrome\r\n\r\nGetMediaApp\r\n");
    const char* const host = "--host-version 7.85 --host-bytes 10240 ";
    RunConsoleCases({
        {(host + std::string("--calls \"") + calls + "\"").c_str(),
         "SelectMediaApp \"chrome\" -> ReturnValue \"chrome\"\nGetMediaApp -> ReturnValue \"chrome\"\n", 0},
        {(host + std::string("GetMediaApp")).c_str(), "GetMediaApp -> ReturnValue \"Spotify.exe\"\n", 0},
    });
    // From standard input, as "-" (the file as the console's input: Wine's cmd now and then
    // fails to start the second half of a pipe whose program is quoted).
    wine_host::ProgramRun piped = wine_host::RunProgram(HostConsole() + " " + host + "--calls -", INFINITE, calls);
    EXPECT_EQ(0u, piped.exitCode) << piped.output;
    EXPECT_EQ("SelectMediaApp \"chrome\" -> ReturnValue \"chrome\"\nGetMediaApp -> ReturnValue \"chrome\"\n",
              piped.output);
    // The file is UTF-8, with or without a byte-order mark; its text goes to a current
    // host as it is, with its blanks.
    const std::string cyrillic =
        CallsFile("cyrillic.txt", "\xEF\xBB\xBFRawCommand \xD0\x9C\xD0\xB8\xD1\x80\xD0\xB0  two\n");
    RunConsoleCases({{(host + std::string("--nopause --calls \"") + cyrillic + "\"").c_str(),
                      "RawCommand \"\xD0\x9C\xD0\xB8\xD1\x80\xD0\xB0  two\" -> Continue "
                      "\"\xD0\x9C\xD0\xB8\xD1\x80\xD0\xB0  two\"\n",
                      0}});
    // A line that can't be called ends the run there, naming the line.
    const std::string broken =
        CallsFile("broken.txt", "GetTinderboltVersion\nNoSuchProcedure 1\nGetTinderboltVersion\n");
    wine_host::ProgramRun stopped = wine_host::RunProgram(HostConsole() + " --calls \"" + broken + "\"");
    EXPECT_EQ(2u, stopped.exitCode) << stopped.output;
    EXPECT_EQ(0u, stopped.output.find("GetTinderboltVersion -> ReturnValue \"0.4.8.61\"\n")) << stopped.output;
    EXPECT_NE(std::string::npos, stopped.output.find("stopped at line 2 of " + broken)) << stopped.output;
    EXPECT_EQ(1u, std::count(stopped.output.begin(), stopped.output.end(), '>')) << "a call after the broken line";
}

// The first line of what the console printed: why it refused, when it did.
std::string FirstLine(const std::string& output) {
    // Without a newline find gives npos, and substr then returns the whole text.
    return output.substr(0, output.find('\n'));
}

TEST_F(PlayerAbsent, HostConsoleSaysWhyItRefusesAnOption) {
    // 7.7 is refused because it might mean 7.07 or 7.70. The next test has 7.0 accepted, as both
    // readings of it are 7.00.
    const struct {
        const char* arguments;
        const char* firstLine;
    } cases[] = {
        {"--host-version 7.7 GetTrackName",
         "tinderbolt-host: --host-version 7.7 can be read two ways: 7.07 or 7.70; give the minor number in two digits"},
        {"--host-version 7 GetTrackName",
         "tinderbolt-host: --host-version 7 has no minor number; hosts report theirs as MAJOR.MINOR, such as 7.00 "
         "or 7.85"},
        {"--host-version 7. GetTrackName",
         "tinderbolt-host: --host-version 7. has no minor number; hosts report theirs as MAJOR.MINOR, such as 7.00 "
         "or 7.85"},
        {"--host-version 7.850 GetTrackName",
         "tinderbolt-host: --host-version 7.850: hosts report the minor number in two digits"},
        {"--host-version v7.85 GetTrackName",
         "tinderbolt-host: --host-version takes MAJOR.MINOR, such as 7.85 or 6.01, not \"v7.85\""},
        {"--host-bytes 10240 GetTrackName",
         "tinderbolt-host: --host-bytes is part of a host's handshake: give --host-version too"},
        // Called with a script's six arguments, the handshake would take the wrong frame.
        {"LoadDll", "tinderbolt-host: LoadDll is the load handshake, which a host makes once as it loads the DLL,"},
        {"--host-version 7.85 --host-bytes 10240 LoadDll",
         "tinderbolt-host: LoadDll is the load handshake, which a host makes once as it loads the DLL,"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        wine_host::ProgramRun run = wine_host::RunProgram(HostConsole() + " " + c.arguments);
        EXPECT_EQ(2u, run.exitCode) << run.output;
        // Only the first line is compared because more may follow it; the LoadDll message breaks
        // off at a comma and goes on in the next line.
        EXPECT_EQ(c.firstLine, FirstLine(run.output));
    }
}

TEST_F(PlayerAbsent, HostConsoleExplainsEveryOptionAndWhatIsIgnored) {
    wine_host::ProgramRun help = wine_host::RunProgram(HostConsole() + " --help");
    EXPECT_EQ(0u, help.exitCode);
    // Each entry must begin a line of the help, indented by two blanks. "Exit status:" is the
    // exception and stands at the margin; it is recognised by its first letter, so another entry
    // beginning with E would be looked for there too.
    for (const char* option : {"--dll PATH", "--capacity BYTES", "--auto-ok", "--host-version M.NN",
                               "--host-bytes BYTES", "--help", "PROCEDURE", "DATA", "Exit status:"})
        EXPECT_NE(std::string::npos, help.output.find(std::string("\n") + (option[0] == 'E' ? "" : "  ") + option))
            << option << " is not explained in:\n"
            << help.output;
    // An old host has no buffer size to pass: the call goes on, and the console says so.
    RunConsoleCases({
        {"--host-version 6.32 --host-bytes 10240 GetTinderboltVersion",
         "tinderbolt-host: hosts before 7.64 pass no buffer size; --host-bytes is ignored\n"
         "GetTinderboltVersion -> ReturnValue \"0.4.8.61\"\n",
         0},
        {"--host-version 7.0 GetTinderboltVersion", "GetTinderboltVersion -> ReturnValue \"0.4.8.61\"\n", 0},
    });
}

TEST_F(PlayerAbsent, HostConsoleGivenAFileItCannotLoadPointsToTheOtherConsole) {
    // Not a DLL of the console's width (error 193), as the other width's DLL is not.
    const std::string notThisWidth = wine_host::scratchDirectory + "\\other-width.dll";
    // CREATE_ALWAYS replaces a file left by an earlier run that broke off.
    HANDLE file = CreateFileA(notThisWidth.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    const char notAnImage[] = "MZ, and then nothing of a Windows image";
    DWORD written = 0;
    WriteFile(file, notAnImage, sizeof notAnImage, &written, nullptr);
    // Closed before the console runs: the file was opened without sharing, and an open handle
    // would make the load fail with a sharing error instead of 193.
    CloseHandle(file);
    wine_host::ProgramRun run =
        wine_host::RunProgram(HostConsole() + " --dll \"" + notThisWidth + "\" GetTinderboltVersion");
    // Removed before the checks, so that a failed one leaves no file behind.
    DeleteFileA(notThisWidth.c_str());
    EXPECT_EQ(2u, run.exitCode);
    EXPECT_EQ("tinderbolt-host: cannot load " + notThisWidth + " (error 193)", FirstLine(run.output));
    // The advice names the console of the other width, so the expected text depends on the width
    // this test is built for.
    const char* const otherConsole =
        sizeof(void*) == 8 ? "use the 32-bit console, tinderbolt-host.exe" : "use the 64-bit console, x64\\";
    EXPECT_NE(std::string::npos, run.output.find(otherConsole)) << run.output;
}

TEST_F(PlayerPresent, HostConsoleDrivesTheRunningPlayer) {
    // Only the leading number and the final " - Winamp" are taken off; the " - " inside the title
    // must survive, giving "Some - Thing".
    ASSERT_TRUE(wine_host::ControlStandin(standin, "title 5. Some - Thing - Winamp"));
    // Scripts the answer 1 to request 104 with argument 0, which GetPlayStatus reports as
    // "Playing".
    ASSERT_TRUE(wine_host::ControlStandin(standin, "answer 104 0 1"));
    RunConsoleCases({
        {"GetTrackName", "GetTrackName -> ReturnValue \"Some - Thing\"\n", 0},
        {"GetPlayStatus", "GetPlayStatus -> ReturnValue \"Playing\"\n", 0},
        {"PlayTrack 3", "PlayTrack \"3\" -> Continue \"3\"\n", 0},
    });
    // GetTrackName leaves no entry, as it needs only the window title. PlayTrack 3 sends position
    // 2, counted from zero, and then the command that starts playback; in the other order the old
    // track would start.
    EXPECT_TRUE(LogIs({Request(104, 0), Request(121, 2), Command(40045)}, Log()));
    ASSERT_TRUE(wine_host::ControlStandin(standin, "title Winamp"));
}

}  // namespace
