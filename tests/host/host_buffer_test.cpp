// The load handshake and the host's buffer: capacity and encoding by host version, and
// the writers that cut every text at a character boundary within that capacity.
#include "tests/support/expect.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace {

using namespace expect;

// Feeds load structures of many host versions to LoadDll and checks the capacity and encoding that
// follow, then checks that the writers and ReadHostText keep to them. The handshake is state that
// outlasts a call: the writers take no capacity argument and go by the last handshake. The table
// loops therefore forget it before each row, so that no row passes on what the former one left.
constexpr DWORD Version(unsigned major, unsigned minor) {
    // The major version is in the low word and the minor in the high one: 7.85 gives 0x00550007.
    return static_cast<DWORD>(major | (minor << 16));
}

// The bytes that a host of this version passes: the fields it has, nothing more.
std::size_t LoadInfoBytes(unsigned major, unsigned minor) {
    // The structure grew at its end, so an older host's is a prefix of the full one: 6.35 stops
    // before mUnicode, 7.50 before mBeta and 7.63 before mBytes. A read past that prefix would
    // touch memory the host never passed.
    if (major < 7) return offsetof(LOADINFO, mUnicode);
    if (major == 7 && minor < 51) return offsetof(LOADINFO, mBeta);
    if (major == 7 && minor < 64) return offsetof(LOADINFO, mBytes);
    return sizeof(LOADINFO);
}

// The rows step over the versions where the capacity changes: 900 up to 6.31, 4151 from 6.32, 4200
// from 7.53, and from 7.64 a number taken from mBytes. Rows 7.64 and 7.83 expect half of mBytes,
// 10240 giving 5120, while those from 7.84 expect it whole. Halving 1000 gives 500, which the
// floor lifts to 900.
struct HostRow {
    unsigned major, minor;
    // Reaches LoadDll only from 7.64 on, since the shorter structures end before this field.
    DWORD mBytes;
    // Counts the terminating zero too: a capacity of 900 holds 899 bytes of text.
    std::size_t capacity;
    bool utf8;
};

// clang-format off
const HostRow hostRows[] = {
    {5, 8,  0,           900,         false},
    {6, 1,  0,           900,         false},  // 6.1, which these versions report as 6.01
    {6, 31, 0,           900,         false},
    {6, 32, 0,           4151,        false},
    {6, 35, 0,           4151,        false},
    {7, 0,  0,           4151,        true},
    {7, 52, 0,           4151,        true},
    {7, 53, 0,           4200,        true},
    {7, 63, 0,           4200,        true},
    {7, 64, 10240,       5120,        true},
    {7, 83, 8192,        4096,        true},
    {7, 84, 10240,       10240,       true},
    {7, 85, 4151,        4151,        true},
    {8, 0,  20000,       20000,       true},
    // No host has less than 900 bytes: 0 is a field left unset, and both keep the floor.
    {7, 64, 0,           900,         true},
    {7, 84, 0,           900,         true},
    {7, 64, 1000,        900,         true},
    {7, 84, 0xFFFFFFFFu, 0xFFFFFFFFu, true},
    {7, 64, 0xFFFFFFFFu, 0x7FFFFFFFu, true},
};
// clang-format on

class HostBuffer : public Fixture {};

TEST_F(HostBuffer, WithoutHandshakeIs900BytesOfAnsi) {
    EXPECT_EQ(900u, HostBufferCapacity());
    EXPECT_FALSE(HostReadsUtf8());
}

