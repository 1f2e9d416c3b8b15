/*
 * Checks that Unscramble is its own inverse and stops before the key byte; Scramble is Unscramble.
 * For example, 0x5E XOR 0x1F gives 0x41, "A".
 */
#include "base/scramble.h"

#include <gtest/gtest.h>

#include <string>

#include "testsupport/gbk_literal.h"

namespace qinghe {
namespace {

GbkText Scramble(std::string_view plain) { return Unscramble(plain); }

TEST(UnscrambleTest, XorsWithTheKeyAndStopsAtTheKeyByte) {
  EXPECT_EQ(Unscramble(""), "");
  const GbkText plain = Gbk("美丽abc");
  EXPECT_NE(Scramble(plain), plain);
  EXPECT_EQ(Unscramble(Scramble(plain)), plain);
  const char key = static_cast<char>(kScrambleKey);
  EXPECT_EQ(Unscramble(std::string{'\x5E', '\x5D', key, '\x5C'}), "AB");
}

}  // namespace
}  // namespace qinghe
