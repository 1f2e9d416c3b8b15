/*
 * Finds protected words in a text and runs a synonym stage around them. ProtectedWords wraps a
 * word automaton that ignores ASCII letter case. Places merges its matches into disjoint spans.
 * ExchangeProtected swaps each span, and each stray placeholder byte, for one placeholder, runs
 * the stage on that text, then puts the spans back in the order the placeholders come back.
 */
#include "engine/protected_words.h"

#include <algorithm>

namespace qinghe {
namespace {

std::vector<std::string_view> Views(const std::vector<GbkText>& words) {
  return {words.begin(), words.end()};
}

}  // namespace

ProtectedWords::ProtectedWords(const std::vector<GbkText>& words)
    : automaton_(Views(words), /*fold_ascii_case=*/true) {}

std::vector<TextSpan> ProtectedWords::Places(std::string_view text) const {
  std::vector<TextSpan> places;
  // Matches come in ascending order of their end, so a new one can only reach back over
  // the places at the back.
  automaton_.ForEachMatch(text, [&places](std::size_t begin, std::size_t end, std::size_t) {
    // Merge while the new match overlaps or touches the last place: with words b, c and abcd in
    // abcd, b [1,2) and c [2,3) merge to [1,3), then abcd [0,4) swallows that, giving [0,4).
    while (!places.empty() && begin <= places.back().end) {
      begin = std::min(begin, places.back().begin);
      places.pop_back();
    }
    places.push_back({begin, end});
  });
  return places;
}

GbkText ExchangeProtected(std::string_view text, const ProtectedWords& protected_words,
                          const std::function<GbkText(std::string_view)>& stage) {
  const std::vector<TextSpan> places = protected_words.Places(text);
  // Every place, and every placeholder byte outside the places, becomes one placeholder.
  std::vector<TextSpan> held;
  held.reserve(places.size());
  auto place = places.begin();
  for (std::size_t pos = text.find(kProtectedPlaceholder); pos != std::string_view::npos;
       pos = text.find(kProtectedPlaceholder, pos + 1)) {
    while (place != places.end() && place->end <= pos) held.push_back(*place++);
    // A placeholder byte inside a place is covered by that place; one outside all places becomes a
    // one-byte span, so `held` stays ascending and disjoint.
    if (place == places.end() || pos < place->begin) held.push_back({pos, pos + 1});
  }
  held.insert(held.end(), place, places.end());
  if (held.empty()) return stage(text);

  GbkText holding;
  holding.reserve(text.size());
  std::size_t copied = 0;
  for (const TextSpan& span : held) {
    holding.append(text.substr(copied, span.begin - copied));
    holding.push_back(kProtectedPlaceholder);
    copied = span.end;
  }
  holding.append(text.substr(copied));

  const GbkText exchanged = stage(holding);
  // The stage added or lost placeholders, so they can no longer be paired with the spans in
  // `held`; the untouched text is returned instead.
  if (static_cast<std::size_t>(
          std::count(exchanged.begin(), exchanged.end(), kProtectedPlaceholder)) != held.size()) {
    return GbkText(text);
  }
  GbkText out;
  out.reserve(exchanged.size() + text.size() - holding.size());
  copied = 0;
  for (const TextSpan& span : held) {
    const std::size_t pos = exchanged.find(kProtectedPlaceholder, copied);
    out.append(exchanged, copied, pos - copied);
    out.append(text.substr(span.begin, span.end - span.begin));
    copied = pos + 1;
  }
  out.append(exchanged, copied);
  return out;
}

}  // namespace qinghe
