// The Wine session that every suite runs in: a program that crashes ends at once with
// its exception code, rather than wait for a debugger's dialog until the session's time
// limit ends the whole run.
#include "tests/wine/harness/suite.h"

namespace {

TEST(WineSession, ACrashingProgramEndsAtOnceWithItsExceptionCode) {
    std::string program = wine_host::standinProgram;
    program.erase(program.find_last_of('\\') + 1);
    // A crash ends in well under a second; a debugger's dialog would wait for ever.
    const DWORD farAboveAnyLoad = 60000;
    wine_host::ProgramRun run = wine_host::RunProgram("\"" + program + "crashing-program.exe\"", farAboveAnyLoad);
    EXPECT_EQ(static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION), run.exitCode) << run.output;
}

}  // namespace
