#include "media/media_snapshot.h"

#include "host/frame.h"
#include "platform/winrt_abi.h"

#include <cstdint>

namespace {

constexpr std::uint32_t ticksPerMs = 10000;

WCHAR FoldedAscii(WCHAR unit) {
    return unit >= 'a' && unit <= 'z' ? static_cast<WCHAR>(unit - 'a' + 'A') : unit;
}

// Whether text contains the units of part (not terminated, at least one).
bool ContainsFolded(const WCHAR* text, const WCHAR* part, std::size_t units) {
    for (;; ++text) {
        std::size_t k = 0;
        while (k < units && FoldedAscii(text[k]) == FoldedAscii(part[k])) ++k;
        if (k == units) return true;
        if (*text == 0) return false;
    }
}

// One entry of a selection list, its spaces around trimmed.
struct ListEntry {
    const WCHAR* text;
    std::size_t units;
};

// The entry at *at, and *at moved past it and its comma; false at the list's end.
bool NextEntry(const WCHAR** at, ListEntry* entry) {
    const WCHAR* end = *at;
    if (*end == 0) return false;
    while (*end == ' ') ++end;
    entry->text = end;
    while (*end != 0 && *end != ',') ++end;
    *at = *end == ',' ? end + 1 : end;
    while (end > entry->text && end[-1] == ' ') --end;
    entry->units = static_cast<std::size_t>(end - entry->text);
    return true;
}

bool LeftOut(const WCHAR* app, const WCHAR* selection) {
    ListEntry entry;
    for (const WCHAR* at = selection; NextEntry(&at, &entry);)
        if (entry.units > 1 && entry.text[0] == '-' && ContainsFolded(app, entry.text + 1, entry.units - 1)) return true;
    return false;
}

// The automatic rule among the sessions of entry (null: any) that the list leaves in.
int ChooseAmong(const MediaSnapshot& snapshot, const WCHAR* selection, const ListEntry* entry) {
    int current = -1, firstPlaying = -1, first = -1;
    for (std::size_t i = 0; i < snapshot.count; ++i) {
        const MediaSessionCopy& session = snapshot.sessions[i];
        if (LeftOut(session.app, selection)) continue;
        if (entry != nullptr && !ContainsFolded(session.app, entry->text, entry->units)) continue;
        int index = static_cast<int>(i);
        if (first < 0) first = index;
        if (firstPlaying < 0 && session.status == mediaStatusPlaying) firstPlaying = index;
        if (index == snapshot.current) current = index;
    }
    if (current >= 0 && snapshot.sessions[current].status == mediaStatusPlaying) return current;
    if (firstPlaying >= 0) return firstPlaying;
    return current >= 0 ? current : first;
}

// Toward zero, as the ms of a span of ticks are counted.
std::int64_t TicksToMs(std::int64_t ticks) {
    return DivideTowardZero(ticks, ticksPerMs);
}

constexpr double fastestRate = 1000;

}  // namespace

int ChooseMediaSession(const MediaSnapshot& snapshot, const WCHAR* selection) {
    ListEntry entry;
    for (const WCHAR* at = selection; NextEntry(&at, &entry);) {
        if (entry.units == 0 || entry.text[0] == '-') continue;
        bool any = entry.units == 1 && entry.text[0] == '*';
        int chosen = ChooseAmong(snapshot, selection, any ? nullptr : &entry);
        if (chosen >= 0) return chosen;
    }
    return ChooseAmong(snapshot, selection, nullptr);
}

std::int64_t MediaSeekTarget(const MediaSessionCopy& session, std::int64_t offsetTicks) {
    std::int64_t target = session.startTicks + WithinSpan(offsetTicks);
    if (session.seekKnown && session.maxSeekTicks > session.minSeekTicks) {
        if (target < session.minSeekTicks) target = session.minSeekTicks;
        if (target > session.maxSeekTicks) target = session.maxSeekTicks;
    }
    return target;
}

std::int64_t MediaPositionMs(const MediaSessionCopy& session, std::int64_t nowTicks) {
    std::int64_t position = session.positionTicks;
    std::int64_t start = session.startTicks, end = session.endTicks;
    std::int64_t stamped = session.lastUpdatedTicks;
    if (session.status == mediaStatusPlaying && stamped != 0 && stamped < nowTicks) {
        std::int64_t elapsed = stamped < nowTicks - longestSpan ? longestSpan : nowTicks - stamped;
        // A rate beyond any player's, or not a number, counts as none.
        double rate = session.rateKnown && session.rate > -fastestRate && session.rate < fastestRate ? session.rate : 1.0;
        position += rate == 1.0 ? elapsed : static_cast<std::int64_t>(static_cast<double>(elapsed) * rate);
    }
    if (end > start) {
        if (position < start) position = start;
        if (position > end) position = end;
    }
    return TicksToMs(position - start);
}

bool MediaLengthMs(const MediaSessionCopy& session, std::int64_t* lengthMs) {
    if (session.endTicks <= session.startTicks) return false;
    *lengthMs = TicksToMs(session.endTicks - session.startTicks);
    return true;
}
