#include "engine/word_automaton.h"

#include <utility>

namespace qinghe {

WordAutomaton::WordAutomaton(const std::vector<std::string_view>& words, bool fold_ascii_case)
    : fold_(fold_ascii_case),
      nodes_(1),
      symbols_(1, 0),
      root_children_(std::size_t{1} << 16, kNone),
      word_bytes_(words.size()) {
  // The words that walk to their end, each with its symbols and the node it has reached.
  struct Item {
    std::uint32_t id;
    std::int32_t reached;
    std::uint32_t first_symbol;
    std::uint32_t length;
  };
  std::size_t bytes = 0;
  for (const std::string_view word : words) bytes += word.size();
  std::vector<std::uint16_t> symbols;
  symbols.reserve(bytes);
  std::vector<Item> order;
  order.reserve(words.size());
  for (std::size_t id = 0; id < words.size(); ++id) {
    const std::string_view word = words[id];
    word_bytes_[id] = word.size();
    const std::size_t start = symbols.size();
    bool walks_to_end = !word.empty();
    for (std::size_t pos = 0; pos < word.size() && walks_to_end;) {
      const std::size_t length = CharLengthAt(word, pos);
      walks_to_end = length != 0;
      if (walks_to_end) symbols.push_back(Symbol(word, pos, length));
      pos += length;
    }
    if (!walks_to_end) {
      symbols.resize(start);
      continue;
    }
    order.push_back({static_cast<std::uint32_t>(id), kRoot, static_cast<std::uint32_t>(start),
                     static_cast<std::uint32_t>(symbols.size() - start)});
  }

  // The trie, one level at a time. `order` keeps the words grouped by the node they have
  // reached (in ascending order of nodes), so sorting each group by the next symbol gives
  // the children of every node consecutively and in order.
  // A node per symbol at most.
  nodes_.reserve(symbols.size() + 1);
  symbols_.reserve(symbols.size() + 1);
  std::vector<std::int32_t> parent{kNone};
  parent.reserve(symbols.size() + 1);
  std::vector<Item> by_symbol;
  for (std::size_t level = 0; !order.empty(); ++level) {
    const auto symbol_of = [&](const Item& item) { return symbols[item.first_symbol + level]; };
    if (level == 0) {  // one group: a counting sort by the first symbol
      std::vector<std::uint32_t> count(std::size_t{1} << 16, 0);
      for (const Item& item : order) ++count[symbol_of(item)];
      std::uint32_t sum = 0;
      for (std::uint32_t& c : count) sum += std::exchange(c, sum);
      by_symbol.resize(order.size());
      for (const Item& item : order) by_symbol[count[symbol_of(item)]++] = item;
      order.swap(by_symbol);
    } else {
      for (auto begin = order.begin(); begin != order.end();) {
        auto end = begin + 1;
        while (end != order.end() && end->reached == begin->reached) ++end;
        std::sort(begin, end,
                  [&](const Item& x, const Item& y) { return symbol_of(x) < symbol_of(y); });
        begin = end;
      }
    }
    std::int32_t last_parent = kNone;
    std::uint16_t last_symbol = 0;
    std::size_t kept = 0;
    for (Item item : order) {
      const std::uint16_t symbol = symbol_of(item);
      if (item.reached != last_parent || symbol != last_symbol) {
        const auto child = static_cast<std::int32_t>(nodes_.size());
        nodes_.emplace_back();
        symbols_.push_back(symbol);
        parent.push_back(item.reached);
        Node& above = nodes_[static_cast<std::size_t>(item.reached)];
        if (item.reached == kRoot) {
          root_children_[symbol] = child;
        } else if (above.children++ == 0) {
          above.first_child = child;
        }
        last_parent = item.reached;
        last_symbol = symbol;
      }
      item.reached = static_cast<std::int32_t>(nodes_.size() - 1);
      if (item.length == level + 1) {
        std::int32_t& word = nodes_.back().word;
        const auto id = static_cast<std::int32_t>(item.id);
        if (word == kNone || word > id) word = id;
      } else {
        order[kept++] = item;
      }
    }
    order.resize(kept);
  }

  // Fail and output links; the numbering already puts shallower nodes first.
  for (std::size_t node = 1; node < nodes_.size(); ++node) {
    const std::int32_t up = parent[node];
    Node& here = nodes_[node];
    here.fail =
        up == kRoot ? kRoot : Step(nodes_[static_cast<std::size_t>(up)].fail, symbols_[node]);
    const Node& fail = nodes_[static_cast<std::size_t>(here.fail)];
    here.output = fail.word != kNone ? here.fail : fail.output;
  }
}

}  // namespace qinghe
