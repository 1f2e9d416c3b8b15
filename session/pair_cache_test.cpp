/*
 * Tests the word-pair cache file inside a temporary folder: a round trip that works only for the
 * stamp it was stored with, refusal of damaged copies, and no error when the file cannot be
 * written. Each test stores with StoreCachedPairs and loads with LoadCachedPairs, and the fixture
 * reads or overwrites the file's raw bytes in between.
 */
#include "session/pair_cache.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "fileio/file_io.h"
#include "testsupport/temp_dir_test.h"

namespace qinghe {
namespace {

class PairCacheTest : public TempDirTest {
 protected:
  std::string path() const { return dir_ + "/qinghe/word-pairs"; }
  std::string Bytes() const { return *ReadWholeFile(path()); }
  void Overwrite(const std::string& bytes) const {
    std::ofstream(path(), std::ios::binary | std::ios::trunc) << bytes;
  }
};

TEST_F(PairCacheTest, GivesBackWhatWasStoredForTheSameStampOnly) {
  // Empty words and an all-empty pair check that zero lengths survive the round trip.
  const std::vector<SynonymPair> pairs = {{"ab", "cde"}, {"", "x"}, {"\xC3\xC0", ""}, {"", ""}};
  EXPECT_FALSE(LoadCachedPairs(path(), "stamp"));  // no file yet
  StoreCachedPairs(path(), "stamp", pairs);
  EXPECT_EQ(LoadCachedPairs(path(), "stamp"), pairs);
  EXPECT_FALSE(LoadCachedPairs(path(), "stamp2"));
  // "stam" is a prefix of the stored stamp; it is refused because the stored stamp length does not
  // match.
  EXPECT_FALSE(LoadCachedPairs(path(), "stam"));
  StoreCachedPairs(path(), "other", {{"q", "r"}});  // the latest list replaces the file
  EXPECT_FALSE(LoadCachedPairs(path(), "stamp"));
  EXPECT_EQ(LoadCachedPairs(path(), "other"), (std::vector<SynonymPair>{{"q", "r"}}));
  // An empty list loads as an empty vector, not as nothing.
  StoreCachedPairs(path(), "empty", {});
  EXPECT_EQ(LoadCachedPairs(path(), "empty"), std::vector<SynonymPair>());
}

// A file that is not whole is no cache: each damage of a good file is refused.
TEST_F(PairCacheTest, RefusesAFileThatIsNotWhole) {
  StoreCachedPairs(path(), "stamp", {{"ab", "cde"}, {"fg", "h"}});
  const std::string good = Bytes();
  // The good file is 65 bytes: magic 20, stamp size 8, stamp 5, count 8, four 4-byte lengths, then
  // 8 word bytes. Cutting 1 byte shortens the words; cutting 12 removes all the words and one
  // length.
  const std::vector<std::pair<const char*, std::function<std::string(std::string)>>> damages = {
      {"empty", [](std::string) { return std::string(); }},
      {"cut in the words", [](std::string b) { return b.substr(0, b.size() - 1); }},
      {"cut in the lengths", [](std::string b) { return b.substr(0, b.size() - 12); }},
      {"a byte more", [](std::string b) { return b + "x"; }},
      {"another magic", [](std::string b) { return b.replace(0, 1, "Q"); }},
      {"a word longer than the file",
       [&](std::string b) {
         // The first length, after the magic (20), stamp size (8), stamp (5) and count (8).
         return b.replace(41, 4, std::string("\xFF\xFF\xFF\x7F", 4));
       }},
      {"more pairs than the file holds",
       [&](std::string b) {
         // Overwrites the 8-byte pair count, which starts after magic, stamp size and stamp (20 +
         // 8 + 5), with a count larger than the remaining bytes can hold.
         return b.replace(33, 8, std::string("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x0F", 8));
       }},
  };
  for (const auto& [name, damage] : damages) {
    Overwrite(damage(good));
    EXPECT_FALSE(LoadCachedPairs(path(), "stamp")) << name;
  }
  // Restoring the good bytes shows that the refusals came from the damage and not from overwriting
  // the file.
  Overwrite(good);
  EXPECT_TRUE(LoadCachedPairs(path(), "stamp"));
}

TEST_F(PairCacheTest, AFileThatCannotBeWrittenIsNoFailure) {
  // A plain file where the cache directory should be makes MakeDirectories fail; the store returns
  // quietly and nothing can be loaded.
  std::ofstream(dir_ + "/file") << "x";
  StoreCachedPairs(dir_ + "/file/qinghe/word-pairs", "stamp", {{"a", "b"}});
  EXPECT_FALSE(LoadCachedPairs(dir_ + "/file/qinghe/word-pairs", "stamp"));
}

}  // namespace
}  // namespace qinghe
