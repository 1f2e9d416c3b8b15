// How much of an article a rewrite kept, as "相似度 X%": the resemblance of the sets of
// five-character shingles of the article text of the original and of the result.
#pragma once

#include <cstddef>
#include <string_view>

namespace qinghe {

// Characters in a shingle.
inline constexpr std::size_t kShingleChars = 5;

// The shingles that two texts share and the shingles of either (each counted once).
struct ShingleOverlap {
  std::size_t shared = 0;
  std::size_t either = 0;

  // shared / either; 1 when neither text has article text (nothing differs).
  double Resemblance() const;
  // The resemblance in per cent, truncated toward zero: 100 only for equal shingle sets.
  int Percent() const;
};

// Compares the article text of two HTML texts (code page 936). Article text is the text
// and character references of SplitHtml, so tags, comments and the content of script and
// style elements are left out; its characters are Unicode characters: code page 936
// characters as GbkToUtf16 reads them, a numeric reference as the character it names
// (one outside Unicode as U+FFFD), the named references amp, lt, gt, quot, apos, nbsp and a
// few typographic ones (ldquo, rdquo, lsquo, rsquo, ndash, mdash, hellip, middot, copy,
// reg, trade, times) as their characters, and any other named reference as one character
// of its own that equals only the same name. White space (ASCII, U+00A0, U+3000) is left
// out, so breaks and line wrapping do not count. A shingle is every run of kShingleChars
// consecutive characters; a text with fewer characters (but at least one) has one
// shingle, all of them. Shingles are compared by 64-bit hashes of their characters.
ShingleOverlap CompareShingles(std::string_view before, std::string_view after);

}  // namespace qinghe