TEST_F(HostBuffer, CapacityAndEncodingFollowTheHostVersion) {
    for (const HostRow& row : hostRows) {
        SCOPED_TRACE(std::to_string(row.major) + "." + std::to_string(row.minor) + " mBytes " +
                     std::to_string(row.mBytes));
        // Neighbouring rows often expect the same capacity, so without this a handshake that was
        // ignored could pass on the former row's result.
        ForgetHostHandshake();
        // Exactly the host's fields on the heap, so that a read past them is caught by the sanitizers.
        std::size_t bytes = LoadInfoBytes(row.major, row.minor);
        LOADINFO full{
            Version(row.major, row.minor), reinterpret_cast<HWND>(std::uintptr_t{0x4321}), TRUE, FALSE, 0, row.mBytes};
        void* passed = std::malloc(bytes);
        // Only the prefix is copied; the full structure stays behind as the reference for the
        // comparison after the call.
        std::memcpy(passed, &full, bytes);
        LoadDll(static_cast<LOADINFO*>(passed));
        EXPECT_EQ(0, std::memcmp(passed, &full, bytes)) << "the handshake wrote into the host's structure";
        std::free(passed);
        // Asked after the structure is freed, so the answer has to come from what the handshake
        // copied, not from a pointer it kept.
        EXPECT_EQ(row.capacity, HostBufferCapacity());
        EXPECT_EQ(row.utf8, HostReadsUtf8());
    }
}

// The handshake writes none of the host's fields, whatever they hold: mKeep FALSE (the
// host's own choice) and a pattern in every other byte stay exactly as they were.
TEST_F(HostBuffer, HandshakeLeavesEveryByteOfTheHostsFields) {
    for (const HostRow& row : hostRows) {
        SCOPED_TRACE(std::to_string(row.major) + "." + std::to_string(row.minor));
        ForgetHostHandshake();
        std::size_t bytes = LoadInfoBytes(row.major, row.minor);
        std::vector<unsigned char> passed(bytes);
        // Neighbouring bytes differ (0x5A, 0x5B, 0x58 and so on), so a stray write of one repeated
        // value, such as zeros, shows up.
        for (std::size_t i = 0; i < bytes; ++i) passed[i] = static_cast<unsigned char>(0x5A ^ i);
        LOADINFO fields;
        // The fields are set in a full local structure and the prefix is copied back, because the
        // vector may be shorter than a LOADINFO. For an older host the local tail stays unset and
        // is not copied.
        std::memcpy(&fields, passed.data(), bytes);
        fields.mVersion = Version(row.major, row.minor);
        fields.mKeep = FALSE;
        // An older host's block has no room for mBytes. Where it exists it must hold the row's
        // value, since the capacity checked at the end is derived from it.
        if (bytes == sizeof(LOADINFO)) fields.mBytes = row.mBytes;
        std::memcpy(passed.data(), &fields, bytes);
        // Taken after the version and mKeep are in place, so any difference found later was made
        // by LoadDll.
        const std::vector<unsigned char> before = passed;
        LoadDll(reinterpret_cast<LOADINFO*>(passed.data()));
        for (std::size_t i = 0; i < bytes; ++i) EXPECT_EQ(before[i], passed[i]) << "byte " << i;
        // Proves that the structure was really read: a handshake that did nothing would also leave
        // the bytes alone.
        EXPECT_EQ(row.capacity, HostBufferCapacity());
    }
}

TEST_F(HostBuffer, UnicodeFlagOfTheHostChangesNothing) {
    // mUnicode is TRUE here, where the table test passes FALSE, and the capacity is still mBytes
    // and the encoding still UTF-8. Both follow from the version.
    LOADINFO info{Version(7, 85), nullptr, TRUE, TRUE, 0, 10240};
    LoadDll(&info);
    EXPECT_EQ(10240u, HostBufferCapacity());
    EXPECT_TRUE(HostReadsUtf8());
    EXPECT_EQ(TRUE, info.mUnicode);
}

TEST_F(HostBuffer, NullHandshakeChangesNothingAndALaterOneReplacesTheFormer) {
    LoadDll(nullptr);
    EXPECT_EQ(900u, HostBufferCapacity());
    // The second null call comes after a real handshake, to tell "changes nothing" from "goes back
    // to 900 bytes of ANSI".
    HostHandshake(7, 84, 10240);
    LoadDll(nullptr);
    EXPECT_EQ(10240u, HostBufferCapacity());
    EXPECT_TRUE(HostReadsUtf8());
    // Going back to an older version must replace both values; a capacity or an encoding that
    // could only grow would fail here.
    HostHandshake(6, 32);
    EXPECT_EQ(4151u, HostBufferCapacity());
    EXPECT_FALSE(HostReadsUtf8());
}

