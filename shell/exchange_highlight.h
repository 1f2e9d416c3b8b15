// "标出改动": the exchanged words shown with a background colour in the result pane only.
// The highlight is a span that exists in the displayed document alone; every path that
// takes markup out of a pane (saving, copying back, the clean clipboard copy) removes it.
#pragma once

#include "gbk_text.h"

namespace qinghe {

// The document to show for a rewrite's marked text (ExchangeReport::marked): each marked
// word that the browser shows as text inside a highlight span.
GbkText HighlightedHtml(const GbkText& marked);

// A script expression for a function of one DOM node that replaces every highlight span
// under it by the span's children, giving the markup the document has without them.
extern const char kRemoveHighlightsFunction[];

}  // namespace qinghe
