// Paragraph and sentence reordering of an article's HTML: treated as plain text in the
// normal mode, by its structure in the careful mode.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/gbk_text.h"

namespace qinghe {

// The permutation of the latest sentence shuffle on the calling thread: 1-based sentence
// numbers in output order. Empty until the first shuffle; each shuffle replaces it.
const std::vector<std::int32_t>& RandomOrder();

// Turns "<br>" and CR LF into "<BR>" (exact case: <Br> and <br/> stay). When
// `reverse_paragraphs` is set, the stretches between "<BR>" come out in reverse order,
// each followed by "<BR>".
GbkText NormalizeBreaks(std::string_view text, bool reverse_paragraphs);

// Cuts the text at every "。" and joins the sentences in a random order (RandomOrder),
// each followed by "。" and CR LF.
GbkText ShuffleSentences(std::string_view text);

// The careful mode's break stage. An article with markup (HasMarkup) keeps every byte: its
// line breaks are white space. In a plain text every line break (CR LF, LF or CR) becomes
// "<BR>". When `reverse_paragraphs` is set the paragraphs come out in reverse order: the
// lines of a plain text (a final line break stays last); the blocks of an HTML article
// (ReadArticleStructure), whose markup and the white space between them stay as they are,
// where a first block that is a heading (the title) stays first and every heading stays
// first of the blocks it heads (up to the next heading of its level or a higher one):
// those blocks and its sub-sections are reversed among themselves.
GbkText CarefulBreaks(std::string_view text, bool reverse_paragraphs);

// The careful mode's sentence shuffle: the sentences of each paragraph of the article
// (ReadArticleStructure) in a random order (FillRandomOrder per paragraph of two sentences
// or more); nothing moves from one paragraph to another, no element is cut, and no byte
// is added or lost.
GbkText CarefulShuffleSentences(std::string_view text);

// Fills RandomOrder with a random permutation of 1..n, reseeding the generator first.
void FillRandomOrder(std::int32_t n);

}  // namespace qinghe
