#include "engine/reorder.h"

#include <algorithm>

#include "engine/article_structure.h"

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

// Line breaks of a plain text as "<BR>"; with `reverse`, its lines in reverse order.
GbkText PlainTextBreaks(std::string_view text, bool reverse) {
  std::vector<std::string_view> lines;
  std::size_t begin = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.push_back(text.substr(begin, i - begin));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    begin = i + 1;
  }
  const bool final_break = !lines.empty() && begin == text.size();
  if (!final_break) lines.push_back(text.substr(begin));
  if (reverse) std::reverse(lines.begin(), lines.end());
  GbkText out;
  out.reserve(text.size() + lines.size() * kBreak.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out.append(kBreak);
    out.append(lines[i]);
  }
  if (final_break) out.append(kBreak);
  return out;
}

// `text` with the stretches `spans` (ascending, disjoint) written in the order `order`
// (indices into `spans`); the bytes between them stay in place.
GbkText Rearranged(std::string_view text, const std::vector<TextSpan>& spans,
                   const std::vector<std::size_t>& order) {
  GbkText out;
  out.reserve(text.size());
  std::size_t copied = 0;
  for (std::size_t i = 0; i < spans.size(); ++i) {
    out.append(text.substr(copied, spans[i].begin - copied));
    const TextSpan& moved = spans[order[i]];
    out.append(text.substr(moved.begin, moved.end - moved.begin));
    copied = spans[i].end;
  }
  out.append(text.substr(copied));
  return out;
}

// The order of an article's blocks with its paragraphs reversed and its headings kept
// first of what they head.
std::vector<std::size_t> ReversedBlockOrder(const std::vector<ArticleBlock>& blocks) {
  struct Section {
    int level;
    std::vector<std::size_t> own;       // blocks headed directly, the heading first
    std::vector<std::size_t> sections;  // indices of sub-sections
  };
  std::vector<Section> sections{{0, {}, {}}};
  std::vector<std::size_t> open{0};  // the sections still taking blocks, innermost last
  const bool titled = blocks.front().heading_level > 0;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const int level = blocks[i].heading_level;
    if (level > 0 && !(titled && i == 0)) {
      while (open.size() > 1 && sections[open.back()].level >= level) open.pop_back();
      sections[open.back()].sections.push_back(sections.size());
      open.push_back(sections.size());
      sections.push_back({level, {}, {}});
    }
    sections[open.back()].own.push_back(i);
  }
  std::vector<std::size_t> order;
  order.reserve(blocks.size());
  const auto emit = [&](const auto& self, const Section& section) -> void {
    const bool headed = blocks[section.own.front()].heading_level > 0;
    if (headed) order.push_back(section.own.front());
    order.insert(order.end(), section.own.rbegin(), section.own.rend() - (headed ? 1 : 0));
    for (auto sub = section.sections.rbegin(); sub != section.sections.rend(); ++sub) {
      self(self, sections[*sub]);
    }
  };
  emit(emit, sections.front());  // never empty: it holds the first block
  return order;
}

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

GbkText CarefulBreaks(std::string_view text, bool reverse_paragraphs) {
  if (!HasMarkup(text)) return PlainTextBreaks(text, reverse_paragraphs);
  if (!reverse_paragraphs) return GbkText(text);
  const std::vector<ArticleBlock> blocks = ReadArticleStructure(text).blocks;
  if (blocks.size() < 2) return GbkText(text);
  std::vector<TextSpan> spans;
  spans.reserve(blocks.size());
  for (const ArticleBlock& block : blocks) spans.push_back(block.span);
  return Rearranged(text, spans, ReversedBlockOrder(blocks));
}

GbkText CarefulShuffleSentences(std::string_view text) {
  const ArticleStructure structure = ReadArticleStructure(text);
  std::vector<TextSpan> spans;
  std::vector<std::size_t> order;
  for (const ArticleParagraph& paragraph : structure.paragraphs) {
    const std::size_t first = spans.size();
    spans.insert(spans.end(), paragraph.sentences.begin(), paragraph.sentences.end());
    FillRandomOrder(static_cast<std::int32_t>(paragraph.sentences.size()));
    for (const std::int32_t number : RandomOrder()) {
      order.push_back(first + static_cast<std::size_t>(number - 1));
    }
  }
  return Rearranged(text, spans, order);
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