// ---- The writers ---------------------------------------------------------------

enum class Writer { Ansi, Utf16, Utf8, RemoteAnsi, RemoteUtf16 };

// One text, one writer and the exact bytes expected. A major of 0 means that no handshake is made,
// which gives 900 bytes of ANSI. The two Ansi writers and the Utf8 one read narrow, the two Utf16
// ones read wide, and the field not used stays empty.
struct WriteCase {
    const char* what;
    UINT codePage;
    unsigned major, minor;
    DWORD mBytes;
    Writer writer;
    std::string narrow;    // the text for the ANSI and UTF-8 writers
    std::u16string wide;   // the text for the UTF-16 writer
    std::string expected;  // the bytes the host gets
};

// Padding that moves the character under test right up to the cut. With 900 bytes, A(897) leaves
// room for a two-byte character and the zero, while A(898) leaves room for only one of its bytes,
// so the character must go as a whole.
std::string A(std::size_t count) {
    return std::string(count, 'a');
}
std::u16string WA(std::size_t count) {
    return std::u16string(count, u'a');
}

// Two UTF-16 units but four bytes in UTF-8. With a capacity of 1000, 995 letters, the four bytes
// and the zero fit exactly; with 996 letters the character is dropped.
const std::u16string grinning = u"\U0001F600";  // one pair of surrogates
const std::string grinningUtf8 = "\xF0\x9F\x98\x80";
const std::string hiraganaA = "\x82\xA0";       // あ in code page 932
// A cut that looked at the last byte alone would take this one for a whole ASCII character.
// Whether a byte is a trail byte shows only when the text is read from its start.
const std::string katakanaSmallA = "\x83\x40";  // ァ: its trail byte is "@"

