#include "player/track_match.h"

#include "player/case_folding.h"

namespace {

constexpr std::size_t mostJoinedWords = 3;
constexpr unsigned char plainWordMark = 1;
constexpr unsigned char noSpacesWordMark = 2;

struct Stretch {
    const WCHAR* units;
    std::size_t length;
};

Stretch Joined(const FoldedWords& words, std::size_t first, std::size_t joined) {
    return {words.units + words.start[first],
            static_cast<std::size_t>(words.start[first + joined] - words.start[first])};
}

bool SameUnits(const WCHAR* a, const WCHAR* b, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

bool Equal(Stretch a, Stretch b) {
    return a.length == b.length && SameUnits(a.units, b.units, a.length);
}

bool Begins(Stretch whole, Stretch part) {
    return part.length <= whole.length && SameUnits(whole.units, part.units, part.length);
}

bool Holds(Stretch whole, Stretch part) {
    for (std::size_t at = 0; at + part.length <= whole.length; ++at)
        if (SameUnits(whole.units + at, part.units, part.length)) return true;
    return false;
}

// One letter added, dropped or changed, or two neighbours swapped (a and b differ).
bool OneSlipApart(Stretch a, Stretch b) {
    if (a.length < b.length) {
        Stretch shorter = a;
        a = b;
        b = shorter;
    }
    if (a.length - b.length > 1) return false;
    std::size_t same = 0;
    while (same < b.length && a.units[same] == b.units[same]) ++same;
    if (a.length != b.length) return SameUnits(a.units + same + 1, b.units + same, b.length - same);
    std::size_t rest = a.length - same;
    if (rest == 0) return false;
    if (SameUnits(a.units + same + 1, b.units + same + 1, rest - 1)) return true;
    return rest >= 2 && a.units[same] == b.units[same + 1] && a.units[same + 1] == b.units[same] &&
           SameUnits(a.units + same + 2, b.units + same + 2, rest - 2);
}

// Neighbouring title words from first that the request word is, joined: how many, or 0.
std::size_t WholeAt(Stretch word, const FoldedWords& title, std::size_t first) {
    for (std::size_t joined = 1; joined <= mostJoinedWords && first + joined <= title.count; ++joined)
        if (Equal(word, Joined(title, first, joined))) return joined;
    return 0;
}

MatchRank WordRank(Stretch word, const FoldedWords& title) {
    MatchRank best = MatchRank::NoMatch;
    for (std::size_t first = 0; first < title.count; ++first) {
        if (WholeAt(word, title, first) != 0) return MatchRank::WholeWords;
        Stretch one = Joined(title, first, 1);
        if (Begins(one, word) || (title.noSpaces[first] && Holds(one, word))) best = MatchRank::Beginnings;
        if (best == MatchRank::Beginnings || word.length < shortestWordWithSlips) continue;
        for (std::size_t joined = 1; joined <= mostJoinedWords && first + joined <= title.count; ++joined)
            if (OneSlipApart(word, Joined(title, first, joined))) best = MatchRank::Slips;
    }
    return best;
}

// Whether the request's words stand whole, side by side and in order, somewhere in the title.
bool SideBySide(const FoldedWords& request, const FoldedWords& title) {
    for (std::size_t start = 0; start < title.count; ++start) {
        std::size_t at = start, word = 0;
        for (; word < request.count; ++word) {
            std::size_t joined = at < title.count ? WholeAt(Joined(request, word, 1), title, at) : 0;
            if (joined == 0) break;
            at += joined;
        }
        if (word == request.count) return true;
    }
    return false;
}

}  // namespace

void FoldWords(const WCHAR* text, std::size_t units, FoldedWords* words) {
    std::size_t count = 0, used = 0;
    bool inWord = false;
    words->start[0] = 0;
    for (std::size_t i = 0; i < units; ++i) {
        SearchUnit kind = SearchUnitKind(text[i]);
        if (kind == SearchUnit::Mark) continue;
        bool noSpaces = kind == SearchUnit::NoSpaces;
        if (inWord && (kind == SearchUnit::Separator || noSpaces != words->noSpaces[count - 1])) {
            words->start[count] = static_cast<std::uint16_t>(used);
            inWord = false;
        }
        if (kind == SearchUnit::Separator) continue;
        if (!inWord) {
            if (count == mostFoldedWords) break;
            words->start[count] = static_cast<std::uint16_t>(used);
            words->noSpaces[count++] = noSpaces;
            inWord = true;
        }
        WCHAR folded[2];
        std::size_t foldedUnits = FoldForSearch(text[i], folded);
        if (used + foldedUnits > mostFoldedUnits) break;
        for (std::size_t f = 0; f < foldedUnits; ++f) words->units[used++] = folded[f];
    }
    // A word that the room cut to nothing is left out.
    if (count > 0 && words->start[count - 1] == used) --count;
    words->start[count] = static_cast<std::uint16_t>(used);
    words->count = count;
}

MatchRank TitleRank(const FoldedWords& request, const FoldedWords& title) {
    MatchRank worst = MatchRank::SideBySide;
    for (std::size_t word = 0; word < request.count; ++word) {
        MatchRank rank = WordRank(Joined(request, word, 1), title);
        if (rank == MatchRank::NoMatch) return rank;
        if (rank > worst) worst = rank;
    }
    if (worst == MatchRank::SideBySide) return MatchRank::NoMatch;  // a request without words
    if (worst == MatchRank::WholeWords && SideBySide(request, title)) return MatchRank::SideBySide;
    return worst;
}

std::size_t PackedWordsBytes(const FoldedWords& words) {
    std::size_t bytes = words.count;
    for (std::size_t i = 0; i < words.start[words.count]; ++i) {
        WCHAR unit = words.units[i];
        bytes += unit < 0x80 ? 1 : unit < 0x800 ? 2 : 3;
    }
    return bytes;
}

namespace {

std::size_t PackUnit(WCHAR unit, unsigned char* packed) {
    if (unit < 0x80) {
        packed[0] = static_cast<unsigned char>(unit);
        return 1;
    }
    if (unit < 0x800) {
        packed[0] = static_cast<unsigned char>(0xC0 | (unit >> 6));
        packed[1] = static_cast<unsigned char>(0x80 | (unit & 0x3F));
        return 2;
    }
    packed[0] = static_cast<unsigned char>(0xE0 | (unit >> 12));
    packed[1] = static_cast<unsigned char>(0x80 | ((unit >> 6) & 0x3F));
    packed[2] = static_cast<unsigned char>(0x80 | (unit & 0x3F));
    return 3;
}

}  // namespace

void PackWords(const FoldedWords& words, unsigned char* packed) {
    for (std::size_t word = 0; word < words.count; ++word) {
        *packed++ = words.noSpaces[word] ? noSpacesWordMark : plainWordMark;
        for (std::size_t i = words.start[word]; i < words.start[word + 1]; ++i)
            packed += PackUnit(words.units[i], packed);
    }
}

bool PackedAs(const FoldedWords& words, const unsigned char* packed, std::size_t bytes) {
    if (PackedWordsBytes(words) != bytes) return false;
    for (std::size_t word = 0; word < words.count; ++word) {
        if (*packed++ != (words.noSpaces[word] ? noSpacesWordMark : plainWordMark)) return false;
        for (std::size_t i = words.start[word]; i < words.start[word + 1]; ++i) {
            unsigned char unit[3];
            std::size_t unitBytes = PackUnit(words.units[i], unit);
            for (std::size_t b = 0; b < unitBytes; ++b)
                if (*packed++ != unit[b]) return false;
        }
    }
    return true;
}

// Reads only what PackWords wrote: a mark byte before each word, whole sequences.
void UnpackWords(const unsigned char* packed, std::size_t bytes, FoldedWords* words) {
    std::size_t count = 0, used = 0;
    for (std::size_t at = 0; at < bytes;) {
        unsigned char lead = packed[at];
        if (lead == plainWordMark || lead == noSpacesWordMark) {
            words->start[count] = static_cast<std::uint16_t>(used);
            words->noSpaces[count++] = lead == noSpacesWordMark;
            ++at;
            continue;
        }
        WCHAR unit = lead;
        if (lead >= 0xE0) {
            unit = static_cast<WCHAR>(((lead & 0x0F) << 12) | ((packed[at + 1] & 0x3F) << 6) | (packed[at + 2] & 0x3F));
            at += 3;
        } else if (lead >= 0xC0) {
            unit = static_cast<WCHAR>(((lead & 0x1F) << 6) | (packed[at + 1] & 0x3F));
            at += 2;
        } else {
            ++at;
        }
        words->units[used++] = unit;
    }
    words->start[count] = static_cast<std::uint16_t>(used);
    words->count = count;
}
