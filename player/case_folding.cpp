#include "player/case_folding.h"

#include <cstdint>

namespace {

// A run of capitals. Step 1: each of first..last folds to itself plus delta. Step 2:
// the run alternates capital, small, starting with a capital at first, and each
// capital folds to the unit after it.
struct CaseRange {
    std::uint16_t first;
    std::uint16_t last;
    std::int16_t delta;
    std::uint8_t step;
};

// clang-format off
constexpr CaseRange caseRanges[] = {
    {0x00C0, 0x00D6,  32, 1}, {0x00D8, 0x00DE,  32, 1},                            // Latin-1
    {0x0100, 0x012F,   1, 2}, {0x0132, 0x0137,   1, 2}, {0x0139, 0x0148, 1, 2},   // Latin Extended-A
    {0x014A, 0x0177,   1, 2}, {0x0178, 0x0178, -121, 1}, {0x0179, 0x017E, 1, 2},
    {0x017F, 0x017F, -268, 1},                                                     // long s
    {0x01CD, 0x01DC,   1, 2}, {0x01DE, 0x01EF,   1, 2}, {0x01F8, 0x021F, 1, 2},   // Latin Extended-B
    {0x0222, 0x0233,   1, 2}, {0x0246, 0x024F,   1, 2},
    {0x0386, 0x0386,  38, 1}, {0x0388, 0x038A,  37, 1}, {0x038C, 0x038C, 64, 1},  // Greek
    {0x038E, 0x038F,  63, 1}, {0x0391, 0x03A1,  32, 1}, {0x03A3, 0x03AB, 32, 1},
    {0x03C2, 0x03C2,   1, 1}, {0x03D8, 0x03EF,   1, 2},                            // final sigma
    {0x0400, 0x040F,  80, 1}, {0x0410, 0x042F,  32, 1}, {0x0460, 0x0481, 1, 2},   // Cyrillic
    {0x048A, 0x04BF,   1, 2}, {0x04C0, 0x04C0,  15, 1}, {0x04C1, 0x04CE, 1, 2},
    {0x04D0, 0x052F,   1, 2},
    {0x0531, 0x0556,  48, 1},                                                      // Armenian
    {0x1E00, 0x1E95,   1, 2}, {0x1E9E, 0x1E9E, -7615, 1}, {0x1EA0, 0x1EFF, 1, 2}, // Latin Extended Additional
    {0xFF21, 0xFF3A,  32, 1},                                                      // full-width Latin
};
// clang-format on

// The letters whose search fold differs from their small letter, from the Unicode data.
struct SearchFoldRun {
    std::uint16_t first;
    std::uint8_t following;
    std::uint8_t fold;
};
#include "player/search_folding_table.h"

// Where each kind of unit starts, from U+0080 up; each runs to the next row. Letters and
// digits beyond Basic Latin are told apart by block, not one by one: the punctuation,
// symbol and mark blocks, and the spacing accents, are what separate or fall away.
// Packed to three bytes a row: the table is read rarely, and each byte counts in the DLL.
#pragma pack(push, 1)
struct UnitKindFrom {
    std::uint16_t first;
    SearchUnit kind;
};
#pragma pack(pop)

// clang-format off
constexpr UnitKindFrom unitKinds[] = {
    {0x0080, SearchUnit::Separator}, {0x00C0, SearchUnit::Letter},    {0x00D7, SearchUnit::Separator},  // ×
    {0x00D8, SearchUnit::Letter},    {0x00F7, SearchUnit::Separator}, {0x00F8, SearchUnit::Letter},     // ÷
    {0x02B0, SearchUnit::Separator}, {0x0300, SearchUnit::Mark},      {0x0370, SearchUnit::Letter},     // modifiers, accents
    {0x0374, SearchUnit::Separator}, {0x0376, SearchUnit::Letter},    {0x037E, SearchUnit::Separator},  // Greek
    {0x037F, SearchUnit::Letter},    {0x0384, SearchUnit::Separator}, {0x0386, SearchUnit::Letter},
    {0x0387, SearchUnit::Separator}, {0x0388, SearchUnit::Letter},    {0x0482, SearchUnit::Separator},  // Cyrillic
    {0x0483, SearchUnit::Mark},      {0x048A, SearchUnit::Letter},    {0x055A, SearchUnit::Separator},  // Armenian
    {0x0560, SearchUnit::Letter},    {0x0589, SearchUnit::Separator}, {0x058B, SearchUnit::Letter},
    {0x1AB0, SearchUnit::Mark},      {0x1B00, SearchUnit::Letter},    {0x1DC0, SearchUnit::Mark},
    {0x1E00, SearchUnit::Letter},    {0x2000, SearchUnit::Separator}, {0x20D0, SearchUnit::Mark},       // punctuation
    {0x2100, SearchUnit::Separator}, {0x2C00, SearchUnit::Letter},    {0x2E00, SearchUnit::Separator},  // symbols
    {0x2E80, SearchUnit::NoSpaces},  {0x3000, SearchUnit::Separator}, {0x3005, SearchUnit::NoSpaces},   // CJK
    {0x3008, SearchUnit::Separator}, {0x3021, SearchUnit::NoSpaces},  {0x3030, SearchUnit::Separator},
    {0x3031, SearchUnit::NoSpaces},  {0x3036, SearchUnit::Separator}, {0x3041, SearchUnit::NoSpaces},   // kana
    {0x30A0, SearchUnit::Separator}, {0x30A1, SearchUnit::NoSpaces},  {0x30FB, SearchUnit::Separator},
    {0x30FC, SearchUnit::NoSpaces},  {0x3100, SearchUnit::Letter},    {0x31F0, SearchUnit::NoSpaces},
    {0x3200, SearchUnit::Separator}, {0x3400, SearchUnit::NoSpaces},  {0x4DC0, SearchUnit::Separator},
    {0x4E00, SearchUnit::NoSpaces},  {0xA000, SearchUnit::Letter},    {0xD800, SearchUnit::Separator},  // surrogates
    {0xF900, SearchUnit::NoSpaces},  {0xFB00, SearchUnit::Letter},    {0xFE00, SearchUnit::Mark},       // selectors
    {0xFE10, SearchUnit::Separator}, {0xFE20, SearchUnit::Mark},      {0xFE30, SearchUnit::Separator},
    {0xFE70, SearchUnit::Letter},    {0xFEFF, SearchUnit::Separator}, {0xFF10, SearchUnit::Letter},     // full-width
    {0xFF1A, SearchUnit::Separator}, {0xFF21, SearchUnit::Letter},    {0xFF3B, SearchUnit::Separator},
    {0xFF41, SearchUnit::Letter},    {0xFF5B, SearchUnit::Separator}, {0xFF66, SearchUnit::NoSpaces},
    {0xFFA0, SearchUnit::Letter},    {0xFFE0, SearchUnit::Separator},
};
// clang-format on

}  // namespace

