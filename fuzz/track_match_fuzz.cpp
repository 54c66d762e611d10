// The search's words and ranks on any title and request, against a slow reference
// written from the rule alone: words as strings, every joined stretch spelled out, the
// slip as an edit distance of one by the full table, and side by side tried every way.
// Units come mostly from a small alphabet of letters, marks, separators and CJK, so that
// titles and requests share words, beginnings and slips often.
#include "fuzz/fuzz_input.h"
#include "player/case_folding.h"
#include "player/track_match.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// One word of a request or title after folding. A run of SearchUnit::NoSpaces units is kept as a
// word of its own kind, because ReferenceRank matches inside it and not only at its beginning.
struct Word {
    std::u16string text;
    bool noSpaces;
};

std::vector<Word> ReferenceWords(const std::u16string& text) {
    std::vector<Word> words;
    bool inWord = false;
    for (char16_t unit : text) {
        SearchUnit kind = SearchUnitKind(unit);
        // Skipped before inWord is touched, so a mark between two letters neither ends the word
        // nor adds to it.
        if (kind == SearchUnit::Mark) continue;
        if (kind == SearchUnit::Separator) {
            inWord = false;
            continue;
        }
        bool noSpaces = kind == SearchUnit::NoSpaces;
        // A change of kind starts a new word even with no separator between. words.back() is read
        // only when inWord is true, which means a word has already been pushed.
        if (!inWord || words.back().noSpaces != noSpaces) words.push_back({u"", noSpaces});
        inWord = true;
        // One unit can fold to two, so the count that FoldForSearch returns decides how much is
        // appended.
        WCHAR folded[2];
        std::size_t units = FoldForSearch(unit, folded);
        words.back().text.append(reinterpret_cast<const char16_t*>(folded), units);
    }
    return words;
}

// Insertions, deletions, substitutions and swaps of neighbours, each costing one.
std::size_t EditDistance(const std::u16string& a, const std::u16string& b) {
    // d[i][j] is the distance between the first i units of a and the first j of b; the first row
    // and column are distances from an empty text.
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i)
        for (std::size_t j = 1; j <= b.size(); ++j) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] != b[j - 1])});
            // Neighbours swapped: for "ab" and "ba" the line above gives 2, and d[0][0] + 1 brings
            // it down to 1.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

// Nothing is put between the words, so "ab" and "c" give "abc". The caller keeps first + joined
// within words.size().
std::u16string JoinedWords(const std::vector<Word>& words, std::size_t first, std::size_t joined) {
    std::u16string text;
    for (std::size_t i = first; i < first + joined; ++i) text += words[i].text;
    return text;
}

// Whether request words from word on stand whole, side by side, from title word at on.
bool ReferenceSideBySide(const std::vector<Word>& request, std::size_t word, const std::vector<Word>& title,
                         std::size_t at) {
    if (word == request.size()) return true;
    // One request word may cover up to three title words: request "ab", "c" fits title "a", "b",
    // "c" by taking two words, then one.
    for (std::size_t joined = 1; joined <= 3 && at + joined <= title.size(); ++joined)
        if (request[word].text == JoinedWords(title, at, joined) &&
            ReferenceSideBySide(request, word + 1, title, at + joined))
            return true;
    return false;
}

// Every request word has to match somewhere in the title, and the weakest match sets the rank. A
// single word with no match gives NoMatch at once.
MatchRank ReferenceRank(const std::vector<Word>& request, const std::vector<Word>& title) {
    if (request.empty()) return MatchRank::NoMatch;
    bool allWhole = true, someSlip = false;
    for (const Word& word : request) {
        bool whole = false, beginning = false, slip = false;
        for (std::size_t first = 0; first < title.size(); ++first) {
            const std::u16string& one = title[first].text;
            if (one.compare(0, word.text.size(), word.text) == 0 && one.size() >= word.text.size()) beginning = true;
            // Inside a run without spaces no word border is marked, so a find at any place in it
            // counts as a beginning.
            if (title[first].noSpaces && one.find(word.text) != std::u16string::npos) beginning = true;
            for (std::size_t joined = 1; joined <= 3 && first + joined <= title.size(); ++joined) {
                std::u16string stretch = JoinedWords(title, first, joined);
                if (word.text == stretch) whole = true;
                // Only the request word's length is limited: "abcde" slips to "abcd", but "abcd"
                // does not slip to "abce". Distance 0 is left to the whole test above.
                if (word.text.size() >= 5 && EditDistance(word.text, stretch) == 1) slip = true;
            }
        }
        if (!whole && !beginning && !slip) return MatchRank::NoMatch;
        allWhole = allWhole && whole;
        // A slip counts only for a word that found nothing better, so a chance near miss elsewhere
        // in the title does not lower the rank.
        someSlip = someSlip || (!whole && !beginning);
    }
    if (allWhole) {
        // Any title word may start the row. Request "a", "b" on title "b", "a" has both words
        // whole but fits from no start, so it ranks WholeWords.
        for (std::size_t at = 0; at < title.size(); ++at)
            if (ReferenceSideBySide(request, 0, title, at)) return MatchRank::SideBySide;
        return MatchRank::WholeWords;
    }
    return someSlip ? MatchRank::Slips : MatchRank::Beginnings;
}

