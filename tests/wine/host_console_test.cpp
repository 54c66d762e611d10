// The host console (tinderbolt-host.exe) run as a program of its own against the real
// DLL: what a user of it sees, unattended.
#include "tests/wine/suite.h"

namespace {

std::string HostConsole() {
    std::string program = wine_host::standinProgram;
    program.erase(program.find_last_of('\\') + 1);
    return "\"" + program + "tinderbolt-host.exe\"";
}

struct ConsoleCase {
    const char* arguments;
    const char* output;  // nullptr: not compared
    DWORD exitCode;
};

void RunConsoleCases(const std::vector<ConsoleCase>& cases) {
    for (const ConsoleCase& c : cases) {
        SCOPED_TRACE(c.arguments);
        wine_host::ProgramRun run = wine_host::RunProgram(HostConsole() + " " + c.arguments);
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
    });
    EXPECT_TRUE(ErrorBoxes("", 0));  // the boxes were the console's, not this program's
}

TEST_F(PlayerAbsent, HostConsoleRefusesWhatItCannotCallAndReportsAnOverflow) {
    RunConsoleCases({
        {"NoSuchProcedure", nullptr, 2},
        {"--dll missing.dll Play", nullptr, 2},
        {"--capacity 3 SetVolume 123", nullptr, 2},  // the text and its terminator need 4
        {"", nullptr, 2},
        // The library writes 9 bytes whatever the capacity; the console notices.
        {"--capacity 4 GetTinderboltVersion", nullptr, 3},
    });
}

TEST_F(PlayerPresent, HostConsoleDrivesTheRunningPlayer) {
    ASSERT_TRUE(wine_host::ControlStandin(standin, "title 5. Some - Thing - Winamp"));
    ASSERT_TRUE(wine_host::ControlStandin(standin, "answer 104 0 1"));
    RunConsoleCases({
        {"GetTrackName", "GetTrackName -> ReturnValue \"Some - Thing\"\n", 0},
        {"GetPlayStatus", "GetPlayStatus -> ReturnValue \"Playing\"\n", 0},
        {"PlayTrack 3", "PlayTrack \"3\" -> Continue \"3\"\n", 0},
    });
    EXPECT_TRUE(LogIs({Request(104, 0), Request(121, 2), Command(40045)}, Log()));
    ASSERT_TRUE(wine_host::ControlStandin(standin, "title Winamp"));
}

}  // namespace
