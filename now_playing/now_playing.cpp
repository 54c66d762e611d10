// NowPlaying: a whole now-playing line, in the script's own format, from one call.
#include "now_playing/now_playing.h"

#include "host/held.h"
#include "host/host_buffer.h"
#include "media/media_facts.h"
#include "media/media_snapshot.h"
#include "player/player_text.h"

namespace {

const char defaultTemplate[] = "{title} [{pos}/{len}]";

enum Field : unsigned char {
    FieldTitle,
    FieldArtist,
    FieldSong,
    FieldAlbum,
    FieldPos,
    FieldLen,
    FieldRemain,
    FieldPercent,
    FieldStatus,
    FieldSource,
    FieldBitrate,
    FieldKhz,
    FieldChannels,
    FieldVolume,
    FieldIndex,
    FieldCount,
    FieldPlaying,
    FieldApp,
    FieldSearch,
    FieldNext,
    NoField,
};

// By Field, one after the other: a table of pointers would take more than the names.
const char fieldNames[] =
    "title\0artist\0song\0album\0pos\0len\0remain\0percent\0"
    "status\0source\0bitrate\0khz\0channels\0volume\0index\0count\0playing\0app\0search\0next";
constexpr std::size_t longestFieldName = 8;  // channels

const unsigned timeFields = 1u << FieldPos | 1u << FieldRemain | 1u << FieldPercent;

// What the player is asked, each at most once a call.
enum Fact : unsigned char {
    FactVersion,
    FactStatus,
    FactPosition,
    FactLength,
    FactBitrate,
    FactKhz,
    FactChannels,
    FactVolume,
    FactIndex,
    FactCount,
    FactTitle,
    FactNext,
    factCount,
};

using Line = NowPlayingText;

struct PlayerFacts {
    HWND window;     // as this line's one lookup found it
    unsigned asked;  // bit per Fact
    unsigned known;
    std::int32_t values[factCount];
    ReadText title;
    PlayerText text;
    const WCHAR* nextTitle;  // {next}'s, in nextText
    std::size_t nextUnits;
    PlayerText nextText;
};

// Everything a line needs beyond its frame, from the heap at once.
struct NowPlayingWork {
    PlayerFacts facts;
    MediaFacts media;
    NowPlayingSource source;
    SourceState state;  // of that source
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
    else FormatIntoBuffer(text, "%i:%02i", static_cast<std::int32_t>(minutes), second);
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

bool AskRequest(const PlayerFacts& facts, LPARAM code, WPARAM argument, std::int32_t* value) {
    return AskPlayerWithin(facts.window, code, argument, answerTimeoutMs, value);
}

// The playing title as GetPlayingTitle finds it, with the version and position asked once.
bool AskTitle(PlayerFacts& facts) {
    std::int32_t version, position;
    if (!Ask(facts, FactVersion, &version)) return false;
    PlayerRoute route{facts.window, false};
    TextOutcome outcome = TextOutcome::NoText;
    if (version >= firstVersionWithPlayingTexts)
        outcome = AskForText(facts.text, RequestPlayingTitleWide, 0, TextForm::Utf16, route, &facts.title);
    if (outcome == TextOutcome::NoText && Ask(facts, FactIndex, &position)) {
        outcome =
            AskForText(facts.text, RequestEntryTitleWide, AsWParam(position), TextForm::Utf16, route, &facts.title);
        if (outcome == TextOutcome::NoText)
            outcome =
                AskForText(facts.text, RequestEntryTitle, AsWParam(position), TextForm::EightBit, route, &facts.title);
    }
    if (outcome == TextOutcome::NoText) outcome = ReadWindowTitle(facts.text, route, &facts.title);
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
    {RequestVersion, 0},          {RequestPlayStatus, 0},
    {RequestTrackTime, 0},        {RequestTrackTime, 2},
    {RequestTrackInfo, 1},        {RequestTrackInfo, 0},
    {RequestTrackInfo, 2},        {RequestCurrentVolume, volumeQuery},
    {RequestPlaylistPosition, 0}, {RequestPlaylistLength, 0},
};

bool AskFresh(PlayerFacts& facts, Fact fact, std::int32_t* value) {
    if (fact == FactTitle) return AskTitle(facts);
    std::int32_t version;
    if (fact == FactNext)
        return Ask(facts, FactVersion, &version) &&
               ReadNextEntryTitle(facts.window, version, facts.nextText, &facts.nextTitle, &facts.nextUnits);
    if (fact == FactLength) return AskLength(facts, value);
    const FactRequest& request = factRequests[fact];
    // -1 is the player's "no position".
    return AskRequest(facts, request.code, AsWParam(request.argument), value) &&
           !(fact == FactPosition && *value == -1);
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
    if (!AskRequest(facts, RequestTrackTime, inMs ? 2 : 1, &length) || length < 0) return false;
    // Whole seconds beyond what 32 bits of ms hold are no length a track has.
    if (!inMs && length > 0x7FFFFFFF / 1000) return false;
    *lengthMs = inMs ? length : length * 1000;
    return true;
}

// The player's playing title as UTF-16 (an older player's ANSI one converted once); false
// when it has none.
bool AskWideTitle(PlayerFacts& facts, const WCHAR** units, std::size_t* length) {
    std::int32_t unused;
    if (!Ask(facts, FactTitle, &unused)) return false;
    ReadText& title = facts.title;
    if (title.wide == nullptr) {
        // The ANSI title lies in text.bytes; text.wide has room for all of it made UTF-16.
        int converted = MultiByteToWideChar(CP_ACP, 0, title.ansi, static_cast<int>(title.length), facts.text.wide,
                                            static_cast<int>(longestPlayerText));
        title.wide = facts.text.wide;
        title.length = converted > 0 ? static_cast<std::size_t>(converted) : 0;
    }
    *units = title.wide;
    *length = title.length;
    return true;
}

// Where the first " - " of text begins (the player's default title format puts it between
// artist and song), or units for none.
std::size_t ArtistSeparator(const WCHAR* text, std::size_t units) {
    for (std::size_t at = 0; at + 3 <= units; ++at)
        if (text[at] == u' ' && text[at + 1] == u'-' && text[at + 2] == u' ') return at;
    return units;
}

// The code point at text[0] and the units it takes; an unpaired surrogate is U+FFFD.
char32_t CodePointAt(const WCHAR* text, std::size_t available, std::size_t* taken) {
    *taken = 1;
    if (IsHighSurrogate(text[0]) && available >= 2 && IsLowSurrogate(text[1])) {
        *taken = 2;
        return 0x10000 + ((static_cast<char32_t>(text[0]) - 0xD800) << 10) + (static_cast<char32_t>(text[1]) - 0xDC00);
    }
    return IsHighSurrogate(text[0]) || IsLowSurrogate(text[0]) ? 0xFFFD : text[0];
}

// Each byte of text's UTF-8 as a web address's query holds it: the letters, digits and
// "-._~" as they are, any other as %XX.
void AppendPercentEncoded(Line& line, const WCHAR* text, std::size_t units) {
    static const char hexDigits[] = "0123456789ABCDEF";
    for (std::size_t at = 0; at < units && text[at] != 0;) {
        std::size_t taken;
        char32_t codePoint = CodePointAt(text + at, units - at, &taken);
        at += taken;
        unsigned char bytes[4];
        int count = codePoint < 0x80 ? 1 : codePoint < 0x800 ? 2 : codePoint < 0x10000 ? 3 : 4;
        static const unsigned char leads[] = {0, 0xC0, 0xE0, 0xF0};
        for (int k = count - 1; k > 0; --k, codePoint >>= 6)
            bytes[k] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
        bytes[0] = static_cast<unsigned char>(leads[count - 1] | codePoint);
        for (int k = 0; k < count; ++k) {
            unsigned char byte = bytes[k];
            bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                              (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' || byte == '~';
            if (unreserved) {
                WCHAR unit = byte;
                Append(line, &unit, 1);
            } else {
                const char escaped[] = {'%', hexDigits[byte >> 4], hexDigits[byte & 0xF], '\0'};
                AppendAscii(line, escaped);
            }
        }
    }
}

// {search}: "artist title", or the title alone, for a web address.
void AppendSearch(Line& line, const WCHAR* artist, std::size_t artistUnits, const WCHAR* title,
                  std::size_t titleUnits) {
    if (artistUnits != 0 && artist[0] != 0) {
        AppendPercentEncoded(line, artist, artistUnits);
        AppendAscii(line, "%20");
    }
    AppendPercentEncoded(line, title, titleUnits);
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

void AppendPlayerField(Line& line, NowPlayingWork& work, Field field) {
    PlayerFacts& facts = work.facts;
    std::int32_t value, position = 0, length = 0;
    for (const NumberField& number : numberFields)
        if (number.field == field && Ask(facts, number.fact, &value))
            AppendNumber(line, std::int64_t{value} + number.addend);
    const WCHAR* title;
    std::size_t units;
    switch (field) {
    case FieldTitle:
    case FieldArtist:
    case FieldSong:
    case FieldSearch: {
        if (!AskWideTitle(facts, &title, &units)) break;
        std::size_t separator = ArtistSeparator(title, units);
        std::size_t songStart = separator == units ? 0 : separator + 3;
        if (field == FieldTitle) Append(line, title, units);
        if (field == FieldArtist && separator != units) Append(line, title, separator);
        if (field == FieldSong) Append(line, title + songStart, units - songStart);
        if (field == FieldSearch)
            AppendSearch(line, title, separator == units ? 0 : separator, title + songStart, units - songStart);
        break;
    }
    case FieldPos:
    case FieldLen:
    case FieldRemain:
    case FieldPercent: {
        bool positionKnown = field != FieldLen && Ask(facts, FactPosition, &position) && position >= 0;
        bool lengthKnown = field != FieldPos && Ask(facts, FactLength, &length);
        AppendTimes(line, field, positionKnown, position, lengthKnown, length);
        break;
    }
    case FieldStatus: AppendAscii(line, work.state == SourceState::Playing ? "Playing" : "Paused"); break;
    case FieldSource:
    case FieldApp: AppendAscii(line, "Winamp"); break;
    case FieldNext:
        if (Ask(facts, FactNext, &value)) Append(line, facts.nextTitle, facts.nextUnits);
        break;
    case FieldVolume:
        // The nearest whole percent of 255.
        if (Ask(facts, FactVolume, &value)) AppendNumber(line, DivideTowardZero(std::int64_t{value} * 100 + 127, 255));
        break;
    default: break;  // the album: the player knows none apart from the title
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
    case FieldApp: AppendAppName(line, media.app); break;
    case FieldSearch: AppendSearch(line, media.artist, SIZE_MAX, media.title, SIZE_MAX); break;
    default: break;
    }
}

// The field's text, appended to line; nothing for a field of leftOut (a bit per Field).
void AppendField(Line& line, NowPlayingWork& work, Field field, unsigned leftOut) {
    if ((leftOut & 1u << field) != 0) return;
    if (field == FieldPlaying) {
        if (work.state == SourceState::Playing) AppendAscii(line, "1");
    } else if (work.source == NowPlayingSource::Player) {
        AppendPlayerField(line, work, field);
    } else {
        AppendMediaField(line, work.media, field);
    }
}

bool FieldIsEmpty(NowPlayingWork& work, Field field, unsigned leftOut) {
    WCHAR unit;
    Line probe{&unit, 0, 1};
    AppendField(probe, work, field, leftOut);
    return probe.length == 0;
}

// Keeps at most most characters (a surrogate pair is one) of what line holds from start
// on; a text cut there ends in "...", which counts, when there is room for more than it.
void CutField(Line& line, std::size_t start, unsigned most) {
    const unsigned kept = most > 3 ? most - 3 : most;
    std::size_t characters = 0, cut = line.length;
    for (std::size_t at = start; at < line.length; ++at) {
        if (at > start && IsLowSurrogate(line.units[at]) && IsHighSurrogate(line.units[at - 1])) continue;
        if (characters == kept) cut = at;
        ++characters;
    }
    if (characters <= most) return;
    line.length = cut;
    if (most > 3) AppendAscii(line, "...");
}

// ---- The template ----------------------------------------------------------------------

// The known field whose name starts at name (lower-case letters only); NoField for none.
// *units: the letters read, never more than one past the longest name.
Field FieldNameAt(const WCHAR* name, std::size_t* units) {
    std::size_t length = 0;
    while (length <= longestFieldName && name[length] >= u'a' && name[length] <= u'z') ++length;
    *units = length;
    if (length > longestFieldName) return NoField;
    const char* known = fieldNames;
    for (int field = 0; field < NoField; ++field) {
        std::size_t i = 0;
        while (i < length && known[i] != '\0' && name[i] == static_cast<WCHAR>(known[i])) ++i;
        if (i == length && known[i] == '\0') return static_cast<Field>(field);
        while (*known++ != '\0') {
        }
    }
    return NoField;
}

// What a "{" begins: "{{"; {name}; {name:N}; the head of {?name:TEXT} or {!name:TEXT};
// any other text to the next "}" with no "{" before it, as written; else the "{" alone.
enum class Piece : unsigned char { Brace, Escape, Field, Cut, Condition, AsWritten };

struct TemplatePiece {
    Piece kind;
    Field field;
    bool whenEmpty;     // {!name:...}
    unsigned most;      // {name:N}
    std::size_t units;  // of the template; for a condition, its head "{?name:"
};

// Looks no further than the next brace, so that reading a template is linear in its length.
TemplatePiece PieceAt(const WCHAR* at) {
    // Member by member: an initialiser list of the whole would be kept in .data and copied.
    TemplatePiece piece;
    piece.kind = Piece::Brace;
    piece.field = NoField;
    piece.whenEmpty = false;
    piece.most = 0;
    piece.units = 1;
    if (at[1] == u'{') {
        piece.kind = Piece::Escape;
        piece.units = 2;
        return piece;
    }
    const bool condition = at[1] == u'?' || at[1] == u'!';
    const WCHAR* name = at + 1 + (condition ? 1 : 0);
    std::size_t nameUnits;
    piece.field = FieldNameAt(name, &nameUnits);
    const WCHAR* after = name + nameUnits;
    if (piece.field != NoField && condition && after[0] == u':') {
        piece.kind = Piece::Condition;
        piece.whenEmpty = at[1] == u'!';
        piece.units = static_cast<std::size_t>(after + 1 - at);
        return piece;
    }
    if (piece.field != NoField && !condition && after[0] == u'}') {
        piece.kind = Piece::Field;
        piece.units = static_cast<std::size_t>(after + 1 - at);
        return piece;
    }
    if (piece.field != NoField && !condition && after[0] == u':') {
        std::size_t digits = 1;
        for (; digits <= 3 && after[digits] >= u'0' && after[digits] <= u'9'; ++digits)
            piece.most = piece.most * 10 + (after[digits] - u'0');
        if (digits > 1 && after[digits] == u'}' && piece.most >= 1) {
            piece.kind = Piece::Cut;
            piece.units = static_cast<std::size_t>(after + digits + 1 - at);
            return piece;
        }
    }
    const WCHAR* close = at + 1;
    while (*close != 0 && *close != u'{' && *close != u'}') ++close;
    if (*close == u'}') {
        piece.kind = Piece::AsWritten;
        piece.units = static_cast<std::size_t>(close + 1 - at);
    }
    return piece;
}

// For each condition's "{", one past the index of its "}"; for each such "}", one past its
// own index; 0 elsewhere, and for a condition that never closes, whose "{" is then one as
// written. A "}" closes the innermost condition still open. One pass: while open, a
// condition's entry holds the next open one's (index + 1, 0 for none).
void MatchConditions(const WCHAR* format, std::size_t units, std::size_t* partner) {
    for (std::size_t i = 0; i < units; ++i) partner[i] = 0;
    std::size_t innermost = 0;  // index + 1
    for (std::size_t i = 0; i < units;) {
        if (format[i] == u'}' && innermost != 0) {
            std::size_t open = innermost - 1;
            innermost = partner[open];
            partner[open] = i + 1;
            partner[i] = i + 1;
            ++i;
        } else if (format[i] == u'{') {
            TemplatePiece piece = PieceAt(format + i);
            if (piece.kind == Piece::Condition) {
                partner[i] = innermost;
                innermost = i + 1;
            }
            i += piece.units;
        } else {
            ++i;
        }
    }
    while (innermost != 0) {
        std::size_t open = innermost - 1;
        innermost = partner[open];
        partner[open] = 0;
    }
}

// The line of format with each field filled in from the work's source, but for the
// fields of leftOut, which give nothing.
void FillLine(Line& line, const WCHAR* format, const std::size_t* partner, NowPlayingWork& work, unsigned leftOut) {
    for (std::size_t i = 0; format[i] != 0 && line.length < line.capacity;) {
        if (partner[i] == i + 1) {  // the end of a condition that holds
            ++i;
            continue;
        }
        if (format[i] != u'{') {
            Append(line, format + i, 1);
            ++i;
            continue;
        }
        TemplatePiece piece = PieceAt(format + i);
        switch (piece.kind) {
        case Piece::Field: AppendField(line, work, piece.field, leftOut); break;
        case Piece::Cut: {
            std::size_t start = line.length;
            AppendField(line, work, piece.field, leftOut);
            CutField(line, start, piece.most);
            break;
        }
        case Piece::Condition:
            if (partner[i] == 0) {
                piece.units = 1;  // never closed: a "{" as written
                Append(line, format + i, 1);
            } else if (FieldIsEmpty(work, piece.field, leftOut) != piece.whenEmpty) {
                piece.units = partner[i] - i;  // past its "}"
            }
            break;
        case Piece::AsWritten: Append(line, format + i, piece.units); break;
        case Piece::Escape:
        case Piece::Brace: Append(line, format + i, 1); break;
        }
        i += piece.units;
    }
}

}  // namespace

void AppendAppName(NowPlayingText& line, const WCHAR* appId) {
    WCHAR name[mediaAppUnits];
    Append(line, name, MediaAppName(appId, name));
}

NowPlayingSource ChooseNowPlayingSource(SourceState player, SourceState session) {
    if (player == SourceState::Playing) return NowPlayingSource::Player;
    if (session == SourceState::Playing) return NowPlayingSource::MediaSession;
    if (player == SourceState::Paused) return NowPlayingSource::Player;
    if (session == SourceState::Paused) return NowPlayingSource::MediaSession;
    return NowPlayingSource::None;
}

namespace {

// A player that gives no status within this long counts as hung: the rest of the call's
// about 2 s is left to a media session, which then gives the line.
constexpr UINT playerStatusMs = 1000;

// The status, asked first and once: Ask then gives it from what was asked here.
bool AskStatus(PlayerFacts& facts, std::int32_t* status) {
    const unsigned bit = 1u << FactStatus;
    facts.asked |= bit;
    if (AskPlayerWithin(facts.window, RequestPlayStatus, 0, playerStatusMs, &facts.values[FactStatus]))
        facts.known |= bit;
    *status = facts.values[FactStatus];
    return (facts.known & bit) != 0;
}

// The player's status (104) alone tells its state; a media session is read only when the
// player does not play.
void ChooseSource(NowPlayingWork& work) {
    SourceState player = SourceState::Silent, session = SourceState::Silent;
    std::int32_t status;
    work.facts.window = FindPlayerQuietly();
    if (work.facts.window != nullptr && AskStatus(work.facts, &status))
        player = status == PlayerPlaying  ? SourceState::Playing
                 : status == PlayerPaused ? SourceState::Paused
                                          : SourceState::Silent;
    // An ad is no track: the next source in the order gives the line, or none.
    if (player != SourceState::Playing && ReadChosenMediaSession(&work.media) && !work.media.advert)
        session = work.media.status == mediaStatusPlaying  ? SourceState::Playing
                  : work.media.status == mediaStatusPaused ? SourceState::Paused
                                                           : SourceState::Silent;
    work.source = ChooseNowPlayingSource(player, session);
    work.state = work.source == NowPlayingSource::Player ? player : session;
}

}  // namespace

bool MakeNowPlayingLine(const WCHAR* format, NowPlayingText* line, NowPlayingText* key) {
    CallBudget budget;
    line->length = 0;
    if (key != nullptr) key->length = 0;
    std::size_t units = 0;
    while (format[units] != 0) ++units;
    Held<HeapBlock> heldWork = NewHeapBlock(sizeof(NowPlayingWork));
    Held<HeapBlock> heldPartner = NewHeapBlock((units + 1) * sizeof(std::size_t));
    NowPlayingWork* work = heldWork.As<NowPlayingWork>();
    std::size_t* partner = heldPartner.As<std::size_t>();
    bool made = false;
    if (work != nullptr && partner != nullptr) {
        work->facts.asked = work->facts.known = 0;
        ChooseSource(*work);
        made = work->source != NowPlayingSource::None;
    }
    if (made) {
        MatchConditions(format, units, partner);
        FillLine(*line, format, partner, *work, 0);
        if (key != nullptr) FillLine(*key, format, partner, *work, timeFields);
    }
    return made;
}

std::size_t ReadNowPlayingTemplate(const char* text, WCHAR* format, std::size_t capacity, std::size_t mostBytes) {
    std::size_t units = ReadHostText(text, format, capacity, mostBytes);
    if (units == 0) {
        units = sizeof defaultTemplate - 1;
        for (std::size_t i = 0; i <= units; ++i) format[i] = static_cast<WCHAR>(defaultTemplate[i]);
    }
    format[units] = 0;
    return units;
}

// The template and the line each take the host's capacity in units: no character of
// the host's text is narrower than a byte.
int WINAPI NowPlaying(HWND /*ownerWindow*/, HWND /*activeWindow*/, char* dataBuffer, char* /*parameters*/,
                      BOOL /*show*/, BOOL /*nopause*/) {
    if (dataBuffer == nullptr) return Continue;
    const std::size_t capacity = HostBufferCapacity();
    Held<HeapBlock> held = NewHeapBlock(2 * capacity * sizeof(WCHAR));
    WCHAR* format = held.As<WCHAR>();
    if (format == nullptr) return EmptyValue(dataBuffer);
    ReadNowPlayingTemplate(dataBuffer, format, capacity, capacity);
    NowPlayingText line{format + capacity, 0, capacity - 1};
    bool made = MakeNowPlayingLine(format, &line, nullptr);
    if (made) WriteRemoteTextForHost(dataBuffer, line.units, line.length);
    return made ? ReturnValue : EmptyValue(dataBuffer);
}
