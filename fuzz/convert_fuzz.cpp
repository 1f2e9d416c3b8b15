// Script conversion: for any text, either mode keeps the byte length, and converting the
// result again in the same mode changes nothing (every code a table produces maps to
// itself in that table, and conversion never moves a character boundary). Conversion by
// phrase leaves the markup of any text as it was.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "base/gbk_text.h"
#include "engine/html_pieces.h"
#include "engine/phrase_convert.h"
#include "engine/script_convert.h"
#include "fuzz/fuzz_check.h"

namespace {

// The bytes of the markup pieces of `html`, in order.
std::vector<std::string_view> Markup(std::string_view html) {
  std::vector<std::string_view> markup;
  for (const qinghe::HtmlPiece& piece : qinghe::SplitHtml(html)) {
    if (piece.kind == qinghe::HtmlPiece::Kind::kMarkup) {
      markup.push_back(html.substr(piece.begin, piece.end - piece.begin));
    }
  }
  return markup;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qinghe;
  static const std::unique_ptr<PhraseConverter> by_phrase[] = {
      PhraseConverter::Open(kToSimplified).value(), PhraseConverter::Open(kToTraditional).value()};
  const GbkText text = BytesToText(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const int mode : {kToSimplified, kToTraditional}) {
    const GbkText converted = ConvertScript(text, mode);
    QINGHE_FUZZ_CHECK(converted.size() == text.size());
    QINGHE_FUZZ_CHECK(ConvertScript(converted, mode) == converted);
    const GbkText phrased = by_phrase[mode == kToSimplified ? 0 : 1]->Convert(text);
    QINGHE_FUZZ_CHECK(Markup(phrased) == Markup(text));
  }
  return 0;
}
