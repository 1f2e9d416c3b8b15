// A prepared copy of a big word list, so that a new process need not read and unscramble
// table "ck" again: one file in the user's cache directory holding the pairs of the word
// database read last, with the stamp of that database.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/synonyms.h"

namespace qinghe {

// Lists shorter than this are read from the database every time: it costs little, and
// their files (tests, the shipped list) never displace the copy of a big one.
inline constexpr std::size_t kCachedPairsAtLeast = 10000;

// The cache file: "qinghe/word-pairs" in $XDG_CACHE_HOME, or in $HOME/.cache when that is
// not set; empty when neither is set.
std::string PairCachePath();

// The pairs stored in the cache file `path` for `stamp` (a text that changes whenever the
// database may have changed); nothing when there is no such file, it was made for another
// stamp, or it is not whole.
std::optional<std::vector<SynonymPair>> LoadCachedPairs(const std::string& path,
                                                        std::string_view stamp);

// Replaces the cache file `path` (creating its directory) with `pairs` for `stamp`, all
// at once. A failure only means that the next process reads the database again, so it is
// not reported.
void StoreCachedPairs(const std::string& path, std::string_view stamp,
                      const std::vector<SynonymPair>& pairs);

}  // namespace qinghe
