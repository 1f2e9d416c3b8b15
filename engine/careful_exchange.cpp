#include "careful_exchange.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/ucnv.h>
#include <unicode/utext.h>

#include <algorithm>
#include <cstdint>

#include "html_pieces.h"

namespace qinghe {
namespace {

std::vector<std::string_view> BothDirections(const std::vector<SynonymPair>& pairs) {
  std::vector<std::string_view> words;
  words.reserve(2 * pairs.size());
  for (const auto& [a, b] : pairs) {
    words.push_back(a);
    words.push_back(b);
  }
  return words;
}

std::vector<GbkText> Replacements(const std::vector<SynonymPair>& pairs) {
  std::vector<GbkText> out;
  out.reserve(2 * pairs.size());
  for (const auto& [a, b] : pairs) {
    out.push_back(b);
    out.push_back(a);
  }
  return out;
}

struct Candidate {
  std::size_t begin, end, id;
};

// True when [begin, end) overlaps one of `places` (disjoint, ascending).
bool Overlaps(const std::vector<TextSpan>& places, std::size_t begin, std::size_t end) {
  const auto place =
      std::upper_bound(places.begin(), places.end(), begin,
                       [](std::size_t pos, const TextSpan& p) { return pos < p.end; });
  return place != places.end() && place->begin < end;
}

}  // namespace

// The ICU objects, made once: the converter from code page 936 and the word break
// iterator. Each Apply works on its own clones, so that Apply may run on several threads.
struct CarefulExchanger::Breaker {
  std::unique_ptr<icu::BreakIterator> words;
  UConverter* converter = nullptr;

