// The media-session procedures: what any player that publishes a media session to the
// system is playing, and its controls. Quiet as the player's quiet procedures are: no
// box, and an empty text where media sessions are unavailable, when there is no
// session, or after a time-out.
#include "media/media_facts.h"
#include "media/media_worker.h"
#include "host/exports.h"
#include "host/host_buffer.h"
#include "player/quiet.h"

namespace {

// By MediaStatus.
const char* const statusNames[] = {"Closed", "Opened", "Changing", "Stopped", "Playing", "Paused"};
constexpr std::int32_t statusCount = sizeof statusNames / sizeof statusNames[0];

constexpr std::int64_t ticksPerMs = 10000;

enum class MediaField { App, Status, Title, Artist, Album, PositionMs, LengthMs };

std::int64_t NowTicks() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(now.dwHighDateTime) << 32 | now.dwLowDateTime);
}

bool IsControlCharacter(WCHAR unit) {
    return (unit >= 0x01 && unit <= 0x1F) || unit == 0x7F;
}

// A text that an app gave, its control characters blanked, for the host.
std::size_t AppendAppText(char* dataBuffer, std::size_t length, const WCHAR* text, bool whole) {
    WCHAR blanked[mediaTitleUnits];
    std::size_t units = 0;
    for (; text[units] != 0 && units < mediaTitleUnits; ++units)
        blanked[units] = IsControlCharacter(text[units]) ? WCHAR{' '} : text[units];
    if (whole) return AppendWholeUtf16ForHost(dataBuffer, length, blanked, units);
    return WriteUtf16ForHost(dataBuffer, blanked, units);
}

HostResult TextValue(char* dataBuffer, const WCHAR* text) {
    AppendAppText(dataBuffer, 0, text, false);
    return ReturnValue;
}

HostResult NumberValue(char* dataBuffer, std::int64_t value) {
    FormatIntoBuffer(dataBuffer, "%I64i", value);
    return ReturnValue;
}

HostResult FieldOf(char* dataBuffer, const MediaSessionCopy& session, MediaField field) {
    std::int64_t lengthMs;
    switch (field) {
        case MediaField::App: return TextValue(dataBuffer, session.app);
        case MediaField::Status:
            if (session.status < 0 || session.status >= statusCount) return EmptyValue(dataBuffer);
            FormatIntoBuffer(dataBuffer, "%s", statusNames[session.status]);
            return ReturnValue;
        case MediaField::Title: return TextValue(dataBuffer, session.title);
        case MediaField::Artist: return TextValue(dataBuffer, session.artist);
        case MediaField::Album: return TextValue(dataBuffer, session.album);
        case MediaField::PositionMs:
            if (!session.timelineKnown) return EmptyValue(dataBuffer);
            return NumberValue(dataBuffer, MediaPositionMs(session, NowTicks()));
        case MediaField::LengthMs:
            if (!session.timelineKnown || !MediaLengthMs(session, &lengthMs)) return EmptyValue(dataBuffer);
            return NumberValue(dataBuffer, lengthMs);
    }
    return EmptyValue(dataBuffer);
}

HostResult ChosenSessionValue(char* dataBuffer, MediaField field) {
    const MediaSnapshot* snapshot;
    const WCHAR* selection;
    if (!AcquireMediaSnapshot(&snapshot, &selection)) return EmptyValue(dataBuffer);
    int chosen = ChooseMediaSession(*snapshot, selection);
    HostResult result = chosen < 0 ? EmptyValue(dataBuffer) : FieldOf(dataBuffer, snapshot->sessions[chosen], field);
    ReleaseMediaSnapshot();
    return result;
}

HostResult ControlValue(char* dataBuffer, MediaControl control, std::int64_t positionTicks = 0) {
    int answer = AskMediaControl(control, positionTicks);
    if (answer < 0) return EmptyValue(dataBuffer);
    return NumberValue(dataBuffer, answer);
}

// The data buffer's text, read within the host's capacity, as UTF-16: at most units - 1
// bytes of it, which give no more units than that.
std::size_t HostTextAsUtf16(const char* dataBuffer, WCHAR* text, std::size_t units) {
    std::size_t bytes = 0;
    std::size_t capacity = HostBufferCapacity();
    while (bytes < capacity && bytes < units - 1 && dataBuffer[bytes] != '\0') ++bytes;
    int converted = bytes == 0 ? 0
                               : MultiByteToWideChar(HostReadsUtf8() ? CP_UTF8 : CP_ACP, 0, dataBuffer,
                                                     static_cast<int>(bytes), text, static_cast<int>(units - 1));
    std::size_t length = converted > 0 ? static_cast<std::size_t>(converted) : 0;
    text[length] = 0;
    return length;
}

}  // namespace

