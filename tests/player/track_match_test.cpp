// The search's rule on its own: how letters fold, what the words are, and how well a
// title matches what people type for it.
#include "player/case_folding.h"
#include "player/track_match.h"

#include "platform/simulated/world.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

std::u16string SearchFolded(const std::u16string& text) {
    std::u16string folded;
    for (char16_t unit : text) {
        WCHAR out[2];
        std::size_t units = FoldForSearch(unit, out);
        folded.append(reinterpret_cast<const char16_t*>(out), units);
    }
    return folded;
}

// Each letter, small and capital, as people type it.
TEST(SearchFolding, MarksComeOffAndTheLettersThatDontDecomposeFoldAsTyped) {
    const struct {
        std::u16string letters, typed;
    } folds[] = {
        {u"\u00E9\u00C9\u00EB\u00CB\u00F6\u00D6\u00F1\u00D1\u00E7\u00C7\u00E5\u00C5\u00FF\u0178", u"eeeeoonnccaayy"},
        {u"\u0105\u010D\u0119\u0151\u0161\u017E\u0161\u1EBF\u1EA1\u01DC", u"aceoszseau"},  // ą č ę ő š ž š ế ạ ǜ
        {u"\u03AC\u0386\u03AD\u03AE\u03AF\u038A\u03CC\u03CD\u03CE\u0390\u03CA\u03CB\u03AA\u03B0",
         u"\u03B1\u03B1\u03B5\u03B7\u03B9\u03B9\u03BF\u03C5\u03C9\u03B9\u03B9\u03C5\u03B9\u03C5"},  // tonos, dialytika
        {u"\u0451\u0401\u0439\u0419", u"\u0435\u0435\u0438\u0438"},                                 // ё Ё й Й
        {u"\u00DF\u1E9E", u"ssss"},                                                                 // ß ẞ
        {u"\u00E6\u00C6\u0153\u0152\u00F8\u00D8\u01FF", u"aeaeoeoeooo"},  // æ Æ œ Œ ø Ø ǿ
        {u"\u0142\u0141\u0111\u0110\u0131\u00FE\u00DE", u"llddithth"},    // ł Ł đ Đ ı þ Þ
        {u"\u03C2\u03A3\u03C3", u"\u03C3\u03C3\u03C3"},                   // ς Σ σ
        {u"e\u0301o\u0308", u"eo"},                                       // marks after the letter
        {u"AZaz09\u0416\uFF21", u"azaz09\u0436\uFF41"},                   // case as before
    };
    for (const auto& fold : folds) EXPECT_EQ(fold.typed, SearchFolded(fold.letters));
}

TEST(SearchFolding, LettersDigitsAndScriptsWithoutSpacesMakeWordsAndTheRestSeparates) {
    const struct {
        char16_t unit;
        SearchUnit kind;
    } units[] = {
        {u'a', SearchUnit::Letter},      {u'7', SearchUnit::Letter},      {0x00E9, SearchUnit::Letter},
        {0x0436, SearchUnit::Letter},    {0x03C9, SearchUnit::Letter},    {0xAC00, SearchUnit::Letter},  // 가
        {0x5B87, SearchUnit::NoSpaces},  {0x30D2, SearchUnit::NoSpaces},  {0x3072, SearchUnit::NoSpaces},
        {0x30FC, SearchUnit::NoSpaces},  {0xFF8B, SearchUnit::NoSpaces},  {0x3005, SearchUnit::NoSpaces},  // ｰ 々
        {0x0301, SearchUnit::Mark},      {0x0308, SearchUnit::Mark},      {0xFE0F, SearchUnit::Mark},
        {u' ', SearchUnit::Separator},   {u'\'', SearchUnit::Separator},  {u'/', SearchUnit::Separator},
        {u'-', SearchUnit::Separator},   {u'.', SearchUnit::Separator},   {u'(', SearchUnit::Separator},
        {0x2019, SearchUnit::Separator}, {0x2013, SearchUnit::Separator}, {0x00B7, SearchUnit::Separator},  // ’ – ·
        {0x30FB, SearchUnit::Separator}, {0x3001, SearchUnit::Separator}, {0x300C, SearchUnit::Separator},  // ・ 、 「
        {0xFF0F, SearchUnit::Separator}, {0xD83C, SearchUnit::Separator}, {0xFFFD, SearchUnit::Separator},
        {0x02BC, SearchUnit::Separator}, {0x00D7, SearchUnit::Separator},  // ʼ ×
    };
    for (const auto& u : units) EXPECT_EQ(u.kind, SearchUnitKind(u.unit)) << std::hex << unsigned{u.unit};
}

std::unique_ptr<FoldedWords> Words(const std::u16string& text) {
    auto words = std::make_unique<FoldedWords>();
    FoldWords(reinterpret_cast<const WCHAR*>(text.data()), text.size(), words.get());
    return words;
}

std::u16string Word(const FoldedWords& words, std::size_t i) {
    return {reinterpret_cast<const char16_t*>(words.units) + words.start[i],
            static_cast<std::size_t>(words.start[i + 1] - words.start[i])};
}

