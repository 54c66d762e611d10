// What the Wine suite's tests share: the loaded library, the host's owner window,
// a data buffer with a canary, and the texts that the library shows.
#pragma once

#include "host/frame.h"
#include "tests/procedures.h"
#include "tests/wine/wine_host.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

extern HMODULE tinderbolt;
extern HWND ownerWindow;

extern const char notRunningText[];
extern const char launchFailureText[];
extern const char rawCommandText[];

// A host's data buffer: the script's text at the front and a marker byte in every
// other place, so that a stray write or a missing terminator shows.
struct DataBuffer {
    static constexpr std::size_t capacity = 8192;
    static constexpr char canaryByte = static_cast<char>(0xCD);
    std::vector<char, wine_host::HostMemory<char>> bytes;  // above 4 GiB on x86-64
    std::string entryText;
};
DataBuffer MakeDataBuffer(const std::string& text);
std::string TextOf(const DataBuffer& buffer);
// After Continue: every byte as it was on entry.
::testing::AssertionResult Unchanged(const DataBuffer& buffer);
// After a written result: the text, and every byte past its terminator as it was on entry.
::testing::AssertionResult Holds(const DataBuffer& buffer, const std::string& text);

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
// The seconds of a "minutes:seconds" text.
int SecondsOf(const std::string& position);

// The load handshake of a host of version major.minor whose buffer is bytes long (read
// from 7.64 on); 6.31 is a host like one without a handshake: 900 bytes of ANSI.
void HostHandshake(unsigned major, unsigned minor, DWORD bytes = 0);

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
::testing::AssertionResult ErrorBoxes(const char* text, std::size_t count, HWND owner = ownerWindow);

// The drive report rebuilt from the system's own drive calls, as a script should see it.
std::string DriveReportFromTheSystem();

wine_host::PlayerMessage Command(std::uint32_t id);
wine_host::PlayerMessage Request(std::uint32_t code, std::uint32_t argument);
// The messages that a row's procedure sends to a player that stays, from the row
// alone; number is the data text's number, for the rows that read one.
std::vector<wine_host::PlayerMessage> MessagesOf(const procedures::Procedure& row, std::int32_t number = 0);