bool ReadChosenMediaSession(MediaFacts* facts) {
    const MediaSnapshot* snapshot;
    const WCHAR* selection;
    if (!AcquireMediaSnapshot(&snapshot, &selection)) return false;
    int chosen = ChooseMediaSession(*snapshot, selection);
    if (chosen >= 0) {
        const MediaSessionCopy& session = snapshot->sessions[chosen];
        facts->status = session.status;
        facts->positionKnown = session.timelineKnown;
        facts->positionMs = session.timelineKnown ? MediaPositionMs(session, NowTicks()) : 0;
        facts->lengthKnown = session.timelineKnown && MediaLengthMs(session, &facts->lengthMs);
        if (!facts->lengthKnown) facts->lengthMs = 0;
        CopyMediaText(facts->app, sizeof facts->app / sizeof(WCHAR), session.app, mediaAppUnits);
        CopyMediaText(facts->title, sizeof facts->title / sizeof(WCHAR), session.title, mediaTitleUnits);
        CopyMediaText(facts->artist, sizeof facts->artist / sizeof(WCHAR), session.artist, mediaNameUnits);
        CopyMediaText(facts->album, sizeof facts->album / sizeof(WCHAR), session.album, mediaNameUnits);
    }
    ReleaseMediaSnapshot();
    return chosen >= 0;
}

TINDERBOLT_PROCEDURE(GetMediaApp)      { return ChosenSessionValue(dataBuffer, MediaField::App); }
TINDERBOLT_PROCEDURE(GetMediaStatus)   { return ChosenSessionValue(dataBuffer, MediaField::Status); }
TINDERBOLT_PROCEDURE(GetMediaTitle)    { return ChosenSessionValue(dataBuffer, MediaField::Title); }
TINDERBOLT_PROCEDURE(GetMediaArtist)   { return ChosenSessionValue(dataBuffer, MediaField::Artist); }
TINDERBOLT_PROCEDURE(GetMediaAlbum)    { return ChosenSessionValue(dataBuffer, MediaField::Album); }
TINDERBOLT_PROCEDURE(GetMediaPosMs)    { return ChosenSessionValue(dataBuffer, MediaField::PositionMs); }
TINDERBOLT_PROCEDURE(GetMediaLengthMs) { return ChosenSessionValue(dataBuffer, MediaField::LengthMs); }

// "app: status" for every session, joined by " | ", as many whole entries as fit.
TINDERBOLT_PROCEDURE(GetMediaSessions) {
    const MediaSnapshot* snapshot;
    const WCHAR* selection;
    if (!AcquireMediaSnapshot(&snapshot, &selection)) return EmptyValue(dataBuffer);
    std::size_t length = 0;
    dataBuffer[0] = '\0';
    for (std::size_t i = 0; i < snapshot->count; ++i) {
        const MediaSessionCopy& session = snapshot->sessions[i];
        WCHAR entry[3 + mediaAppUnits + 2 + 8 + 1];
        std::size_t units = 0;
        for (const char* separator = i == 0 ? "" : " | "; *separator != '\0'; ++separator) entry[units++] = *separator;
        for (const WCHAR* app = session.app; *app != 0; ++app)
            entry[units++] = IsControlCharacter(*app) ? WCHAR{' '} : *app;
        entry[units++] = ':';
        entry[units++] = ' ';
        bool known = session.status >= 0 && session.status < statusCount;
        for (const char* name = known ? statusNames[session.status] : "?"; *name != '\0'; ++name) entry[units++] = *name;
        std::size_t longer = AppendWholeUtf16ForHost(dataBuffer, length, entry, units);
        if (longer == length) break;  // this entry doesn't fit: none after it is shown either
        length = longer;
    }
    ReleaseMediaSnapshot();
    return ReturnValue;
}

// Reads the app's name (any part of its id, case aside); answers the app then chosen.
TINDERBOLT_PROCEDURE(SelectMediaApp) {
    WCHAR text[4 * mediaAppUnits];  // room for the bytes of an app id's longest text in either encoding
    std::size_t units = HostTextAsUtf16(dataBuffer, text, 4 * mediaAppUnits);
    SetMediaSelection(text, units);
    return ChosenSessionValue(dataBuffer, MediaField::App);
}

TINDERBOLT_PROCEDURE(MediaPlay)      { return ControlValue(dataBuffer, MediaControl::Play); }
TINDERBOLT_PROCEDURE(MediaPause)     { return ControlValue(dataBuffer, MediaControl::Pause); }
TINDERBOLT_PROCEDURE(MediaPlayPause) { return ControlValue(dataBuffer, MediaControl::PlayPause); }
TINDERBOLT_PROCEDURE(MediaStop)      { return ControlValue(dataBuffer, MediaControl::Stop); }
TINDERBOLT_PROCEDURE(MediaNext)      { return ControlValue(dataBuffer, MediaControl::Next); }
TINDERBOLT_PROCEDURE(MediaPrev)      { return ControlValue(dataBuffer, MediaControl::Previous); }

// The data text's number of ms, as SeekTo reads it.
TINDERBOLT_PROCEDURE(MediaSeekTo) {
    std::int64_t ms = ParseIntegerArgument(dataBuffer);
    return ControlValue(dataBuffer, MediaControl::SeekTo, ms * ticksPerMs);
}
