// NowPlaying: a whole now-playing line, in the script's own format, from one call.
#include "now_playing/now_playing.h"

#include "host/host_buffer.h"
#include "media/media_facts.h"
#include "player/player_text.h"

namespace {

const char defaultTemplate[] = "{title} [{pos}/{len}]";

enum Field : unsigned char {
    FieldTitle, FieldArtist, FieldSong, FieldAlbum, FieldPos, FieldLen, FieldRemain, FieldPercent,
    FieldStatus, FieldSource, FieldBitrate, FieldKhz, FieldChannels, FieldVolume, FieldIndex, FieldCount,
    NoField,
};

// By Field, one after the other: a table of pointers would take more than the names.
const char fieldNames[] = "title\0artist\0song\0album\0pos\0len\0remain\0percent\0"
                          "status\0source\0bitrate\0khz\0channels\0volume\0index\0count";

// What the player is asked, each at most once a call.
enum Fact : unsigned char {
    FactVersion, FactStatus, FactPosition, FactLength, FactBitrate, FactKhz, FactChannels, FactVolume,
    FactIndex, FactCount, FactTitle, factCount,
};

using Line = NowPlayingText;

struct PlayerFacts {
    unsigned asked;  // bit per Fact
    unsigned known;
    std::int32_t values[factCount];
    ReadText title;
    PlayerText text;
};

// Everything a line needs beyond its frame, from the heap at once.
struct NowPlayingWork {
    PlayerFacts facts;
    MediaFacts media;
};

// Up to count units, or to a zero unit (no text appended holds one within its count).
void Append(Line& line, const WCHAR* units, std::size_t count) {
    for (std::size_t i = 0; i < count && units[i] != 0 && line.length < line.capacity; ++i)
        line.units[line.length++] = units[i];
}

void AppendText(Line& line, const WCHAR* text) {
    Append(line, text, SIZE_MAX);
}

void AppendAscii(Line& line, const char* text) {
    for (; *text != '\0' && line.length < line.capacity; ++text) line.units[line.length++] = static_cast<WCHAR>(*text);
}

void AppendNumber(Line& line, std::int64_t value) {
    char digits[24];
    FormatIntoBuffer(digits, "%I64i", value);
    AppendAscii(line, digits);
}

// m:ss, or h:mm:ss from one hour.
void AppendTime(Line& line, std::int64_t ms) {
    std::int64_t seconds = DivideTowardZero(ms, 1000);
    std::int64_t minutes = DivideTowardZero(seconds, 60);
    std::int64_t hours = DivideTowardZero(minutes, 60);
    auto second = static_cast<std::int32_t>(seconds - minutes * 60);
    char text[32];
    if (seconds >= 3600)
        FormatIntoBuffer(text, "%I64i:%02i:%02i", hours, static_cast<std::int32_t>(minutes - hours * 60), second);
    else
        FormatIntoBuffer(text, "%i:%02i", static_cast<std::int32_t>(minutes), second);
    AppendAscii(line, text);
}

// part * 100 / whole (positive) rounded toward zero, for a part that 100 times fits in
// 64 bits. Bit by bit: on i686 a 64-bit division is a call into libgcc, whose helpers
// bring unwind tables into a DLL that has none of its own.
std::int64_t PercentOf(std::int64_t part, std::int64_t whole) {
    // The dividend's bits move into the rest from the top, the quotient's in from the bottom.
    std::uint64_t bits = (part < 0 ? 0 - static_cast<std::uint64_t>(part) : static_cast<std::uint64_t>(part)) * 100;
    std::uint64_t rest = 0;
    for (int step = 0; step < 64; ++step) {
        rest = rest << 1 | bits >> 63;
        bits <<= 1;
        if (rest >= static_cast<std::uint64_t>(whole)) {
            rest -= static_cast<std::uint64_t>(whole);
            bits |= 1;
        }
    }
    return static_cast<std::int64_t>(part < 0 ? 0 - bits : bits);
}

// The length in ms: older players know it in whole seconds only. Negative: unknown (a stream).
bool AskLength(PlayerFacts& facts, std::int32_t* lengthMs);

bool Ask(PlayerFacts& facts, Fact fact, std::int32_t* value);

bool AskRequest(LPARAM code, WPARAM argument, std::int32_t* value) {
    return AskPlayerWithin(code, argument, answerTimeoutMs, value);
}

// The playing title as GetPlayingTitle finds it, with the version and position asked once.
bool AskTitle(PlayerFacts& facts) {
    std::int32_t version, position;
    if (!Ask(facts, FactVersion, &version)) return false;
    TextOutcome outcome = TextOutcome::NoText;
    if (version >= firstVersionWithPlayingTexts)
        outcome = AskForText(facts.text, RequestPlayingTitleWide, 0, TextForm::Utf16, false, &facts.title);
    if (outcome == TextOutcome::NoText && Ask(facts, FactIndex, &position)) {
        outcome = AskForText(facts.text, RequestEntryTitleWide, AsWParam(position), TextForm::Utf16, false, &facts.title);
        if (outcome == TextOutcome::NoText)
            outcome = AskForText(facts.text, RequestEntryTitle, AsWParam(position), TextForm::EightBit, false,
                                 &facts.title);
    }
    if (outcome == TextOutcome::NoText) outcome = ReadWindowTitle(facts.text, false, &facts.title);
    return outcome == TextOutcome::Written;
}

// The request of each fact that one request gives, by Fact; the length and the title take more.
// 16 bits hold every code and argument (-666 the largest in size); one that did not fit
// would be a narrowing, which does not compile.
struct FactRequest {
    std::int16_t code;
    std::int16_t argument;
};
const FactRequest factRequests[] = {
    {RequestVersion, 0},       {RequestPlayStatus, 0},           {RequestTrackTime, 0},     {RequestTrackTime, 2},
    {RequestTrackInfo, 1},     {RequestTrackInfo, 0},            {RequestTrackInfo, 2},
    {RequestCurrentVolume, volumeQuery}, {RequestPlaylistPosition, 0}, {RequestPlaylistLength, 0},
};

bool AskFresh(PlayerFacts& facts, Fact fact, std::int32_t* value) {
    if (fact == FactTitle) return AskTitle(facts);
    if (fact == FactLength) return AskLength(facts, value);
    const FactRequest& request = factRequests[fact];
    // -1 is the player's "no position".
    return AskRequest(request.code, AsWParam(request.argument), value) && !(fact == FactPosition && *value == -1);
}

// The fact, asked the first time only; false when it is unknown.
bool Ask(PlayerFacts& facts, Fact fact, std::int32_t* value) {
    unsigned bit = 1u << fact;
    if ((facts.asked & bit) == 0) {
        facts.asked |= bit;
        if (AskFresh(facts, fact, &facts.values[fact])) facts.known |= bit;
    }
    *value = facts.values[fact];
    return (facts.known & bit) != 0;
}

bool AskLength(PlayerFacts& facts, std::int32_t* lengthMs) {
    std::int32_t version, length;
    if (!Ask(facts, FactVersion, &version)) return false;
    bool inMs = version >= firstVersionWithLengthInMs;
    if (!AskRequest(RequestTrackTime, inMs ? 2 : 1, &length) || length < 0) return false;
    // Whole seconds beyond what 32 bits of ms hold are no length a track has.
    if (!inMs && length > 0x7FFFFFFF / 1000) return false;
    *lengthMs = inMs ? length : length * 1000;
    return true;
}

void AppendTitle(Line& line, PlayerFacts& facts) {
    std::int32_t unused;
    if (!Ask(facts, FactTitle, &unused)) return;
    const ReadText& title = facts.title;
    if (title.wide != nullptr) {
        Append(line, title.wide, title.length);
        return;
    }
    // An older player's ANSI title (in text.bytes), made UTF-16 in text.wide, which has
    // room for all of it, and cut at the line's end as any other text.
    int units = MultiByteToWideChar(CP_ACP, 0, title.ansi, static_cast<int>(title.length), facts.text.wide,
                                    static_cast<int>(longestPlayerText));
    if (units > 0) Append(line, facts.text.wide, static_cast<std::size_t>(units));
}

// pos, len, remain and percent, from a position and a length each known or not.
void AppendTimes(Line& line, Field field, bool positionKnown, std::int64_t positionMs, bool lengthKnown,
                 std::int64_t lengthMs) {
    bool both = positionKnown && lengthKnown;
    // A timeline that starts before zero can put the position there; the line shows the start.
    if (positionMs < 0) positionMs = 0;
    if (field == FieldPos && positionKnown) AppendTime(line, positionMs);
    if (field == FieldLen && lengthKnown) AppendTime(line, lengthMs);
    if (field == FieldRemain && both) AppendTime(line, positionMs < lengthMs ? lengthMs - positionMs : 0);
    if (field == FieldPercent && both && lengthMs > 0)
        AppendNumber(line, positionMs >= lengthMs ? 100 : PercentOf(positionMs, lengthMs));
}

// The player's fields that are one fact's number, and what is added to it.
struct NumberField {
    Field field;
    Fact fact;
    unsigned char addend;
};
const NumberField numberFields[] = {
    {FieldBitrate, FactBitrate, 0}, {FieldKhz, FactKhz, 0},     {FieldChannels, FactChannels, 0},
    {FieldIndex, FactIndex, 1},     {FieldCount, FactCount, 0},
};

void AppendPlayerField(Line& line, PlayerFacts& facts, Field field) {
    std::int32_t value, position = 0, length = 0;
    for (const NumberField& number : numberFields)
        if (number.field == field && Ask(facts, number.fact, &value)) AppendNumber(line, std::int64_t{value} + number.addend);
    switch (field) {
        case FieldTitle:
        case FieldSong:
            AppendTitle(line, facts);
            break;
        case FieldPos:
        case FieldLen:
        case FieldRemain:
        case FieldPercent: {
            bool positionKnown = field != FieldLen && Ask(facts, FactPosition, &position) && position >= 0;
            bool lengthKnown = field != FieldPos && Ask(facts, FactLength, &length);
            AppendTimes(line, field, positionKnown, position, lengthKnown, length);
            break;
        }
        case FieldStatus:
            if (Ask(facts, FactStatus, &value)) AppendAscii(line, value == 1 ? "Playing" : value == 3 ? "Paused" : "Stopped");
            break;
        case FieldSource:
            AppendAscii(line, "Winamp");
            break;
        case FieldVolume:
            // The nearest whole percent of 255.
            if (Ask(facts, FactVolume, &value)) AppendNumber(line, DivideTowardZero(std::int64_t{value} * 100 + 127, 255));
            break;
        default:
            break;  // artist and album: the player knows none apart from the title
    }
}

// A media session knows no stream facts, volume or playlist: those fields stay empty.
void AppendMediaField(Line& line, const MediaFacts& media, Field field) {
    switch (field) {
        case FieldTitle:
            if (media.artist[0] != 0) {
                AppendText(line, media.artist);
                AppendAscii(line, " - ");
            }
            AppendText(line, media.title);
            break;
        case FieldArtist: AppendText(line, media.artist); break;
        case FieldSong: AppendText(line, media.title); break;
        case FieldAlbum: AppendText(line, media.album); break;
        case FieldPos:
        case FieldLen:
        case FieldRemain:
        case FieldPercent:
            AppendTimes(line, field, media.positionKnown, media.positionMs, media.lengthKnown, media.lengthMs);
            break;
        case FieldStatus:
            if (media.status >= 0 && media.status < mediaStatusCount) AppendAscii(line, mediaStatusNames[media.status]);
            break;
        case FieldSource: AppendText(line, media.app); break;
        default: break;
    }
}

// The field named by the units between a "{" and its "}", or NoField.
Field FieldNamed(const WCHAR* name, std::size_t units) {
    const char* known = fieldNames;
    for (int field = 0; field < NoField; ++field) {
        std::size_t i = 0;
        while (i < units && known[i] != '\0' && name[i] == static_cast<WCHAR>(known[i])) ++i;
        if (i == units && known[i] == '\0') return static_cast<Field>(field);
        while (*known++ != '\0') {
        }
    }
    return NoField;
}

// Where the field at at ends (its "}"), or null when at holds no known field.
const WCHAR* FieldAt(const WCHAR* at, Field* field) {
    if (at[0] != u'{') return nullptr;
    const WCHAR* close = at;
    while (*close != 0 && *close != u'}') ++close;
    if (*close != u'}') return nullptr;
    *field = FieldNamed(at + 1, static_cast<std::size_t>(close - at - 1));
    return *field == NoField ? nullptr : close;
}

// A bit for each field that format holds.
unsigned FieldsUsed(const WCHAR* format) {
    unsigned used = 0;
    Field field;
    for (const WCHAR* at = format; *at != 0; ++at) {
        if (at[0] == u'{' && at[1] == u'{') ++at;
        else if (FieldAt(at, &field) != nullptr) used |= 1u << field;
    }
    return used;
}

// The line of format (zero-ended) with each field filled in from the source, but for
// the fields of leftOut (a bit per Field), which give nothing.
void FillLine(Line& line, const WCHAR* format, NowPlayingSource source, NowPlayingWork& work, unsigned leftOut) {
    for (const WCHAR* at = format; *at != 0 && line.length < line.capacity;) {
        if (at[0] == u'{' && at[1] == u'{') {
            Append(line, at, 1);
            at += 2;
            continue;
        }
        Field field = NoField;
        const WCHAR* close = FieldAt(at, &field);
        if (close == nullptr) {
            Append(line, at, 1);  // an unknown field stays as written
            ++at;
            continue;
        }
        bool shown = (leftOut & 1u << field) == 0;
        if (shown && source == NowPlayingSource::Player) AppendPlayerField(line, work.facts, field);
        if (shown && source == NowPlayingSource::MediaSession) AppendMediaField(line, work.media, field);
        at = close + 1;
    }
}

}  // namespace

