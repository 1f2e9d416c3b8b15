#include "engine/exchange_stats.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/gbk_text.h"
#include "engine/html_pieces.h"

namespace qinghe {
namespace {

constexpr std::size_t kReach = 32;  // characters skipped at most on each side to resync

bool IsAsciiSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The characters of `text` by the character walk, a final lone lead byte as one more.
struct CharInfo {
  std::uint16_t code;  // the character's bytes: one byte as is, two as lead << 8 | trail
  bool in_text;        // inside a text piece or a character reference
  bool counted;        // a character of article text
  std::size_t offset;  // of its first byte
};

std::vector<CharInfo> Characters(std::string_view html) {
  std::vector<CharInfo> chars;
  chars.reserve(html.size());
  for (const HtmlPiece& piece : SplitHtml(html)) {
    const bool text = piece.kind == HtmlPiece::Kind::kText;
    const bool reference = piece.kind == HtmlPiece::Kind::kReference;
    for (std::size_t pos = piece.begin; pos < piece.end;) {
      const auto first = static_cast<unsigned char>(html[pos]);
      const std::size_t length = std::max<std::size_t>(CharLengthAt(html, pos), 1);
      const auto code = static_cast<std::uint16_t>(
          length == 2 ? first << 8 | static_cast<unsigned char>(html[pos + 1]) : first);
      const bool counted = (text && !IsAsciiSpace(html[pos])) || (reference && pos == piece.begin);
      chars.push_back({code, text || reference, counted, pos});
      pos += length;
    }
  }
  return chars;
}

}  // namespace

double ExchangeStats::ChangedShare() const {
  return text_chars == 0 ? 0.0
                         : static_cast<double>(changed_chars) / static_cast<double>(text_chars);
}

std::size_t CountArticleChars(std::string_view html) {
  const std::vector<CharInfo> chars = Characters(html);
  return static_cast<std::size_t>(
      std::count_if(chars.begin(), chars.end(), [](const CharInfo& c) { return c.counted; }));
}

namespace {

// Walks `old_chars` and `new_chars` together as CompareExchange describes and calls
// `on_stretch(begin, end, begin_after, end_after)` for each changed stretch: characters
// [begin, end) of the old text became [begin_after, end_after) of the new one.
template <typename OnStretch>
void WalkChanges(const std::vector<CharInfo>& old_chars, const std::vector<CharInfo>& new_chars,
                 OnStretch on_stretch) {
  const std::size_t old_size = old_chars.size(), new_size = new_chars.size();
  // True when two characters in a row agree from (i, j), or both texts end on the way.
  const auto agree = [&](std::size_t i, std::size_t j) {
    for (std::size_t k = 0; k < 2; ++k, ++i, ++j) {
      if (i == old_size && j == new_size) return true;
      if (i == old_size || j == new_size || old_chars[i].code != new_chars[j].code) return false;
    }
    return true;
  };
  // The changed stretch being gathered: [begin, i) of the old text and [begin_after, j) of
  // the new one, and whether it is empty in both (then nothing is pending).
  std::size_t begin = 0, begin_after = 0;
  bool pending = false;
  std::size_t i = 0, j = 0;
  while (i < old_size || j < new_size) {
    ProcessPendingEventsThrottled();
    if (i < old_size && j < new_size && old_chars[i].code == new_chars[j].code) {
      if (pending) on_stretch(begin, i, begin_after, j);
      pending = false;
      ++i;
      ++j;
      continue;
    }
    std::size_t next_i = std::min(i + 1, old_size), next_j = std::min(j + 1, new_size);
    bool found = false;
    for (std::size_t skipped = 1; skipped <= 2 * kReach && !found; ++skipped) {
      for (std::size_t di = skipped > kReach ? skipped - kReach : 0;
           di <= std::min(skipped, kReach) && !found; ++di) {
        const std::size_t ri = i + di, rj = j + (skipped - di);
        if (ri <= old_size && rj <= new_size && agree(ri, rj)) {
          next_i = ri;
          next_j = rj;
          found = true;
        }
      }
    }
    if (!pending) {
      begin = i;
      begin_after = j;
    }
    pending = true;
    i = next_i;
    j = next_j;
  }
  if (pending) on_stretch(begin, i, begin_after, j);
}

}  // namespace

ExchangeStats CompareExchange(std::string_view before, std::string_view after,
                              std::vector<TextSpan>* changed_places,
                              std::vector<TextSpan>* original_places) {
  if (changed_places) changed_places->clear();
  if (original_places) original_places->clear();
  const std::vector<CharInfo> old_chars = Characters(before);
  const std::vector<CharInfo> new_chars = Characters(after);
  const std::size_t old_size = old_chars.size(), new_size = new_chars.size();
  const auto offset_after = [&](std::size_t j) {
    return j < new_size ? new_chars[j].offset : after.size();
  };
  const auto offset_before = [&](std::size_t i) {
    return i < old_size ? old_chars[i].offset : before.size();
  };
  ExchangeStats stats;
  for (const CharInfo& c : old_chars) stats.text_chars += c.counted ? 1 : 0;
  WalkChanges(
      old_chars, new_chars,
      [&](std::size_t begin, std::size_t end, std::size_t begin_after, std::size_t end_after) {
        std::size_t changed = 0;
        for (std::size_t k = begin; k < end; ++k) changed += old_chars[k].counted ? 1 : 0;
        const bool inserted_in_text =
            begin == end && ((begin < old_size && old_chars[begin].in_text) ||
                             (begin > 0 && old_chars[begin - 1].in_text));
        if (changed > 0 || inserted_in_text) {
          ++stats.replacements;
          if (changed_places && begin_after < end_after) {
            changed_places->push_back({offset_after(begin_after), offset_after(end_after)});
            if (original_places) {
              original_places->push_back({offset_before(begin), offset_before(end)});
            }
          }
        }
        stats.changed_chars += changed;
      });
  return stats;
}

std::vector<ChangedStretch> ChangedStretches(std::string_view before, std::string_view after) {
  const std::vector<CharInfo> old_chars = Characters(before);
  const std::vector<CharInfo> new_chars = Characters(after);
  const auto offset = [](const std::vector<CharInfo>& chars, std::string_view text, std::size_t k) {
    return k < chars.size() ? chars[k].offset : text.size();
  };
  std::vector<ChangedStretch> stretches;
  WalkChanges(
      old_chars, new_chars,
      [&](std::size_t begin, std::size_t end, std::size_t begin_after, std::size_t end_after) {
        stretches.push_back(
            {{offset(old_chars, before, begin), offset(old_chars, before, end)},
             {offset(new_chars, after, begin_after), offset(new_chars, after, end_after)}});
      });
  return stretches;
}

}  // namespace qinghe
