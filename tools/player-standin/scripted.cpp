// Scripted mode: every answer comes from the test's table, nothing else happens.
#include "tools/player-standin/standin.h"

namespace {

LRESULT AnswerFromTable(StandinState& state, HWND, WPARAM argument, LPARAM code) {
    for (const RequestAnswer& answer : state.answers)
        if (answer.code == static_cast<std::uint32_t>(code) && answer.argument == static_cast<std::uint32_t>(argument))
            return answer.value;
    return state.defaultAnswer;
}

void IgnoreCommand(StandinState&, HWND, WPARAM) {}

}  // namespace

const PlayerBehaviour scriptedBehaviour = {"scripted", AnswerFromTable, IgnoreCommand, "WinAmp v1.x",
                                           nullptr,    nullptr,         nullptr};