NowPlayingSource ChooseNowPlayingSource(bool playerRuns, bool playerPlaying, bool sessionFound, bool sessionPlaying) {
    if (playerRuns && playerPlaying) return NowPlayingSource::Player;
    if (sessionFound && sessionPlaying) return NowPlayingSource::MediaSession;
    if (playerRuns) return NowPlayingSource::Player;
    if (sessionFound) return NowPlayingSource::MediaSession;
    return NowPlayingSource::None;
}

namespace {

// Whether the player plays or is paused: its status, or, for a template that wants the
// position but not the status, the position itself, which a stopped player has none of
// (-1), so that the line asks nothing it would not ask anyway.
bool PlayerPlays(PlayerFacts& facts, unsigned fields) {
    const unsigned timesFromPosition = 1u << FieldPos | 1u << FieldRemain | 1u << FieldPercent;
    std::int32_t value = 0;
    if ((fields & 1u << FieldStatus) == 0 && (fields & timesFromPosition) != 0) return Ask(facts, FactPosition, &value);
    return Ask(facts, FactStatus, &value) && (value == 1 || value == 3);
}

// A media session is read only when the player does not play; a template without fields
// needs neither but for whether there is a source at all.
NowPlayingSource ChooseSource(NowPlayingWork& work, unsigned fields) {
    bool playerRuns = PlayerFoundQuietly();
    if (fields == 0 && playerRuns) return NowPlayingSource::Player;
    bool playerPlaying = playerRuns && PlayerPlays(work.facts, fields);
    bool sessionFound = !playerPlaying && ReadChosenMediaSession(&work.media);
    bool sessionPlaying = sessionFound && (work.media.status == 4 || work.media.status == 5);
    return ChooseNowPlayingSource(playerRuns, playerPlaying, sessionFound, sessionPlaying);
}

}  // namespace

