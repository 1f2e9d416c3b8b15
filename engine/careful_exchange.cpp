#include "careful_exchange.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/ucnv.h>
#include <unicode/utext.h>

#include <algorithm>
#include <cstdint>
#include <memory>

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

bool IsIdeographic(std::int32_t rule_status) {
  return rule_status >= UBRK_WORD_IDEO && rule_status < UBRK_WORD_IDEO_LIMIT;
}

// The word boundaries that ICU's word break iterator finds in one stretch of text, asked
// for place by place: the stretch is converted to UTF-16 once, and ICU segments only the
// parts of it around the places asked about (its cache makes asking in ascending order
// cheap). ICU splits Han text that its dictionary does not know into single characters,
// so a boundary between two one-character Han words says nothing and does not count.
class WordBoundaries {
 public:
  WordBoundaries(UConverter* converter, icu::BreakIterator& words)
      : converter_(converter), words_(words) {}

  // Starts on `run`. When it cannot be converted, no place of it is a boundary.
  void Reset(std::string_view run) {
    ready_ = false;
    // Every UTF-16 unit comes from at least one byte: code page 936 maps into the BMP,
    // and an invalid byte or pair becomes one U+FFFD.
    utf16_.resize(run.size() + 1);
    offsets_.resize(run.size() + 1);
    UErrorCode status = U_ZERO_ERROR;
    ucnv_resetToUnicode(converter_);
    UChar* target = utf16_.data();
    const char* source = run.data();
    ucnv_toUnicode(converter_, &target, utf16_.data() + utf16_.size(), &source,
                   run.data() + run.size(), offsets_.data(), true, &status);
    if (U_FAILURE(status)) return;
    length_ = static_cast<std::int32_t>(target - utf16_.data());
    // The first unit made from each byte; a converter may give -1 for a unit it made
    // without input, which no byte leads to.
    first_unit_.assign(run.size() + 1, -1);
    for (std::int32_t unit = length_ - 1; unit >= 0; --unit) {
      const std::int32_t byte = offsets_[static_cast<std::size_t>(unit)];
      if (byte >= 0) first_unit_[static_cast<std::size_t>(byte)] = unit;
    }
    first_unit_[run.size()] = length_;
    UText text = UTEXT_INITIALIZER;
    utext_openUChars(&text, utf16_.data(), length_, &status);
    words_.setText(&text, status);
    utext_close(&text);
    ready_ = U_SUCCESS(status);
  }

  // True when byte offset `at` of the run (or its end) is a word boundary that counts.
  bool At(std::size_t at) {
    if (!ready_) return false;
    std::int32_t unit = first_unit_[at];
    if (unit < 0) return false;
    if (unit == length_) return true;
    do {
      if (CountsAt(unit)) return true;
      ++unit;
    } while (unit < length_ &&
             offsets_[static_cast<std::size_t>(unit)] == static_cast<std::int32_t>(at));
    return false;
  }

 private:
  // True when UTF-16 offset `unit` (not the end) is a boundary that counts.
  bool CountsAt(std::int32_t unit) {
    if (unit == 0) return true;
    if (!words_.isBoundary(unit)) return false;
    const bool single_before =
        IsIdeographic(words_.getRuleStatus()) && words_.previous() == unit - 1;
    if (!single_before) return true;
    const std::int32_t next = words_.following(unit);
    return !(next == unit + 1 && IsIdeographic(words_.getRuleStatus()));
  }

  UConverter* converter_;
  icu::BreakIterator& words_;
  std::vector<char16_t> utf16_;
  std::vector<std::int32_t> offsets_;     // the byte each unit was made from
  std::vector<std::int32_t> first_unit_;  // by byte offset, or -1
  std::int32_t length_ = 0;
  bool ready_ = false;
};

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
                                std::vector<TextSpan>* written,
                                std::vector<TextSpan>* replaced) const {
  if (stats) *stats = ExchangeStats{0, 0, CountArticleChars(text)};
  if (written) written->clear();
  if (replaced) replaced->clear();
  if (!Ready() || words_.Empty()) return GbkText(text);

  UErrorCode status = U_ZERO_ERROR;
  const std::unique_ptr<icu::BreakIterator> words(breaker_->words->clone());
  // Closed on every way out, also when the event hook ends the work by an exception.
  const std::unique_ptr<UConverter, void (*)(UConverter*)> converter(
      ucnv_clone(breaker_->converter, &status), [](UConverter* c) { ucnv_close(c); });
  if (!words || U_FAILURE(status)) return GbkText(text);

  GbkText out;
  out.reserve(text.size() + text.size() / 8);
  std::vector<TextSpan> places;
  std::vector<Candidate> candidates;
  WordBoundaries boundaries(converter.get(), *words);
  for (const HtmlPiece& piece : SplitHtml(text)) {
    ProcessPendingEventsThrottled();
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
    boundaries.Reset(run);
    // Leftmost first; for one place the longest first. Only a candidate that the walk
    // reaches has its boundaries looked up.
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& x, const Candidate& y) {
      return x.begin != y.begin ? x.begin < y.begin : x.end > y.end;
    });
    std::size_t copied = 0;
    for (const Candidate& c : candidates) {
      ProcessPendingEventsThrottled();
      if (c.begin < copied || !boundaries.At(c.begin) || !boundaries.At(c.end)) continue;
      const GbkText& replacement = replacements_[c.id];
      out.append(run.substr(copied, c.begin - copied));
      const std::size_t at = out.size();
      out.append(replacement);
      copied = c.end;
      if (replacement == run.substr(c.begin, c.end - c.begin)) continue;
      if (written) written->push_back({at, out.size()});
      if (replaced) replaced->push_back({piece.begin + c.begin, piece.begin + c.end});
      if (stats) {
        ++stats->replacements;
        stats->changed_chars += CountArticleChars(run.substr(c.begin, c.end - c.begin));
      }
    }
    out.append(run.substr(copied));
  }
  return out;
}

GbkText ExchangeCareful(std::string_view text, const std::vector<SynonymPair>& pairs,
                        const std::vector<GbkText>& protected_words) {
  return CarefulExchanger(pairs, protected_words).Apply(text);
}

}  // namespace qinghe