// clang-format off
const WriteCase writeCases[] = {
    // A host that reads ANSI (no handshake: 900 bytes).
    {"ANSI text that fits exactly",       1252, 0, 0,  0,    Writer::Ansi,  A(899), u"", A(899)},
    {"ANSI text one byte too long",       1252, 0, 0,  0,    Writer::Ansi,  A(900), u"", A(899)},
    {"Latin-1 stays as it is",            1252, 0, 0,  0,    Writer::Ansi,  "Bj\xF6rk", u"", "Bj\xF6rk"},
    {"double-byte character that fits",   932,  0, 0,  0,    Writer::Ansi,  A(897) + hiraganaA + "b", u"", A(897) + hiraganaA},
    {"double-byte character never split", 932,  0, 0,  0,    Writer::Ansi,  A(898) + hiraganaA, u"", A(898)},
    {"trail byte in the ASCII range",     932,  0, 0,  0,    Writer::Ansi,  A(898) + katakanaSmallA, u"", A(898)},
    {"UTF-16 to the code page",           1252, 0, 0,  0,    Writer::Utf16, "", u"Bj\u00F6rk \u20AC", "Bj\xF6rk \x80"},
    {"what the code page lacks is ?",     1252, 6, 32, 0,    Writer::Utf16, "", u"\u041F\u0440\u0438 - A", "??? - A"},
    {"UTF-16 to double-byte, cut whole",  932,  0, 0,  0,    Writer::Utf16, "", WA(898) + u"\u3042", A(898)},
    {"UTF-16 to double-byte",             932,  0, 0,  0,    Writer::Utf16, "", u"\u3042\u3044 x", hiraganaA + "\x82\xA2 x"},
    {"UTF-16 stops at a zero unit",       1252, 0, 0,  0,    Writer::Utf16, "", std::u16string(u"ab\0cd", 5), "ab"},
    // The system converts 128 units at a time; a pair across that boundary is still one character.
    {"a pair across the pieces",          1252, 0, 0,  0,    Writer::Utf16, "", WA(127) + grinning + u"b", A(127) + "?b"},
    {"UTF-8 to the code page",            1252, 6, 32, 0,    Writer::Utf8,  "Bj\xC3\xB6rk \xE2\x82\xAC", u"", "Bj\xF6rk \x80"},
    {"UTF-8 to double-byte",              932,  0, 0,  0,    Writer::Utf8,  "\xE3\x81\x82!", u"", hiraganaA + "!"},
    // A host that reads UTF-8 (7.84 with mBytes 1000: 1000 bytes).
    {"ANSI Latin-1 becomes UTF-8",        1252, 7, 84, 1000, Writer::Ansi,  "Bj\xF6rk \x80", u"", "Bj\xC3\xB6rk \xE2\x82\xAC"},
    {"ANSI double-byte becomes UTF-8",    932,  7, 84, 1000, Writer::Ansi,  hiraganaA + "@" + katakanaSmallA, u"", "\xE3\x81\x82@\xE3\x82\xA1"},
    {"UTF-8 sequence never split",        1252, 7, 84, 1000, Writer::Ansi,  A(998) + "\xE9", u"", A(998)},
    {"UTF-8 sequence that fits",          1252, 7, 84, 1000, Writer::Ansi,  A(997) + "\xE9", u"", A(997) + "\xC3\xA9"},
    {"Cyrillic",                          1252, 7, 85, 4151, Writer::Utf16, "", u"\u041F\u0440\u0438\u0432\u0435\u0442", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
    {"emoji fits",                        1252, 7, 84, 1000, Writer::Utf16, "", WA(995) + grinning, A(995) + grinningUtf8},
    {"emoji never split",                 1252, 7, 84, 1000, Writer::Utf16, "", WA(996) + grinning, A(996)},
    {"unpaired surrogates",               1252, 7, 84, 1000, Writer::Utf16, "", std::u16string(u"a") + char16_t(0xD800) + u"b" + char16_t(0xDC00), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD"},
    {"high surrogate at the end",         1252, 7, 84, 1000, Writer::Utf16, "", std::u16string(u"z") + char16_t(0xD83D), "z\xEF\xBF\xBD"},
    {"well-formed UTF-8 byte for byte",   1252, 7, 0,  0,    Writer::Utf8,  "\xD0\x9F " + grinningUtf8, u"", "\xD0\x9F " + grinningUtf8},
    {"malformed UTF-8 is U+FFFD",         1252, 7, 0,  0,    Writer::Utf8,  "\xC3(\xC0\xAF\xED\xA0\x80.\xE3\x81", u"",
                                          "\xEF\xBF\xBD(\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD.\xEF\xBF\xBD"},
    {"UTF-8 text cut whole",              1252, 7, 84, 1000, Writer::Utf8,  A(996) + grinningUtf8, u"", A(996)},
    // A remote text: control characters become blanks, the rest and the cut as above.
    {"CR LF from a station",              1252, 0, 0,  0,    Writer::RemoteUtf16, "", u"Evil\r\n/quit bye", "Evil  /quit bye"},
    {"CR LF for a host of UTF-8",         1252, 7, 84, 1000, Writer::RemoteUtf16, "", u"Evil\r\n/quit bye", "Evil  /quit bye"},
    {"every control character",           1252, 7, 84, 1000, Writer::RemoteUtf16, "",
                                          std::u16string(u"[\x01\x02\x07\t\x0B\x0C\x1B\x1F\x7F]"), "[         ]"},
    {"U+0080 and above stay",             1252, 7, 84, 1000, Writer::RemoteUtf16, "", u"\u0080\u009F \u2027\u202A", "\xC2\x80\xC2\x9F \xE2\x80\xA7\xE2\x80\xAA"},
    // NEL, LINE SEPARATOR and PARAGRAPH SEPARATOR end a line for a reader of Unicode, as CR LF does.
    {"line separators, UTF-8 host",       1252, 7, 84, 1000, Writer::RemoteUtf16, "", u"a\u0085b\u2028c\u2029d", "a b c d"},
    {"line separators, ANSI host",        1252, 0, 0,  0,    Writer::RemoteUtf16, "", u"a\u0085b\u2028c\u2029d", "a b c d"},
    {"ANSI 0x85 is an ellipsis, ANSI host", 1252, 0, 0, 0,   Writer::RemoteAnsi,  "a\x85", u"", "a\x85"},
    {"ANSI 0x85 is an ellipsis, UTF-8",   1252, 7, 84, 1000, Writer::RemoteAnsi,  "a\x85", u"", "a\xE2\x80\xA6"},
    {"line separators not remote stay",   1252, 7, 84, 1000, Writer::Utf16, "", u"\u2028", "\xE2\x80\xA8"},
    {"C1 bytes of the code page stay",    1252, 0, 0,  0,    Writer::RemoteUtf16, "", u"\u0081\u008D\t", "\x81\x8D "},
    {"a zero unit still ends it",         1252, 0, 0,  0,    Writer::RemoteUtf16, "", std::u16string(u"a\nb\0c", 5), "a b"},
    {"cut at the capacity, ANSI host",    1252, 0, 0,  0,    Writer::RemoteUtf16, "", WA(898) + u"\r\n", A(898) + " "},
    {"cut at the capacity, UTF-8 host",   1252, 7, 84, 1000, Writer::RemoteUtf16, "", WA(997) + u"\r\n\r", A(997) + "  "},
    {"blanks in the second piece",        1252, 0, 0,  0,    Writer::RemoteUtf16, "", WA(130) + u"\r\n", A(130) + "  "},
    {"ANSI CR LF, ANSI host",             1252, 0, 0,  0,    Writer::RemoteAnsi,  "Evil\r\n/quit\x7F", u"", "Evil  /quit "},
    {"ANSI CR LF, UTF-8 host",            1252, 7, 84, 1000, Writer::RemoteAnsi,  "Bj\xF6rk\r\n\t", u"", "Bj\xC3\xB6rk   "},
    {"double-byte trail bytes stay",      932,  0, 0,  0,    Writer::RemoteAnsi,  katakanaSmallA + "\n" + hiraganaA, u"", katakanaSmallA + " " + hiraganaA},
    {"ANSI cut at the capacity",          1252, 0, 0,  0,    Writer::RemoteAnsi,  A(898) + "\n\n", u"", A(898) + " "},
};
// clang-format on

TEST_F(HostBuffer, WritersGiveTheHostsEncodingCutAtACharacterBoundary) {
    for (const WriteCase& c : writeCases) {
        SCOPED_TRACE(c.what);
        ForgetHostHandshake();
        // Rows with major 0 rely on the state just forgotten; a call with version 0.0 would be a
        // handshake too.
        if (c.major != 0) HostHandshake(c.major, c.minor, c.mBytes);
        // The code page decides how the same bytes are divided: 0x82 0xA0 is one character in 932
        // but two in 1252.
        world.ansiCodePage = c.codePage;
        Fill(buffer, "former text");
        std::size_t written = 0;
        if (c.writer == Writer::Ansi) written = WriteAnsiForHost(buffer.data(), c.narrow.c_str());
        // The length is passed along with the text, so the row with a zero inside hands over 5
        // units and still expects only "ab".
        if (c.writer == Writer::Utf16) written = WriteUtf16ForHost(buffer.data(), c.wide.data(), c.wide.size());
        if (c.writer == Writer::Utf8) written = WriteUtf8ForHost(buffer.data(), c.narrow.c_str());
        if (c.writer == Writer::RemoteAnsi) written = WriteRemoteAnsiForHost(buffer.data(), c.narrow.c_str());
        // Each control character becomes one blank, so CR LF gives two. The cut comes on top of
        // that: 997 letters and CR LF CR in 1000 bytes keep two blanks and lose the third.
        if (c.writer == Writer::RemoteUtf16)
            written = WriteRemoteTextForHost(buffer.data(), c.wide.data(), c.wide.size());
        EXPECT_TRUE(Holds(buffer, c.expected));
        // The writers return the number of bytes written without the terminating zero, so a caller
        // can use it as the length of the text.
        EXPECT_EQ(c.expected.size(), written);
    }
}

// The host's text as UTF-16: whole when it fits, none when it does not, and cut first
// where the caller gives fewer bytes (a cut character becomes U+FFFD).
TEST_F(HostBuffer, ReadHostTextReadsTheWholeTextOrACutOneOrNone) {
    HostHandshake(7, 85, 10240);
    Fill(buffer, "caf\xC3\xA9 bar");
    WCHAR wide[16];
    // The bytes are 9 but the units 8, as é takes two bytes in UTF-8 and one unit in UTF-16. The
    // count is asserted because the comparison after it reads that many units from an array that
    // starts out unset.
    ASSERT_EQ(8u, ReadHostText(buffer.data(), wide, 16));
    EXPECT_EQ(std::u16string(u"caf\u00E9 bar"), std::u16string(reinterpret_cast<const char16_t*>(wide), 8));
    // A text that does not fit is refused as a whole, not shortened. An empty text returns 0 as
    // well, so the result alone does not tell a caller which of the two it was.
    EXPECT_EQ(0u, ReadHostText(buffer.data(), wide, 7));  // does not fit
    ASSERT_EQ(3u, ReadHostText(buffer.data(), wide, 16, 3));
    EXPECT_EQ(std::u16string(u"caf"), std::u16string(reinterpret_cast<const char16_t*>(wide), 3));
    // The limit counts bytes of the host's text, not units of the result. Byte 4 is 0xC3, the
    // first half of é, and alone it is malformed.
    ASSERT_EQ(4u, ReadHostText(buffer.data(), wide, 16, 4));  // half of the é
    EXPECT_EQ(std::u16string(u"caf\uFFFD"), std::u16string(reinterpret_cast<const char16_t*>(wide), 4));
    Fill(buffer, "");
    EXPECT_EQ(0u, ReadHostText(buffer.data(), wide, 16));
}

TEST_F(HostBuffer, EveryRowCutsTheLongestTextWithinItsCapacity) {
    // 2,047 characters that take two bytes each in UTF-8, and as many in ANSI.
    std::u16string wide(2047, u'\u00E9');
    // The byte 0xE9 must be é in the code page in force, because both writers are held to the same
    // expected text.
    std::string ansi(2047, '\xE9');
    for (const HostRow& row : hostRows) {
        SCOPED_TRACE(std::to_string(row.major) + "." + std::to_string(row.minor));
        ForgetHostHandshake();
        HostHandshake(row.major, row.minor, row.mBytes);
        std::size_t whole = row.utf8 ? 2 * 2047 : 2047;
        // The text must be shorter than the capacity, not equal to it, to leave room for the zero.
        // So 4094 bytes still fit in 4096. At 900 a UTF-8 host gets 899 / 2 * 2 = 898 bytes, which
        // is 449 whole characters, and an ANSI host gets 899.
        std::size_t expected =
            whole < row.capacity ? whole : (row.utf8 ? (row.capacity - 1) / 2 * 2 : row.capacity - 1);
        std::string expectedText;
        // Counts characters, not bytes: a UTF-8 host's expected length is halved because each é
        // adds two bytes.
        for (std::size_t i = 0; i < (row.utf8 ? expected / 2 : expected); ++i)
            expectedText += row.utf8 ? "\xC3\xA9" : "\xE9";
        Fill(buffer, "");
        EXPECT_EQ(expected, WriteUtf16ForHost(buffer.data(), wide.data(), wide.size()));
        EXPECT_TRUE(Holds(buffer, expectedText));
        // Emptied again because the second writer is expected to give the same text; without this
        // it could pass on what the first one left.
        Fill(buffer, "");
        EXPECT_EQ(expected, WriteAnsiForHost(buffer.data(), ansi.c_str()));
        EXPECT_TRUE(Holds(buffer, expectedText));
    }
}

}  // namespace
