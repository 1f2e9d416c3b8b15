#include "engine/synonym_index.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "engine/synonyms.h"

namespace qinghe {
namespace {

// One or two characters, one to four bytes, packed from the low byte up, with every
// single-byte ASCII letter folded to lower case. A text holds no zero byte, so the
// packed value tells its length; 0 is no key.
using Key = std::uint32_t;
constexpr Key kNoKey = 0;
constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
constexpr std::size_t kNoPosition = std::numeric_limits<std::size_t>::max();
// Texts of at least this many bytes per pair of the list index only the list's keys.
constexpr std::size_t kFilterBytesPerPair = 16;

// `key` (holding `used` bytes) with the character of `length` bytes at `pos` added.
Key AddChar(Key key, std::size_t used, std::string_view s, std::size_t pos, std::size_t length) {
  auto byte = static_cast<unsigned char>(s[pos]);
  if (length == 1 && byte >= 'A' && byte <= 'Z') byte = static_cast<unsigned char>(byte + 32);
  key |= Key{byte} << (8 * used);
  if (length == 2) key |= Key{static_cast<unsigned char>(s[pos + 1])} << (8 * (used + 1));
  return key;
}

// A hint to bring the memory at `address` into the cache; no effect on the result.
void Prefetch(const void* address) {
#if defined(__GNUC__)
  __builtin_prefetch(address);
#else
  static_cast<void>(address);
#endif
}

// The key by which a word that walks to its end is found; kNoKey for the empty word.
Key WordKey(std::string_view word) {
  if (word.empty()) return kNoKey;
  const std::size_t first = CharLengthAt(word, 0);
  const Key key = AddChar(kNoKey, 0, word, 0, first);
  if (word.size() == first) return key;
  return AddChar(key, first, word, first, CharLengthAt(word, first));
}

// The start of the last character of a text that walks to its end (0 for the empty text).
std::size_t LastCharStart(std::string_view text) {
  std::size_t pos = 0, last = 0;
  while (pos < text.size()) {
    const std::size_t length = CharLengthAt(text, pos);
    if (length == 0) break;
    last = pos;
    pos += length;
  }
  return last;
}

// The keys of a row's words; false when a word does not walk to its end.
bool RowKeys(std::string_view a, std::string_view b, Key& key_a, Key& key_b) {
  if (!WalksToEnd(a) || !WalksToEnd(b)) return false;
  key_a = WordKey(a);
  key_b = WordKey(b);
  return true;
}

// The keys of the words of a list, as a set that may say yes wrongly but never no
// wrongly: two bits of one 64-bit word per key. An empty filter holds every key.
class KeyFilter {
 public:
  KeyFilter() = default;

  explicit KeyFilter(const std::vector<std::pair<GbkText, GbkText>>& pairs) {
    std::size_t words = 64;
    while (words < pairs.size()) words *= 2;  // about 64 bits per pair
    bits_.assign(words, 0);
    for (const auto& [a, b] : pairs) {
      Key key_a = kNoKey, key_b = kNoKey;
      if (!RowKeys(a, b, key_a, key_b)) continue;
      for (Key key : {key_a, key_b}) {
        if (key == kNoKey) continue;
        const std::uint64_t h = Hash(key);
        bits_[h & (bits_.size() - 1)] |= Bits(h);
      }
    }
  }

  bool MayHold(Key key) const {
    if (bits_.empty()) return true;
    const std::uint64_t h = Hash(key), bits = Bits(h);
    return (bits_[h & (bits_.size() - 1)] & bits) == bits;
  }

 private:
  static std::uint64_t Hash(Key key) { return (key * 0x9E3779B97F4A7C15ull) >> 20; }
  static std::uint64_t Bits(std::uint64_t h) {
    return (std::uint64_t{1} << ((h >> 32) & 63)) | (std::uint64_t{1} << ((h >> 38) & 63));
  }

