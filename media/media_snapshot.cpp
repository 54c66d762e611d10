#include "media/media_snapshot.h"

#include "host/frame.h"
#include "media/media_source.h"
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

// Pairs of an app's own name (as MediaAppName finds it in its id, in any case) and the
// name a person writes for it; an empty second is the first as written here. Spotify's
// Store app is SpotifyAB.SpotifyMusic_zpdnekdrzrea0!Spotify; Firefox's id is a hash of
// its folder (these two: the default one of a release and of Nightly); Microsoft's Media
// Player (Groove's successor, under Groove's id) is Microsoft.ZuneMusic_8wekyb3d8bbwe!...
const char appNames[] =
    "SpotifyMusic\0Spotify\0"
    "Spotify\0\0"
    "Chrome\0\0"
    "MSEdge\0Edge\0"
    "308046B0AF4A39CB\0Firefox\0"
    "6F193CCC56814779\0Firefox\0"
    "Firefox\0\0"
    "OperaWebBrowser\0Opera\0"
    "OperaGXWebBrowser\0Opera GX\0"
    "Opera\0\0"
    "Brave\0\0"
    "ZuneMusic\0Media Player\0"
    "ZuneVideo\0Movies & TV\0"
    "AppleMusicWin\0Apple Music\0"
    "iTunes\0\0"
    "foobar2000\0\0"
    "MusicBee\0\0"
    "AIMP\0\0"
    "VLC\0\0"
    "TIDAL\0\0"
    "Deezer\0\0"
    "Winamp\0\0";  // and the empty name that ends the table

// Where the units after the last mark before end begin, or 0 for none.
std::size_t AfterLast(const WCHAR* text, std::size_t end, WCHAR mark) {
    for (std::size_t at = end; at > 0; --at)
        if (text[at - 1] == mark) return at;
    return 0;
}

// Whether the units of text equal the zero-terminated ASCII name, ASCII letters without case.
bool SameName(const WCHAR* text, std::size_t units, const char* name) {
    std::size_t i = 0;
    while (i < units && name[i] != '\0' && FoldedAscii(text[i]) == FoldedAscii(static_cast<WCHAR>(name[i]))) ++i;
    return i == units && name[i] == '\0';
}

bool IsDigit(WCHAR unit) {
    return unit >= '0' && unit <= '9';
}

// Whether entry names the session: part of its id, or its app's name.
bool Names(const ListEntry& entry, const MediaSessionCopy& session) {
    if (ContainsFolded(session.app, entry.text, entry.units)) return true;
    WCHAR name[mediaAppUnits];
    std::size_t units = MediaAppName(session.app, name);
    if (units != entry.units) return false;
    std::size_t i = 0;
    while (i < units && FoldedAscii(name[i]) == FoldedAscii(entry.text[i])) ++i;
    return i == units;
}

bool LeftOut(const MediaSessionCopy& session, const WCHAR* selection) {
    ListEntry entry;
    for (const WCHAR* at = selection; NextEntry(&at, &entry);)
        if (entry.units > 1 && entry.text[0] == '-' && Names(ListEntry{entry.text + 1, entry.units - 1}, session))
            return true;
    return false;
}

// The automatic rule among the sessions of entry (null: any) that the list leaves in.
int ChooseAmong(const MediaSnapshot& snapshot, const WCHAR* selection, const ListEntry* entry) {
    int current = -1, firstPlaying = -1, first = -1;
    for (std::size_t i = 0; i < snapshot.count; ++i) {
        const MediaSessionCopy& session = snapshot.sessions[i];
        if (LeftOut(session, selection)) continue;
        if (entry != nullptr && !Names(*entry, session)) continue;
        int index = static_cast<int>(i);
        if (first < 0) first = index;
        if (firstPlaying < 0 && session.status == mediaStatusPlaying) firstPlaying = index;
        if (index == snapshot.current) current = index;
    }
    if (current >= 0 && snapshot.sessions[current].status == mediaStatusPlaying) return current;
    if (firstPlaying >= 0) return firstPlaying;
    return current >= 0 ? current : first;
}

// Whether the session's app is the one of that name in the table.
bool AppIs(const MediaSessionCopy& session, const char* name) {
    WCHAR own[mediaAppUnits];
    return SameName(own, MediaAppName(session.app, own), name);
}

