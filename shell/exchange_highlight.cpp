#include "shell/exchange_highlight.h"

#include <string>

#include "engine/exchange_marks.h"

namespace qinghe {
namespace {

// `text` for an attribute value in double quotes. Code page 936's second bytes are never
// below 0x40, so these ASCII bytes always stand for themselves.
GbkText AttributeValue(const GbkText& text) {
  GbkText out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace

const char kHighlightColour[] = "#ffe066";

GbkText ReviewHtml(const GbkText& marked, const std::vector<ExchangeReport::Place>& places,
                   bool highlight) {
  // "原词：" in code page 936.
  static const GbkText kOriginal = "\xD4\xAD\xB4\xCA\xA3\xBA";
  const auto open_tag = [&](int number) {
    GbkText tag = "<span data-qinghe-mark=\"" + std::to_string(number) + "\"";
    if (number >= 0 && static_cast<std::size_t>(number) < places.size()) {
      tag += " title=\"" + kOriginal +
             AttributeValue(places[static_cast<std::size_t>(number)].original) + "\"";
    }
    if (highlight) tag += std::string(" style=\"background-color:") + kHighlightColour + "\"";
    return tag + ">";
  };
  return MarksToHtml(marked, open_tag, "</span>");
}

const char kRemoveHighlightsFunction[] =
    "(function(root) {"
    "  for (const mark of Array.from(root.querySelectorAll('span[data-qinghe-mark]')))"
    "    mark.replaceWith(...mark.childNodes);"
    "  return root;"
    "})";

}  // namespace qinghe