  std::vector<std::uint64_t> bits_;
};

// The bytes of the pieces of a text, kept close together: at first one block holds every
// piece in the text's order, piece i at i × stride, the rest of its stride being room to
// grow; a piece that outgrows its stride moves to an overflow block. A piece's home is
// thus known from its number alone. A view of a piece is valid until that piece changes.
class PieceStore {
 public:
  // Empties the store and makes a home of `stride` bytes for each of up to `most_pieces`.
  void Reset(std::size_t most_pieces, std::size_t stride) {
    slots_ = {};
    slots_.reserve(most_pieces);
    blocks_.clear();
    free_bytes_ = 0;
    first_ = {};
    first_.resize(most_pieces * stride);
    stride_ = stride;
  }

  // Adds a copy of `piece`, of at most `stride` bytes, in the next home.
  void Add(std::string_view piece) {
    char* at = first_.data() + slots_.size() * stride_;
    std::memcpy(at, piece.data(), piece.size());
    slots_.push_back({at, Narrow(piece.size()), Narrow(stride_)});
  }

  std::size_t size() const { return slots_.size(); }
  std::string_view operator[](std::size_t i) const { return {slots_[i].data, slots_[i].size}; }
  // A hint to bring piece i into the cache, its slot and its home at once (the home is
  // where it lies unless it has moved); no effect on the result.
  void Prefetch(std::size_t i) const {
    qinghe::Prefetch(&slots_[i]);
    qinghe::Prefetch(first_.data() + i * stride_);
  }

  // Writes `out` over the `length` bytes at `pos` of piece i, which lie inside it.
  void Replace(std::size_t i, std::size_t pos, std::size_t length, std::string_view out) {
    Slot& slot = slots_[i];
    const std::size_t tail = slot.size - pos - length;
    const std::size_t size = slot.size - length + out.size();
    if (size <= slot.capacity) {
      std::memmove(slot.data + pos + out.size(), slot.data + pos + length, tail);
      std::memcpy(slot.data + pos, out.data(), out.size());
    } else {
      const std::uint32_t capacity = Narrow(size + size / 4 + 8);
      char* moved = Allocate(capacity);
      std::memcpy(moved, slot.data, pos);
      std::memcpy(moved + pos, out.data(), out.size());
      std::memcpy(moved + pos + out.size(), slot.data + pos + length, tail);
      slot.data = moved;
      slot.capacity = capacity;
    }
    slot.size = Narrow(size);
  }

  // Drops the first `length` bytes of piece i, which has at least that many.
  void DropFront(std::size_t i, std::size_t length) {
    Slot& slot = slots_[i];
    slot.data += length;
    slot.size -= static_cast<std::uint32_t>(length);
    slot.capacity -= static_cast<std::uint32_t>(length);
  }

  GbkText Join() const {
    std::size_t total = 0;
    for (const Slot& slot : slots_) total += slot.size;
    GbkText out;
    out.reserve(total);
    for (const Slot& slot : slots_) out.append(slot.data, slot.size);
    return out;
  }

  // The joined text, made in the first block when the pieces fit there without one
  // overwriting a later one before it is moved (the text did not grow by more than the
  // room); else a new string. The store is left empty.
  GbkText TakeJoined() {
    const auto first = reinterpret_cast<std::uintptr_t>(first_.data());
    std::size_t written = 0;
    bool in_place = true;
    for (const Slot& slot : slots_) {
      const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(slot.data);
      if (at >= first && at - first < first_.size() && written > at - first) in_place = false;
      written += slot.size;
    }
    if (!in_place || written > first_.size()) {
      GbkText joined = Join();
      Reset(0, 0);
      return joined;
    }
    written = 0;
    for (const Slot& slot : slots_) {
      std::memmove(first_.data() + written, slot.data, slot.size);
      written += slot.size;
    }
    first_.resize(written);
    GbkText joined = std::move(first_);
    Reset(0, 0);
    return joined;
  }