std::size_t Length(const WCHAR* text) {
    std::size_t units = 0;
    while (text[units] != 0) ++units;
    return units;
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

std::size_t MediaAppName(const WCHAR* appId, WCHAR* name) {
    // The id's own name: without ".exe" or a Store suffix ("_publisher!app"), then the
    // last part after a "." that is not a build number (only digits).
    std::size_t end = Length(appId);
    std::size_t bang = AfterLast(appId, end, '!');
    if (end >= 4 && SameName(appId + end - 4, 4, ".exe")) {
        end -= 4;
    } else if (bang != 0) {
        std::size_t underscore = AfterLast(appId, bang - 1, '_');
        end = underscore != 0 ? underscore - 1 : bang - 1;
    }
    std::size_t start = AfterLast(appId, end, '.');
    bool number = start > 0 && start < end;
    for (std::size_t at = start; at < end; ++at) number = number && IsDigit(appId[at]);
    if (number) {
        end = start - 1;
        start = AfterLast(appId, end, '.');
    }
    const WCHAR* own = appId + start;
    std::size_t units = end - start;
    for (const char* known = appNames; *known != '\0';) {
        const char* written = known;
        while (*known++ != '\0') {
        }
        bool same = SameName(own, units, written);
        if (*known != '\0') written = known;
        while (*known++ != '\0') {
        }
        if (same) {
            for (units = 0; written[units] != '\0'; ++units) name[units] = static_cast<WCHAR>(written[units]);
            name[units] = 0;
            return units;
        }
    }
    CopyMediaText(name, mediaAppUnits, own, units);
    return units;
}

bool HasMediaTimeline(const MediaSessionCopy& session) {
    return session.timelineKnown && session.endTicks > session.startTicks;
}

bool MediaControlTarget(const MediaSessionCopy& session, MediaControl control, std::int64_t* ticks) {
    if ((session.disabledControls & 1u << static_cast<int>(control)) != 0) return false;
    if (control != MediaControl::SeekTo) return true;
    if (!HasMediaTimeline(session)) return false;
    std::int64_t target = session.startTicks + WithinSpan(*ticks);
    if (target > session.endTicks) target = session.endTicks;
    if (target < session.startTicks) target = session.startTicks;
    if (session.seekKnown && session.maxSeekTicks > session.minSeekTicks) {
        if (target < session.minSeekTicks) target = session.minSeekTicks;
        if (target > session.maxSeekTicks) target = session.maxSeekTicks;
    }
    *ticks = target;
    return true;
}

MediaCredits CreditsOf(const MediaSessionCopy& session) {
    MediaCredits credits = {session.artist, Length(session.artist), session.album, Length(session.album)};
    if (credits.artistUnits == 0) {
        credits.artist = session.albumArtist;
        credits.artistUnits = Length(session.albumArtist);
    }
    if (credits.albumUnits != 0 || !AppIs(session, "Apple Music")) return credits;
    for (std::size_t at = 0; at + 3 <= credits.artistUnits; ++at) {
        if (credits.artist[at] == ' ' && credits.artist[at + 1] == 0x2014 && credits.artist[at + 2] == ' ') {
            credits.album = credits.artist + at + 3;
            credits.albumUnits = credits.artistUnits - at - 3;
            credits.artistUnits = at;
            break;
        }
    }
    return credits;
}

bool IsMediaAdvert(const MediaSessionCopy& session) {
    return session.status == mediaStatusPlaying && session.album[0] == 0 && session.trackNumber == 0 &&
           AppIs(session, "Spotify");
}

std::int64_t MediaPositionMs(const MediaSessionCopy& session, std::int64_t nowTicks) {
    std::int64_t position = session.positionTicks;
    std::int64_t start = session.startTicks, end = session.endTicks;
    std::int64_t stamped = session.lastUpdatedTicks;
    if (session.status == mediaStatusPlaying && stamped != 0 && stamped < nowTicks) {
        std::int64_t elapsed = stamped < nowTicks - longestSpan ? longestSpan : nowTicks - stamped;
        // A rate beyond any player's, or not a number, counts as none.
        double rate =
            session.rateKnown && session.rate > -fastestRate && session.rate < fastestRate ? session.rate : 1.0;
        position += rate == 1.0 ? elapsed : static_cast<std::int64_t>(static_cast<double>(elapsed) * rate);
    }
    if (position < start) position = start;
    if (position > end) position = end;
    return TicksToMs(position - start);
}

bool MediaLengthMs(const MediaSessionCopy& session, std::int64_t* lengthMs) {
    if (!HasMediaTimeline(session)) return false;
    *lengthMs = TicksToMs(session.endTicks - session.startTicks);
    return true;
}
