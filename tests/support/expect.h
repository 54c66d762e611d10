// Shared checks of the native suite: the log of lookups and messages against a
// constant table, the data buffer against what it held on entry, and a fresh world.
#pragma once

#include "host/frame.h"
#include "host/host_buffer.h"
#include "media/media_worker.h"
#include "now_playing/change.h"
#include "player/link.h"
#include "player/playlist.h"
#include "platform/simulated/world.h"
#include "tests/support/box_texts.h"
#include "tests/support/data_buffer.h"
#include "tests/support/procedures.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace expect {

// The signature of every export, as a pointer.
typedef TinderboltProcedure Procedure;

// Every export by ordinal, from the same table that declares them.
struct Export {
    int ordinal;
    const char* name;
    Procedure procedure;
};
#define EXPECT_EXPORT_ROW(ordinal, name) {ordinal, #name, name},
#define EXPECT_NO_ROW(ordinal, name)
inline const Export exports[] = {TINDERBOLT_EXPORTS(EXPECT_EXPORT_ROW, EXPECT_NO_ROW)};
#undef EXPECT_EXPORT_ROW
#undef EXPECT_NO_ROW
// Test names and failure messages show the name alone.
inline void PrintTo(const Export& e, std::ostream* out) {
    *out << e.name;
}

// Rows of an expected log. A table ends with End.
constexpr sim::LogRow Lookup{sim::Call::FindWindow, 0, 0, 0};
constexpr sim::LogRow Box{sim::Call::MessageBox, 0, 0, 0};
constexpr sim::LogRow Launch{sim::Call::ShellExecute, 0, 0, 0};
constexpr sim::LogRow End{sim::Call::None, 0, 0, 0};
constexpr sim::LogRow Command(WPARAM commandId) {
    return sim::LogRow{sim::Call::SendMessage, WM_COMMAND, commandId, 0};
}
constexpr sim::LogRow Request(LPARAM requestCode, WPARAM argument) {
    return sim::LogRow{sim::Call::SendMessage, WM_USER, argument, requestCode};
}
// A request of the quiet procedures, sent with a time-out.
constexpr sim::LogRow QuietRequest(LPARAM requestCode, WPARAM argument) {
    return sim::LogRow{sim::Call::SendMessageTimeout, WM_USER, argument, requestCode};
}
constexpr sim::LogRow ShowCommand(int showCommand) {
    return sim::LogRow{sim::Call::ShowWindow, 0, static_cast<WPARAM>(showCommand), 0};
}
constexpr sim::LogRow TitleRead(int capacity) {
    return sim::LogRow{sim::Call::GetWindowText, 0, static_cast<WPARAM>(capacity), 0};
}
constexpr sim::LogRow WideTitleRead(int capacity) {
    return sim::LogRow{sim::Call::GetWindowTextW, 0, static_cast<WPARAM>(capacity), 0};
}

// The export that a row of procedures::all names; fails the test and gives null
// when the library has none.
Procedure ProcedureOf(const procedures::Procedure& row);

// The log of one call of a row's procedure, from the row alone. With the player
// running: a lookup before each message (timed for the quiet procedures), show or
// title read. Without: a lookup and a not-running box for each attempt, or the one
// lookup of a quiet procedure. number is the data text's number, for the rows
// that read one (RawCommand with 0 is its own case).
std::vector<sim::LogRow> ExpectedLog(const procedures::Procedure& row, bool playerRunning, std::int32_t number = 0);

// Walks the world's log against expected (ended by End); names the first row and
// field that differ and prints the whole log when they do.
::testing::AssertionResult LogIs(const sim::LogRow* expected);
::testing::AssertionResult LogIs(const std::vector<sim::LogRow>& expected);  // End appended
void ClearLog();

// Every box so far is the error box with this text, owned by owner, and there are
// count of them.
::testing::AssertionResult ErrorBoxes(const std::string& text, std::size_t count, HWND owner);

// The host's data buffer, its filling and its checks: those of both suites.
typedef data_buffer::DataBuffer<std::vector<char>> DataBuffer;
using data_buffer::EntryTextOf;
using data_buffer::Fill;
using data_buffer::Holds;
using data_buffer::Printable;
using data_buffer::TextOf;
using data_buffer::Unchanged;

// Blocks of the heap that the library holds and is not keeping from call to call.
long HeapBlocksLeft();

// Calls procedure with the owner, the buffer and zero in the unused arguments.
HostResult CallProcedure(Procedure procedure, HWND owner, DataBuffer& buffer);

// The load handshake of a host of version major.minor whose buffer is mBytes (read from 7.64 on).
void HostHandshake(unsigned major, unsigned minor, DWORD mBytes = 0);

// Once the media worker has ended (it stops after a minute without a call, which this
// lets pass), it holds nothing: no object, string, apartment, combase.dll or reference
// on the library; and nothing of WinRT ever ran on the caller's thread.
void CheckMediaReleasedOnceIdle();

// A fresh world, a library as just loaded, and an owner window distinct from every
// simulated window.
class Fixture : public ::testing::Test {
protected:
    void SetUp() override;
    // The text that procedure leaves for text in the buffer, with the checks that hold for
    // every call that answers: ReturnValue, nothing written past the text's end, no box,
    // and no process handle or allocation left.
    std::string ReturnedText(Procedure procedure, const std::string& text);
    sim::World& world = sim::TheWorld();
    HWND owner = reinterpret_cast<HWND>(std::uintptr_t{0x7770});
    DataBuffer buffer;
};

}  // namespace expect
