/*
 * Implements the code page 936 text, byte and number operations by walking the text one character
 * at a time with CharLengthAt, so that a search, split or case change never starts inside a
 * double-byte character. MatchesAt is the comparison that ReplaceAll, SplitTextViews and FindText
 * run at each candidate position, while the cutting operations work on raw bytes with 1-based
 * positions that are clamped. Number reading first maps full-width forms to ASCII, then checks the
 * decimal form by hand before strtod converts it. The random generator and the pending-events
 * throttle keep per-thread state; the tick source and the events hook are process-wide functions
 * that are read on every call.
 */
#include "base/gbk_text.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace qinghe {
namespace {

// Lowers A to Z only and returns every other byte unchanged, so comparisons can fold both sides.
bool IsAsciiLetter(unsigned char b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }
unsigned char FoldAscii(unsigned char b) {
  return (b >= 'A' && b <= 'Z') ? static_cast<unsigned char>(b + ('a' - 'A')) : b;
}

// Applies `change` to every single-byte character of the text.
template <typename Change>
GbkText MapSingleByteChars(std::string_view text, Change change) {
  // Changes a copy in place; the result keeps the text's length, so positions in it match
  // positions in the text.
  GbkText out(text);
  std::size_t pos = 0;
  while (pos < out.size()) {
    std::size_t len = CharLengthAt(out, pos);
    // A final lone lead byte is left unchanged.
    if (len == 0) break;
    if (len == 1) out[pos] = static_cast<char>(change(static_cast<unsigned char>(out[pos])));
    pos += len;
  }
  return out;
}

}  // namespace

// Walks `find` by its own characters: a lead byte followed by another byte of `find` is compared
// as an exact pair, so only single-byte ASCII letters fold. For example, "\xB0\x41" against
// "\xB0\x61" fails on the second byte. A lead byte that is the last byte of `find` falls through
// to the single-byte test.
bool MatchesAt(std::string_view text, std::size_t pos, std::string_view find, CaseRule rule) {
  const std::size_t k = find.size();
  // compare(pos, k) reads exactly k bytes here, because the caller guarantees they remain.
  if (rule == CaseRule::kExact) return text.compare(pos, k, find) == 0;
  std::size_t j = 0;
  while (j < k) {
    const auto f = static_cast<unsigned char>(find[j]);
    const auto t = static_cast<unsigned char>(text[pos + j]);
    if (IsLeadByte(f) && j + 1 < k) {
      if (f != t || find[j + 1] != text[pos + j + 1]) return false;
      j += 2;
      continue;
    }
    if (f != t && !(IsAsciiLetter(f) && FoldAscii(f) == FoldAscii(t))) return false;
    ++j;
  }
  return true;
}

GbkText ReplaceAll(std::string_view text, std::string_view find, std::string_view replacement,
                   CaseRule rule) {
  if (text.empty() || find.empty()) return GbkText(text);
  // The bytes a match can start with: a match is only tried where the text has one.
  const auto first = static_cast<unsigned char>(find[0]);
  // Flipping bit 0x20 swaps the case of an ASCII letter: 'A' (0x41) and 'a' (0x61). Under kExact,
  // or for a first byte that is not a letter, both values are the same byte.
  const unsigned char other_case =
      rule == CaseRule::kIgnoreAsciiCase && IsAsciiLetter(first) ? first ^ 0x20 : first;
  // Calls `found` with the position of each match of the walk, which skips a match whole.
  const auto for_each_match = [&](auto found) {
    std::size_t pos = 0;
    // The walk stops once fewer than find.size() bytes remain, so MatchesAt never reads past the
    // end.
    while (text.size() - pos >= find.size()) {
      const std::size_t len = CharLengthAt(text, pos);
      if (len == 0) break;  // a final lone lead byte is never part of a match
      const auto byte = static_cast<unsigned char>(text[pos]);
      if ((byte == first || byte == other_case) && MatchesAt(text, pos, find, rule)) {
        found(pos);
        // Jumps past the whole match. For "aaa" and "aa", the match at 0 leaves one byte, which is
        // fewer than the find's two, so the walk ends and the result is "ba".
        pos += find.size();
      } else {
        pos += len;
      }
    }
  };
  // A longer replacement: count the matches first, so the result is allocated once at
  // its size and a long text is not held with twice its room.
  std::size_t matches = 0;
  // When the replacement is not longer, the count stays 0 and text.size() is reserved; that is
  // enough, because the result cannot be longer than the text.
  if (replacement.size() > find.size()) for_each_match([&](std::size_t) { ++matches; });
  GbkText out;
  // For example, replacing "a" by "aa" in "a" finds one match, so 1 + 1 = 2 bytes are reserved.
  out.reserve(text.size() +
              matches * (replacement.size() - std::min(replacement.size(), find.size())));
  std::size_t copied = 0;  // text before this position is already in `out`
  // This second walk builds the result; `copied` marks the end of the last match.
  for_each_match([&](std::size_t pos) {
    out.append(text.substr(copied, pos - copied));
    out.append(replacement);
    copied = pos + find.size();
  });
  // Copies the tail after the last match, including a final lone lead byte that the walk stopped
  // before.
  out.append(text.substr(copied));
  return out;
}

