#include "session/pair_cache.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "fileio/file_io.h"

namespace qinghe {
namespace {

// The file: this magic, the stamp's length and bytes, the number of pairs, the length of
// each word (a then b of each pair, 32 bits), then the words' bytes one after another.
// Numbers are in the machine's own byte order: the file never leaves the machine.
constexpr std::string_view kMagic("qinghe word pairs 1\n", 20);

void PutNumber(std::string& out, std::uint64_t value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Reads a number of type T at `pos` and moves past it; false when the data ends first.
template <typename T>
bool GetNumber(std::string_view data, std::size_t& pos, T& value) {
  if (data.size() - pos < sizeof value) return false;
  std::memcpy(&value, data.data() + pos, sizeof value);
  pos += sizeof value;
  return true;
}

}  // namespace

std::string PairCachePath() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  const char* home = std::getenv("HOME");
  std::string dir;
  if (cache && *cache) {
    dir = cache;
  } else if (home && *home) {
    dir = std::string(home) + "/.cache";
  } else {
    return {};
  }
  return dir + "/qinghe/word-pairs";
}

std::optional<std::vector<SynonymPair>> LoadCachedPairs(const std::string& path,
                                                        std::string_view stamp) {
  const Result<std::string> read = ReadWholeFile(path);
  if (!read.ok()) return std::nullopt;
  const std::string_view data = *read;
  std::size_t pos = kMagic.size();
  std::uint64_t stamp_size = 0, count = 0;
  if (!data.starts_with(kMagic) || !GetNumber(data, pos, stamp_size) ||
      stamp_size != stamp.size() || data.substr(pos, stamp.size()) != stamp) {
    return std::nullopt;
  }
  pos += stamp.size();
  if (!GetNumber(data, pos, count) || count > (data.size() - pos) / 8) return std::nullopt;
  std::size_t words = pos + static_cast<std::size_t>(count) * 8;
  std::vector<SynonymPair> pairs;
  pairs.reserve(static_cast<std::size_t>(count));
  for (std::uint64_t i = 0; i < count; ++i) {
    std::uint32_t a = 0, b = 0;
    GetNumber(data, pos, a);
    GetNumber(data, pos, b);
    if (data.size() - words < std::uint64_t{a} + b) return std::nullopt;
    pairs.emplace_back(data.substr(words, a), data.substr(words + a, b));
    words += std::size_t{a} + b;
  }
  if (words != data.size()) return std::nullopt;
  return pairs;
}

void StoreCachedPairs(const std::string& path, std::string_view stamp,
                      const std::vector<SynonymPair>& pairs) {
  std::string data(kMagic);
  PutNumber(data, stamp.size());
  data.append(stamp);
  PutNumber(data, pairs.size());
  std::size_t total = 0;
  for (const auto& [a, b] : pairs) {
    if (a.size() > UINT32_MAX || b.size() > UINT32_MAX) return;
    const std::uint32_t sizes[2] = {static_cast<std::uint32_t>(a.size()),
                                    static_cast<std::uint32_t>(b.size())};
    data.append(reinterpret_cast<const char*>(sizes), sizeof sizes);
    total += a.size() + b.size();
  }
  data.reserve(data.size() + total);
  for (const auto& [a, b] : pairs) data.append(a).append(b);
  const std::string dir = std::filesystem::path(path).parent_path().string();
  if (!MakeDirectories(dir).ok()) return;
  static_cast<void>(WriteFileAtomically(path, data, /*overwrite=*/true));
}

}  // namespace qinghe
