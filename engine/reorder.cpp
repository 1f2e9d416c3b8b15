#include "reorder.h"

namespace qinghe {
namespace {

constexpr std::string_view kBreak = "<BR>";
constexpr std::string_view kFullStop = "\xA1\xA3";  // 。
constexpr std::string_view kCrLf = "\r\n";

std::vector<std::int32_t>& MutableRandomOrder() {
  thread_local std::vector<std::int32_t> order;
  return order;
}

// The numbers 1..n not yet drawn, in ascending order, as a Fenwick tree of counts: the
// r-th remaining number is found and removed in O(log n) steps.
class DrawPool {
 public:
  explicit DrawPool(std::int32_t n) : tree_(static_cast<std::size_t>(n) + 1) {
    for (std::int32_t i = 1; i <= n; ++i) tree_[static_cast<std::size_t>(i)] = i & -i;
    while (top_ * 2 <= n) top_ *= 2;
  }

  // Removes and returns the r-th remaining number (1 <= r <= the count remaining).
  std::int32_t Take(std::int32_t r) {
    const auto n = static_cast<std::int32_t>(tree_.size()) - 1;
    std::int32_t below = 0;  // the numbers up to `below` hold fewer than r remaining
    for (std::int32_t step = top_; step > 0; step /= 2) {
      const std::int32_t next = below + step;
      if (next <= n && tree_[static_cast<std::size_t>(next)] < r) {
        below = next;
        r -= tree_[static_cast<std::size_t>(next)];
      }
    }
    const std::int32_t taken = below + 1;
    for (std::int32_t i = taken; i <= n; i += i & -i) --tree_[static_cast<std::size_t>(i)];
    return taken;
  }

 private:
  std::vector<std::int32_t> tree_;
  std::int32_t top_ = 1;  // the highest power of two not above n (1 when n is 0)
};

}  // namespace

const std::vector<std::int32_t>& RandomOrder() { return MutableRandomOrder(); }

GbkText NormalizeBreaks(std::string_view text, bool reverse_paragraphs) {
  GbkText normalized = ReplaceAll(text, "<br>", kBreak, CaseRule::kExact);
  normalized = ReplaceAll(normalized, kCrLf, kBreak, CaseRule::kExact);
  if (!reverse_paragraphs) return normalized;
  const std::vector<std::string_view> pieces = SplitTextViews(normalized, kBreak);
  GbkText reversed;
  reversed.reserve(normalized.size() + kBreak.size());
  for (auto piece = pieces.rbegin(); piece != pieces.rend(); ++piece) {
    reversed.append(*piece);
    reversed.append(kBreak);
  }
  // A text without any piece (the empty text) gives the empty text.
  return reversed;
}

void FillRandomOrder(std::int32_t n) {
  std::vector<std::int32_t>& order = MutableRandomOrder();
  order.assign(static_cast<std::size_t>(n), 0);
  DrawPool pool(n);
  SeedRandom();
  for (std::int32_t j = 1; j <= n; ++j) {
    order[static_cast<std::size_t>(j - 1)] = pool.Take(RandomInRange(1, n + 1 - j));
  }
}

GbkText ShuffleSentences(std::string_view text) {
  const std::vector<std::string_view> sentences = SplitTextViews(text, kFullStop);
  FillRandomOrder(static_cast<std::int32_t>(sentences.size()));
  GbkText out;
  out.reserve(text.size() + sentences.size() * (kFullStop.size() + kCrLf.size()));
  for (std::int32_t number : RandomOrder()) {
    out.append(sentences[static_cast<std::size_t>(number - 1)]);
    out.append(kFullStop);
    out.append(kCrLf);
  }
  return out;
}

}  // namespace qinghe