WCHAR FoldCase(WCHAR unit) {
    if (unit < 0xC0) return unit >= u'A' && unit <= u'Z' ? static_cast<WCHAR>(unit + 32) : unit;
    for (const CaseRange& range : caseRanges) {
        if (unit < range.first || unit > range.last) continue;
        if (range.step == 2) return (unit - range.first) % 2 == 0 ? static_cast<WCHAR>(unit + 1) : unit;
        return static_cast<WCHAR>(unit + range.delta);
    }
    return unit;
}

SearchUnit SearchUnitKind(WCHAR unit) {
    if (unit < 0x80) {
        bool alphanumeric =
            (unit >= u'0' && unit <= u'9') || (unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z');
        return alphanumeric ? SearchUnit::Letter : SearchUnit::Separator;
    }
    std::size_t low = 0, high = sizeof unitKinds / sizeof unitKinds[0];  // the row is the last below high
    while (high - low > 1) {
        std::size_t middle = (low + high) / 2;
        if (unitKinds[middle].first <= unit) low = middle;
        else high = middle;
    }
    return unitKinds[low].kind;
}

std::size_t FoldForSearch(WCHAR unit, WCHAR* folded) {
    if (SearchUnitKind(unit) == SearchUnit::Mark) return 0;
    std::size_t low = 0, high = sizeof searchFoldRuns / sizeof searchFoldRuns[0];
    if (unit >= searchFoldRuns[0].first) {
        while (high - low > 1) {
            std::size_t middle = (low + high) / 2;
            if (searchFoldRuns[middle].first <= unit) low = middle;
            else high = middle;
        }
        const SearchFoldRun& run = searchFoldRuns[low];
        if (unit - run.first <= run.following) {
            const char16_t* fold = searchFoldTargets[run.fold];
            folded[0] = fold[0];
            folded[1] = fold[1];
            return fold[1] != 0 ? 2 : 1;
        }
    }
    folded[0] = FoldCase(unit);
    return 1;
}
