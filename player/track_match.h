// The words of a title or a request, folded for a search, and how well a title matches
// a request: every request word, in any order, as a title word, its beginning, or one
// slip away. Plain data, so that searches keep a title's words from one to the next.
#pragma once

#include "player/player_text.h"

#include <cstddef>
#include <cstdint>

// A title read holds at most longestPlayerText units; folding doubles a letter at most.
constexpr std::size_t mostFoldedUnits = 2 * longestPlayerText;
constexpr std::size_t mostFoldedWords = longestPlayerText;
// A request word this long or longer also matches a word one slip away.
constexpr std::size_t shortestWordWithSlips = 5;

// The words one after another in units, without separators, so that neighbouring
// words joined are one stretch: word i is units[start[i]] up to units[start[i + 1]].
struct FoldedWords {
    std::size_t count;
    std::uint16_t start[mostFoldedWords + 1];
    bool noSpaces[mostFoldedWords];  // a run of a script written without spaces
    WCHAR units[mostFoldedUnits];
};

// The words of units of text: runs of letters and digits, folded, and each run of CJK
// and kana a word of its own. Words past the room are left out.
void FoldWords(const WCHAR* text, std::size_t units, FoldedWords* words);

// How well a title matches, best first; NoMatch when some request word matches none.
enum class MatchRank : std::uint8_t {
    SideBySide = 1,  // every word whole (or words joined), side by side and in order
    WholeWords,      // every word whole, in any order
    Beginnings,      // some word by a title word's beginning, or inside a run without spaces
    Slips,           // some word one slip away
    NoMatch,
};
MatchRank TitleRank(const FoldedWords& request, const FoldedWords& title);

// The bytes of words packed for keeping: each word a mark byte (1, or 2 for a run
// without spaces) and its units in UTF-8. About one byte a letter for Latin titles.
std::size_t PackedWordsBytes(const FoldedWords& words);
void PackWords(const FoldedWords& words, unsigned char* packed);
// Whether words packed are bytes of packed.
bool PackedAs(const FoldedWords& words, const unsigned char* packed, std::size_t bytes);
void UnpackWords(const unsigned char* packed, std::size_t bytes, FoldedWords* words);