TEST(SearchWords, RunsOfLettersFoldedAndEachRunWithoutSpacesAWordOfItsOwn) {
    auto words = Words(u"Guns N' Roses/AC-DC (Live) \u5B87\u591A\u7530\u30D2\u30AB\u30EBfeat.X  Stra\u00DFe");
    const std::u16string expected[] = {
        u"guns", u"n", u"roses",  u"ac", u"dc", u"live", u"\u5B87\u591A\u7530\u30D2\u30AB\u30EB",
        u"feat", u"x", u"strasse"};
    ASSERT_EQ(std::size(expected), words->count);
    for (std::size_t i = 0; i < words->count; ++i) {
        EXPECT_EQ(expected[i], Word(*words, i));
        EXPECT_EQ(i == 6, words->noSpaces[i]) << i;
    }
    for (const char16_t* none : {u"", u" - ", u"'", u"\u0301\u0308", u"()/.,!?", u"\u2019\u2013"})
        EXPECT_EQ(0u, Words(none)->count);
}

// A title of words and joined words at the most a title read holds: every unit folds
// to two, and the words fill the room without a word past it.
TEST(SearchWords, TheLongestTitleReadFitsWhateverItFoldsTo) {
    std::u16string title;
    for (std::size_t i = 0; i < longestPlayerText; ++i) title += i % 2 == 0 ? u'\u00DF' : u'\u5B87';
    auto words = Words(title);
    EXPECT_EQ(longestPlayerText, words->count);
    EXPECT_EQ(longestPlayerText / 2 * 3, words->start[words->count]);
    EXPECT_EQ(u"ss", Word(*words, words->count - 2));
}

// Packed and unpacked, words are what they were; their bytes are about one a letter.
TEST(SearchWords, PackedWordsUnpackAsTheyWere) {
    for (const std::u16string& title :
         {std::u16string(u"Marla Quinn - Harbour Lights"),
          std::u16string(u"\u041C\u0438\u0440\u0430 \u0421\u043E\u043A"),
          std::u16string(u"\u9752\u8449\u30DF\u30CA - \u590F\u306E\u96E8 abc\u00DF"), std::u16string(u" - ")}) {
        auto words = Words(title);
        std::size_t bytes = PackedWordsBytes(*words);
        std::string packed(bytes, '\0');
        PackWords(*words, reinterpret_cast<unsigned char*>(packed.data()));
        EXPECT_TRUE(PackedAs(*words, reinterpret_cast<const unsigned char*>(packed.data()), bytes));
        auto unpacked = std::make_unique<FoldedWords>();
        UnpackWords(reinterpret_cast<const unsigned char*>(packed.data()), bytes, unpacked.get());
        ASSERT_EQ(words->count, unpacked->count);
        for (std::size_t i = 0; i < words->count; ++i) {
            EXPECT_EQ(Word(*words, i), Word(*unpacked, i));
            EXPECT_EQ(words->noSpaces[i], unpacked->noSpaces[i]);
        }
        if (bytes > 0) {
            packed[bytes - 1] ^= 1;
            EXPECT_FALSE(PackedAs(*words, reinterpret_cast<const unsigned char*>(packed.data()), bytes));
        }
    }
    EXPECT_EQ(27u, PackedWordsBytes(*Words(u"Marla Quinn - Harbour Lights")));  // 24 letters, 3 words
}

MatchRank Rank(const std::u16string& title, const std::u16string& request) {
    return TitleRank(*Words(request), *Words(title));
}