// The items are views into `text`, so they stay valid only while the storage of `text` does.
std::vector<std::string_view> SplitTextViews(std::string_view text, std::string_view delimiter) {
  std::vector<std::string_view> items;
  if (text.empty()) return items;
  if (delimiter.empty()) {
    items.push_back(text);
    return items;
  }
  const std::size_t k = delimiter.size();
  std::size_t piece = 0;
  std::size_t pos = 0;
  while (text.size() - pos >= k) {
    const std::size_t len = CharLengthAt(text, pos);
    if (len == 0) break;
    // The first-byte test avoids a full compare at most positions.
    if (text[pos] == delimiter[0] && MatchesAt(text, pos, delimiter, CaseRule::kExact)) {
      items.push_back(text.substr(piece, pos - piece));
      pos += k;
      piece = pos;
      continue;
    }
    pos += len;
  }
  // A trailing delimiter leaves `piece` equal to the size, so it adds no empty last item; a
  // leading delimiter gives an empty first item.
  if (piece < text.size()) items.push_back(text.substr(piece));
  return items;
}

TextList SplitText(std::string_view text, std::string_view delimiter) {
  const std::vector<std::string_view> items = SplitTextViews(text, delimiter);
  return TextList(items.begin(), items.end());
}

// A start below 1 counts as 1. The result is the 1-based byte position of the first match at or
// after start.
int FindText(std::string_view text, std::string_view find, int start, CaseRule rule) {
  const std::size_t begin = static_cast<std::size_t>(std::max(start, 1)) - 1;
  if (begin >= text.size()) return -1;
  // An empty find gives 1 for any start inside the text, not the start itself.
  if (find.empty()) return 1;
  const std::size_t k = find.size();
  std::size_t pos = begin;
  while (text.size() - pos >= k) {
    const std::size_t len = CharLengthAt(text, pos);
    if (len == 0) break;
    // For example, "ab/cd/ef/g" from start 4 begins at index 3, meets '/' at index 5 and returns
    // 6.
    if (MatchesAt(text, pos, find, rule)) return static_cast<int>(pos + 1);
    pos += len;
  }
  return -1;
}

GbkText LeftBytes(std::string_view text, int n) {
  if (n <= 0) return {};
  return GbkText(text.substr(0, static_cast<std::size_t>(n)));
}

GbkText RightBytes(std::string_view text, int n) {
  if (n <= 0) return {};
  // Clamping `count` keeps the substr start from going below zero when n exceeds the length.
  const std::size_t count = std::min(static_cast<std::size_t>(n), text.size());
  return GbkText(text.substr(text.size() - count));
}

GbkText MidBytes(std::string_view text, int start, int n) {
  // A start outside 1..size gives the empty text; an n that runs past the end is clamped by
  // substr.
  if (start < 1 || static_cast<std::size_t>(start) > text.size() || n <= 0) return {};
  return GbkText(text.substr(static_cast<std::size_t>(start) - 1, static_cast<std::size_t>(n)));
}

// Uses long long so that length + 1 cannot overflow. For example, "abc" with start 9 and n 1
// clamps p to 4 and removed to min(1, 0) = 0, giving "abcX". With start 2 and n -3, removed is 0
// and "X" goes in before "b".
GbkText ReplaceRange(std::string_view text, int start, int n, std::string_view insertion) {
  const auto length = static_cast<long long>(text.size());
  const long long p = std::clamp<long long>(start, 1, length + 1);
  const long long removed = std::min<long long>(std::max(n, 0), length - p + 1);
  GbkText out(text.substr(0, static_cast<std::size_t>(p - 1)));
  out.append(insertion);
  out.append(text.substr(static_cast<std::size_t>(p - 1 + removed)));
  return out;
}

int ByteLength(std::string_view text) { return static_cast<int>(text.size()); }

GbkText ConcatText(std::initializer_list<std::string_view> parts) {
  GbkText out;
  for (std::string_view part : parts) out.append(part);
  return out;
}

bool TextEquals(std::string_view a, std::string_view b) { return a == b; }

