// The parts of --follow that are plain text rules, apart from the system: which names
// are devices rather than files, and the history's entries. Built natively for tests.
#pragma once

#include <string>

namespace follow_rules {

// True when the path's last part names a device (CON, NUL, COM1, CONOUT$, ... with or
// without an extension) or the path is in the device namespace (\\.\...), where a
// write would reach a device rather than a file.
bool IsDeviceName(const std::string& path);

// A local time and its offset from UTC in minutes (east positive).
struct LocalTime {
    unsigned year, month, day, hour, minute, second;
    int offsetMinutes;
};

// "2027-01-04T07:12:03+01:00 LINE\r\n": one entry of the history file.
std::string HistoryEntry(const LocalTime& time, const std::string& line);

// Whether the line goes into the history after the last line it holds: never an empty
// line, never the one it already ends with.
bool BelongsInHistory(const std::string& lastLine, const std::string& line);

// The line of the history's last entry, from the file's last bytes ("" when none).
std::string LastHistoryLine(const std::string& tail);

}  // namespace follow_rules