// What people type for the songs they want, and how well each matches.
TEST(SearchMatch, WhatPeopleTypeFindsTheTitle) {
    using R = MatchRank;
    const struct {
        std::u16string title, request;
        MatchRank rank;
    } cases[] = {
        // Marks and letters typed without them.
        {u"Beyonc\u00E9 - Halo", u"beyonce", R::SideBySide},
        {u"Beyonce\u0301 - Halo", u"beyonc\u00E9 halo", R::SideBySide},  // a decomposed title
        {u"Ti\u00EBsto - Adagio for Strings", u"tiesto", R::SideBySide},
        {u"Mot\u00F6rhead - Ace of Spades", u"motorhead", R::SideBySide},
        {u"Bj\u00F6rk - J\u00F3ga", u"bjork joga", R::SideBySide},
        {u"Sido - Stra\u00DFenjunge", u"sido strassenjunge", R::SideBySide},
        {u"Sigur R\u00F3s - \u00C1g\u00E6tis byrjun", u"agaetis byrjun", R::SideBySide},
        {u"M\u00D8 - Lean On", u"mo lean on", R::SideBySide},
        {u"\u0110or\u0111e Bala\u0161evi\u0107 - Ne lomite mi bagrem", u"dorde balasevic", R::SideBySide},
        {u"Bar\u0131\u015F Man\u00E7o - Da\u011Flar", u"baris manco daglar", R::SideBySide},
        {u"C\u0153ur de pirate - Comme des enfants", u"coeur de pirate", R::SideBySide},
        {u"\u00DEursaflokkurinn - Pr\u00F3f", u"thursaflokkurinn", R::SideBySide},
        {u"Kult - Polska \u0141za", u"lza", R::SideBySide},
        {u"\u0401\u043B\u043A\u0430 - \u041F\u0440\u043E\u0432\u0430\u043D\u0441", u"\u0435\u043B\u043A\u0430",
         R::SideBySide},  // Ёлка as елка
        {u"\u0425\u043E\u0440\u043E\u0448\u0438\u0439 \u0434\u0435\u043D\u044C",
         u"\u0445\u043E\u0440\u043E\u0448\u0438\u0438", R::SideBySide},  // Хороший as хорошии
        {u"\u0386\u03BB\u03BA\u03B7\u03C3\u03C4\u03B9\u03C2 - \u0388\u03C1\u03C9\u03C2",
         u"\u03B1\u03BB\u03BA\u03B7\u03C3\u03C4\u03B9\u03C3 \u03B5\u03C1\u03C9\u03C3", R::SideBySide},  // Άλκηστις Έρως
        // Punctuation inside a name: the words written together.
        {u"AC/DC - Back in Black", u"acdc", R::SideBySide},
        {u"AC/DC - Back in Black", u"ac dc back", R::SideBySide},
        {u"Guns N' Roses - November Rain", u"guns n roses", R::SideBySide},
        {u"Guns N' Roses - November Rain", u"gunsnroses", R::SideBySide},
        {u"Guns N\u2019 Roses - November Rain", u"guns n\u2019 roses november rain", R::SideBySide},
        {u"Sin\u00E9ad O'Connor - Nothing Compares 2 U", u"sinead oconnor", R::SideBySide},
        {u"Sin\u00E9ad O'Connor - Nothing Compares 2 U", u"nothing compares 2 u", R::SideBySide},
        {u"Blink-182 - All the Small Things", u"blink182", R::SideBySide},
        {u"A B C D - Four", u"abcd", R::NoMatch},  // three words joined at most
        // Any order, and words apart.
        {u"Celine Dion - My Heart Will Go On", u"my heart will go on celine dion", R::WholeWords},
        {u"Nina Hagen - Du hast den Farbfilm vergessen", u"nina hagen farbfilm", R::WholeWords},
        {u"Beyonc\u00E9 - Halo", u"halo beyonce", R::WholeWords},
        // Beginnings, and inside a run without spaces.
        {u"Queen - Bohemian Rhapsody", u"bohem", R::Beginnings},
        {u"Nina Hagen - Du hast den Farbfilm vergessen", u"nina farbf", R::Beginnings},
        {u"Queen - Bohemian Rhapsody", u"emian", R::NoMatch},  // not inside a word with spaces
        {u"\u5B87\u591A\u7530\u30D2\u30AB\u30EB - First Love", u"\u30D2\u30AB\u30EB", R::Beginnings},
        {u"\u5B87\u591A\u7530\u30D2\u30AB\u30EB - First Love", u"\u5B87\u591A\u7530\u30D2\u30AB\u30EB first love",
         R::SideBySide},
        {u"\u9752\u8449\u30DF\u30CA - \u590F\u306E\u96E8", u"\u306E\u96E8 \u9752\u8449", R::Beginnings},
        // One slip, for words of five letters or more.
        {u"Metallica - Nothing Else Matters", u"nothing else maters", R::Slips},
        {u"Metallica - Nothing Else Matters", u"metalica", R::Slips},
        {u"Metallica - Nothing Else Matters", u"metallcia", R::Slips},   // neighbours swapped
        {u"Metallica - Nothing Else Matters", u"metellica", R::Slips},   // one changed
        {u"Metallica - Nothing Else Matters", u"metalllica", R::Slips},  // one added
        {u"Metallica - Nothing Else Matters", u"metlica", R::NoMatch},   // two dropped
        {u"Metallica - Nothing Else Matters", u"mtealicla", R::NoMatch},
        {u"Guns N' Roses - November Rain", u"gunsnrose", R::Slips},  // joined words with a slip
        {u"Beyonc\u00E9 - Halo", u"hallo", R::Slips},
        {u"Beyonc\u00E9 - Halo", u"hall", R::NoMatch},      // four letters: no slips
        {u"Beyonc\u00E9 - Halo", u"halo hallo", R::Slips},  // the worst word ranks the title
        // Nothing to match, and words the title lacks.
        {u"Marla Quinn - Harbour Lights", u" - ", R::NoMatch},
        {u"Guns N' Roses - November Rain", u"'", R::NoMatch},
        {u"Marla Quinn - Harbour Lights", u"\u0301\u0308", R::NoMatch},
        {u"Marla Quinn - Harbour Lights", u"harbour nowhere", R::NoMatch},
        {u" - ", u"harbour", R::NoMatch},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(sim::ToUtf8(c.request));
        EXPECT_EQ(c.rank, Rank(c.title, c.request));
    }
}

}  // namespace
