#include "engine/html_pieces.h"

#include "base/gbk_text.h"

namespace qinghe {
namespace {

constexpr std::size_t kNpos = std::string_view::npos;

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsTagSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
char AsciiLowerChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// True when `html` at `pos` starts with `lower_word` in any ASCII letter case.
bool StartsWithFolded(std::string_view html, std::size_t pos, std::string_view lower_word) {
  if (html.size() - pos < lower_word.size()) return false;
  for (std::size_t i = 0; i < lower_word.size(); ++i) {
    if (AsciiLowerChar(html[pos + i]) != lower_word[i]) return false;
  }
  return true;
}

// The end of the text or just past the first `what` at or after `pos`.
std::size_t PastNext(std::string_view html, std::size_t pos, std::string_view what) {
  const std::size_t found = html.find(what, pos);
  return found == kNpos ? html.size() : found + what.size();
}

// Just past the ">" that closes a tag whose name starts at `pos`: a ">" inside an
// attribute value in quotes (after "=") does not close it.
std::size_t TagEnd(std::string_view html, std::size_t pos) {
  for (std::size_t i = pos; i < html.size(); ++i) {
    if (html[i] == '>') return i + 1;
    if (html[i] != '=') continue;
    std::size_t value = i + 1;
    while (value < html.size() && IsTagSpace(html[value])) ++value;
    if (value < html.size() && (html[value] == '"' || html[value] == '\'')) {
      const std::size_t close = html.find(html[value], value + 1);
      if (close == kNpos) return html.size();
      i = close;
    } else {
      i = value - 1;
    }
  }
  return html.size();
}

// For a start tag whose name starts at `name`: the raw-text element's name when it is a
// script or style tag, else empty.
std::string_view RawTextElement(std::string_view html, std::size_t name) {
  for (const std::string_view element : {std::string_view("script"), std::string_view("style")}) {
    const std::size_t after = name + element.size();
    if (StartsWithFolded(html, name, element) && (after == html.size() || IsTagSpace(html[after]) ||
                                                  html[after] == '/' || html[after] == '>')) {
      return element;
    }
  }
  return {};
}

// Just past the end tag of raw-text element `element` whose content starts at `pos`, or
// the end of the text when it is never closed.
std::size_t RawTextEnd(std::string_view html, std::size_t pos, std::string_view element) {
  for (std::size_t i = html.find("</", pos); i != kNpos; i = html.find("</", i + 2)) {
    const std::size_t after = i + 2 + element.size();
    if (StartsWithFolded(html, i + 2, element) &&
        (after == html.size() || IsTagSpace(html[after]) || html[after] == '/' ||
         html[after] == '>')) {
      return TagEnd(html, i + 2);
    }
  }
  return html.size();
}

// The end of the markup that starts with the "<" at `pos`, or kNpos when that "<" is text.
std::size_t MarkupEnd(std::string_view html, std::size_t pos) {
  const std::size_t next = pos + 1;
  if (next == html.size()) return kNpos;
  const char c = html[next];
  if (IsAsciiLetter(c)) {
    const std::size_t end = TagEnd(html, next);
    const std::string_view element = RawTextElement(html, next);
    return element.empty() || end == html.size() ? end : RawTextEnd(html, end, element);
  }
  if (html.substr(next).starts_with("!--")) {
    const std::size_t body = next + 3;
    if (html.substr(body).starts_with(">")) return body + 1;
    if (html.substr(body).starts_with("->")) return body + 2;
    return PastNext(html, body, "-->");
  }
  if (c == '!' || c == '?') return PastNext(html, next, ">");
  if (c == '/') {
    if (next + 1 == html.size()) return kNpos;
    if (IsAsciiLetter(html[next + 1])) return TagEnd(html, next + 1);
    return PastNext(html, next, ">");
  }
  return kNpos;
}

// The end of the character reference that starts with the "&" at `pos`, or kNpos.
std::size_t ReferenceEnd(std::string_view html, std::size_t pos) {
  std::size_t i = pos + 1;
  bool (*allowed)(char) = nullptr;
  if (i < html.size() && html[i] == '#') {
    ++i;
    allowed = IsDigit;
    if (i < html.size() && (html[i] == 'x' || html[i] == 'X')) {
      ++i;
      allowed = IsHexDigit;
    }
  } else if (i < html.size() && IsAsciiLetter(html[i])) {
    allowed = [](char ch) { return IsAsciiLetter(ch) || IsDigit(ch); };
  } else {
    return kNpos;
  }
  const std::size_t first = i;
  while (i < html.size() && allowed(html[i])) ++i;
  if (i == first || i == html.size() || html[i] != ';') return kNpos;
  return i + 1;
}

}  // namespace

std::vector<HtmlPiece> SplitHtml(std::string_view html) {
  std::vector<HtmlPiece> pieces;
  std::size_t text_begin = 0;
  const auto add = [&](HtmlPiece::Kind kind, std::size_t begin, std::size_t end) {
    if (text_begin < begin) pieces.push_back({HtmlPiece::Kind::kText, text_begin, begin});
    pieces.push_back({kind, begin, end});
    text_begin = end;
  };
  for (std::size_t pos = html.find_first_of("<&"); pos != kNpos;
       pos = html.find_first_of("<&", pos)) {
    ProcessPendingEventsThrottled();
    const bool tag = html[pos] == '<';
    const std::size_t end = tag ? MarkupEnd(html, pos) : ReferenceEnd(html, pos);
    if (end == kNpos) {
      ++pos;
      continue;
    }
    add(tag ? HtmlPiece::Kind::kMarkup : HtmlPiece::Kind::kReference, pos, end);
    pos = end;
  }
  if (text_begin < html.size()) pieces.push_back({HtmlPiece::Kind::kText, text_begin, html.size()});
  return pieces;
}

}  // namespace qinghe
