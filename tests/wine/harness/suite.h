// What the Wine suite's tests share: the loaded library, the host's owner window,
// a data buffer with a canary, and the texts that the library shows.
#pragma once

#include "host/frame.h"
#include "tests/support/box_texts.h"
#include "tests/support/data_buffer.h"
#include "tests/support/procedures.h"
#include "tests/wine/harness/wine_host.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

extern HMODULE tinderbolt;
extern HWND ownerWindow;


// The host's data buffer, its filling and its checks: those of both suites.
typedef data_buffer::DataBuffer<std::vector<char, wine_host::HostMemory<char>>> DataBuffer;
using data_buffer::EntryTextOf;
using data_buffer::Fill;
using data_buffer::Holds;
using data_buffer::TextOf;
using data_buffer::Unchanged;

struct CallResult {
    std::int32_t result;
    DataBuffer buffer;
};
// Calls the export by name, as the host does, and checks the call's frame on the way.
CallResult CallProcedure(const char* name, const std::string& dataText = "", HWND owner = ownerWindow);
// A control procedure: Continue, and the buffer as it was.
void Control(const char* name, const std::string& dataText = "");
// A query: ReturnValue, one text and nothing past it; the text that the script receives.
std::string Value(const char* name, const std::string& dataText = "");
// The load handshake of a host of version major.minor whose buffer is bytes long (read
// from 7.64 on); 6.31 is a host like one without a handshake: 900 bytes of ANSI.
void HostHandshake(unsigned major, unsigned minor, DWORD bytes = 0);
// text in a code page: CP_UTF8, or CP_ACP for the system's own ANSI text (as
// GetWindowTextA gives it).
std::string Narrowed(const std::wstring& text, UINT codePage);
// The seconds of a "minutes:seconds" text.
int SecondsOf(const std::string& position);


// Fixtures: boxes and actions cleared before each test.
class WineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

// One stand-in for the whole test suite; its log and answers are cleared for each test.
class PlayerPresent : public WineTest {
protected:
    static wine_host::Standin standin;
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    std::vector<wine_host::PlayerMessage> Log() const { return wine_host::ReadPlayerLog(standin); }
};

// A stand-in of the test's own, started in a mode ("": the scripted stand-in) once no
// player window is left over, and stopped after the test.
class OwnStandin : public WineTest {
protected:
    wine_host::Standin standin;
    // Call under ASSERT_NO_FATAL_FAILURE: a stand-in that did not start fails the test.
    void StartStandin(const std::string& mode = "", bool logsMessages = true);
    void TearDown() override;
};

// No window of the player's class anywhere.
class PlayerAbsent : public WineTest {
protected:
    void SetUp() override;
};

// The stand-in's log against expected; names the first row and field that differ and
// prints both logs whole when they do.
::testing::AssertionResult LogIs(const std::vector<wine_host::PlayerMessage>& expected,
                                 const std::vector<wine_host::PlayerMessage>& actual);
// Every captured box is the error box with this text, owned by owner, and there are count of them.
::testing::AssertionResult ErrorBoxes(const std::string& text, std::size_t count, HWND owner = ownerWindow);

// The drive report rebuilt from the system's own drive calls, as a script should see it.
std::string DriveReportFromTheSystem();

wine_host::PlayerMessage Command(std::uint32_t id);
wine_host::PlayerMessage Request(std::uint32_t code, std::uint32_t argument);
// The stand-in's log of one call of a row's procedure, with a player that stays, from
// the row alone; number is the data text's number, for the rows that read one.
std::vector<wine_host::PlayerMessage> ExpectedLog(const procedures::Procedure& row, std::int32_t number = 0);

// A stand-in of the given mode, started afresh, and a host that reads UTF-8 (7.85); after
// the test no box was shown, and the host is one without a handshake again.
class StandinForUtf8Host : public OwnStandin {
protected:
    void Start(const char* mode) {
        ASSERT_NO_FATAL_FAILURE(StartStandin(mode));
        HostHandshake(7, 85, DataBuffer::capacity);
    }

    void TearDown() override {
        HostHandshake(6, 31);
        EXPECT_TRUE(ErrorBoxes(notRunningText, 0));
        OwnStandin::TearDown();
    }
};
