/*
 * Tells device names from file names and builds, filters and reads back history entries, all on
 * strings alone. HistoryEntry and LastHistoryLine must agree on the format: a stamp without
 * spaces, one space, the line. BelongsInHistory compares bare lines, so the stamp has to be cut
 * off first.
 */
#include "tools/host-console/follow_rules.h"

#include <cstdio>
#include <cstdlib>

namespace follow_rules {

namespace {

char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

bool IsDeviceName(const std::string& path) {
    if (path.compare(0, 4, "\\\\.\\") == 0 || path.compare(0, 4, "//./") == 0) return true;
    // The colon counts as a separator too, so "C:nul.txt" is cut to "nul.txt" and then matches as
    // NUL.
    std::size_t start = path.find_last_of("\\/:");
    std::string name = path.substr(start == std::string::npos ? 0 : start + 1);
    // The system drops the extension and trailing blanks and dots of such a name.
    name = name.substr(0, name.find('.'));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    for (char& c : name) c = Upper(c);
    static const char* const devices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (const char* device : devices)
        if (name == device) return true;
    return name.size() == 4 && (name.compare(0, 3, "COM") == 0 || name.compare(0, 3, "LPT") == 0) && name[3] >= '0' &&
           name[3] <= '9';
}

std::string HistoryEntry(const LocalTime& time, const std::string& line) {
    char stamp[40];
    // The sign is printed apart, so the division needs the magnitude: -210 gives "-03:30".
    int offset = std::abs(time.offsetMinutes);
    std::snprintf(stamp, sizeof stamp, "%04u-%02u-%02uT%02u:%02u:%02u%c%02d:%02d ", time.year, time.month, time.day,
                  time.hour, time.minute, time.second, time.offsetMinutes < 0 ? '-' : '+', offset / 60, offset % 60);
    return stamp + line + "\r\n";
}

bool BelongsInHistory(const std::string& lastLine, const std::string& line) {
    // Only the directly preceding line counts: A, B, A makes three entries.
    return !line.empty() && line != lastLine;
}

std::string LastHistoryLine(const std::string& tail) {
    std::size_t end = tail.find_last_not_of("\r\n");
    if (end == std::string::npos) return "";
    std::size_t start = tail.find_last_of('\n', end);
    std::string entry =
        tail.substr(start == std::string::npos ? 0 : start + 1, end + 1 - (start == std::string::npos ? 0 : start + 1));
    // The first space ends the stamp; later ones belong to the line.
    std::size_t space = entry.find(' ');
    return space == std::string::npos ? "" : entry.substr(space + 1);
}

}  // namespace follow_rules
