/*
 * Puts control-byte marks around exchanged words, strips them again, and turns surviving pairs
 * into HTML highlighting. Marked writes each place between kMarkOpen and kMarkClose, with the
 * place's index and kMarkNumberEnd in the numbered form. RemoveMarks and MarksToHtml both read
 * that number through NumberAfterOpen, so its digits never reach the output. MarksToHtml first
 * records mark positions as offsets into the unmarked text, then splits that text with SplitHtml
 * and keeps only the pairs that lie inside one text piece outside a plain-text element.
 */
#include "engine/exchange_marks.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "engine/html_pieces.h"

namespace qinghe {
namespace {

bool IsMark(char c) { return c == kMarkOpen || c == kMarkClose || c == kMarkNumberEnd; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// When a number and kMarkNumberEnd follow the open mark at `open`: the number, and `open`
// moved onto kMarkNumberEnd. Otherwise -1, and `open` stays.
int NumberAfterOpen(std::string_view text, std::size_t& open) {
  std::size_t end = open + 1;
  int number = 0;
  // At most nine digits are read (end - open runs from 1 to 9), so `number` stays far inside int
  // range; with a tenth digit the byte at `end` is a digit and the check below gives -1.
  while (end < text.size() && IsDigit(text[end]) && end - open <= 9) {
    number = number * 10 + (text[end] - '0');
    ++end;
  }
  // With no digit, text ending, or another byte after the digits, as in open, "12", 花, the digits
  // stay text.
  if (end == open + 1 || end >= text.size() || text[end] != kMarkNumberEnd) return -1;
  open = end;
  return number;
}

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
  // Skips "<" or "</"; the name is the run of ASCII letters after it, so "<TEXTAREA rows=2>"
  // yields textarea once folded.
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

namespace {

GbkText Marked(std::string_view text, const std::vector<TextSpan>& places, bool numbered) {
  GbkText out;
  out.reserve(text.size() + (numbered ? 8 : 2) * places.size());
  std::size_t copied = 0;
  for (std::size_t i = 0; i < places.size(); ++i) {
    const TextSpan& place = places[i];
    // An empty place gets no mark and leaves `copied` where it was, so its text is copied with
    // what follows.
    if (place.begin >= place.end) continue;
    out.append(text.substr(copied, place.begin - copied));
    out.push_back(kMarkOpen);
    if (numbered) {
      // The number is the index in `places`, counting skipped empty places, so numbers keep
      // matching their places.
      out.append(std::to_string(i));
      out.push_back(kMarkNumberEnd);
    }
    out.append(text.substr(place.begin, place.end - place.begin));
    out.push_back(kMarkClose);
    copied = place.end;
  }
  out.append(text.substr(copied));
  return out;
}

}  // namespace

GbkText InsertMarks(std::string_view text, const std::vector<TextSpan>& places) {
  return Marked(text, places, false);
}

GbkText InsertNumberedMarks(std::string_view text, const std::vector<TextSpan>& places) {
  return Marked(text, places, true);
}

GbkText RemoveMarks(std::string_view text) {
  GbkText out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // When a number follows, i moves onto kMarkNumberEnd, so the digits are skipped and that byte
    // is dropped by the IsMark test.
    if (text[i] == kMarkOpen) NumberAfterOpen(text, i);
    if (!IsMark(text[i])) out.push_back(text[i]);
  }
  return out;
}

GbkText MarksToHtml(std::string_view marked, std::string_view open_tag,
                    std::string_view close_tag) {
  // The fixed tag ignores the mark's number.
  return MarksToHtml(
      marked, [open_tag](int) { return GbkText(open_tag); }, close_tag);
}

GbkText MarksToHtml(std::string_view marked, const std::function<GbkText(int)>& open_tag,
                    std::string_view close_tag) {
  // The marks as offsets into the unmarked text.
  struct Mark {
    std::size_t at;
    char kind;
    int number;
  };
  std::vector<Mark> marks;
  GbkText text;
  text.reserve(marked.size());
  for (std::size_t i = 0; i < marked.size(); ++i) {
    const char c = marked[i];
    if (c == kMarkOpen) {
      const int number = NumberAfterOpen(marked, i);
      // text.size() at this moment is the mark's offset in the unmarked text.
      marks.push_back({text.size(), c, number});
    } else if (IsMark(c)) {
      marks.push_back({text.size(), c, -1});
    } else {
      text.push_back(c);
    }
  }
  // The marked words that may be shown: [begin, end) inside one text piece.
  struct Shown {
    std::size_t begin;
    std::size_t end;
    int number;
  };
  std::vector<Shown> shown;
  const std::vector<HtmlPiece> pieces = SplitHtml(text);
  auto piece = pieces.begin();
  bool plain_text_element = false;  // inside title or textarea
  // Only an open mark directly followed by a close mark in the list forms a pair: in "[a[b]c" the
  // first open is followed by an open, so only b is shown.
  for (std::size_t m = 0; m + 1 < marks.size(); ++m) {
    if (marks[m].kind != kMarkOpen || marks[m + 1].kind != kMarkClose) continue;
    const std::size_t begin = marks[m].at, end = marks[m + 1].at;
    // Mark offsets ascend, so the piece cursor only moves forward. Each plain-text element tag
    // passed on the way sets the flag: a start tag turns it on, an end tag off.
    while (piece != pieces.end() && piece->end <= begin) {
      if (piece->kind == HtmlPiece::Kind::kMarkup &&
          IsPlainTextElementTag(
              std::string_view(text).substr(piece->begin, piece->end - piece->begin))) {
        // The byte after '<' tells an end tag from a start tag.
        plain_text_element = text[piece->begin + 1] != '/';
      }
      ++piece;
    }
    // begin < end drops empty pairs such as "[]". The pair must lie within the one text piece that
    // reaches past begin.
    if (piece != pieces.end() && piece->kind == HtmlPiece::Kind::kText && begin < end &&
        piece->begin <= begin && end <= piece->end && !plain_text_element) {
      shown.push_back({begin, end, marks[m].number});
    }
  }
  GbkText out;
  out.reserve(text.size() + shown.size() * (32 + close_tag.size()));
  std::size_t copied = 0;
  for (const Shown& span : shown) {
    out.append(text, copied, span.begin - copied);
    out.append(open_tag(span.number));
    out.append(text, span.begin, span.end - span.begin);
    out.append(close_tag);
    copied = span.end;
  }
  // The text after the last shown word is copied unchanged.
  out.append(text, copied);
  return out;
}

}  // namespace qinghe
