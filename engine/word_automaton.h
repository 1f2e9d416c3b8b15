// A multi-word matcher over code page 936 text: an Aho–Corasick automaton whose symbols
// are the characters of the text, so that one walk finds every occurrence of every word
// whatever the number of words, and an occurrence always starts and ends on a character
// boundary.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/gbk_text.h"

namespace qinghe {

// A stretch [begin, end) of byte offsets.
struct TextSpan {
  std::size_t begin = 0;
  std::size_t end = 0;
};

class WordAutomaton {
 public:
  // Word i of `words` gets the id i. Empty words, and words whose character walk does not
  // end at their end (a final lone lead byte), can never match and are left out. When a
  // word occurs more than once the lowest id is kept. With `fold_ascii_case` single-byte
  // ASCII letters match either case; the bytes of double-byte characters are exact.
  WordAutomaton(const std::vector<std::string_view>& words, bool fold_ascii_case);

  // True when no word can match.
  bool Empty() const { return nodes_.size() == 1; }

  // Calls on_match(begin, end, id) for every occurrence of every word in `text`, in
  // ascending order of `end`, and for one `end` longest word first. The walk stops at a
  // final lone lead byte, which no occurrence includes.
  template <class OnMatch>
  void ForEachMatch(std::string_view text, OnMatch&& on_match) const;

 private:
  // The trie's nodes are numbered level by level, and the children of a node are
  // consecutive, in ascending order of their symbols: a look-up below the root is a binary
  // search in a short run of `symbols_`, and building needs no hash table.
  struct Node {
    std::int32_t fail = 0;         // the node of the longest proper suffix that is a prefix
    std::int32_t output = -1;      // the nearest node on the fail chain that ends a word
    std::int32_t word = -1;        // the id of the word ending here, or -1
    std::int32_t first_child = 0;  // the children are first_child .. first_child + children - 1
    std::int32_t children = 0;
  };
  static constexpr std::int32_t kRoot = 0;
  static constexpr std::int32_t kNone = -1;

  std::uint16_t Symbol(std::string_view text, std::size_t pos, std::size_t length) const;
  std::int32_t Child(std::int32_t node, std::uint16_t symbol) const;
  std::int32_t Step(std::int32_t node, std::uint16_t symbol) const;

  bool fold_;
  std::vector<Node> nodes_;
  std::vector<std::uint16_t> symbols_;       // by node: the symbol on the edge into it
  std::vector<std::int32_t> root_children_;  // indexed by symbol
  std::vector<std::size_t> word_bytes_;      // byte length of each word, by id
};

inline std::uint16_t WordAutomaton::Symbol(std::string_view text, std::size_t pos,
                                           std::size_t length) const {
  const auto first = static_cast<unsigned char>(text[pos]);
  if (length == 2) {
    return static_cast<std::uint16_t>(first << 8 | static_cast<unsigned char>(text[pos + 1]));
  }
  if (fold_ && first >= 'A' && first <= 'Z') return static_cast<std::uint16_t>(first + 32);
  return first;
}

inline std::int32_t WordAutomaton::Child(std::int32_t node, std::uint16_t symbol) const {
  if (node == kRoot) return root_children_[symbol];
  const Node& here = nodes_[static_cast<std::size_t>(node)];
  const auto first = symbols_.begin() + here.first_child;
  const auto last = first + here.children;
  const auto found = std::lower_bound(first, last, symbol);
  return found != last && *found == symbol
             ? here.first_child + static_cast<std::int32_t>(found - first)
             : kNone;
}

inline std::int32_t WordAutomaton::Step(std::int32_t node, std::uint16_t symbol) const {
  for (;;) {
    const std::int32_t next = Child(node, symbol);
    if (next != kNone) return next;
    if (node == kRoot) return kRoot;
    node = nodes_[static_cast<std::size_t>(node)].fail;
  }
}

template <class OnMatch>
void WordAutomaton::ForEachMatch(std::string_view text, OnMatch&& on_match) const {
  if (Empty()) return;
  std::int32_t node = kRoot;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t length = CharLengthAt(text, pos);
    if (length == 0) break;
    node = Step(node, Symbol(text, pos, length));
    pos += length;
    const Node& here = nodes_[static_cast<std::size_t>(node)];
    for (std::int32_t hit = here.word != -1 ? node : here.output; hit != kNone;
         hit = nodes_[static_cast<std::size_t>(hit)].output) {
      const auto id = nodes_[static_cast<std::size_t>(hit)].word;
      on_match(pos - word_bytes_[static_cast<std::size_t>(id)], pos, static_cast<std::size_t>(id));
    }
  }
}

}  // namespace qinghe