 private:
  struct Slot {
    char* data;
    std::uint32_t size, capacity;
  };
  static constexpr std::size_t kBlockBytes = std::size_t{1} << 20;

  // A piece is at most 4 GiB; a larger one is more than the exchange can hold.
  static std::uint32_t Narrow(std::size_t bytes) {
    if (bytes > std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
    return static_cast<std::uint32_t>(bytes);
  }

  // `bytes` of room at the end of the current overflow block, or of a new one.
  char* Allocate(std::size_t bytes) {
    if (bytes > free_bytes_) {
      free_bytes_ = std::max(bytes, kBlockBytes);
      blocks_.push_back(std::make_unique_for_overwrite<char[]>(free_bytes_));
      free_ = blocks_.back().get();
    }
    char* at = free_;
    free_ += bytes;
    free_bytes_ -= bytes;
    return at;
  }

  std::vector<Slot> slots_;
  GbkText first_;  // the first block: the pieces' homes
  std::size_t stride_ = 0;
  std::vector<std::unique_ptr<char[]>> blocks_;  // overflow blocks
  char* free_ = nullptr;                         // the unused end of the last overflow block
  std::size_t free_bytes_ = 0;
};

// Open addressing from keys to dense ids 0, 1, 2, ...; it grows as keys are added.
class KeyTable {
 public:
  KeyTable() { Resize(64); }

  // The id of `key`, which is given the next id when it is new.
  std::uint32_t Insert(Key key) {
    Slot* slot = Probe(key);
    if (slot->key != kNoKey) return slot->id;
    *slot = {key, count_++};
    const std::uint32_t id = slot->id;
    if (2 * count_ > slots_.size()) Resize(2 * slots_.size());
    return id;
  }

  // The id of `key`, or kNone when it has none.
  std::uint32_t Find(Key key) const { return const_cast<KeyTable*>(this)->Probe(key)->id; }

 private:
  struct Slot {
    Key key;
    std::uint32_t id;
  };

  void Resize(std::size_t capacity) {
    std::vector<Slot> old(capacity, Slot{kNoKey, kNone});
    old.swap(slots_);
    shift_ = 32;
    for (std::size_t c = capacity; c > 1; c /= 2) --shift_;
    for (const Slot& slot : old) {
      if (slot.key != kNoKey) *Probe(slot.key) = slot;
    }
  }

  Slot* Probe(Key key) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = (key * 0x9E3779B1u) >> shift_;
    while (slots_[at].key != kNoKey && slots_[at].key != key) at = (at + 1) & mask;
    return &slots_[at];
  }

  std::vector<Slot> slots_;
  int shift_ = 0;
  std::uint32_t count_ = 0;
};

// The pieces where one key may start. The first few are kept in place, so that the many
// keys that occur only once or twice in an article need no allocation of their own.
class PieceList {
 public:
  bool empty() const { return size_ == 0; }
  std::uint32_t back() const { return size_ <= kInPlace ? in_place_[size_ - 1] : more_.back(); }
  void push_back(std::uint32_t piece) {
    if (size_ < kInPlace) {
      in_place_[size_] = piece;
    } else {
      more_.push_back(piece);
    }
    ++size_;
  }
  void clear() {
    size_ = 0;
    more_.clear();
  }
  // Calls `use` with each piece in the order they were added.
  template <typename Use>
  void ForEach(Use use) const {
    for (std::uint32_t k = 0; k < std::min(size_, kInPlace); ++k) use(in_place_[k]);
    for (const std::uint32_t piece : more_) use(piece);
  }

