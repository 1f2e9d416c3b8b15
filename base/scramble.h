// The scrambling of stored texts (the word pairs of the database, the about page and the
// update server's version text): each byte XOR one key byte.
#pragma once

#include <string_view>

#include "base/gbk_text.h"

namespace qinghe {

// The one-byte key of the scrambling format: each stored byte is the plain byte XOR this
// key. It is a control byte, so no word of code page 936 text contains it.
inline constexpr unsigned char kScrambleKey = 0x1F;

// XOR with the key; the same call scrambles and unscrambles. The result ends before the
// first byte that becomes zero, that is before the first input byte equal to the key.
GbkText Unscramble(std::string_view text);

}  // namespace qinghe
