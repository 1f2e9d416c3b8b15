#include "linkreplace/link_pass.h"

#include "base/tables.h"
#include "store/record_cursor.h"

namespace qinghe {
namespace {

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// True when `html` at `pos` starts with `word`, ASCII letters in any case.
bool StartsWithAt(std::string_view html, std::size_t pos, std::string_view word) {
  return pos + word.size() <= html.size() && MatchesAt(html, pos, word, CaseRule::kIgnoreAsciiCase);
}

// True when the element name at `pos` is `name` (followed by white space, '/' or '>').
bool NameAt(std::string_view html, std::size_t pos, std::string_view name) {
  if (!StartsWithAt(html, pos, name)) return false;
  const std::size_t end = pos + name.size();
  if (end == html.size()) return true;
  const char next = html[end];
  return next == '>' || next == '/' || next == ' ' || next == '\t' || next == '\r' ||
         next == '\n' || next == '\f';
}

// The end of the tag that starts at `pos` (after its '>'), quoted attribute values passed
// over. Markup characters are ASCII and never a trail byte of code page 936, so the walk
// may go byte by byte.
std::size_t TagEnd(std::string_view html, std::size_t pos) {
  char quote = 0;
  for (std::size_t i = pos + 1; i < html.size(); ++i) {
    const char c = html[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return i + 1;
    }
  }
  return html.size();
}

// The end of the element whose start tag ends at `from`: after its end tag "</NAME",
// or the end of the text.
std::size_t ElementEnd(std::string_view html, std::size_t from, std::string_view name) {
  for (std::size_t i = html.find("</", from); i != std::string_view::npos;
       i = html.find("</", i + 2)) {
    if (NameAt(html, i + 2, name)) return TagEnd(html, i);
  }
  return html.size();
}

// Where the markup that starts at `pos` ends, or `pos` when a '<' there is text.
std::size_t MarkupEnd(std::string_view html, std::size_t pos) {
  if (html[pos] == '&') {
    std::size_t i = pos + 1;
    while (i < html.size() &&
           (IsAsciiLetter(html[i]) || html[i] == '#' || (html[i] >= '0' && html[i] <= '9'))) {
      ++i;
    }
    return i > pos + 1 && i < html.size() && html[i] == ';' ? i + 1 : pos;
  }
  if (pos + 1 >= html.size()) return pos;
  const char next = html[pos + 1];
  if (StartsWithAt(html, pos, "<!--")) {
    const std::size_t close = html.find("-->", pos + 4);
    return close == std::string_view::npos ? html.size() : close + 3;
  }
  if (next == '!' || next == '?' || next == '/') return TagEnd(html, pos);
  if (!IsAsciiLetter(next)) return pos;
  const std::size_t end = TagEnd(html, pos);
  // Elements whose whole content is no article text.
  for (const std::string_view name : {"script", "style", "a"}) {
    if (NameAt(html, pos + 1, name)) return ElementEnd(html, end, name);
  }
  return end;
}

// True when the occurrence of `find` at `pos` of `text` lies inside an occurrence of
// `replacement` there, as stored.
bool InsideReplacement(std::string_view text, std::size_t pos, std::string_view find,
                       std::string_view replacement) {
  for (std::size_t k = 0; k + find.size() <= replacement.size(); ++k) {
    if (k > pos || pos - k + replacement.size() > text.size()) continue;
    if (MatchesAt(replacement, k, find, CaseRule::kIgnoreAsciiCase) &&
        text.substr(pos - k, replacement.size()) == replacement) {
      return true;
    }
  }
  return false;
}

}  // namespace

GbkText LinkInsertion(std::string_view replacement, std::string_view link) {
  if (link.empty()) return GbkText(replacement);
  return ConcatText({"<a href=\"", link, "\" target=\"_blank\">", replacement, "</a>"});
}

GbkText ApplyLinkRecord(std::string_view html, std::string_view find, std::string_view replacement,
                        std::string_view link, int* replaced) {
  if (find.empty()) return GbkText(html);
  const GbkText insertion = LinkInsertion(replacement, link);
  GbkText out;
  out.reserve(html.size());
  std::size_t pos = 0;
  while (pos < html.size()) {
    if (html[pos] == '<' || html[pos] == '&') {
      const std::size_t end = MarkupEnd(html, pos);
      if (end > pos) {
        out.append(html.substr(pos, end - pos));
        pos = end;
        continue;
      }
    }
    // A match stays within the text: it never runs into the markup after it.
    if (pos + find.size() <= html.size() &&
        MatchesAt(html, pos, find, CaseRule::kIgnoreAsciiCase) &&
        html.substr(pos, find.size()).find('<') == std::string_view::npos &&
        (!link.empty() || !InsideReplacement(html, pos, find, replacement))) {
      out.append(insertion);
      pos += find.size();
      if (replaced != nullptr) ++*replaced;
      continue;
    }
    const std::size_t length = CharLengthAt(html, pos);
    if (length == 0) {  // a lead byte at the very end
      out.push_back(html[pos]);
      break;
    }
    out.append(html.substr(pos, length));
    pos += length;
  }
  return out;
}

Result<GbkText> ApplyLinkReplacements(RecordCursor& cursor, std::string_view article,
                                      int* replaced) {
  cursor.CloseTable();
  if (!cursor.OpenTable(tables::kReplacements)) return cursor.LastStatus();
  const int count = cursor.RecordCount();
  cursor.MoveToFirst();
  GbkText text(article);
  int places = 0;
  for (int i = 0; i < count; ++i) {
    if (cursor.ReadBool(tables::kReplacementEnabled)) {
      text = ApplyLinkRecord(text, cursor.ReadText(tables::kReplacementFind),
                             cursor.ReadText(tables::kReplacementText),
                             cursor.ReadText(tables::kReplacementLink), &places);
    }
    cursor.MoveToNext();
  }
  if (replaced != nullptr) *replaced = places;
  return text;
}

}  // namespace qinghe
