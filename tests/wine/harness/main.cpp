// The Wine suite's program: loads the real Tinderbolt.dll and runs every test
// against it, with the player stand-in as a separate process.
//
// Usage: tinderbolt-wine-tests [--dll PATH] [--standin PATH] [gtest options]
// Both default to the files beside the program.
#include "tests/wine/harness/suite.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

HMODULE tinderbolt = nullptr;
HWND ownerWindow = nullptr;

// A missing export is recorded as a failure and returns early with result 0 and the buffer as
// filled, because gtest's fatal assertions can't be used in a function that returns a value.
// Callers therefore go on and may report further failures from the same cause.
CallResult CallProcedure(const char* name, const std::string& dataText, HWND owner) {
    CallResult call{0, DataBuffer()};
    Fill(call.buffer, dataText);
    FARPROC procedure = wine_host::ExportByName(tinderbolt, name);
    EXPECT_NE(nullptr, procedure) << name;
    if (procedure == nullptr) return call;
    wine_host::CallOutcome outcome = wine_host::CallLikeHost(procedure, owner, call.buffer.bytes.data());
    // A wrong calling convention or argument count can still give a plausible result, so the stack
    // pointer and the callee-saved registers are checked apart from it.
    EXPECT_EQ(0, outcome.stackOffset) << name << " left the stack pointer off by " << outcome.stackOffset;
    EXPECT_TRUE(outcome.calleeSavedRegistersKept) << name;
    call.result = outcome.result;
    return call;
}

void Control(const char* name, const std::string& dataText) {
    CallResult call = CallProcedure(name, dataText);
    EXPECT_EQ(Continue, call.result) << name;
    EXPECT_TRUE(Unchanged(call.buffer)) << name;
}

std::string Value(const char* name, const std::string& dataText) {
    CallResult call = CallProcedure(name, dataText);
    EXPECT_EQ(ReturnValue, call.result) << name;
    // The buffer is compared with its own text, so this checks only what surrounds the text.
    // Whether the text is the right one is left to the caller, which gets it back.
    EXPECT_TRUE(Holds(call.buffer, TextOf(call.buffer))) << name;
    return TextOf(call.buffer);
}

void HostHandshake(unsigned major, unsigned minor, DWORD bytes) {
    struct {
        // The major version is in the low word and the minor in the high word: 7.85 becomes 7 |
        // (85 << 16), which is 0x00550007.
        DWORD mVersion;
        HWND mHwnd;
        BOOL mKeep, mUnicode;
        DWORD mBeta, mBytes;
    } loadInfo = {major | (minor << 16), ownerWindow, TRUE, FALSE, 0, bytes};
    FARPROC loadDll = wine_host::ExportByName(tinderbolt, "LoadDll");
    ASSERT_NE(nullptr, loadDll);
    reinterpret_cast<void(WINAPI*)(void*)>(reinterpret_cast<void*>(loadDll))(&loadInfo);
}

// The first conversion only measures and the second writes. The length is passed explicitly, so no
// terminator is counted and embedded zeros survive. For empty text both calls return 0 and the
// result is an empty string.
std::string Narrowed(const std::wstring& text, UINT codePage) {
    int bytes =
        WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), &narrow[0], bytes, nullptr, nullptr);
    return narrow;
}

int SecondsOf(const std::string& position) {
    // "3:25" gives 3 * 60 + 25 = 205. The starting values make unreadable text come out negative,
    // -61, besides the recorded failure, so it can't pass for a position of zero.
    int minutes = -1, seconds = -1;
    EXPECT_EQ(2, std::sscanf(position.c_str(), "%d:%d", &minutes, &seconds)) << position;
    return minutes * 60 + seconds;
}

void WineTest::SetUp() {
    wine_host::ClearBoxes();
}

void WineTest::TearDown() {
    wine_host::ClearBoxes();
}

wine_host::Standin PlayerPresent::standin;

void PlayerPresent::SetUpTestSuite() {
    ASSERT_TRUE(wine_host::WaitForNoPlayerWindow(wine_host::patienceMs)) << "a player window is left over";
    ASSERT_TRUE(wine_host::StartStandin(standin)) << "the stand-in did not start";
}

void PlayerPresent::TearDownTestSuite() {
    wine_host::StopStandin(standin);
}

