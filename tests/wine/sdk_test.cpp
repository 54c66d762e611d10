// The C callers of the public header, built from it and the import library alone, run
// against the DLL beside them: each ends with 0 when every step gave what it should.
#include "tests/wine/harness/suite.h"

namespace {

TEST(PublicHeaderCallers, CallTheDllAndFindTheHeadersVersion) {
    std::string folder = wine_host::standinProgram;
    folder.erase(folder.find_last_of('\\') + 1);
    // lld-link-caller: the MSVC-style import library; no-prototypes-caller: its own Play
    // and Test beside the header, the DLL loaded through the header's pointer types.
    for (const char* program : {"lld-link-caller.exe", "no-prototypes-caller.exe"}) {
        SCOPED_TRACE(program);
        wine_host::ProgramRun run = wine_host::RunProgram("\"" + folder + program + "\"");
        EXPECT_EQ(0u, run.exitCode) << run.output;
    }
}

}  // namespace
