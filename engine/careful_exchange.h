// The careful synonym exchange (精准模式): exchanges whole words of the article's text
// only, in one pass, leaving markup and protected words alone; and the statistics of an
// exchange ("替换 123 处 · 改动 8.2%").
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/gbk_text.h"
#include "engine/careful_rules.h"
#include "engine/exchange_stats.h"
#include "engine/protected_words.h"
#include "engine/synonyms.h"
#include "engine/word_automaton.h"
#include "engine/word_model.h"

namespace qinghe {

// A synonym exchange over a word list, built once and applied to any number of articles.
//
// - Only article text changes: tags with their attribute values, comments, script and
//   style elements and character references are copied as they are (see SplitHtml). A
//   word matches only within one stretch of text between two pieces of markup.
// - Both directions: a of a pair is exchanged for b and b for a. When a word appears in
//   several pairs (as a or as b), the first such pair in list order decides what it
//   becomes.
// - Rules (careful_rules.h) add candidates for a word in one direction, each under the
//   conditions of its rule; a place takes only candidates whose conditions hold there, and
//   a word none of whose candidates fits is kept whole. A candidate that would put a
//   character twice in a row (功能 + 能, 下列 + 列表) does not fit. A kept term (a rule without
//   candidates) is a place that no exchange may overlap, like a protected word.
// - One voice: among the candidates that fit a place equally well the choice goes round
//   the article (the word itself among them when its rule says "vary"), and a word that
//   occurs again in the same sentence (up to 。！？；) gets the same choice; a place of a Han
//   word where it does not stand whole counts as a place where it was kept.
// - With a word model, each candidate's place is scored with the words before and after it
//   (as ICU finds them): a candidate that reads much less usual than the original there is
//   not taken, and only candidates close to the best score count as equally good.
// - One pass, left to right: at each place the longest word of the list that may match
//   there wins and the walk goes on after it; a written word is never looked at again, so
//   nothing chains (美丽 → 漂亮 does not go on to 漂亮 → 好看).
// - Whole words: a match must begin and end on a word boundary that ICU's word break
//   iterator for Chinese finds in that stretch of text.
// - Exact bytes: ASCII letters match only in the list's own letter case.
// - A match that overlaps a protected place (ProtectedWords::Places of the stretch, ASCII
//   case ignored) is not made.
// - The text of a link (between <a …> and </a>) names what it links to and is kept, as
//   the link pass keeps it.
// - Nothing between quotation marks “” 「」 『』 《》 (a title or a quoted name, up to 80
//   characters, also across markup) is exchanged.
class CarefulExchanger {
 public:
  CarefulExchanger(const std::vector<SynonymPair>& pairs,
                   const std::vector<GbkText>& protected_words,
                   const std::vector<CarefulRule>& rules = {},
                   std::shared_ptr<const WordModel> model = nullptr);
  ~CarefulExchanger();
  CarefulExchanger(CarefulExchanger&&) noexcept;
  CarefulExchanger& operator=(CarefulExchanger&&) noexcept;

  // False when ICU's word break iterator could not be made (missing ICU data), and after a
  // move; Apply then returns the text unchanged with zero
  // replacements.
  bool Ready() const;

  // The exchanged text; fills `stats` when given, and `written` with the places of the
  // result where a word differing from the one it replaced was written (ascending), and
  // `replaced` with the places in `text` of the words they replaced, one for each. Lets
  // the user interface handle its events now and then (ProcessPendingEventsThrottled).
  // Safe to call from several threads.
  GbkText Apply(std::string_view text, ExchangeStats* stats = nullptr,
                std::vector<TextSpan>* written = nullptr,
                std::vector<TextSpan>* replaced = nullptr) const;

 private:
  struct Breaker;
  // What a word may become: `word` where the conditions with index `conditions` hold (-1:
  // everywhere); `utf8` is the word for the model.
  struct Choice {
    GbkText word;
    std::string utf8;
    std::int32_t conditions = -1;
  };
  // By word id: the choices of the word, or a term kept whole. `from_pair`: a pair gave
  // the first choice.
  struct Entry {
    std::vector<Choice> choices;
    std::string utf8;  // the word itself, for the model
    bool kept_term = false;
    bool vary = false;
    bool from_pair = false;
  };

  std::vector<Entry> entries_;
  std::vector<PlaceConditions> conditions_;
  WordAutomaton words_;
  ProtectedWords protected_;
  std::unique_ptr<Breaker> breaker_;
  std::shared_ptr<const WordModel> model_;
};

// CarefulExchanger(pairs, protected_words).Apply(text), for a single article.
GbkText ExchangeCareful(std::string_view text, const std::vector<SynonymPair>& pairs,
                        const std::vector<GbkText>& protected_words = {},
                        const std::vector<CarefulRule>& rules = {});

}  // namespace qinghe