 private:
  static constexpr std::uint32_t kInPlace = 3;
  std::array<std::uint32_t, kInPlace> in_place_{};
  std::uint32_t size_ = 0;
  std::vector<std::uint32_t> more_;  // the pieces after the first kInPlace
};

// The working text of one exchange: pieces that each start on a character boundary of
// the whole text, and for every key of a word of the list (and a few others that the key
// filter lets through) the pieces where that key may start at a boundary. An index list
// may name a piece that no longer holds its key, or name it twice; it never leaves out a
// piece that holds it. The list of a key is cleaned when a row looks the key up.
class PieceText {
 public:
  PieceText(GbkText text, const std::vector<std::pair<GbkText, GbkText>>& pairs,
            std::size_t piece_bytes)
      : piece_bytes_(std::max<std::size_t>(piece_bytes, 1)) {
    // A text that is long beside the list indexes only keys of the list's words; a short
    // one indexes all of its keys, which costs less than filtering.
    if (text.size() >= kFilterBytesPerPair * pairs.size()) filter_ = KeyFilter(pairs);
    Build(std::move(text));
  }

  // Applies row `row` (a, b): the same change as SwapWords on the joined text.
  void ApplyRow(std::string_view a, std::string_view b) {
    Key key_a = kNoKey, key_b = kNoKey;
    if (!RowKeys(a, b, key_a, key_b)) {
      GbkText swapped = SwapWords(pieces_.Join(), a, b);  // the joined copy goes at once
      Build(std::move(swapped));
      return;
    }
    const RowIds ids{Find(key_a), Find(key_b)};
    if (ids.a == kNone && ids.b == kNone) return;
    ++stamp_now_;
    candidates_.clear();
    for (std::uint32_t id : {ids.a, ids.b}) {
      if (id == kNone) continue;
      lists_[id].ForEach([&](std::uint32_t piece) {
        if (stamp_[piece] == stamp_now_) return;
        stamp_[piece] = stamp_now_;
        candidates_.push_back(piece);
      });
      lists_[id].clear();
    }
    if (candidates_.empty()) return;
    std::sort(candidates_.begin(), candidates_.end());

    const RowWords words(a, b);
    for (std::size_t k = 0; k < candidates_.size(); ++k) {
      // The candidates lie far apart in a long text: ask for a later one's memory now, so
      // that the walk does not wait for it.
      if (k + 16 < candidates_.size()) pieces_.Prefetch(candidates_[k + 16]);
      const std::uint32_t piece = candidates_[k];
      bool has_a = false, has_b = false;
      Walk(piece, words, key_a, key_b, has_a, has_b);
      if (has_a && ids.a != kNone) Push(ids.a, piece);
      if (has_b && ids.b != kNone) Push(ids.b, piece);
      // Index what the walk wrote while the piece is still in the cache. A later piece's
      // change that alters a key reaching back into this one indexes that key itself.
      for (const Span& span : spans_) Reindex(span);
      spans_.clear();
    }
  }

  // The joined text; the index is released first, so that it and the result are never
  // held at once. No row may be applied afterwards.
  GbkText TakeText() {
    std::exchange(lists_, {});
    std::exchange(keys_, {});
    std::exchange(stamp_, {});
    return pieces_.TakeJoined();
  }

 private:
  struct RowIds {
    std::uint32_t a, b;
  };

  // A word written by the current row: [begin, end) of piece `piece`; `before` is the start
  // of the character before it in the same piece, or kNoPosition when it starts the piece.
  struct Span {
    std::uint32_t piece;
    std::size_t before, begin, end;
  };

  std::uint32_t Find(Key key) const { return key == kNoKey ? kNone : keys_.Find(key); }

