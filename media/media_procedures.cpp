// The media-session procedures: what any player that publishes a media session to the
// system is playing, and its controls. Quiet as the player's quiet procedures are: no
// box, and an empty text where media sessions are unavailable, when there is no
// session, or after a time-out.
#include "media/media_facts.h"
#include "media/media_worker.h"
#include "host/exports.h"
#include "host/host_buffer.h"

const char* const mediaStatusNames[mediaStatusCount] = {"Closed", "Opened", "Changing", "Stopped", "Playing", "Paused"};

namespace {

constexpr std::int64_t ticksPerMs = 10000;

enum class MediaField { App, Status, Title, Artist, Album, PositionMs, LengthMs };

std::int64_t NowTicks() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(now.dwHighDateTime) << 32 | now.dwLowDateTime);
}

// A text that an app gave (ending at a zero unit or after units), for the host.
HostResult TextValue(char* dataBuffer, const WCHAR* text, std::size_t units = mediaTitleUnits) {
    WriteRemoteTextForHost(dataBuffer, text, units);
    return ReturnValue;
}

HostResult FieldOf(char* dataBuffer, const MediaSessionCopy& session, MediaField field) {
    std::int64_t lengthMs;
    MediaCredits credits = CreditsOf(session);
    switch (field) {
    case MediaField::App: return TextValue(dataBuffer, session.app);
    case MediaField::Status:
        if (session.status < 0 || session.status >= mediaStatusCount) return EmptyValue(dataBuffer);
        FormatIntoBuffer(dataBuffer, "%s", mediaStatusNames[session.status]);
        return ReturnValue;
    case MediaField::Title: return TextValue(dataBuffer, session.title);
    case MediaField::Artist: return TextValue(dataBuffer, credits.artist, credits.artistUnits);
    case MediaField::Album: return TextValue(dataBuffer, credits.album, credits.albumUnits);
    case MediaField::PositionMs:
        if (!HasMediaTimeline(session)) return EmptyValue(dataBuffer);
        return NumberValue(dataBuffer, MediaPositionMs(session, NowTicks()));
    case MediaField::LengthMs:
        if (!MediaLengthMs(session, &lengthMs)) return EmptyValue(dataBuffer);
        return NumberValue(dataBuffer, lengthMs);
    }
    return EmptyValue(dataBuffer);
}

// Hosts always pass a data buffer; without one, nothing is asked and nothing written.
HostResult ChosenSessionValue(char* dataBuffer, MediaField field) {
    if (dataBuffer == nullptr) return Continue;
    MediaSnapshotLease lease;
    if (!lease.Held()) return EmptyValue(dataBuffer);
    int chosen = ChooseMediaSession(lease.Snapshot(), lease.Selection());
    return chosen < 0 ? EmptyValue(dataBuffer) : FieldOf(dataBuffer, lease.Snapshot().sessions[chosen], field);
}

HostResult ControlValue(char* dataBuffer, MediaControl control, std::int64_t positionTicks = 0) {
    if (dataBuffer == nullptr) return Continue;
    int answer = AskMediaControl(control, positionTicks);
    if (answer < 0) return EmptyValue(dataBuffer);
    return NumberValue(dataBuffer, answer);
}

}  // namespace

bool ReadChosenMediaSession(MediaFacts* facts) {
    MediaSnapshotLease lease;
    if (!lease.Held()) return false;
    int chosen = ChooseMediaSession(lease.Snapshot(), lease.Selection());
    if (chosen >= 0) {
        const MediaSessionCopy& session = lease.Snapshot().sessions[chosen];
        facts->status = session.status;
        facts->advert = IsMediaAdvert(session);
        facts->positionKnown = HasMediaTimeline(session);
        facts->positionMs = facts->positionKnown ? MediaPositionMs(session, NowTicks()) : 0;
        facts->lengthKnown = MediaLengthMs(session, &facts->lengthMs);
        if (!facts->lengthKnown) facts->lengthMs = 0;
        MediaCredits credits = CreditsOf(session);
        CopyMediaText(facts->app, sizeof facts->app / sizeof(WCHAR), session.app, mediaAppUnits);
        CopyMediaText(facts->title, sizeof facts->title / sizeof(WCHAR), session.title, mediaTitleUnits);
        CopyMediaText(facts->artist, sizeof facts->artist / sizeof(WCHAR), credits.artist, credits.artistUnits);
        CopyMediaText(facts->album, sizeof facts->album / sizeof(WCHAR), credits.album, credits.albumUnits);
    }
    return chosen >= 0;
}

int WINAPI GetMediaApp(HWND /*ownerWindow*/, HWND /*activeWindow*/, char* dataBuffer, char* /*parameters*/,
                       BOOL /*show*/, BOOL /*nopause*/) {
    return ChosenSessionValue(dataBuffer, MediaField::App);
}

int WINAPI GetMediaStatus(HWND /*ownerWindow*/, HWND /*activeWindow*/, char* dataBuffer, char* /*parameters*/,
                          BOOL /*show*/, BOOL /*nopause*/) {
    return ChosenSessionValue(dataBuffer, MediaField::Status);
}

int WINAPI GetMediaTitle(HWND /*ownerWindow*/, HWND /*activeWindow*/, char* dataBuffer, char* /*parameters*/,
                         BOOL /*show*/, BOOL /*nopause*/) {
    return ChosenSessionValue(dataBuffer, MediaField::Title);
}

int WINAPI GetMediaArtist(HWND /*ownerWindow*/, HWND /*activeWindow*/, char* dataBuffer, char* /*parameters*/,
                          BOOL /*show*/, BOOL /*nopause*/) {
    return ChosenSessionValue(dataBuffer, MediaField::Artist);
}

