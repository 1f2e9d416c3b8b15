// The exchanged words of a rewrite in the result pane: each a span that carries its place's
// number and, as its tooltip, the word that stood there. With "标出改动" the spans are
// also highlighted. The spans exist in the displayed document alone; every path that takes
// markup out of a pane (saving, copying back, the clean clipboard copy) removes them.
#pragma once

#include <vector>

#include "base/gbk_text.h"
#include "session/rewrite_session.h"

namespace qinghe {

// The document to show for a rewrite's marked text (ExchangeReport::marked): each marked
// word that the browser shows as text inside a span with the number of its place in
// `places`, the place's original text as its title, and a background colour when
// `highlight`.
GbkText ReviewHtml(const GbkText& marked, const std::vector<ExchangeReport::Place>& places,
                   bool highlight);

// The background of the highlighted spans.
extern const char kHighlightColour[];

// A script expression for a function of one DOM node that replaces every span of an
// exchanged word under it by the span's children, giving the markup the document has
// without them.
extern const char kRemoveHighlightsFunction[];

}  // namespace qinghe
