// The careful mode's word rules (table "jz"): where a word of the article may be exchanged,
// for what, and which longer terms are kept whole. The normal mode never reads them.
#pragma once

#include <string_view>
#include <vector>

#include "base/gbk_text.h"
#include "base/status.h"

namespace qinghe {

// Conditions on the text around one place of a word, each a list of alternatives: the text
// before the word must end with one of `after` (when given) and with none of `not_after`;
// the text after it must begin with one of `before` (when given) and with none of
// `not_before`; with `not_first`, some text other than white space must stand before the
// word (a word that opens its stretch, such as a heading's first word, does not qualify).
// Only the text of the same stretch between two pieces of markup counts.
struct PlaceConditions {
  std::vector<GbkText> after, not_after, before, not_before;
  bool not_first = false;

  bool Hold(std::string_view preceding, std::string_view following) const;
};

// One rule: `word` may become any of `candidates` where `conditions` hold (one direction
// only); with `vary` keeping the word is one of the choices, so an article keeps some of
// its places. A rule without candidates is a term kept whole: no exchange touches it.
struct CarefulRule {
  GbkText word;
  std::vector<GbkText> candidates;
  PlaceConditions conditions;
  bool vary = false;
};

// The rule of one stored row: `candidates` separated by '|' (empty for a kept term), and
// `conditions` as space-separated items "after=A|B", "not-after=…", "before=…",
// "not-before=…", "not-first" and "vary". The error names the item that cannot be read.
Result<CarefulRule> ParseCarefulRule(GbkText word, std::string_view candidates,
                                     std::string_view conditions);

}  // namespace qinghe