// Compares unsigned bytes, folding ASCII letters on request. When one text is a prefix of the
// other, the shorter one ranks first.
int CompareText(std::string_view a, std::string_view b, CaseRule rule) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    auto x = static_cast<unsigned char>(a[i]);
    auto y = static_cast<unsigned char>(b[i]);
    if (rule == CaseRule::kIgnoreAsciiCase) {
      x = FoldAscii(x);
      y = FoldAscii(y);
    }
    // Lead bytes are not letters and fold to themselves, so equal bytes here mean both texts have
    // the same lead byte at this position.
    if (x != y) return x < y ? -1 : 1;
    // The trail byte of a double-byte character is compared exactly.
    if (IsLeadByte(static_cast<unsigned char>(a[i])) && i + 1 < n) {
      ++i;
      if (a[i] != b[i])
        return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]) ? -1 : 1;
    }
  }
  // Equal common bytes: the length decides, so "ab" ranks before "abc".
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

GbkText AsciiUpper(std::string_view text) {
  // MapSingleByteChars skips double-byte characters, so a trail byte in the a to z range stays as
  // it is.
  return MapSingleByteChars(text, [](unsigned char b) {
    return (b >= 'a' && b <= 'z') ? static_cast<unsigned char>(b - ('a' - 'A')) : b;
  });
}

GbkText AsciiLower(std::string_view text) { return MapSingleByteChars(text, FoldAscii); }

GbkText IntToText(std::int32_t value) { return std::to_string(value); }

GbkText CharFromCode(int code) {
  // Keeps only the low 8 bits, so 0x141 gives 0x41, "A". A zero low byte gives the empty text,
  // because GbkText holds no zero bytes.
  const auto low = static_cast<unsigned char>(code & 0xFF);
  if (low == 0) return {};
  return GbkText(1, static_cast<char>(low));
}

GbkText SpaceText(int n) { return n < 1 ? GbkText() : GbkText(static_cast<std::size_t>(n), ' '); }

std::optional<double> ReadLeadingNumber(std::string_view text) {
  std::string ascii;
  ascii.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t len = CharLengthAt(text, pos);
    if (len == 2) {
      const auto lead = static_cast<unsigned char>(text[pos]);
      const auto trail = static_cast<unsigned char>(text[pos + 1]);
      // A 0xA3 lead with a trail of 0xA1 to 0xFE becomes the trail minus 0x80; for example, trail
      // 0xB8 gives 0x38.
      if (lead == 0xA3 && trail >= 0xA1 && trail <= 0xFE) {
        ascii.push_back(static_cast<char>(trail - 0x80));
      } else if (lead == 0xA1 && trail == 0xA1) {
        ascii.push_back(' ');
      } else if (lead == 0xA1 && trail == 0xAB) {
        ascii.push_back('~');
      } else if (lead == 0xA1 && (trail == 0xEE || trail == 0xEF)) {
        ascii.push_back('*');
      } else {
        ascii.append(text.substr(pos, 2));
      }
      pos += 2;
      continue;
    }
    // A final lone lead byte (len 0) is copied as one byte, so the walk still advances.
    ascii.append(text.substr(pos, len == 0 ? 1 : len));
    pos += len == 0 ? 1 : len;
  }
  // strtod reads hexadecimal and "inf"/"nan" as well; only the decimal form counts here.
  std::size_t i = 0;
  while (i < ascii.size() && (ascii[i] == ' ' || (ascii[i] >= '\t' && ascii[i] <= '\r'))) ++i;
  std::size_t j = i;
  if (j < ascii.size() && (ascii[j] == '+' || ascii[j] == '-')) ++j;
  const auto is_digit = [&](std::size_t at) {
    return at < ascii.size() && ascii[at] >= '0' && ascii[at] <= '9';
  };
  // The digit count covers both sides of the point, so "-" or "." alone gives no number.
  std::size_t digits = 0;
  while (is_digit(j)) ++j, ++digits;
  if (j < ascii.size() && ascii[j] == '.') {
    ++j;
    while (is_digit(j)) ++j, ++digits;
  }
  if (digits == 0) return std::nullopt;
  // The exponent is taken only when digits follow it, so "4e" reads as 4.
  if (j < ascii.size() && (ascii[j] == 'e' || ascii[j] == 'E')) {
    std::size_t e = j + 1;
    if (e < ascii.size() && (ascii[e] == '+' || ascii[e] == '-')) ++e;
    if (is_digit(e)) {
      while (is_digit(e)) ++e;
      j = e;
    }
  }
  // strtod sees only the checked slice. For "0x10" the slice is "0", and the result is 0.
  return std::strtod(ascii.substr(i, j - i).c_str(), nullptr);
}

double ParseNumber(std::string_view text) { return ReadLeadingNumber(text).value_or(0.0); }

float ParseFloat(std::string_view text) { return static_cast<float>(ParseNumber(text)); }

ByteSeq ToBytes(std::string_view text) { return ByteSeq(text); }

