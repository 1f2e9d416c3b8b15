#include "engine/phrase_convert.h"

#include <opencc.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "codepage/cp936.h"
#include "engine/exchange_marks.h"
#include "engine/html_pieces.h"
#include "engine/script_convert.h"

namespace qinghe {
namespace {

const opencc_t kFailed = reinterpret_cast<opencc_t>(-1);

// The characters of a UTF-8 text, each as its bytes.
std::vector<std::string_view> Utf8Characters(std::string_view utf8) {
  std::vector<std::string_view> characters;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (length > utf8.size() - i) length = utf8.size() - i;
    characters.push_back(utf8.substr(i, length));
    i += length;
  }
  return characters;
}

// The code page 936 bytes of `converted`, which OpenCC made from `original` (code page
// 936) and `original_utf8`; a character that code page 936 cannot write comes back as
// the character it was made from.
GbkText BackToGbk(std::string_view original, std::string_view original_utf8,
                  std::string_view converted) {
  if (std::optional<std::string> gbk = Utf8ToGbk(converted)) return *std::move(gbk);
  const std::vector<std::string_view> from = Utf8Characters(original_utf8);
  const std::vector<std::string_view> to = Utf8Characters(converted);
  if (from.size() != to.size()) return GbkText(original);
  GbkText out;
  out.reserve(original.size());
  std::size_t at = 0;  // in `original`, which has one character for each of `from`
  for (std::size_t i = 0; i < to.size(); ++i) {
    const std::size_t length = CharLengthAt(original, at) == 2 ? 2 : 1;
    if (std::optional<std::string> gbk = Utf8ToGbk(to[i])) {
      out += *gbk;
    } else {
      out.append(original.substr(at, length));
    }
    at += length;
  }
  return out;
}

// A text piece without its mark bytes, and where they stood: before the character of
// that number.
struct Unmarked {
  GbkText text;
  std::vector<std::pair<std::size_t, char>> marks;
};

Unmarked TakeOutMarks(std::string_view piece) {
  Unmarked out;
  out.text.reserve(piece.size());
  std::size_t characters = 0;
  for (std::size_t i = 0; i < piece.size();) {
    if (piece[i] == kMarkOpen || piece[i] == kMarkClose) {
      out.marks.emplace_back(characters, piece[i++]);
      continue;
    }
    const std::size_t length = CharLengthAt(piece, i) == 2 ? 2 : 1;
    out.text.append(piece.substr(i, length));
    i += length;
    ++characters;
  }
  return out;
}

std::size_t CountCharacters(std::string_view gbk) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < gbk.size(); i += CharLengthAt(gbk, i) == 2 ? 2 : 1) ++count;
  return count;
}

// `converted` (made from `unmarked.text`) with the marks back before the same characters;
// without them when the conversion changed the number of characters.
GbkText PutBackMarks(const Unmarked& unmarked, GbkText converted) {
  if (unmarked.marks.empty() || CountCharacters(converted) != CountCharacters(unmarked.text)) {
    return converted;
  }
  GbkText out;
  out.reserve(converted.size() + unmarked.marks.size());
  auto mark = unmarked.marks.begin();
  std::size_t characters = 0;
  for (std::size_t i = 0; i < converted.size(); ++characters) {
    for (; mark != unmarked.marks.end() && mark->first == characters; ++mark) {
      out.push_back(mark->second);
    }
    const std::size_t length = CharLengthAt(converted, i) == 2 ? 2 : 1;
    out.append(converted, i, length);
    i += length;
  }
  for (; mark != unmarked.marks.end(); ++mark) out.push_back(mark->second);
  return out;
}

}  // namespace

Result<std::unique_ptr<PhraseConverter>> PhraseConverter::Open(int mode) {
  const char* config = mode == kToSimplified ? "t2s.json" : "s2t.json";
  const opencc_t handle = opencc_open(config);
  if (handle == kFailed) {
    return Status(ErrorCode::kNotFound,
                  std::string("cannot load OpenCC's conversion ") + config + ": " + opencc_error());
  }
  return std::unique_ptr<PhraseConverter>(new PhraseConverter(handle, mode));
}

PhraseConverter::~PhraseConverter() { opencc_close(static_cast<opencc_t>(handle_)); }

std::string PhraseConverter::ConvertUtf8(std::string_view utf8) const {
  char* converted = opencc_convert_utf8(static_cast<opencc_t>(handle_), utf8.data(), utf8.size());
  if (converted == nullptr) return std::string(utf8);
  std::string out(converted);
  opencc_convert_utf8_free(converted);
  return out;
}

GbkText PhraseConverter::ConvertPiece(std::string_view gbk) const {
  const std::optional<std::string> utf8 = GbkToUtf8(gbk);
  if (!utf8) return ConvertScript(gbk, mode_);
  return BackToGbk(gbk, *utf8, ConvertUtf8(*utf8));
}

GbkText PhraseConverter::Convert(std::string_view html) const {
  std::vector<HtmlPiece> texts;
  for (const HtmlPiece& piece : SplitHtml(html)) {
    if (piece.kind == HtmlPiece::Kind::kText) texts.push_back(piece);
  }
  // The pieces go to OpenCC in groups of about kGroupBytes, each group as one text, split
  // by a control character that the article does not hold and that no dictionary entry
  // contains (OpenCC's own memory grows with the text it is given).
  constexpr std::size_t kGroupBytes = 256 * 1024;
  char separator = '\x01';
  while (separator < '\x09' && html.find(separator) != std::string_view::npos) ++separator;
  GbkText out;
  out.reserve(html.size() + html.size() / 8);
  std::size_t copied = 0;  // of `html`, up to the next piece
  for (std::size_t first = 0; first < texts.size();) {
    std::vector<Unmarked> pieces;  // of the group, without the marks of an exchange
    GbkText joined;
    while (first + pieces.size() < texts.size() &&
           (pieces.empty() || joined.size() < kGroupBytes)) {
      const HtmlPiece& piece = texts[first + pieces.size()];
      pieces.push_back(TakeOutMarks(html.substr(piece.begin, piece.end - piece.begin)));
      if (pieces.size() > 1) joined.push_back(separator);
      joined.append(pieces.back().text);
    }
    std::optional<std::string> joined_utf8;
    std::string all;
    if (separator < '\x09') joined_utf8 = GbkToUtf8(joined);
    if (joined_utf8) {
      all = ConvertUtf8(*joined_utf8);
      if (std::count(all.begin(), all.end(), separator) !=
          static_cast<std::ptrdiff_t>(pieces.size() - 1)) {
        joined_utf8.reset();
      }
    }
    std::size_t from = 0, to = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      const HtmlPiece& piece = texts[first + i];
      out.append(html.substr(copied, piece.begin - copied));
      copied = piece.end;
      if (!joined_utf8) {
        out.append(PutBackMarks(pieces[i], ConvertPiece(pieces[i].text)));
        continue;
      }
      const std::size_t from_end =
          std::min(joined_utf8->find(separator, from), joined_utf8->size());
      const std::size_t to_end = std::min(all.find(separator, to), all.size());
      out.append(PutBackMarks(
          pieces[i],
          BackToGbk(pieces[i].text, std::string_view(*joined_utf8).substr(from, from_end - from),
                    std::string_view(all).substr(to, to_end - to))));
      from = from_end + 1;
      to = to_end + 1;
    }
    first += pieces.size();
  }
  out.append(html.substr(copied));
  return out;
}

}  // namespace qinghe
