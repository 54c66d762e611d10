// Test on arbitrary simulated drive tables: up to 26 distinct roots in any order, any
// type number, counts of all 64 bits or none, a drive list that fails or reports any
// length, and one platform call made to fail once or from then on. The report must be
// exactly the text built here from the drive table alone.
#include "fuzz/fuzz_input.h"
#include "host/frame.h"
#include "host/host_buffer.h"
#include "platform/simulated/world.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

const char* const typeTexts[] = {
    "TYPE UNKNOWN", "ROOT DIR DOES NOT EXIST", "Removable Disk", "Fixed Disk", "Remote Disk", "CD Drive", "RAM Disk"};

struct Table {
    std::vector<sim::Drive> drives;
    bool listFails = false;
    DWORD lengthOverride = 0;
    long failAtCall = 0;
    bool failFromThenOn = false;
};

Table DecodeTable(FuzzInput& input) {
    Table table;
    std::uint8_t flags = TakeByte(input);
    table.listFails = (flags & 1) != 0;
    if (flags & 2) table.lengthOverride = static_cast<DWORD>(TakeBits(input, 2));
    if (flags & 4) {
        table.failAtCall = 1 + TakeByte(input) % 60;
        table.failFromThenOn = (flags & 8) != 0;
    }
    std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::size_t count = TakeByte(input) % 27;
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t pick = TakeByte(input) % letters.size();
        sim::Drive drive{};
        drive.root = std::string(1, letters[pick]) + ":\\";
        letters.erase(pick, 1);
        std::uint8_t type = TakeByte(input);
        drive.type = (type & 0x80) ? static_cast<UINT>(TakeBits(input, 4)) : type % 9u;
        drive.countsAvailable = (TakeByte(input) & 1) != 0;
        drive.availableToCaller = TakeBits(input, 8);
        drive.totalBytes = TakeBits(input, 8);
        drive.totalFreeBytes = TakeBits(input, 8);
        table.drives.push_back(drive);
    }
    return table;
}

// The list is the first platform call; then each drive's type and then its counts.
bool CallFails(const Table& table, long callNumber) {
    return table.failAtCall != 0 &&
           (callNumber == table.failAtCall || (table.failFromThenOn && callNumber > table.failAtCall));
}

std::string ExpectedReport(const Table& table) {
    DWORD listLength = table.lengthOverride != 0 ? table.lengthOverride : static_cast<DWORD>(4 * table.drives.size());
    if (CallFails(table, 1) || table.listFails || listLength == 0 || listLength > 512)
        return "/say Can't GetLogicalDriveStrings";
    std::vector<std::string> pieces;
    long callNumber = 1;
    for (const sim::Drive& drive : table.drives) {
        std::string piece = "/say " + drive.root;
        UINT type = CallFails(table, ++callNumber) ? 0 : drive.type;
        if (type <= 6) piece += std::string(" [Type: ") + typeTexts[type] + "] ";
        if (!CallFails(table, ++callNumber) && drive.countsAvailable)
            piece += " [Disk Size: " + std::to_string(static_cast<std::int64_t>(drive.totalBytes)) +
                     " bytes] [Free Space: " + std::to_string(static_cast<std::int64_t>(drive.totalFreeBytes)) +
                     " bytes] ";
        else piece += " [Unable to determine disk space availability] ";
        pieces.push_back(piece + " | ");
    }
    std::string report = "/say My Drives | ";
    for (const std::string& piece : pieces) report += piece;
    return report;
}

// The report as a host without a handshake (900 bytes) gets it: whole commands only,
// the heading first, then each drive's while it fits with room for a last command that
// counts the drives after it; that command when some were left out.
std::string CutReport(const std::string& whole) {
    if (whole.compare(0, 17, "/say My Drives | ") != 0) return whole;
    std::vector<std::string> commands;
    for (std::size_t at = 17; at < whole.size();) {
        std::size_t end = whole.find(" | ", at) + 3;
        commands.push_back(whole.substr(at, end - at));
        at = end;
    }
    auto countOf = [](std::size_t left) { return "/say ...and " + std::to_string(left) + " more drives | "; };
    std::string report = whole.substr(0, 17);
    std::size_t shown = 0;
    for (; shown < commands.size(); ++shown) {
        std::size_t after = commands.size() - shown - 1;
        std::size_t room = after > 0 ? countOf(after).size() : 0;
        if (report.size() + commands[shown].size() + room > 899) break;
        report += commands[shown];
    }
    if (shown < commands.size()) report += countOf(commands.size() - shown);
    return report;
}

std::string RunTest(const Table& table, const std::string& entryText, std::size_t capacity, bool roomForAll) {
    sim::Reset();
    ForgetHostHandshake();
    // A host with 4,151 bytes: room for any report.
    LOADINFO host{6 | (32 << 16), nullptr, TRUE, FALSE, 0, 0};
    if (roomForAll) LoadDll(&host);
    sim::World& world = sim::TheWorld();
    world.drives = table.drives;
    if (table.listFails) world.failingCall = sim::Call::GetLogicalDriveStrings;
    world.driveListLengthOverride = table.lengthOverride;
    world.failAtCall = table.failAtCall;
    world.failFromThenOn = table.failFromThenOn;

    std::unique_ptr<char[]> dataBuffer(new char[capacity]);
    std::memset(dataBuffer.get(), 0x5A, capacity);
    std::memcpy(dataBuffer.get(), entryText.c_str(), entryText.size() + 1);
    int result = ::Test(nullptr, 0, dataBuffer.get(), 0, 0, 0);
    Require(result == RunCommand, "Test gives RunCommand on every path");
    Require(world.boxes.empty(), "Test shows no box");
    return dataBuffer.get();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input{data, size};
    Table table = DecodeTable(input);
    std::string entryText = TakeText(input, 200);
    std::string expected = ExpectedReport(table);

    // Exactly sized for the longer of the entry text and the report.
    std::size_t capacity = std::max(expected.size(), entryText.size()) + 1;
    std::string report = RunTest(table, entryText, capacity, true);
    Require(report.size() == expected.size(), "the report has exactly the expected length");
    Require(report == expected, "every drive once, in order, with its type and counts");

    std::string cut = CutReport(expected);
    Require(cut.size() < 900, "the cut report fits 900 bytes");
    report = RunTest(table, entryText, std::max<std::size_t>(900, entryText.size() + 1), false);
    Require(report == cut, "without a handshake, whole commands within 900 bytes and a count of the rest");
    return 0;
}
