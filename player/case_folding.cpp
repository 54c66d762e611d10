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

void FoldText(WCHAR* text, std::size_t units) {
    for (std::size_t i = 0; i < units; ++i) text[i] = FoldCase(text[i]);
}

bool HoldsText(const WCHAR* text, std::size_t textUnits, const WCHAR* part, std::size_t partUnits) {
    if (partUnits > textUnits) return false;
    for (std::size_t start = 0; start + partUnits <= textUnits; ++start) {
        std::size_t same = 0;
        while (same < partUnits && text[start + same] == part[same]) ++same;
        if (same == partUnits) return true;
    }
    return false;
}
