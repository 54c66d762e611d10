/*
 * Turns what the simulated platform recorded, and what a call left in its data buffer, into test
 * results that explain their own failure. The log and box checks read sim::TheWorld() as it stands
 * at that moment, so a test that makes several calls clears it between them or expects the sum.
 * ExpectedLog derives from one row of the procedures table the platform calls that a run should
 * log, for LogIs to compare. Fill has to come before Unchanged and Holds, because both compare
 * with the copy of the buffer that it keeps.
 */
#include "expect.h"

#include <cstring>
#include <sstream>

namespace expect {

namespace {

std::string RowText(const sim::LogRow& row) {
    std::ostringstream out;
    // std::hex stays in force on a stream, so std::dec must follow the message or wParam and
    // lParam would come out in hex too.
    out << "{" << sim::CallName(row.call) << ", 0x" << std::hex << row.message << std::dec << ", " << row.wParam
        << ", " << row.lParam << "}";
    return out.str();
}

// Gives the first field that differs, in the order call, message, wParam, lParam, or nullptr when
// the rows match, which lets LogIs go on to the next row.
const char* DifferingField(const sim::LogRow& actual, const sim::LogRow& expected) {
    if (actual.call != expected.call) return "call";
    if (actual.message != expected.message) return "message";
    if (actual.wParam != expected.wParam) return "wParam";
    if (actual.lParam != expected.lParam) return "lParam";
    return nullptr;
}

std::string Printable(const std::string& text) {
    std::ostringstream out;
    // Read as unsigned so that byte 0xE9 prints as \xe9; a negative plain char would widen to int
    // and print as \xffffffe9.
    for (unsigned char c : text) {
        // A backslash is escaped as well (\x5c), so an escape in the output cannot be mistaken for
        // text that held those characters.
        if (c >= 0x20 && c < 0x7F && c != '\\')
            out << c;
        else
            out << "\\x" << std::hex << int(c) << std::dec;
    }
    return out.str();
}

}  // namespace

::testing::AssertionResult LogIs(const sim::LogRow* expected) {
    const std::vector<sim::LogRow>& log = sim::TheWorld().log;
    std::size_t row = 0;
    // The expected array carries no length: a row whose call is None ends it, and without one the
    // loop would run past the array.
    for (; expected[row].call != sim::Call::None; ++row) {
        if (row >= log.size())
            return ::testing::AssertionFailure() << "row " << row << ": expected " << RowText(expected[row])
                                                 << ", the log ended\nlog:\n"
                                                 << sim::FormatLog(log);
        if (const char* field = DifferingField(log[row], expected[row]))
            return ::testing::AssertionFailure() << "row " << row << ": " << field << " differs: expected "
                                                 << RowText(expected[row]) << ", got " << RowText(log[row])
                                                 << "\nlog:\n"
                                                 << sim::FormatLog(log);
    }
    // Every expected row matched but the log goes on: two rows expected and three logged fails at
    // row 2.
    if (row < log.size())
        return ::testing::AssertionFailure() << "row " << row << ": expected the end, got " << RowText(log[row])
                                             << "\nlog:\n"
                                             << sim::FormatLog(log);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult LogIs(const std::vector<sim::LogRow>& expected) {
    std::vector<sim::LogRow> ended = expected;
    // The pointer overload stops at a closing row, so the copy gets one. An empty vector therefore
    // asserts an empty log.
    ended.push_back(End);
    return LogIs(ended.data());
}

// An unknown name is a non-fatal failure and the test runs on, so a caller must be ready for
// nullptr before it invokes the result.
Procedure ProcedureOf(const procedures::Procedure& row) {
    for (const Export& e : exports)
        if (std::strcmp(e.name, row.name) == 0) return e.procedure;
    ADD_FAILURE() << "the library exports no " << row.name;
    return nullptr;
}

std::vector<sim::LogRow> ExpectedLog(const procedures::Procedure& row, bool playerRunning, std::int32_t number) {
    std::vector<sim::LogRow> log;
    const bool quiet = procedures::IsQuiet(row);
    if (!playerRunning) {
        if (quiet) return {Lookup};  // and no box
        // Each box follows a lookup of its own: five boxes make ten rows, and zero boxes leave the
        // log empty.
        for (int box = 0; box < row.notRunningBoxes; ++box) log.insert(log.end(), {Lookup, Box});
        return log;
    }
    for (const procedures::PlayerMessage& sent : row.sends) {
        if (sent.kind == procedures::Message::None) break;
        std::uint32_t value = sent.argument;
        if (sent.from == procedures::Argument::Number) value = static_cast<std::uint32_t>(number);
        // The cast comes before the subtraction to keep it unsigned: 0 wraps to 0xFFFFFFFF, and
        // INT32_MIN gives 0x7FFFFFFF where a signed subtraction would overflow.
        if (sent.from == procedures::Argument::NumberLessOne) value = static_cast<std::uint32_t>(number) - 1u;
        // A command carries one number, either the fixed code or the value worked out above, while
        // a request carries both code and value. Being quiet changes the expected row only for
        // requests.
        sim::LogRow message = sent.kind == procedures::Message::Command
                                  ? Command(sent.from == procedures::Argument::Fixed ? sent.code : value)
                              : quiet ? QuietRequest(static_cast<LPARAM>(sent.code), value)
                                      : Request(static_cast<LPARAM>(sent.code), value);
        for (int repeat = 0; repeat < sent.repeats; ++repeat) log.insert(log.end(), {Lookup, message});
    }
    switch (row.window) {
    case procedures::WindowCall::Show:
        log.insert(log.end(), {Lookup, ShowCommand(procedures::showNormal)});
        break;
    case procedures::WindowCall::Hide:
        log.insert(log.end(), {Lookup, ShowCommand(procedures::hide)});
        break;
    case procedures::WindowCall::ReadTitle:
        log.insert(log.end(), {Lookup, TitleRead(procedures::titleCapacity)});
        break;
    case procedures::WindowCall::ReadWideTitle:
        log.insert(log.end(), {Lookup, WideTitleRead(procedures::titleCapacity)});
        break;
    case procedures::WindowCall::None:
        break;
    }
    // Still empty here means that the row sends nothing and makes no window call.
    if (log.empty() && row.looksUpPlayer) log.push_back(Lookup);  // the lookup alone (IsPlayerRunning)
    return log;
}

void ClearLog() {
    sim::TheWorld().log.clear();
}

const char notRunningText[] =
    "Can't find the WinAmp window. WinAmp is obviously not running. \n\n"
    "Please use the OpenWinAmp function or open WinAmp manually";

::testing::AssertionResult NotRunningBoxes(HWND owner, std::size_t count) {
    const std::vector<sim::MessageBoxRecord>& boxes = sim::TheWorld().boxes;
    if (boxes.size() != count)
        return ::testing::AssertionFailure() << boxes.size() << " boxes, expected " << count;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const sim::MessageBoxRecord& box = boxes[i];
        if (box.text != notRunningText || box.caption != "Error" || box.style != MB_OK || box.owner != owner)
            return ::testing::AssertionFailure() << "box " << i << " is not the not-running message: \""
                                                 << Printable(box.text) << "\" / \"" << box.caption << "\" style "
                                                 << box.style << " owner " << box.owner;
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult OneErrorBox(HWND owner, const std::string& text) {
    const std::vector<sim::MessageBoxRecord>& boxes = sim::TheWorld().boxes;
    if (boxes.size() != 1) return ::testing::AssertionFailure() << boxes.size() << " boxes, expected 1";
    const sim::MessageBoxRecord& box = boxes[0];
    if (box.text != text) return ::testing::AssertionFailure() << "box text \"" << Printable(box.text) << "\"";
    if (box.caption != "Error") return ::testing::AssertionFailure() << "box caption \"" << box.caption << "\"";
    if (box.style != MB_OK) return ::testing::AssertionFailure() << "box style " << box.style;
    if (box.owner != owner) return ::testing::AssertionFailure() << "box owner " << box.owner;
    return ::testing::AssertionSuccess();
}

void Fill(DataBuffer& buffer, const std::string& text) {
    buffer.bytes.assign(dataBufferSize, static_cast<char>(canaryByte));
    // The terminator is copied too, so text may have at most dataBufferSize - 1 bytes. The canary
    // bytes behind it stay in place.
    std::memcpy(buffer.bytes.data(), text.c_str(), text.size() + 1);
    buffer.onEntry = buffer.bytes;
}

::testing::AssertionResult Unchanged(const DataBuffer& buffer) {
    for (std::size_t i = 0; i < buffer.bytes.size(); ++i)
        if (buffer.bytes[i] != buffer.onEntry[i])
            return ::testing::AssertionFailure()
                   << "byte " << i << " changed from 0x" << std::hex
                   << int(static_cast<unsigned char>(buffer.onEntry[i])) << " to 0x"
                   << int(static_cast<unsigned char>(buffer.bytes[i]));
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult Holds(const DataBuffer& buffer, const std::string& expected) {
    const char* text = buffer.bytes.data();
    std::size_t length = strnlen(text, buffer.bytes.size());
    if (length == buffer.bytes.size()) return ::testing::AssertionFailure() << "no terminator in the buffer";
    if (std::string(text, length) != expected)
        return ::testing::AssertionFailure() << "buffer holds \"" << Printable(std::string(text, length))
                                             << "\" (" << length << " bytes), expected \"" << Printable(expected)
                                             << "\" (" << expected.size() << " bytes)";
    // Bytes past the terminator must be as Fill left them: for a 5-character text the terminator
    // is byte 5 and the comparison starts at byte 6.
    for (std::size_t i = length + 1; i < buffer.bytes.size(); ++i)
        if (buffer.bytes[i] != buffer.onEntry[i])
            return ::testing::AssertionFailure() << "byte " << i << " past the terminator (at " << length
                                                 << ") was written";
    return ::testing::AssertionSuccess();
}

HostResult Invoke(Procedure procedure, HWND owner, DataBuffer& buffer) {
    return procedure(owner, 0, buffer.data(), 0, 0, 0);
}

void HostHandshake(unsigned major, unsigned minor, DWORD mBytes) {
    // The major version goes in the low word and the minor in the high word: 6 and 35 make
    // 0x00230006.
    LOADINFO info{static_cast<DWORD>(major | (minor << 16)), nullptr, TRUE, FALSE, 0, mBytes};
    LoadDll(&info);
}

void Fixture::SetUp() {
    sim::Reset();
    ForgetHostHandshake();
    playerWindow = nullptr;
    ForgetMediaState();
    Fill(buffer, "script text");
}

}  // namespace expect
