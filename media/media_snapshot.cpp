#include "media/media_snapshot.h"

#include "host/frame.h"
#include "host/host_buffer.h"
#include "platform/winrt_abi.h"

#include <cstdint>

namespace {

constexpr std::uint32_t ticksPerMs = 10000;

WCHAR FoldedAscii(WCHAR unit) {
    return unit >= 'a' && unit <= 'z' ? static_cast<WCHAR>(unit - 'a' + 'A') : unit;
}

bool ContainsFolded(const WCHAR* text, const WCHAR* part) {
    for (; *text != 0; ++text) {
        std::size_t k = 0;
        while (part[k] != 0 && FoldedAscii(text[k]) == FoldedAscii(part[k])) ++k;
        if (part[k] == 0) return true;
    }
    return false;
}

int FirstPlaying(const MediaSnapshot& snapshot) {
    for (std::size_t i = 0; i < snapshot.count; ++i)
        if (snapshot.sessions[i].status == mediaStatusPlaying) return static_cast<int>(i);
    return -1;
}

// Toward zero, as the ms of a span of ticks are counted.
std::int64_t TicksToMs(std::int64_t ticks) {
    return DivideTowardZero(ticks, ticksPerMs);
}

constexpr double fastestRate = 1000;

}  // namespace

std::int64_t WithinSpan(std::int64_t ticks) {
    return ticks > longestSpan ? longestSpan : ticks < -longestSpan ? -longestSpan : ticks;
}

int ChooseMediaSession(const MediaSnapshot& snapshot, const WCHAR* selection) {
    if (selection[0] != 0)
        for (std::size_t i = 0; i < snapshot.count; ++i)
            if (ContainsFolded(snapshot.sessions[i].app, selection)) return static_cast<int>(i);
    bool hasCurrent = snapshot.current >= 0 && static_cast<std::size_t>(snapshot.current) < snapshot.count;
    if (hasCurrent && snapshot.sessions[snapshot.current].status == mediaStatusPlaying) return snapshot.current;
    int playing = FirstPlaying(snapshot);
    if (playing >= 0) return playing;
    if (hasCurrent) return snapshot.current;
    return snapshot.count > 0 ? 0 : -1;
}

void CopyMediaText(WCHAR* into, std::size_t capacity, const WCHAR* text, std::size_t units) {
    std::size_t length = units < capacity - 1 ? units : capacity - 1;
    if (length < units && length > 0 && IsHighSurrogate(text[length - 1]) && IsLowSurrogate(text[length])) --length;
    for (std::size_t i = 0; i < length; ++i) into[i] = text[i];
    into[length] = 0;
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
    return TicksToMs(position);
}

bool MediaLengthMs(const MediaSessionCopy& session, std::int64_t* lengthMs) {
    if (session.endTicks <= session.startTicks) return false;
    *lengthMs = TicksToMs(session.endTicks - session.startTicks);
    return true;
}