void PlayerPresent::SetUp() {
    WineTest::SetUp();
    // The process is shared by the suite, so an earlier test may have closed it. A fatal failure
    // in SetUp makes gtest skip the test body, which keeps the tests from running against a
    // missing window.
    ASSERT_TRUE(IsWindow(standin.window)) << "the stand-in is gone";
    ASSERT_TRUE(wine_host::ControlStandin(standin, "forget"));
    ASSERT_TRUE(wine_host::ControlStandin(standin, "default 0"));
    ASSERT_TRUE(wine_host::ControlStandin(standin, "clear"));
}

void OwnStandin::StartStandin(const std::string& mode, bool logsMessages) {
    ASSERT_TRUE(wine_host::WaitForNoPlayerWindow(wine_host::patienceMs)) << "a player window is left over";
    wine_host::StandinOptions options;
    options.mode = mode;
    options.logsMessages = logsMessages;
    ASSERT_TRUE(wine_host::StartStandin(standin, options))
        << "the " << (mode.empty() ? "scripted" : mode) << " stand-in did not start";
    // A control command is handled only once the stand-in pumps messages, that is once
    // its window is set up.
    ASSERT_TRUE(wine_host::ControlStandin(standin, "clear"));
}

void OwnStandin::TearDown() {
    wine_host::StopStandin(standin);
    WineTest::TearDown();
}

void PlayerAbsent::SetUp() {
    WineTest::SetUp();
    ASSERT_TRUE(wine_host::WaitForNoPlayerWindow(wine_host::patienceMs)) << "a player window is left over";
}

namespace {

// ReadPlayerLog stores an unknown message name as 0, which shows here as "?".
std::string MessageText(const wine_host::PlayerMessage& row) {
    return std::string(row.message == WM_COMMAND    ? "WM_COMMAND"
                       : row.message == WM_USER     ? "WM_USER"
                       : row.message == WM_COPYDATA ? "WM_COPYDATA"
                                                    : "?") +
           " " + std::to_string(row.wParam) + " " + std::to_string(row.lParam);
}

// Fields are tested in the order of the log's columns and the first difference wins; a null result
// means that the rows are equal.
const char* DifferingField(const wine_host::PlayerMessage& expected, const wine_host::PlayerMessage& actual) {
    if (expected.message != actual.message) return "message";
    if (expected.wParam != actual.wParam) return "wParam";
    if (expected.lParam != actual.lParam) return "lParam";
    return nullptr;
}

}  // namespace

::testing::AssertionResult LogIs(const std::vector<wine_host::PlayerMessage>& expected,
                                 const std::vector<wine_host::PlayerMessage>& actual) {
    std::string difference;
    // Runs to the longer of the two lengths, so a missing or surplus row counts as a difference,
    // and stops at the first one. With three expected rows and two equal ones in the log, row 2
    // reports that the log ended.
    for (std::size_t row = 0; row < std::max(actual.size(), expected.size()) && difference.empty(); ++row) {
        if (row >= actual.size())
            difference = "row " + std::to_string(row) + ": expected " + MessageText(expected[row]) + ", the log ended";
        else if (row >= expected.size())
            difference = "row " + std::to_string(row) + ": expected the end, got " + MessageText(actual[row]);
        else if (const char* field = DifferingField(expected[row], actual[row]))
            difference = "row " + std::to_string(row) + ": " + field + " differs: expected " +
                         MessageText(expected[row]) + ", got " + MessageText(actual[row]);
    }
    if (difference.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "player log " << difference << "\nexpected:\n"
                                         << wine_host::FormatPlayerLog(expected) << "log:\n"
                                         << wine_host::FormatPlayerLog(actual);
}

::testing::AssertionResult ErrorBoxes(const std::string& text, std::size_t count, HWND owner) {
    const std::vector<wine_host::CapturedBox>& boxes = wine_host::CapturedBoxes();
    // The count is tested first, so with a count of 0 the text and owner play no part.
    if (boxes.size() != count)
        return ::testing::AssertionFailure() << boxes.size() << " message boxes, expected " << count
                                             << (boxes.empty() ? "" : "; the first says \"" + boxes[0].text + "\"");
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const wine_host::CapturedBox& box = boxes[i];
        if (box.text != text || box.caption != "Error" || box.owner != owner || box.style != MB_OK)
            return ::testing::AssertionFailure()
                   << "box " << i << ": text \"" << box.text << "\", caption \"" << box.caption << "\", owner "
                   << box.owner << " (expected " << owner << "), style 0x" << std::hex << box.style;
    }
    return ::testing::AssertionSuccess();
}