  // Cuts `text` into pieces, releases it, and indexes the keys that the filter lets through.
  void Build(GbkText text) {
    // Every piece but the last has piece_bytes_ or one more bytes. Each home has room for
    // a quarter more: a piece rarely outgrows it, and tiny pieces (no room) exercise the
    // moves of pieces that grow.
    const std::size_t most_pieces = text.size() / piece_bytes_ + 1;
    if (most_pieces > kNone) throw std::bad_alloc();  // piece numbers are 32 bits
    pieces_.Reset(most_pieces, piece_bytes_ + 1 + piece_bytes_ / 4);
    std::size_t start = 0, pos = 0;
    while (pos < text.size()) {
      const std::size_t length = CharLengthAt(text, pos);
      if (length == 0) break;
      pos += length;
      if (pos - start >= piece_bytes_) {
        pieces_.Add(std::string_view(text).substr(start, pos - start));
        start = pos;
      }
    }
    if (start < text.size() || pieces_.size() == 0) {
      pieces_.Add(std::string_view(text).substr(start));
    }
    GbkText().swap(text);
    stamp_.assign(pieces_.size(), 0);
    for (auto& list : lists_) list.clear();
    for (std::uint32_t i = 0; i < pieces_.size(); ++i) {
      const std::string_view piece = pieces_[i];
      for (std::size_t at = 0; at < piece.size();) {
        const std::size_t length = CharLengthAt(piece, at);
        if (length == 0) break;
        IndexKeysAt(i, at);
        at += length;
      }
    }
  }

  // Calls `use` with the key of the character at boundary `pos` of piece `i`, then with the
  // key of that character and the next one, when there is a next character.
  template <typename Use>
  void KeysAt(std::uint32_t i, std::size_t pos, Use use) const {
    const std::string_view piece = pieces_[i];
    const std::size_t first = CharLengthAt(piece, pos);
    if (first == 0) return;
    const Key key = AddChar(kNoKey, 0, piece, pos, first);
    use(key);
    std::string_view next = piece;
    std::size_t at = pos + first;
    for (std::size_t j = i + 1; at == next.size(); ++j) {
      if (j == pieces_.size()) return;
      next = pieces_[j];
      at = 0;
    }
    const std::size_t second = CharLengthAt(next, at);
    if (second != 0) use(AddChar(key, first, next, at, second));
  }

  void IndexKeysAt(std::uint32_t i, std::size_t pos) {
    KeysAt(i, pos, [&](Key key) {
      if (!filter_.MayHold(key)) return;
      const std::uint32_t id = keys_.Insert(key);
      if (id == lists_.size()) lists_.emplace_back();
      Push(id, i);
    });
  }

  void Push(std::uint32_t id, std::uint32_t piece) {
    PieceList& list = lists_[id];
    if (list.empty() || list.back() != piece) list.push_back(piece);
  }

  // Whether `word` matches at boundary `pos` of piece `i`, reading on into later pieces.
  bool MatchesHere(std::uint32_t i, std::size_t pos, std::string_view word) {
    if (word.empty()) return false;
    const std::string_view piece = pieces_[i];
    if (piece.size() - pos >= word.size()) {
      return MatchesAt(piece, pos, word, CaseRule::kIgnoreAsciiCase);
    }
    joined_.assign(piece.substr(pos));
    for (std::size_t j = i + 1; j < pieces_.size() && joined_.size() < word.size(); ++j) {
      joined_.append(pieces_[j].substr(0, word.size() - joined_.size()));
    }
    return joined_.size() >= word.size() && MatchesAt(joined_, 0, word, CaseRule::kIgnoreAsciiCase);
  }

  // Writes `out` over the `length` bytes at `pos` of piece `i`; bytes past the piece's end
  // are taken from the start of the pieces that follow.
  void Replace(std::uint32_t i, std::size_t pos, std::size_t length, std::string_view out) {
    std::size_t rest = length - std::min(length, pieces_[i].size() - pos);
    pieces_.Replace(i, pos, length - rest, out);
    for (std::size_t j = i + 1; rest > 0; ++j) {
      const std::size_t taken = std::min(rest, pieces_[j].size());
      pieces_.DropFront(j, taken);
      rest -= taken;
    }
  }

