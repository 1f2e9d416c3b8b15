// The structure of an HTML article (code page 936) as a browser's parser builds it: its
// blocks with their headings, and the sentences of each paragraph, as byte stretches of
// the source, so that a stage can move whole stretches and leave every byte of markup as
// it stands.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "engine/word_automaton.h"

namespace qinghe {

// One block of the article's body: a block element (p, div, h1 … h6, ul, table …), or a
// run of inline content (text, emphasis, links) between block elements and <br> tags.
struct ArticleBlock {
  TextSpan span;          // the block's bytes, its start and end tags included
  int heading_level = 0;  // 1 … 6 for h1 … h6, otherwise 0
};

// The sentences of one paragraph: consecutive stretches, each ending after a "。" that
// stands in the paragraph's own text (a "。" inside an element of the paragraph does not
// end a sentence, so an element is never cut). Text after the last "。" is no sentence.
struct ArticleParagraph {
  std::vector<TextSpan> sentences;
};

// What an article's HTML consists of, read by the HTML5 parsing rules (gumbo). Where the
// parser would move content away from its place in the source (misnested tags, content
// inside a table that is no cell) the elements concerned give no blocks and no
// paragraphs, so that nothing built on this view can move bytes that do not belong
// together.
struct ArticleStructure {
  // The blocks of the body in source order, each disjoint from the next. When the body
  // holds one container (div, section, article, main, center) and nothing else, the
  // blocks are those of the container, again.
  std::vector<ArticleBlock> blocks;
  // Every paragraph of the article (a run of inline content inside one element, between
  // block elements and <br> tags) that holds two sentences or more, in source order.
  // Headings, pre, script, style and textarea give none.
  std::vector<ArticleParagraph> paragraphs;
};

// The structure of `html`. Bytes of code page 936 stand for themselves; a byte that
// starts no valid character is read as a character of its own.
ArticleStructure ReadArticleStructure(std::string_view html);

// True when SplitHtml finds a tag, comment or script or style element in `text`.
bool HasMarkup(std::string_view text);

}  // namespace qinghe
