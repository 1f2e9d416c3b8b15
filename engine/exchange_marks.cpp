#include "exchange_marks.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "html_pieces.h"

namespace qinghe {
namespace {

bool IsMark(char c) { return c == kMarkOpen || c == kMarkClose; }

// The ASCII letters of `name` folded to lower case.
std::string LowerAscii(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// True when the markup piece `tag` is the start or end tag of an element whose content
// the browser does not read as markup (title, textarea, xmp, iframe, noembed, noframes,
// noscript, plaintext).
bool IsPlainTextElementTag(std::string_view tag) {
  const std::size_t at = tag.starts_with("</") ? 2 : 1;
  std::size_t end = at;
  while (end < tag.size() &&
         ((tag[end] >= 'a' && tag[end] <= 'z') || (tag[end] >= 'A' && tag[end] <= 'Z'))) {
    ++end;
  }
  const std::string name = LowerAscii(tag.substr(at, end - at));
  for (const char* element :
       {"title", "textarea", "xmp", "iframe", "noembed", "noframes", "noscript", "plaintext"}) {
    if (name == element) return true;
  }
  return false;
}

}  // namespace

bool HasMarkBytes(std::string_view text) { return std::any_of(text.begin(), text.end(), IsMark); }

GbkText InsertMarks(std::string_view text, const std::vector<TextSpan>& places) {
  GbkText out;
  out.reserve(text.size() + 2 * places.size());
  std::size_t copied = 0;
  for (const TextSpan& place : places) {
    if (place.begin >= place.end) continue;
    out.append(text.substr(copied, place.begin - copied));
    out.push_back(kMarkOpen);
    out.append(text.substr(place.begin, place.end - place.begin));
    out.push_back(kMarkClose);
    copied = place.end;
  }
  out.append(text.substr(copied));
  return out;
}

GbkText RemoveMarks(std::string_view text) {
  GbkText out;
  out.reserve(text.size());
  std::copy_if(text.begin(), text.end(), std::back_inserter(out),
               [](char c) { return !IsMark(c); });
  return out;
}

GbkText MarksToHtml(std::string_view marked, std::string_view open_tag,
                    std::string_view close_tag) {
  // The marks as offsets into the unmarked text.
  struct Mark {
    std::size_t at;
    char kind;
  };
  std::vector<Mark> marks;
  GbkText text;
  text.reserve(marked.size());
  for (const char c : marked) {
    if (IsMark(c)) {
      marks.push_back({text.size(), c});
    } else {
      text.push_back(c);
    }
  }
  // The marked words that may be shown: [begin, end) inside one text piece.
  std::vector<TextSpan> shown;
  const std::vector<HtmlPiece> pieces = SplitHtml(text);
  auto piece = pieces.begin();
  bool plain_text_element = false;  // inside title or textarea
  for (std::size_t m = 0; m + 1 < marks.size(); ++m) {
    if (marks[m].kind != kMarkOpen || marks[m + 1].kind != kMarkClose) continue;
    const std::size_t begin = marks[m].at, end = marks[m + 1].at;
    while (piece != pieces.end() && piece->end <= begin) {
      if (piece->kind == HtmlPiece::Kind::kMarkup &&
          IsPlainTextElementTag(
              std::string_view(text).substr(piece->begin, piece->end - piece->begin))) {
        plain_text_element = text[piece->begin + 1] != '/';
      }
      ++piece;
    }
    if (piece != pieces.end() && piece->kind == HtmlPiece::Kind::kText && begin < end &&
        piece->begin <= begin && end <= piece->end && !plain_text_element) {
      shown.push_back({begin, end});
    }
  }
  GbkText out;
  out.reserve(text.size() + shown.size() * (open_tag.size() + close_tag.size()));
  std::size_t copied = 0;
  for (const TextSpan& span : shown) {
    out.append(text, copied, span.begin - copied);
    out.append(open_tag);
    out.append(text, span.begin, span.end - span.begin);
    out.append(close_tag);
    copied = span.end;
  }
  out.append(text, copied);
  return out;
}

}  // namespace qinghe