  // The row's walk over piece `i`; notes whether the keys of a and b remain at a boundary
  // that the walk passed without a match (written words are indexed after the walk).
  void Walk(std::uint32_t i, const RowWords& words, Key key_a, Key key_b, bool& has_a,
            bool& has_b) {
    std::size_t pos = 0, before = kNoPosition;
    while (pos < pieces_[i].size()) {
      const std::string_view piece = pieces_[i];
      const std::size_t length = CharLengthAt(piece, pos);
      if (length == 0) break;  // a final lone lead byte stays as it is
      if (words.may_start[static_cast<unsigned char>(piece[pos])]) {
        std::string_view found, out;
        if (MatchesHere(i, pos, words.longer)) {
          found = words.longer;
          out = words.longer_out;
        } else if (MatchesHere(i, pos, words.shorter)) {
          found = words.shorter;
          out = words.shorter_out;
        }
        if (!found.empty()) {
          Replace(i, pos, found.size(), out);
          spans_.push_back({i, before, pos, pos + out.size()});
          if (!out.empty()) before = pos + LastCharStart(out);
          pos += out.size();
          continue;
        }
        KeysAt(i, pos, [&](Key key) {
          has_a = has_a || key == key_a;
          has_b = has_b || key == key_b;
        });
      }
      before = pos;
      pos += length;
    }
  }

  // Indexes the keys that a written word may have made: those starting at its characters
  // and the one starting at the character before it.
  void Reindex(const Span& span) {
    if (span.before != kNoPosition) {
      IndexKeysAt(span.piece, span.before);
    } else {
      for (std::uint32_t h = span.piece; h-- > 0;) {
        if (pieces_[h].empty()) continue;
        IndexKeysAt(h, LastCharStart(pieces_[h]));
        break;
      }
    }
    const std::string_view piece = pieces_[span.piece];
    for (std::size_t at = span.begin; at < span.end; at += CharLengthAt(piece, at)) {
      IndexKeysAt(span.piece, at);
    }
  }

  std::size_t piece_bytes_;
  KeyFilter filter_;              // which keys are indexed
  KeyTable keys_;                 // keys that have been in the text
  std::vector<PieceList> lists_;  // by key id: pieces that may hold it
  PieceStore pieces_;
  std::vector<std::uint32_t> stamp_;  // by piece: the row that last took it as a candidate
  std::uint32_t stamp_now_ = 0;
  std::vector<std::uint32_t> candidates_;
  std::vector<Span> spans_;
  GbkText joined_;
};

void MarkFirstByte(std::string_view word, std::array<bool, 256>& may_start) {
  if (word.empty()) return;
  const auto first = static_cast<unsigned char>(word.front());
  may_start[first] = true;
  if (first >= 'A' && first <= 'Z') may_start[first + ('a' - 'A')] = true;
  if (first >= 'a' && first <= 'z') may_start[first - ('a' - 'A')] = true;
}

}  // namespace

RowWords::RowWords(std::string_view a, std::string_view b) {
  const bool a_first = a.size() >= b.size();
  longer = a_first ? a : b;
  longer_out = a_first ? b : a;
  shorter = a_first ? b : a;
  shorter_out = a_first ? a : b;
  MarkFirstByte(longer, may_start);
  MarkFirstByte(shorter, may_start);
}

bool WalksToEnd(std::string_view word) {
  std::size_t pos = 0;
  while (pos < word.size()) {
    const std::size_t len = CharLengthAt(word, pos);
    if (len == 0) return false;
    pos += len;
  }
  return true;
}

GbkText ExchangeInPieces(GbkText text, const std::vector<std::pair<GbkText, GbkText>>& pairs,
                         std::size_t piece_bytes) {
  PieceText pieces(std::move(text), pairs, piece_bytes);
  for (const auto& [a, b] : pairs) {
    ProcessPendingEventsThrottled();
    if (!a.empty() || !b.empty()) pieces.ApplyRow(a, b);
  }
  return pieces.TakeText();
}

}  // namespace qinghe