// Both cases of some letters are here so that folding has work to do. The last unit is a high
// surrogate, and with no low one in the table it always stands alone.
const char16_t alphabet[] = {u'a',   u'b',   u'c',   u'd', u'e',  u'A', u'1', 0x00E9, 0x00C9, 0x00DF, 0x00E6, 0x0301,
                             0x03C2, 0x03A3, 0x0451, u' ', u'\'', u'-', u'/', 0x5B87, 0x30D2, 0x30FC, 0x30FB, 0xD83C};

// Gives 0 to most units, fewer when the input runs out. About one choice byte in four selects raw
// 16-bit units instead of the alphabet.
std::u16string TakeUnits(FuzzInput& input, std::size_t most) {
    std::size_t length = TakeBits(input, 2) % (most + 1);
    bool raw = TakeByte(input) % 4 == 0;
    std::u16string text;
    for (std::size_t i = 0; i < length && input.position < input.size; ++i)
        text += raw ? static_cast<char16_t>(TakeBits(input, 2)) : alphabet[TakeByte(input) % std::size(alphabet)];
    return text;
}

std::unique_ptr<FoldedWords> Folded(const std::u16string& text) {
    auto words = std::make_unique<FoldedWords>();
    FoldWords(reinterpret_cast<const WCHAR*>(text.data()), text.size(), words.get());
    return words;
}

// Word i occupies units from start[i] up to start[i + 1], so start needs one entry more than there
// are words. Comparing the counts first keeps reference[i] in range.
bool SameWords(const FoldedWords& words, const std::vector<Word>& reference) {
    if (words.count != reference.size()) return false;
    for (std::size_t i = 0; i < words.count; ++i) {
        std::u16string word(reinterpret_cast<const char16_t*>(words.units) + words.start[i],
                            static_cast<std::size_t>(words.start[i + 1] - words.start[i]));
        if (word != reference[i].text || words.noSpaces[i] != reference[i].noSpaces) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input{data, size};
    // Taken before the title, so a short input leaves the title short or empty.
    std::u16string request = TakeUnits(input, 40);
    std::u16string title = TakeUnits(input, longestPlayerText);
    auto requestWords = Folded(request);
    auto titleWords = Folded(title);
    std::vector<Word> referenceRequest = ReferenceWords(request), referenceTitle = ReferenceWords(title);
    // Words are checked before ranks, so a rank that differs later points to the ranking and not
    // to the splitting.
    Require(SameWords(*requestWords, referenceRequest), "the request's words are the reference's");
    Require(SameWords(*titleWords, referenceTitle), "the title's words are the reference's");
    // The reference spells out every stretch: it stays quick on titles of a few hundred words.
    if (referenceTitle.size() <= 300)
        Require(TitleRank(*requestWords, *titleWords) == ReferenceRank(referenceRequest, referenceTitle),
                "the rank is the reference's");
    // Sized to exactly what PackedWordsBytes reports, so PackWords has no spare room. Packing is
    // checked for titles of any word count, unlike the rank.
    std::vector<unsigned char> packed(PackedWordsBytes(*titleWords));
    PackWords(*titleWords, packed.data());
    Require(PackedAs(*titleWords, packed.data(), packed.size()), "words are what they packed to");
    auto unpacked = std::make_unique<FoldedWords>();
    UnpackWords(packed.data(), packed.size(), unpacked.get());
    // Compared with the reference words, not with titleWords, so the round trip is held to the
    // independent result.
    Require(SameWords(*unpacked, referenceTitle), "packed words unpack as they were");
    return 0;
}
