/*
 * Reads the stored form of one careful-mode word rule into a CarefulRule and tests its place
 * conditions against the text around a word. SplitAlternatives cuts a '|'-separated list, and
 * ParseCarefulRule uses it both for the candidates and for each condition's value. Hold then
 * checks the resulting lists with suffix tests on the text before the word and prefix tests on the
 * text after it.
 */
#include "engine/careful_rules.h"

#include <algorithm>

namespace qinghe {
namespace {

// Empty pieces are dropped, so "a||b" gives a and b: bar at 1 yields "a", then "|b" yields an
// empty part that is skipped, then find returns npos and the whole remaining "b" is taken and
// removed, which ends the loop.
std::vector<GbkText> SplitAlternatives(std::string_view text) {
  std::vector<GbkText> parts;
  while (!text.empty()) {
    const std::size_t bar = text.find('|');
    const std::string_view part = text.substr(0, bar);
    if (!part.empty()) parts.emplace_back(part);
    text.remove_prefix(bar == std::string_view::npos ? text.size() : bar + 1);
  }
  return parts;
}

bool EndsWithAny(std::string_view text, const std::vector<GbkText>& endings) {
  return std::any_of(endings.begin(), endings.end(),
                     [&](const GbkText& e) { return text.ends_with(e); });
}

bool StartsWithAny(std::string_view text, const std::vector<GbkText>& starts) {
  return std::any_of(starts.begin(), starts.end(),
                     [&](const GbkText& s) { return text.starts_with(s); });
}

bool IsBlank(std::string_view text) {
  return text.find_first_not_of(" \t\r\n\f") == std::string_view::npos;
}

}  // namespace

// An empty `after` or `before` accepts any neighbour. An empty `not_after` or `not_before` forbids
// nothing, because any_of over no alternatives is false.
bool PlaceConditions::Hold(std::string_view preceding, std::string_view following) const {
  return !(not_first && IsBlank(preceding)) && (after.empty() || EndsWithAny(preceding, after)) &&
         !EndsWithAny(preceding, not_after) &&
         (before.empty() || StartsWithAny(following, before)) &&
         !StartsWithAny(following, not_before);
}

Result<CarefulRule> ParseCarefulRule(GbkText word, std::string_view candidates,
                                     std::string_view conditions) {
  CarefulRule rule;
  rule.word = std::move(word);
  if (rule.word.empty()) return Status(ErrorCode::kInvalid, "a rule without a word");
  rule.candidates = SplitAlternatives(candidates);
  // Items are cut at single spaces, so two spaces in a row leave an empty item that is skipped;
  // "before=他  vary" still reads as two items.
  while (!conditions.empty()) {
    const std::size_t space = conditions.find(' ');
    const std::string_view item = conditions.substr(0, space);
    conditions.remove_prefix(space == std::string_view::npos ? conditions.size() : space + 1);
    if (item.empty()) continue;
    if (item == "vary") {
      rule.vary = true;
      continue;
    }
    if (item == "not-first") {
      rule.conditions.not_first = true;
      continue;
    }
    // Flags are matched only as whole items, so "varied" or a bare "after" reaches this point and
    // fails below.
    const std::size_t equals = item.find('=');
    const std::string_view key = item.substr(0, equals);
    std::vector<GbkText>* list = key == "after"        ? &rule.conditions.after
                                 : key == "not-after"  ? &rule.conditions.not_after
                                 : key == "before"     ? &rule.conditions.before
                                 : key == "not-before" ? &rule.conditions.not_before
                                                       : nullptr;
    // An empty value such as "not-after=" is refused as well as an unknown key or a missing '='.
    if (list == nullptr || equals == std::string_view::npos || equals + 1 == item.size()) {
      return Status(ErrorCode::kInvalid, "unknown condition '" + std::string(item) + "'");
    }
    std::vector<GbkText> alternatives = SplitAlternatives(item.substr(equals + 1));
    // A key given twice appends, so "after=A after=B" accepts either ending.
    list->insert(list->end(), alternatives.begin(), alternatives.end());
  }
  return rule;
}

}  // namespace qinghe
