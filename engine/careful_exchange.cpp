#include "engine/careful_exchange.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "codepage/text_encoding.h"
#include "engine/html_pieces.h"

namespace qinghe {
namespace {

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

// ICU's word break iterator, made once. Each Apply works on its own clone, so that Apply may
// run on several threads.
struct CarefulExchanger::Breaker {
  std::unique_ptr<icu::BreakIterator> words;

  Breaker() {
    UErrorCode status = U_ZERO_ERROR;
    words.reset(icu::BreakIterator::createWordInstance(icu::Locale::getChinese(), status));
    if (U_FAILURE(status)) words.reset();
  }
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
  explicit WordBoundaries(icu::BreakIterator& words) : words_(words) {}

  // Starts on `run`. When ICU cannot take it, no place of it is a boundary.
  void Reset(std::string_view run) {
    ready_ = false;
    GbkToUtf16(run, utf16_);
    length_ = static_cast<std::int32_t>(utf16_.units.size());
    UErrorCode status = U_ZERO_ERROR;
    UText text = UTEXT_INITIALIZER;
    utext_openUChars(&text, utf16_.units.data(), length_, &status);
    words_.setText(&text, status);
    utext_close(&text);
    ready_ = U_SUCCESS(status);
  }

  // True when byte offset `at` of the run (or its end) is a word boundary that counts.
  bool At(std::size_t at) {
    if (!ready_) return false;
    const std::int32_t unit = utf16_.unit_of_byte[at];
    if (unit < 0) return false;
    return unit == length_ || CountsAt(unit);
  }

