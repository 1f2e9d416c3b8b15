// A pair of words of the word table.
#pragma once

#include <utility>

#include "base/gbk_text.h"

namespace qinghe {

// The two words of one row of the word table "ck", unscrambled: the record cursor reads
// them and the synonym exchange swaps each for the other.
using SynonymPair = std::pair<GbkText, GbkText>;

}  // namespace qinghe
