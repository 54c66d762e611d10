// Case folding of UTF-16 text for searches that any script's case must not defeat.
#pragma once

#include "platform/platform.h"

#include <cstddef>

// The character's simple lower-case fold: Basic Latin, Latin-1, Latin Extended-A and
// the common ranges of Extended-B and Additional, Greek, Cyrillic, Armenian and the
// full-width Latin letters. Anything else, surrogates included, folds to itself.
WCHAR FoldCase(WCHAR unit);

// Folds units of text in place.
void FoldText(WCHAR* text, std::size_t units);

// Whether the first textUnits of text hold the partUnits of part (both folded already).
bool HoldsText(const WCHAR* text, std::size_t textUnits, const WCHAR* part, std::size_t partUnits);