GbkText BytesToText(std::string_view bytes) {
  // When there is no zero byte, find gives npos and min turns it into the full size.
  return GbkText(bytes.substr(0, std::min(bytes.find('\0'), bytes.size())));
}

ByteSeq ZeroBytes(int n) { return n <= 0 ? ByteSeq() : ByteSeq(static_cast<std::size_t>(n), '\0'); }

ByteSeq BytesPrefix(std::string_view bytes, int n) {
  // A negative n gives empty; an n past the end is clamped by substr.
  if (n < 0) return {};
  return ByteSeq(bytes.substr(0, static_cast<std::size_t>(n)));
}

ByteSeq ConcatBytes(std::initializer_list<std::string_view> parts) {
  ByteSeq out;
  for (std::string_view part : parts) out.append(part);
  return out;
}

double IntegerDivide(double dividend, double divisor) {
  if (divisor == 0) {
    std::fputs("\xB2\xBB\xC4\xDC\xD5\xFB\xB3\xFD\xD3\xDA\xC1\xE3\n", stderr);  // 不能整除于零
    std::abort();
  }
  // Truncation goes toward zero: -3 / 2 = -1.5 gives -1.
  return std::trunc(dividend / divisor);
}

namespace {

// The generator of each thread: batch rewrites shuffle on several threads at once.
struct RandomState {
  // Until SeedRandom runs on a thread, that thread's draws follow the sequence of seed 0.
  std::mt19937 generator{0};
  std::uint32_t reseed_counter = 0;
};

RandomState& Random() {
  thread_local RandomState state;
  return state;
}

// The program's clock for seeding; set before other threads start.
std::function<std::uint32_t()>& TickSource() {
  // When empty, SeedRandom reads SteadyTickCount instead.
  static std::function<std::uint32_t()> source;
  return source;
}

std::uint32_t SteadyTickCount() {
  using namespace std::chrono;
  return static_cast<std::uint32_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::function<void()>& PendingEventsHook() {
  static std::function<void()> hook;
  return hook;
}

// The throttle of each thread: the update check reads and unscrambles on a thread of its
// own while the window's thread rewrites, so they must not share a clock or a count.
struct PendingEventsThrottle {
  // Starts at the thread's first use of the throttle.
  std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
  unsigned calls = 0;
};

PendingEventsThrottle& ThreadThrottle() {
  thread_local PendingEventsThrottle state;
  return state;
}

}  // namespace

void SeedRandom() {
  RandomState& state = Random();
  const std::uint32_t t = TickSource() ? TickSource()() : SteadyTickCount();
  // With tick 42 and counter 0, the seed is 42 and the counter becomes 142. The next seed is 184,
  // and the counter becomes 426.
  const std::uint32_t seed = t + state.reseed_counter;
  state.generator.seed(seed);
  state.reseed_counter += (seed % 256) + 100;
}

std::int32_t RandomInRange(std::int32_t lower, std::int32_t upper) {
  // Bounds are clamped first, so (-5, 0) becomes (0, 0) and returns 0 without a draw.
  lower = std::max(lower, 0);
  upper = std::max(upper, 0);
  if (lower > upper) std::swap(lower, upper);
  if (lower == upper) return lower;
  // Uses unsigned arithmetic so that upper - lower + 1 fits even for the full range. For (5, 1),
  // the bounds swap to 1..5, the span is 5, and r % 5 + 1 gives 1 to 5.
  const std::uint32_t span = static_cast<std::uint32_t>(upper - lower) + 1;
  const auto r = static_cast<std::uint32_t>(Random().generator());
  return lower + static_cast<std::int32_t>(r % span);
}

void SetTickSource(std::function<std::uint32_t()> source) {
  TickSource() = std::move(source);
  // Resetting the counter makes a fixed source replay the same seeds from here.
  RestartRandomSequence();
}

void RestartRandomSequence() { Random().reseed_counter = 0; }

void SetPendingEventsHook(std::function<void()> hook) { PendingEventsHook() = std::move(hook); }

void ProcessPendingEvents() {
  // Recording the time here makes throttled calls wait 20 ms from this call.
  ThreadThrottle().last = std::chrono::steady_clock::now();
  if (const std::function<void()>& hook = PendingEventsHook()) hook();
}

void ProcessPendingEventsThrottled() {
  PendingEventsThrottle& state = ThreadThrottle();
  // The low four bits of the count are nonzero on 15 of every 16 calls, and those calls return
  // without reading the clock. Every call returns early when no hook is installed.
  if ((++state.calls & 0xF) != 0 || !PendingEventsHook()) return;
  if (std::chrono::steady_clock::now() - state.last >= std::chrono::milliseconds(20)) {
    ProcessPendingEvents();
  }
}

}  // namespace qinghe
