// Folding of UTF-16 text for searches that neither case nor marks may defeat.
#pragma once

#include "platform/platform.h"

#include <cstddef>
#include <cstdint>

// The character's simple lower-case fold: Basic Latin, Latin-1, Latin Extended-A and
// the common ranges of Extended-B and Additional, Greek, Cyrillic, Armenian and the
// full-width Latin letters. Anything else, surrogates included, folds to itself.
WCHAR FoldCase(WCHAR unit);

// What a unit is to a search: part of a word (a letter or digit; NoSpaces for the
// scripts written without spaces, CJK and kana), a mark that comes off the letter before
// it, or a separator of words. Surrogates (emoji, mostly) and private use separate.
enum class SearchUnit : std::uint8_t { Separator, Letter, NoSpaces, Mark };
SearchUnit SearchUnitKind(WCHAR unit);

// A letter as a search folds it, into folded (room for two units): its case, the marks
// off it (é, ö, ё, ί as e, o, е, ι) and the letters that don't decompose as people type
// them (ß ss, æ ae, œ oe, ø o, ł l, đ d, ı i, þ th, final ς σ). The units written.
std::size_t FoldForSearch(WCHAR unit, WCHAR* folded);
