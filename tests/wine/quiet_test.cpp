// The quiet procedures on the real DLL: what reaches the player, what the script
// reads, and that a missing or hung player costs no box and about 2 s at most.
#include "tests/procedures.h"
#include "tests/wine/suite.h"

#include <cstring>
#include <string>
#include <vector>

namespace {


std::vector<const procedures::Procedure*> QuietRows() {
    std::vector<const procedures::Procedure*> rows;
    for (const procedures::Procedure& p : procedures::all)
        if (procedures::IsQuiet(p)) rows.push_back(&p);
    return rows;
}

const char quietEntryText[] = "  30000 ms";
constexpr std::int32_t quietEntryNumber = 30000;

TEST_F(PlayerPresent, QuietProceduresSendTheirRequestsAndShowNoBox) {
    for (const procedures::Procedure* p : QuietRows()) {
        SCOPED_TRACE(p->name);
        ASSERT_TRUE(wine_host::ControlStandin(standin, "clear"));
        CallResult call = CallProcedure(p->name, quietEntryText);
        EXPECT_EQ(ReturnValue, call.result);
        EXPECT_TRUE(LogIs(MessagesOf(*p, quietEntryNumber), Log()));
    }
    EXPECT_TRUE(ErrorBoxes(notRunningText, 0));
}

struct QuietAnswer {
    const char* name;
    const char* entryText;
    std::vector<std::string> answers;  // control commands
    const char* text;
};

TEST_F(PlayerPresent, QuietProceduresGiveTheAnswersAsSignedDecimals) {
    const QuietAnswer cases[] = {
        {"IsPlayerRunning", "", {}, "1"},
        {"GetVolume", "", {"answer 122 -666 200"}, "200"},
        {"GetPanning", "", {"answer 123 -666 -127"}, "-127"},
        {"GetShuffle", "", {"answer 250 0 1"}, "1"},
        {"GetRepeat", "", {"answer 251 0 0"}, "0"},
        {"GetTrackPosMs", "", {"answer 105 0 187250"}, "187250"},
        {"GetTrackPosMs", "", {"answer 105 0 -1"}, ""},
        {"GetTrackLengthMs", "", {"answer 0 0 20626", "answer 105 2 245123"}, "245123"},    // 0x5092: ms
        {"GetTrackLengthMs", "", {"answer 0 0 20626", "answer 105 2 -1000"}, ""},           // a stream
        {"GetTrackLengthMs", "", {"answer 0 0 8320", "answer 105 1 245"}, "245000"},        // 0x2080: seconds
        {"SeekTo", "61000", {"answer 106 61000 0"}, "0"},
        {"SeekTo", "61000", {"answer 106 61000 -1"}, "-1"},
    };
    for (const QuietAnswer& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " -> \"" + c.text + "\"");
        ASSERT_TRUE(wine_host::ControlStandin(standin, "forget"));
        ASSERT_TRUE(wine_host::ControlStandin(standin, "default 77777"));  // a wrong request shows as this
        for (const std::string& answer : c.answers) ASSERT_TRUE(wine_host::ControlStandin(standin, answer));
        CallResult call = CallProcedure(c.name, std::string(c.entryText) + " and a former text");
        EXPECT_EQ(ReturnValue, call.result);
        EXPECT_TRUE(Holds(call.buffer, c.text));
    }
    EXPECT_TRUE(ErrorBoxes(notRunningText, 0));
}

TEST_F(PlayerAbsent, QuietProceduresGiveAnEmptyTextAndNoBox) {
    for (const procedures::Procedure* p : QuietRows()) {
        SCOPED_TRACE(p->name);
        CallResult call = CallProcedure(p->name, quietEntryText);
        EXPECT_EQ(ReturnValue, call.result);
        EXPECT_TRUE(Holds(call.buffer, std::strcmp(p->name, "IsPlayerRunning") == 0 ? "0" : ""));
    }
    EXPECT_TRUE(ErrorBoxes(notRunningText, 0));
}

// A hung player: each quiet procedure that asks gives up after its one time-out.
// The bounds are loose on purpose: they tell a time-out from no wait and from a
// wait with no time-out.
TEST_F(PlayerPresent, AHungPlayerGivesTheEmptyTextWithinAboutTwoSeconds) {
    // Two requests: the version, then the length; the first gets no answer.
    ASSERT_TRUE(wine_host::ControlStandin(standin, "hang 5000"));
    DWORD before = GetTickCount();
    CallResult call = CallProcedure("GetTrackLengthMs");
    DWORD took = GetTickCount() - before;
    EXPECT_EQ(ReturnValue, call.result);
    EXPECT_TRUE(Holds(call.buffer, ""));
    EXPECT_GE(took, 1000u) << "returned before the player could have answered";
    EXPECT_LT(took, 4500u) << "waited " << took << " ms for a hung player";
    // A hung player still runs.
    EXPECT_TRUE(Holds(CallProcedure("IsPlayerRunning").buffer, "1"));
    // The control command waits out the rest of the hang.
    ASSERT_TRUE(wine_host::ControlStandin(standin, "clear"));
    EXPECT_TRUE(ErrorBoxes(notRunningText, 0));
}

}  // namespace
