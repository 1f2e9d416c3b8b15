/*
 * Measures how much article text two HTML texts share. SplitHtml cuts each text into pieces. Text
 * pieces are read as UTF-16 units, and character references are decoded to one character each.
 * Each character that is not white space is fed to Shingles, which hashes every window of
 * kShingleChars characters and returns the hashes sorted and distinct. CompareShingles merges the
 * two sorted hash lists to count shared and total shingles.
 */
#include "engine/similarity.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/gbk_text.h"
#include "codepage/text_encoding.h"
#include "engine/html_pieces.h"

namespace qinghe {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
// Characters of named references that are not in the table below: one code each above
// the Unicode range, so they never equal a real character.
constexpr char32_t kFirstOtherName = 0x110000;

bool IsWhiteSpace(char32_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v' || c == 0xA0 ||
         c == 0x3000;
}

// A 64-bit bit mixer, used both for shingle hashes and for reference names missing from the table.
std::uint64_t Mix(std::uint64_t h) {
  h ^= h >> 30;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 27;
  h *= 0x94D049BB133111EBull;
  return h ^ (h >> 31);
}

// The character that the reference `ref` ("&...;", as SplitHtml cuts it) stands for.
char32_t DecodeReference(std::string_view ref) {
  // Strips the "&" and the ";", so the reference must be at least two bytes.
  const std::string_view body = ref.substr(1, ref.size() - 2);
  if (body.starts_with('#')) {
    const bool hex = body.size() > 1 && (body[1] == 'x' || body[1] == 'X');
    std::uint32_t value = 0;
    for (const char c : body.substr(hex ? 2 : 1)) {
      // Digits are read case-blind: "&#x4E2D;" gives body "#x4E2D" and value 4·4096 + 14·256 +
      // 2·16 + 13 = 0x4E2D.
      const std::uint32_t digit = c <= '9' ? static_cast<std::uint32_t>(c - '0')
                                           : static_cast<std::uint32_t>((c | 0x20) - 'a' + 10);
      value = value * (hex ? 16 : 10) + digit;
      // Stopping as soon as the value passes 0x10FFFF keeps any further digit from overflowing 32
      // bits.
      if (value > 0x10FFFF) return kReplacement;
    }
    // Zero and surrogate values also become U+FFFD.
    if (value == 0 || (value >= 0xD800 && value <= 0xDFFF)) return kReplacement;
    return value;
  }
  static constexpr std::array<std::pair<std::string_view, char32_t>, 18> kNames{{
      {"amp", '&'},
      {"lt", '<'},
      {"gt", '>'},
      {"quot", '"'},
      {"apos", '\''},
      {"nbsp", 0xA0},
      {"ldquo", 0x201C},
      {"rdquo", 0x201D},
      {"lsquo", 0x2018},
      {"rsquo", 0x2019},
      {"ndash", 0x2013},
      {"mdash", 0x2014},
      {"hellip", 0x2026},
      {"middot", 0xB7},
      {"copy", 0xA9},
      {"reg", 0xAE},
      {"trade", 0x2122},
      {"times", 0xD7},
  }};
  for (const auto& [name, c] : kNames) {
    if (name == body) return c;
  }
  std::uint64_t h = 0;
  for (const char c : body) h = Mix(h ^ static_cast<unsigned char>(c));
  // The 31-bit hash added to 0x110000 stays within char32_t and above Unicode, and the same name
  // always gives the same character.
  return kFirstOtherName + static_cast<char32_t>(h & 0x7FFFFFFF);
}

// The sorted, distinct hashes of the shingles of the characters given to Add.
class Shingles {
 public:
  void Add(char32_t c) {
    // White space is skipped before it is counted, so a line break inside a run does not split its
    // shingles.
    if (IsWhiteSpace(c)) return;
    window_[seen_ % kShingleChars] = c;
    // The window is a ring of kShingleChars slots. For "ABCDEF", the fifth character adds the hash
    // of ABCDE and the sixth adds the hash of BCDEF.
    if (++seen_ >= kShingleChars) hashes_.push_back(HashLast(kShingleChars));
  }

  std::vector<std::uint64_t> Take() {
    // A text of one to four characters gets a single shingle of all of them, while a text with no
    // characters gets none. Sorting and removing duplicates prepare the merge, and the hashes are
    // moved out, so Take is for one call.
    if (seen_ > 0 && seen_ < kShingleChars) hashes_.push_back(HashLast(seen_));
    std::sort(hashes_.begin(), hashes_.end());
    hashes_.erase(std::unique(hashes_.begin(), hashes_.end()), hashes_.end());
    return std::move(hashes_);
  }

 private:
  // The hash of the last `count` characters, in the order they came.
  std::uint64_t HashLast(std::size_t count) const {
    // Starting from the count keeps a short shingle's hash apart from a full one over the same
    // characters.
    std::uint64_t h = count;
    for (std::size_t k = seen_ - count; k < seen_; ++k) h = Mix(h ^ window_[k % kShingleChars]);
    return h;
  }

  std::array<char32_t, kShingleChars> window_{};
  std::size_t seen_ = 0;
  std::vector<std::uint64_t> hashes_;
};

std::vector<std::uint64_t> ShinglesOf(std::string_view html) {
  Shingles shingles;
  Utf16Text text;
  for (const HtmlPiece& piece : SplitHtml(html)) {
    const std::string_view bytes = html.substr(piece.begin, piece.end - piece.begin);
    if (piece.kind == HtmlPiece::Kind::kReference) {
      shingles.Add(DecodeReference(bytes));
    } else if (piece.kind == HtmlPiece::Kind::kText) {
      // Code page 936 maps into the BMP: every unit is a character.
      GbkToUtf16(bytes, text);
      // Each UTF-16 unit is one character, and `text` is reused across pieces.
      for (const char16_t unit : text.units) shingles.Add(unit);
    }
    ProcessPendingEventsThrottled();
  }
  return shingles.Take();
}

}  // namespace

double ShingleOverlap::Resemblance() const {
  return either == 0 ? 1.0 : static_cast<double>(shared) / static_cast<double>(either);
}

int ShingleOverlap::Percent() const {
  // Integer division truncates: shared 2 of either 3 gives 66.
  return either == 0 ? 100 : static_cast<int>(shared * 100 / either);
}

ShingleOverlap CompareShingles(std::string_view before, std::string_view after) {
  const std::vector<std::uint64_t> a = ShinglesOf(before);
  const std::vector<std::uint64_t> b = ShinglesOf(after);
  ShingleOverlap overlap;
  // A merge of two sorted, distinct lists. For a = {1,3,5} and b = {3,4,5}, shared is 2 and either
  // is 3 + 3 − 2 = 4.
  for (std::size_t i = 0, j = 0; i < a.size() && j < b.size();) {
    if (a[i] == b[j]) {
      ++overlap.shared;
      ++i;
      ++j;
    } else if (a[i] < b[j]) {
      ++i;
    } else {
      ++j;
    }
  }
  overlap.either = a.size() + b.size() - overlap.shared;
  return overlap;
}

}  // namespace qinghe