int WINAPI GetMediaAlbum(HWND /*ownerWindow*/, HWND /*activeWindow*/, char* dataBuffer, char* /*parameters*/,
                         BOOL /*show*/, BOOL /*nopause*/) {
    return ChosenSessionValue(dataBuffer, MediaField::Album);
}

int WINAPI GetMediaPosMs(HWND /*ownerWindow*/, HWND /*activeWindow*/, char* dataBuffer, char* /*parameters*/,
                         BOOL /*show*/, BOOL /*nopause*/) {
    return ChosenSessionValue(dataBuffer, MediaField::PositionMs);
}

int WINAPI GetMediaLengthMs(HWND /*ownerWindow*/, HWND /*activeWindow*/, char* dataBuffer, char* /*parameters*/,
                            BOOL /*show*/, BOOL /*nopause*/) {
    return ChosenSessionValue(dataBuffer, MediaField::LengthMs);
}

// "app: status" for every session, joined by " | ", as many whole entries as fit.
int WINAPI GetMediaSessions(HWND /*ownerWindow*/, HWND /*activeWindow*/, char* dataBuffer, char* /*parameters*/,
                            BOOL /*show*/, BOOL /*nopause*/) {
    if (dataBuffer == nullptr) return Continue;
    MediaSnapshotLease lease;
    if (!lease.Held()) return EmptyValue(dataBuffer);
    const MediaSnapshot& snapshot = lease.Snapshot();
    std::size_t length = 0;
    dataBuffer[0] = '\0';
    for (std::size_t i = 0; i < snapshot.count; ++i) {
        const MediaSessionCopy& session = snapshot.sessions[i];
        WCHAR entry[3 + mediaAppUnits + 2 + 8 + 1];
        std::size_t units = 0;
        for (const char* separator = i == 0 ? "" : " | "; *separator != '\0'; ++separator) entry[units++] = *separator;
        for (const WCHAR* app = session.app; *app != 0; ++app) entry[units++] = *app;
        entry[units++] = ':';
        entry[units++] = ' ';
        bool known = session.status >= 0 && session.status < mediaStatusCount;
        for (const char* name = known ? mediaStatusNames[session.status] : "?"; *name != '\0'; ++name)
            entry[units++] = *name;
        std::size_t longer = AppendWholeRemoteTextForHost(dataBuffer, length, entry, units);
        if (longer == length) break;  // this entry doesn't fit: none after it is shown either
        length = longer;
    }
    return ReturnValue;
}

// Reads the apps' list (ChooseMediaSession: names, `*` and `-name`, apart by commas); answers
// the app then chosen. The list lasts while the library stays loaded.
int WINAPI SelectMediaApp(HWND /*ownerWindow*/, HWND /*activeWindow*/, char* dataBuffer, char* /*parameters*/,
                          BOOL /*show*/, BOOL /*nopause*/) {
    if (dataBuffer == nullptr) return Continue;
    // Room for the bytes of an app id's longest text in either encoding, cut to fit, and a terminator.
    WCHAR text[4 * mediaAppUnits];
    std::size_t units = ReadHostText(dataBuffer, text, 4 * mediaAppUnits - 1, 4 * mediaAppUnits - 1);
    text[units] = 0;
    SetMediaSelection(text, units);
    return ChosenSessionValue(dataBuffer, MediaField::App);
}

int WINAPI MediaPlay(HWND /*ownerWindow*/, HWND /*activeWindow*/, char* dataBuffer, char* /*parameters*/, BOOL /*show*/,
                     BOOL /*nopause*/) {
    return ControlValue(dataBuffer, MediaControl::Play);
}

int WINAPI MediaPause(HWND /*ownerWindow*/, HWND /*activeWindow*/, char* dataBuffer, char* /*parameters*/,
                      BOOL /*show*/, BOOL /*nopause*/) {
    return ControlValue(dataBuffer, MediaControl::Pause);
}

int WINAPI MediaPlayPause(HWND /*ownerWindow*/, HWND /*activeWindow*/, char* dataBuffer, char* /*parameters*/,
                          BOOL /*show*/, BOOL /*nopause*/) {
    return ControlValue(dataBuffer, MediaControl::PlayPause);
}

int WINAPI MediaStop(HWND /*ownerWindow*/, HWND /*activeWindow*/, char* dataBuffer, char* /*parameters*/, BOOL /*show*/,
                     BOOL /*nopause*/) {
    return ControlValue(dataBuffer, MediaControl::Stop);
}

int WINAPI MediaNext(HWND /*ownerWindow*/, HWND /*activeWindow*/, char* dataBuffer, char* /*parameters*/, BOOL /*show*/,
                     BOOL /*nopause*/) {
    return ControlValue(dataBuffer, MediaControl::Next);
}

int WINAPI MediaPrev(HWND /*ownerWindow*/, HWND /*activeWindow*/, char* dataBuffer, char* /*parameters*/, BOOL /*show*/,
                     BOOL /*nopause*/) {
    return ControlValue(dataBuffer, MediaControl::Previous);
}

// The data text's number of ms from the session's start, as SeekTo reads it.
int WINAPI MediaSeekTo(HWND /*ownerWindow*/, HWND /*activeWindow*/, char* dataBuffer, char* /*parameters*/,
                       BOOL /*show*/, BOOL /*nopause*/) {
    if (dataBuffer == nullptr) return Continue;
    std::int64_t ms = ParseIntegerArgument(dataBuffer);
    return ControlValue(dataBuffer, MediaControl::SeekTo, ms * ticksPerMs);
}
