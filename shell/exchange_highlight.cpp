#include "exchange_highlight.h"

#include "exchange_marks.h"

namespace qinghe {

GbkText HighlightedHtml(const GbkText& marked) {
  return MarksToHtml(marked, "<span data-qinghe-mark=\"\" style=\"background-color:#ffe066\">",
                     "</span>");
}

const char kRemoveHighlightsFunction[] =
    "(function(root) {"
    "  for (const mark of Array.from(root.querySelectorAll('span[data-qinghe-mark]')))"
    "    mark.replaceWith(...mark.childNodes);"
    "  return root;"
    "})";

}  // namespace qinghe