  // The word before byte offset `at` and the word after byte offset `end` (both
  // boundaries of the run), as ICU's iterator splits the run, in UTF-8; empty at the ends
  // of the run.
  std::pair<std::string, std::string> Neighbours(std::size_t at, std::size_t end) {
    std::pair<std::string, std::string> words;
    const std::int32_t begin_unit = ready_ ? utf16_.unit_of_byte[at] : -1;
    const std::int32_t end_unit = ready_ ? utf16_.unit_of_byte[end] : -1;
    if (begin_unit < 0 || end_unit < 0) return words;
    if (begin_unit > 0) {
      const std::int32_t before = words_.preceding(begin_unit);
      if (before != icu::BreakIterator::DONE) {
        icu::UnicodeString(false, utf16_.units.data() + before, begin_unit - before)
            .toUTF8String(words.first);
      }
    }
    if (end_unit < length_) {
      const std::int32_t after = words_.following(end_unit);
      if (after != icu::BreakIterator::DONE) {
        icu::UnicodeString(false, utf16_.units.data() + end_unit, after - end_unit)
            .toUTF8String(words.second);
      }
    }
    return words;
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

  icu::BreakIterator& words_;
  Utf16Text utf16_;
  std::int32_t length_ = 0;
  bool ready_ = false;
};

}  // namespace

namespace {

// The UTF-8 form of code page 936 text as the word model reads it.
std::string ToUtf8(std::string_view text) {
  Utf16Text utf16;
  GbkToUtf16(text, utf16);
  std::string utf8;
  icu::UnicodeString(false, utf16.units.data(), static_cast<std::int32_t>(utf16.units.size()))
      .toUTF8String(utf8);
  return utf8;
}

// How much less usual (log10) than the original a candidate's place may read before the
// model vetoes it, and how close to the best candidate another counts as equally good.
constexpr float kVeto = 2.25F;
constexpr float kTie = 1.0F;

// The stretches of `text` between a quotation mark “ 「 『 《 and its closing mark ” 」 』 》
// (marks included), when the closing mark follows within kMaxQuoted bytes: titles and
// quoted names, which stay as written. Ascending and disjoint; an opening mark without its
// closing mark keeps nothing.
constexpr std::size_t kMaxQuoted = 160;

std::vector<TextSpan> QuotedStretches(std::string_view text) {
  static constexpr std::pair<std::string_view, std::string_view> kMarks[] = {
      {"\xA1\xB0", "\xA1\xB1"},  // “ ”
      {"\xA1\xB8", "\xA1\xB9"},  // 「 」
      {"\xA1\xBA", "\xA1\xBB"},  // 『 』
      {"\xA1\xB6", "\xA1\xB7"},  // 《 》
  };
  std::vector<TextSpan> stretches;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t length = std::max<std::size_t>(CharLengthAt(text, pos), 1);
    std::size_t end = pos + length;
    if (length == 2) {
      for (const auto& [open, close] : kMarks) {
        if (text.substr(pos, 2) != open) continue;
        for (std::size_t at = end; at < text.size() && at - pos <= kMaxQuoted;
             at += std::max<std::size_t>(CharLengthAt(text, at), 1)) {
          if (text.substr(at, 2) == close) {
            stretches.push_back({pos, at + 2});
            end = at + 2;
            break;
          }
        }
        break;
      }
    }
    pos = end;
  }
  return stretches;
}

// Whether `markup` is a start tag (or, with `end`, an end tag) of a link: "<a" or "</a" in
// either letter case, followed by white space, "/" or ">" (or the end of the text).
bool IsLinkTag(std::string_view markup, bool end) {
  const std::size_t name = end ? 2 : 1;
  if (markup.size() < name + 1 || markup[0] != '<' || (end && markup[1] != '/') ||
      (markup[name] != 'a' && markup[name] != 'A')) {
    return false;
  }
  if (markup.size() == name + 1) return true;
  const char next = markup[name + 1];
  return next == ' ' || next == '\t' || next == '\n' || next == '\r' || next == '\f' ||
         next == '/' || next == '>';
}

// Whether writing `word` in place of `original`, between `preceding` and `following`, puts a
// character twice in a row that was not twice there before (功能 + 能 for 可以, 下列 + 列表).
bool DoublesACharacter(std::string_view word, std::string_view original, std::string_view preceding,
                       std::string_view following) {
  const std::string_view first = word.substr(0, CharLengthAt(word, 0));
  if (first.size() == 2 && preceding.ends_with(first) && !original.starts_with(first)) {
    return true;
  }
  std::size_t last = 0;
  for (std::size_t at = 0; at < word.size();
       at += std::max<std::size_t>(CharLengthAt(word, at), 1)) {
    last = at;
  }
  const std::string_view end = word.substr(last);
  return end.size() == 2 && following.starts_with(end) && !original.ends_with(end);
}

bool IsSentenceEnd(std::string_view run, std::size_t pos) {
  const std::string_view c = run.substr(pos, 2);
  return c == "\xA1\xA3" || c == "\xA3\xA1" || c == "\xA3\xBF" || c == "\xA3\xBB";
}

}  // namespace

CarefulExchanger::CarefulExchanger(const std::vector<SynonymPair>& pairs,
                                   const std::vector<GbkText>& protected_words,
                                   const std::vector<CarefulRule>& rules,
                                   std::shared_ptr<const WordModel> model)
    : words_({}, /*fold_ascii_case=*/false),
      protected_(protected_words),
      breaker_(std::make_unique<Breaker>()),
      model_(std::move(model)) {
  std::unordered_map<std::string_view, std::size_t> ids;
  std::vector<GbkText> words;
  const auto entry = [&](const GbkText& word) -> Entry& {
    const auto [at, added] = ids.try_emplace(word, entries_.size());
    if (added) {
      entries_.emplace_back();
      words.push_back(word);
    }
    return entries_[at->second];
  };
  // `ids` views the words of `pairs` and `rules`, which outlive this constructor's work.
  for (const auto& [a, b] : pairs) {
    for (const auto& [word, partner] : {std::pair(&a, &b), std::pair(&b, &a)}) {
      if (word->empty()) continue;
      Entry& e = entry(*word);
      if (e.from_pair) continue;
      e.from_pair = true;
      e.choices.insert(e.choices.begin(), Choice{*partner, {}, -1});
    }
  }
  for (const CarefulRule& rule : rules) {
    Entry& e = entry(rule.word);
    if (rule.candidates.empty()) e.kept_term = true;
    e.vary = e.vary || rule.vary;
    const auto conditions = static_cast<std::int32_t>(conditions_.size());
    conditions_.push_back(rule.conditions);
    for (const GbkText& candidate : rule.candidates) {
      if (candidate != rule.word) e.choices.push_back({candidate, {}, conditions});
    }
  }
  if (model_) {
    for (std::size_t id = 0; id < entries_.size(); ++id) {
      entries_[id].utf8 = ToUtf8(words[id]);
      for (Choice& choice : entries_[id].choices) {
        choice.utf8 = ToUtf8(choice.word);
      }
    }
  }
  std::vector<std::string_view> views(words.begin(), words.end());
  words_ = WordAutomaton(views, /*fold_ascii_case=*/false);
}

CarefulExchanger::~CarefulExchanger() = default;
CarefulExchanger::CarefulExchanger(CarefulExchanger&&) noexcept = default;
CarefulExchanger& CarefulExchanger::operator=(CarefulExchanger&&) noexcept = default;

bool CarefulExchanger::Ready() const { return breaker_ && breaker_->words; }

GbkText CarefulExchanger::Apply(std::string_view text, ExchangeStats* stats,
                                std::vector<TextSpan>* written,
                                std::vector<TextSpan>* replaced) const {
  if (stats) *stats = ExchangeStats{0, 0, CountArticleChars(text)};
  if (written) written->clear();
  if (replaced) replaced->clear();
  if (!Ready() || words_.Empty()) return GbkText(text);

  const std::unique_ptr<icu::BreakIterator> words(breaker_->words->clone());
  if (!words) return GbkText(text);

  GbkText out;
  out.reserve(text.size() + text.size() / 8);
  std::vector<TextSpan> places;
  std::vector<Candidate> candidates;
  WordBoundaries boundaries(*words);
  // How often each word has had a choice made in this article, and the choices made in
  // the current sentence (word id, index into its choices; the word itself is -1).
  std::vector<std::uint32_t> turns(entries_.size(), 0);
  std::vector<std::pair<std::size_t, std::int32_t>> sentence;
  std::vector<std::int32_t> fitting;
  std::vector<float> scores;
  const std::vector<TextSpan> quoted = QuotedStretches(text);
  std::size_t quote = 0;  // the first quoted stretch that may reach the current piece
  bool in_link = false;   // between a link's start tag and its end tag
  for (const HtmlPiece& piece : SplitHtml(text)) {
    ProcessPendingEventsThrottled();
    const std::string_view run = text.substr(piece.begin, piece.end - piece.begin);
    if (piece.kind == HtmlPiece::Kind::kMarkup) {
      if (IsLinkTag(run, false)) in_link = true;
      if (IsLinkTag(run, true)) in_link = false;
    }
    if (piece.kind != HtmlPiece::Kind::kText || in_link) {
      out.append(run);
      continue;
    }
    places.clear();
    if (!protected_.Empty()) places = protected_.Places(run);
    bool kept_terms = false;  // places beyond the protected words, so a merge is needed
    for (; quote < quoted.size() && quoted[quote].end <= piece.begin; ++quote) {
    }
    for (std::size_t q = quote; q < quoted.size() && quoted[q].begin < piece.end; ++q) {
      places.push_back({std::max(quoted[q].begin, piece.begin) - piece.begin,
                        std::min(quoted[q].end, piece.end) - piece.begin});
      kept_terms = true;
    }
    candidates.clear();
    words_.ForEachMatch(run, [&](std::size_t begin, std::size_t end, std::size_t id) {
      if (entries_[id].kept_term) {
        places.push_back({begin, end});
        kept_terms = true;
      } else {
        candidates.push_back({begin, end, id});
      }
    });
    if (kept_terms) {
      // The places of protected words, quoted stretches and kept terms, merged into
      // disjoint ascending spans.
      std::sort(places.begin(), places.end(),
                [](const TextSpan& x, const TextSpan& y) { return x.begin < y.begin; });
      std::size_t merged = 0;
      for (const TextSpan& place : places) {
        if (merged > 0 && place.begin < places[merged - 1].end) {
          places[merged - 1].end = std::max(places[merged - 1].end, place.end);
        } else {
          places[merged++] = place;
        }
      }
      places.resize(merged);
    }
    if (!places.empty()) {
      std::erase_if(candidates,
                    [&](const Candidate& c) { return Overlaps(places, c.begin, c.end); });
    }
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
    std::size_t scanned = 0;        // sentence ends are looked for up to here
    std::size_t unmatched_end = 0;  // the end of the last word that did not stand whole
    for (const Candidate& c : candidates) {
      ProcessPendingEventsThrottled();
      // A word inside a longer word of the list that does not stand whole there is part of
      // that longer word (比如 in 比如说明), so it is not exchanged either.
      if (c.begin < copied || c.end <= unmatched_end) continue;
      for (; scanned < c.begin; scanned += std::max<std::size_t>(CharLengthAt(run, scanned), 1)) {
        if (IsSentenceEnd(run, scanned)) sentence.clear();
      }
      const auto same = std::find_if(sentence.begin(), sentence.end(),
                                     [&](const auto& made) { return made.first == c.id; });
      if (!boundaries.At(c.begin) || !boundaries.At(c.end)) {
        // ICU's segmentation of Han text is a guess, so a Han word that it does not find
        // whole here may still be the word: its other places in the sentence keep it too.
        // A match inside a longer ASCII word is another word.
        if (same == sentence.end() && static_cast<unsigned char>(run[c.begin]) >= 0x80) {
          sentence.emplace_back(c.id, -1);
        }
        unmatched_end = c.end;
        continue;
      }
      const Entry& entry = entries_[c.id];
      const std::string_view original = run.substr(c.begin, c.end - c.begin);
      fitting.clear();
      for (std::size_t i = 0; i < entry.choices.size(); ++i) {
        const std::int32_t conditions = entry.choices[i].conditions;
        if ((conditions < 0 || conditions_[static_cast<std::size_t>(conditions)].Hold(
                                   run.substr(0, c.begin), run.substr(c.end))) &&
            !DoublesACharacter(entry.choices[i].word, original, run.substr(0, c.begin),
                               run.substr(c.end))) {
          fitting.push_back(static_cast<std::int32_t>(i));
        }
      }
      if (model_ && !fitting.empty()) {
        const auto [before, after] = boundaries.Neighbours(c.begin, c.end);
        const auto score = [&](const std::string& word) {
          return model_->Score({before, word, after});
        };
        const float base = score(entry.utf8);
        scores.clear();
        float best = base - kVeto;
        for (const std::int32_t i : fitting) {
          scores.push_back(score(entry.choices[static_cast<std::size_t>(i)].utf8));
          best = std::max(best, scores.back());
        }
        std::size_t kept = 0;
        for (std::size_t k = 0; k < fitting.size(); ++k) {
          if (scores[k] >= base - kVeto && scores[k] >= best - kTie) fitting[kept++] = fitting[k];
        }
        fitting.resize(kept);
      }
      if (entry.vary && !fitting.empty()) fitting.push_back(-1);
      // Within a sentence a word follows its first place: kept when that was kept, and
      // kept when the first place's choice does not fit here.
      std::int32_t chosen = -1;
      if (same != sentence.end()) {
        if (std::find(fitting.begin(), fitting.end(), same->second) != fitting.end()) {
          chosen = same->second;
        }
      } else {
        if (!fitting.empty()) chosen = fitting[turns[c.id]++ % fitting.size()];
        sentence.emplace_back(c.id, chosen);
      }
      // A word without a fitting choice is kept whole, so no shorter word inside it changes.
      const std::string_view replacement =
          chosen < 0 ? original
                     : std::string_view(entry.choices[static_cast<std::size_t>(chosen)].word);
      out.append(run.substr(copied, c.begin - copied));
      const std::size_t at = out.size();
      out.append(replacement);
      copied = c.end;
      if (replacement == original) continue;
      if (written) written->push_back({at, out.size()});
      if (replaced) replaced->push_back({piece.begin + c.begin, piece.begin + c.end});
      if (stats) {
        ++stats->replacements;
        stats->changed_chars += CountArticleChars(original);
      }
    }
    out.append(run.substr(copied));
  }
  return out;
}

GbkText ExchangeCareful(std::string_view text, const std::vector<SynonymPair>& pairs,
                        const std::vector<GbkText>& protected_words,
                        const std::vector<CarefulRule>& rules) {
  return CarefulExchanger(pairs, protected_words, rules).Apply(text);
}

}  // namespace qinghe