  Breaker() {
    UErrorCode status = U_ZERO_ERROR;
    words.reset(icu::BreakIterator::createWordInstance(icu::Locale::getChinese(), status));
    if (U_FAILURE(status)) words.reset();
    status = U_ZERO_ERROR;
    converter = ucnv_open("windows-936-2000", &status);
    if (U_FAILURE(status)) converter = nullptr;
  }
  ~Breaker() { ucnv_close(converter); }
  Breaker(const Breaker&) = delete;
  Breaker& operator=(const Breaker&) = delete;
};

namespace {

// Marks in `boundary` (one flag per byte offset of `run` and its end) the word boundaries
// that `words` finds in the UTF-16 form of `run`.
void MarkWordBoundaries(std::string_view run, UConverter* converter, icu::BreakIterator& words,
                        std::vector<char16_t>& utf16, std::vector<std::int32_t>& offsets,
                        std::vector<bool>& boundary) {
  boundary.assign(run.size() + 1, false);
  // Every UTF-16 unit comes from at least one byte: code page 936 maps into the BMP, and
  // an invalid byte or pair becomes one U+FFFD. A failure leaves no boundary marked.
  utf16.resize(run.size() + 1);
  offsets.resize(run.size() + 1);
  UErrorCode status = U_ZERO_ERROR;
  ucnv_resetToUnicode(converter);
  UChar* target = utf16.data();
  const char* source = run.data();
  ucnv_toUnicode(converter, &target, utf16.data() + utf16.size(), &source, run.data() + run.size(),
                 offsets.data(), true, &status);
  if (U_FAILURE(status)) return;
  const auto length = static_cast<std::int64_t>(target - utf16.data());
  UText text = UTEXT_INITIALIZER;
  utext_openUChars(&text, utf16.data(), length, &status);
  words.setText(&text, status);
  utext_close(&text);
  if (U_FAILURE(status)) return;
  // A converter may give -1 for a unit it made without input; no boundary is marked there.
  // ICU splits Han text that its dictionary does not know into single characters, so a
  // boundary between two one-character Han words says nothing and is not marked.
  const auto mark = [&](std::int32_t at) {
    const std::int32_t offset =
        at < length ? offsets[static_cast<std::size_t>(at)] : static_cast<std::int32_t>(run.size());
    if (offset >= 0) boundary[static_cast<std::size_t>(offset)] = true;
  };
  bool single_before = false;  // the word ending at `at` is one Han character
  std::int32_t at = words.first();
  for (std::int32_t next = words.next(); next != icu::BreakIterator::DONE;
       at = next, next = words.next()) {
    const bool single = next - at == 1 && words.getRuleStatus() >= UBRK_WORD_IDEO &&
                        words.getRuleStatus() < UBRK_WORD_IDEO_LIMIT;
    if (!(single_before && single)) mark(at);
    single_before = single;
  }
  mark(at);
}

}  // namespace

CarefulExchanger::CarefulExchanger(const std::vector<SynonymPair>& pairs,
                                   const std::vector<GbkText>& protected_words)
    : replacements_(Replacements(pairs)),
      words_(BothDirections(pairs), /*fold_ascii_case=*/false),
      protected_(protected_words),
      breaker_(std::make_unique<Breaker>()) {}

CarefulExchanger::~CarefulExchanger() = default;
CarefulExchanger::CarefulExchanger(CarefulExchanger&&) noexcept = default;
CarefulExchanger& CarefulExchanger::operator=(CarefulExchanger&&) noexcept = default;

bool CarefulExchanger::Ready() const { return breaker_ && breaker_->words && breaker_->converter; }

GbkText CarefulExchanger::Apply(std::string_view text, ExchangeStats* stats,
                                std::vector<TextSpan>* written) const {
  if (stats) *stats = ExchangeStats{0, 0, CountArticleChars(text)};
  if (written) written->clear();
  if (!Ready() || words_.Empty()) return GbkText(text);

  UErrorCode status = U_ZERO_ERROR;
  const std::unique_ptr<icu::BreakIterator> words(breaker_->words->clone());
  UConverter* const converter = ucnv_clone(breaker_->converter, &status);
  if (!words || U_FAILURE(status)) {
    ucnv_close(converter);
    return GbkText(text);
  }

  GbkText out;
  out.reserve(text.size() + text.size() / 8);
  std::vector<TextSpan> places;
  std::vector<Candidate> candidates;
  std::vector<bool> boundary;
  std::vector<char16_t> utf16;
  std::vector<std::int32_t> offsets;
  for (const HtmlPiece& piece : SplitHtml(text)) {
    const std::string_view run = text.substr(piece.begin, piece.end - piece.begin);
    if (piece.kind != HtmlPiece::Kind::kText) {
      out.append(run);
      continue;
    }
    if (!protected_.Empty()) places = protected_.Places(run);
    candidates.clear();
    words_.ForEachMatch(run, [&](std::size_t begin, std::size_t end, std::size_t id) {
      if (places.empty() || !Overlaps(places, begin, end)) candidates.push_back({begin, end, id});
    });
    if (candidates.empty()) {
      out.append(run);
      continue;
    }
    MarkWordBoundaries(run, converter, *words, utf16, offsets, boundary);
    std::erase_if(candidates,
                  [&](const Candidate& c) { return !boundary[c.begin] || !boundary[c.end]; });
    // Leftmost first; for one place the longest first.
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& x, const Candidate& y) {
      return x.begin != y.begin ? x.begin < y.begin : x.end > y.end;
    });
    std::size_t copied = 0;
    for (const Candidate& c : candidates) {
      if (c.begin < copied) continue;
      const GbkText& replacement = replacements_[c.id];
      out.append(run.substr(copied, c.begin - copied));
      const std::size_t at = out.size();
      out.append(replacement);
      copied = c.end;
      if (replacement == run.substr(c.begin, c.end - c.begin)) continue;
      if (written) written->push_back({at, out.size()});
      if (stats) {
        ++stats->replacements;
        stats->changed_chars += CountArticleChars(run.substr(c.begin, c.end - c.begin));
      }
    }
    out.append(run.substr(copied));
  }
  ucnv_close(converter);
  return out;
}

GbkText ExchangeCareful(std::string_view text, const std::vector<SynonymPair>& pairs,
                        const std::vector<GbkText>& protected_words) {
  return CarefulExchanger(pairs, protected_words).Apply(text);
}

}  // namespace qinghe
