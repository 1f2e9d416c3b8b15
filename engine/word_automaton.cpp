#include "word_automaton.h"

namespace qinghe {

WordAutomaton::WordAutomaton(const std::vector<std::string_view>& words, bool fold_ascii_case)
    : fold_(fold_ascii_case),
      nodes_(1),
      root_children_(std::size_t{1} << 16, kNone),
      word_bytes_(words.size()) {
  // Every edge below the root is a character of some word: at most half the slots fill.
  std::size_t characters = 0;
  for (const std::string_view word : words) characters += word.size();
  edge_shift_ = 63;
  while ((std::size_t{1} << (64 - edge_shift_)) < 2 * characters + 2) --edge_shift_;
  edges_.resize(std::size_t{1} << (64 - edge_shift_));
  // The trie, remembering how each node was reached.
  std::vector<std::int32_t> parent{kNone};
  std::vector<std::uint16_t> symbol_in{0};
  std::vector<std::uint32_t> depth{0};
  std::vector<std::uint16_t> symbols;
  for (std::size_t id = 0; id < words.size(); ++id) {
    const std::string_view word = words[id];
    word_bytes_[id] = word.size();
    symbols.clear();
    bool walks_to_end = !word.empty();
    for (std::size_t pos = 0; pos < word.size() && walks_to_end;) {
      const std::size_t length = CharLengthAt(word, pos);
      walks_to_end = length != 0;
      if (walks_to_end) symbols.push_back(Symbol(word, pos, length));
      pos += length;
    }
    if (!walks_to_end) continue;
    std::int32_t node = kRoot;
    for (const std::uint16_t symbol : symbols) {
      std::int32_t child = Child(node, symbol);
      if (child == kNone) {
        child = static_cast<std::int32_t>(nodes_.size());
        nodes_.emplace_back();
        parent.push_back(node);
        symbol_in.push_back(symbol);
        depth.push_back(depth[static_cast<std::size_t>(node)] + 1);
        AddEdge(node, symbol, child);
      }
      node = child;
    }
    Node& end = nodes_[static_cast<std::size_t>(node)];
    if (end.word == kNone) end.word = static_cast<std::int32_t>(id);
  }

  // Fail and output links, shallower nodes first (a counting sort by depth).
  std::vector<std::size_t> first_of_depth;
  for (const std::uint32_t d : depth) {
    if (d + 2 > first_of_depth.size()) first_of_depth.resize(d + 2, 0);
    ++first_of_depth[d + 1];
  }
  for (std::size_t d = 1; d < first_of_depth.size(); ++d)
    first_of_depth[d] += first_of_depth[d - 1];
  std::vector<std::int32_t> by_depth(nodes_.size());
  for (std::size_t node = 0; node < nodes_.size(); ++node)
    by_depth[first_of_depth[depth[node]]++] = static_cast<std::int32_t>(node);
  for (const std::int32_t node : by_depth) {
    const std::int32_t up = parent[static_cast<std::size_t>(node)];
    if (up == kNone) continue;
    Node& here = nodes_[static_cast<std::size_t>(node)];
    here.fail = up == kRoot ? kRoot
                            : Step(nodes_[static_cast<std::size_t>(up)].fail,
                                   symbol_in[static_cast<std::size_t>(node)]);
    const Node& fail = nodes_[static_cast<std::size_t>(here.fail)];
    here.output = fail.word != kNone ? here.fail : fail.output;
  }
}

void WordAutomaton::AddEdge(std::int32_t node, std::uint16_t symbol, std::int32_t child) {
  if (node == kRoot) {
    root_children_[symbol] = child;
    return;
  }
  const std::size_t mask = edges_.size() - 1;
  std::size_t slot = SlotOf(node, symbol);
  while (edges_[slot].node != kRoot) slot = (slot + 1) & mask;
  edges_[slot] = {node, symbol, child};
}

}  // namespace qinghe