wine_host::PlayerMessage Command(std::uint32_t id) {
    return {WM_COMMAND, id, 0};
}

// The row holds wParam before lParam, the reverse of the parameters here: Request(5, 2) gives
// {WM_USER, 2, 5}.
wine_host::PlayerMessage Request(std::uint32_t code, std::uint32_t argument) {
    return {WM_USER, argument, code};
}

std::vector<wine_host::PlayerMessage> ExpectedLog(const procedures::Procedure& row, std::int32_t number) {
    std::vector<wine_host::PlayerMessage> log;
    // Any kind other than Command becomes a WM_USER row, so a further kind of message would need a
    // branch of its own.
    for (const procedures::ReceivedMessage& sent : procedures::MessagesSent(row, number))
        log.push_back(sent.kind == procedures::Message::Command ? Command(sent.code)
                                                                : Request(sent.code, sent.argument));
    return log;
}

namespace {

// The suite's closing line, which the test script shows as the count of what ran.
class CountingPrinter : public ::testing::EmptyTestEventListener {
    void OnTestProgramEnd(const ::testing::UnitTest& unit) override {
        std::printf("Wine suite: %d passed, %d failed, %d skipped\n", unit.successful_test_count(),
                    unit.failed_test_count(), unit.skipped_test_count());
        // Output to a pipe or file is fully buffered; flushing puts the line out before main
        // unloads the library.
        std::fflush(stdout);
    }
};

std::string Beside(const char* fileName) {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string directory(path);
    // Keeps the last backslash, so "C:\t\suite.exe" leaves "C:\t\". Without a backslash the search
    // result plus one wraps to 0, everything is erased, and the bare file name is returned.
    directory.erase(directory.find_last_of('\\') + 1);
    return directory + fileName;
}

LRESULT CALLBACK OwnerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    std::string dllPath = Beside("Tinderbolt.dll");
    wine_host::standinProgram = Beside("winamp-standin.exe");
    // InitGoogleTest has already removed the options it knows. The bound ensures that a value
    // follows, so an option in last place is ignored and its default stays; unknown arguments are
    // passed over.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--dll") == 0) dllPath = argv[++i];
        else if (std::strcmp(argv[i], "--standin") == 0) wine_host::standinProgram = argv[++i];
    }
    char temporary[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temporary);
    wine_host::scratchDirectory = temporary;
    // GetTempPathA ends its path with a backslash, while the users of scratchDirectory add their
    // own.
    if (!wine_host::scratchDirectory.empty() && wine_host::scratchDirectory.back() == '\\')
        wine_host::scratchDirectory.pop_back();

    tinderbolt = wine_host::LoadTinderbolt(dllPath);
    if (tinderbolt == nullptr) {
        std::fprintf(stderr, "cannot load %s (error %lu)\n", dllPath.c_str(), GetLastError());
        // Status 2 tells a failed set-up from failed tests, for which RUN_ALL_TESTS returns 1.
        return 2;
    }
    // The host's own window owns every box; it is a real top-level window, never shown.
    WNDCLASSA ownerClass = {};
    ownerClass.lpfnWndProc = OwnerProcedure;
    ownerClass.hInstance = GetModuleHandleA(nullptr);
    ownerClass.lpszClassName = "TinderboltTestHost";
    RegisterClassA(&ownerClass);
    ownerWindow = CreateWindowExA(0, "TinderboltTestHost", "Tinderbolt test host", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
                                  nullptr, nullptr, ownerClass.hInstance, nullptr);
    if (ownerWindow == nullptr) {
        std::fprintf(stderr, "cannot create the owner window\n");
        return 2;
    }
    wine_host::BeginBoxCapture();
    ::testing::UnitTest::GetInstance()->listeners().Append(new CountingPrinter);
    int status = RUN_ALL_TESTS();
    // Taken down in the reverse order of the set-up, with the library unloaded last.
    wine_host::EndBoxCapture();
    DestroyWindow(ownerWindow);
    FreeLibrary(tinderbolt);
    return status;
}
