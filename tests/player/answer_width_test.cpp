// The player is a 32-bit program: its answers are 32-bit values, and a 64-bit build
// receives them in a 64-bit LRESULT whose upper half tells nothing (sign-extended,
// zero-extended or left as it was). Every query reads the lower 32 bits alone.
#include "tests/support/expect.h"

#include <cstdint>

namespace {

using namespace expect;

class AnswerWidth : public Fixture {};

TEST_F(AnswerWidth, QueriesReadTheLower32BitsOfTheAnswer) {
    if (sizeof(LRESULT) < 8) GTEST_SKIP() << "LRESULT is 32 bits wide on this build";
    const struct {
        const char* name;
        Procedure procedure;
        LPARAM requestCode;
        WPARAM argument;
        std::int32_t answer;
        const char* text;
    } cases[] = {
        {"GetPlayStatus", GetPlayStatus, 104, 0, 1, "Playing"},
        {"GetPlayStatus", GetPlayStatus, 104, 0, 3, "Paused"},
        {"GetWinAmpVersion", GetWinAmpVersion, 0, 0, -1, "ffffffff"},
        {"GetNumTracks", GetNumTracks, 124, 0, -1, "-1"},
        {"GetTrackNumber", GetTrackNumber, 125, 0, -1, "0"},
        {"GetSampleRate", GetSampleRate, 126, 0, 44100, "44100"},
        {"GetTrackLength", GetTrackLength, 105, 1, -1, "0:0"},
        {"GetTrackLength", GetTrackLength, 105, 1, -61, "-1:-1"},
        {"GetTrackPos", GetTrackPos, 105, 0, -1, "0:0"},
        {"GetTrackPos", GetTrackPos, 105, 0, INT32_MIN, "-35791:-23"},
    };
    const std::uint64_t upperHalves[] = {0, 0xFFFFFFFF00000000u, 0xA5A5A5A500000000u, 0x0000000100000000u};
    sim::StartPlayer();
    for (const auto& c : cases) {
        for (std::uint64_t upper : upperHalves) {
            std::uint64_t wide = upper | static_cast<std::uint32_t>(c.answer);
            SCOPED_TRACE(std::string(c.name) + " answered 0x" +
                         ::testing::PrintToString(reinterpret_cast<void*>(wide)));
            world.answers.clear();
            sim::Answer(c.requestCode, c.argument, static_cast<LRESULT>(wide));
            Fill(buffer, "former text");
            EXPECT_EQ(ReturnValue, CallProcedure(c.procedure, owner, buffer));
            EXPECT_TRUE(Holds(buffer, c.text));
        }
    }
}

}  // namespace