bool MakeNowPlayingLine(const WCHAR* format, NowPlayingText* line, NowPlayingText* key) {
    CallBudget budget;
    line->length = 0;
    if (key != nullptr) key->length = 0;
    NowPlayingWork* work = static_cast<NowPlayingWork*>(HeapAlloc(GetProcessHeap(), 0, sizeof(NowPlayingWork)));
    if (work == nullptr) return false;
    work->facts.asked = work->facts.known = 0;
    NowPlayingSource source = ChooseSource(*work, FieldsUsed(format));
    if (source != NowPlayingSource::None) {
        FillLine(*line, format, source, *work, 0);
        const unsigned timeFields = 1u << FieldPos | 1u << FieldRemain | 1u << FieldPercent;
        if (key != nullptr) FillLine(*key, format, source, *work, timeFields);
    }
    HeapFree(GetProcessHeap(), 0, work);
    return source != NowPlayingSource::None;
}

// The template and the line each take the host's capacity in units: no character of
// the host's text is narrower than a byte.
int WINAPI NowPlaying(HWND /*ownerWindow*/, HWND /*activeWindow*/, char* dataBuffer, char* /*parameters*/,
                      BOOL /*show*/, BOOL /*nopause*/) {
    if (dataBuffer == nullptr) return Continue;
    const std::size_t capacity = HostBufferCapacity();
    WCHAR* format = static_cast<WCHAR*>(HeapAlloc(GetProcessHeap(), 0, 2 * capacity * sizeof(WCHAR)));
    if (format == nullptr) return EmptyValue(dataBuffer);
    std::size_t formatUnits = ReadHostText(dataBuffer, format, capacity);
    if (formatUnits == 0) {
        formatUnits = sizeof defaultTemplate / sizeof defaultTemplate[0] - 1;
        for (std::size_t i = 0; i <= formatUnits; ++i) format[i] = static_cast<WCHAR>(defaultTemplate[i]);
    }
    format[formatUnits] = 0;
    NowPlayingText line{format + capacity, 0, capacity - 1};
    bool made = MakeNowPlayingLine(format, &line, nullptr);
    if (made) WriteRemoteTextForHost(dataBuffer, line.units, line.length);
    HeapFree(GetProcessHeap(), 0, format);
    return made ? ReturnValue : EmptyValue(dataBuffer);
}
