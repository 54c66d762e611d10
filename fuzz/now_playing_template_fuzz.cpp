// NowPlaying's template on arbitrary templates, built mostly from its own pieces (braces,
// "?", "!", ":", digits, field names) so that conditions, cuts and what stays as written
// meet in every nesting, against a player that plays a title of the input's own. The
// line and its change key must be what a plain reading of the template gives: at each
// "{" each form tried in turn, a condition's text read to its own "}" (and the "{" as
// written when it has none), with every field's value known beforehand.
#include "fuzz/fuzz_input.h"
#include "now_playing/now_playing.h"
#include "platform/simulated/world.h"

#include <map>
#include <string>
#include <vector>

namespace {

typedef std::u16string Text;

constexpr std::uint32_t titleAddress = 0x00421000;
constexpr std::uint32_t nextTitleAddress = 0x00422000;
constexpr std::size_t longestTemplate = 4096;

const char* const fieldNames[] = {"title",   "artist", "song",    "album",   "pos",    "len",      "remain",
                                  "percent", "status", "source",  "bitrate", "khz",    "channels", "volume",
                                  "index",   "count",  "playing", "app",     "search", "next"};

Text Widened(const char* ascii) {
    return Text(ascii, ascii + std::char_traits<char>::length(ascii));
}

// The bytes of text in UTF-8, a lone surrogate as U+FFFD.
std::string Utf8Of(const Text& text) {
    std::string bytes;
    for (std::size_t at = 0; at < text.size(); ++at) {
        char32_t c = text[at];
        if (c >= 0xD800 && c <= 0xDBFF && at + 1 < text.size() && text[at + 1] >= 0xDC00 && text[at + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++at] - 0xDC00);
        else if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
        if (c < 0x80) {
            bytes += static_cast<char>(c);
        } else if (c < 0x800) {
            bytes += static_cast<char>(0xC0 | (c >> 6));
            bytes += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            bytes += static_cast<char>(0xE0 | (c >> 12));
            bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            bytes += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            bytes += static_cast<char>(0xF0 | (c >> 18));
            bytes += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            bytes += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return bytes;
}

// RFC 3986: only the unreserved characters stay.
Text PercentEncoded(const Text& text) {
    Text encoded;
    for (unsigned char byte : Utf8Of(text)) {
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
            byte == '-' || byte == '.' || byte == '_' || byte == '~') {
            encoded += static_cast<char16_t>(byte);
        } else {
            static const char hex[] = "0123456789ABCDEF";
            encoded += u'%';
            encoded += static_cast<char16_t>(hex[byte >> 4]);
            encoded += static_cast<char16_t>(hex[byte & 15]);
        }
    }
    return encoded;
}

// Characters as a reader counts them: a surrogate pair is one.
std::vector<Text> Characters(const Text& text) {
    std::vector<Text> characters;
    for (std::size_t at = 0; at < text.size(); ++at) {
        bool pair = text[at] >= 0xD800 && text[at] <= 0xDBFF && at + 1 < text.size() && text[at + 1] >= 0xDC00 &&
                    text[at + 1] <= 0xDFFF;
        characters.push_back(text.substr(at, pair ? 2 : 1));
        at += pair ? 1 : 0;
    }
    return characters;
}

Text CutTo(const Text& value, unsigned most) {
    std::vector<Text> characters = Characters(value);
    if (characters.size() <= most) return value;
    Text cut;
    for (unsigned i = 0; i < (most > 3 ? most - 3 : most); ++i) cut += characters[i];
    return most > 3 ? cut + u"..." : cut;
}

struct Reference {
    const Text& format;
    std::map<Text, Text> values;
    // A condition's text read from a position: where it ends (past its "}"), whether it
    // has one, and what it gives; remembered, as an unclosed one is read again.
    struct Inner {
        std::size_t end;
        bool closed;
        Text text;
    };
    std::map<std::size_t, Inner> inners;

    bool Known(const Text& name) const { return values.count(name) != 0; }

    Text NameAt(std::size_t at) const {
        std::size_t end = at;
        while (end < format.size() && format[end] >= u'a' && format[end] <= u'z') ++end;
        return format.substr(at, end - at);
    }

    // From at to the end of the template, or inside a condition to its "}".
    Inner Read(std::size_t at, bool inside) {
        Text out;
        const std::size_t n = format.size();
        while (at < n) {
            char16_t c = format[at];
            if (c == u'}' && inside) return Inner{at + 1, true, out};
            if (c != u'{') {
                out += c;
                ++at;
                continue;
            }
            if (at + 1 < n && format[at + 1] == u'{') {
                out += u'{';
                at += 2;
                continue;
            }
            if (at + 1 < n && (format[at + 1] == u'?' || format[at + 1] == u'!')) {
                Text name = NameAt(at + 2);
                std::size_t colon = at + 2 + name.size();
                if (Known(name) && colon < n && format[colon] == u':') {
                    if (inners.count(colon + 1) == 0) inners[colon + 1] = Read(colon + 1, true);
                    const Inner& inner = inners[colon + 1];
                    if (inner.closed) {
                        if (values[name].empty() == (format[at + 1] == u'!')) out += inner.text;
                        at = inner.end;
                        continue;
                    }
                }
            } else {
                Text name = NameAt(at + 1);
                std::size_t after = at + 1 + name.size();
                if (Known(name) && after < n && format[after] == u'}') {
                    out += values[name];
                    at = after + 1;
                    continue;
                }
                if (Known(name) && after < n && format[after] == u':') {
                    std::size_t digits = 0;
                    unsigned most = 0;
                    while (digits < 3 && after + 1 + digits < n && format[after + 1 + digits] >= u'0' &&
                           format[after + 1 + digits] <= u'9')
                        most = most * 10 + (format[after + 1 + digits++] - u'0');
                    std::size_t close = after + 1 + digits;
                    if (digits > 0 && most >= 1 && close < n && format[close] == u'}') {
                        out += CutTo(values[name], most);
                        at = close + 1;
                        continue;
                    }
                }
            }
            std::size_t brace = format.find_first_of(u"{}", at + 1);
            if (brace != Text::npos && format[brace] == u'}') {
                out += format.substr(at, brace + 1 - at);
                at = brace + 1;
                continue;
            }
            out += u'{';
            ++at;
        }
        return Inner{at, false, out};
    }
};

// One input byte as a piece of template: mostly the template's own.
Text PieceOf(std::uint8_t byte) {
    switch (byte & 15) {
    case 0:
    case 1:
    case 2: return u"{";
    case 3:
    case 4: return u"}";
    case 5: return u"?";
    case 6: return u"!";
    case 7: return u":";
    case 8: return Text(1, static_cast<char16_t>(u'0' + (byte >> 4) % 10));
    case 9: return Widened(fieldNames[byte >> 4]);
    case 10: return Widened(fieldNames[16 + (byte >> 4) % 4]);
    case 11: return u"\U0001F600";
    case 12: return (byte >> 4) < 8 ? u" " : u"x";
    default: return Text(1, static_cast<char16_t>(byte));
    }
}

// The line and the key of format, each with room for all it can give.
bool Made(const Text& format, Text* line, Text* key) {
    std::vector<WCHAR> lineUnits(format.size() * 100 + 64), keyUnits(lineUnits.size());
    NowPlayingText madeLine{lineUnits.data(), 0, lineUnits.size()}, madeKey{keyUnits.data(), 0, keyUnits.size()};
    bool made = MakeNowPlayingLine(reinterpret_cast<const WCHAR*>(format.c_str()), &madeLine, &madeKey);
    *line = Text(reinterpret_cast<const char16_t*>(lineUnits.data()), madeLine.length);
    *key = Text(reinterpret_cast<const char16_t*>(keyUnits.data()), madeKey.length);
    return made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input{data, size};
    // The title: up to 40 pieces of a few letters, " - ", a pair, a lone surrogate, é.
    static const char16_t* const titlePieces[] = {u"a", u"Bc", u" - ", u" ", u"-", u"\U0001F600", u"\xD800", u"\u00E9"};
    Text title;
    for (std::size_t pieces = TakeByte(input) % 41; pieces > 0; --pieces) title += titlePieces[TakeByte(input) % 8];
    if (title.empty()) title = u"a";  // an empty playing title would be the window's
    Text format;
    while (input.position < input.size && format.size() < longestTemplate) format += PieceOf(TakeByte(input));

    sim::Reset();
    sim::World& world = sim::TheWorld();
    sim::StartUnicodePlayer(u"3. Window Title - Winamp");
    world.defaultAnswer = 1;
    sim::Answer(0, 0, 0x5092);
    sim::Answer(104, 0, 1);
    sim::Answer(105, 0, 61000);
    sim::Answer(105, 2, 3723000);
    sim::Answer(126, 0, 44);
    sim::Answer(126, 1, 320);
    sim::Answer(126, 2, 2);
    sim::Answer(122, 0xFFFFFD66, 128);
    sim::Answer(125, 0, 2);
    sim::Answer(124, 0, 7);
    sim::Answer(3034, 0, static_cast<std::int32_t>(titleAddress));
    Text stored = title + u'\0';
    sim::PutPlayerMemory(titleAddress, stored.data(), stored.size() * 2);
    // The entry that plays next, with shuffle off: the fifth.
    sim::Answer(250, 0, 0);
    sim::Answer(136, 0, 4);
    sim::Answer(213, 4, static_cast<std::int32_t>(nextTitleAddress));
    const Text nextTitle = u"Ada Blum - Mono Study";
    sim::PutPlayerMemory(nextTitleAddress, (nextTitle + u'\0').data(), (nextTitle.size() + 1) * 2);

    // What each field gives for this player, by the line's own rules.
    std::size_t dash = title.find(u" - ");
    Text artist = dash == Text::npos ? Text() : title.substr(0, dash);
    Text song = dash == Text::npos ? title : title.substr(dash + 3);
    Text search = artist.empty() ? PercentEncoded(song) : PercentEncoded(artist) + u"%20" + PercentEncoded(song);
    Reference reference{format, {}, {}};
    reference.values = {{u"title", title},       {u"artist", artist},    {u"song", song},         {u"album", u""},
                        {u"pos", u"1:01"},       {u"len", u"1:02:03"},   {u"remain", u"1:01:02"}, {u"percent", u"1"},
                        {u"status", u"Playing"}, {u"source", u"Winamp"}, {u"bitrate", u"320"},    {u"khz", u"44"},
                        {u"channels", u"2"},     {u"volume", u"50"},     {u"index", u"3"},        {u"count", u"7"},
                        {u"playing", u"1"},      {u"app", u"Winamp"},    {u"search", search},     {u"next", nextTitle}};
    Text expectedLine = reference.Read(0, false).text;
    Reference keyReference{format, reference.values, {}};
    keyReference.values[u"pos"] = keyReference.values[u"remain"] = keyReference.values[u"percent"] = u"";
    Text expectedKey = keyReference.Read(0, false).text;

    Text line, key;
    Require(Made(format, &line, &key), "a playing player gives a line");
    Require(line == expectedLine, "the line is the template read the plain way");
    Require(key == expectedKey, "the key is the line without its times");
    Require(world.liveAllocations == 0, "no memory held");
    Require(world.boxes.empty(), "no box");
    return 0;
}
