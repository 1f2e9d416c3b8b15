/*
 * Tests the iconv-backed code page 936 functions: Chinese, ASCII and the euro sign round-trip, an
 * emoji and invalid bytes fail strictly, lossy decoding replaces bad bytes with U+FFFD, and UTF-8
 * validation rejects malformed sequences.
 */
#include "codepage/cp936.h"

#include <gtest/gtest.h>

#include <vector>

namespace qinghe {
namespace {

TEST(Cp936Test, RoundTripsChineseAsciiAndEuro) {
  const std::string utf8 = "中文 abc €";
  const std::optional<std::string> gbk = Utf8ToGbk(utf8);
  ASSERT_TRUE(gbk);
  // The euro sign becomes the single byte 80, and each Chinese character takes two bytes.
  EXPECT_EQ(*gbk, "\xD6\xD0\xCE\xC4 abc \x80");
  EXPECT_EQ(GbkToUtf8(*gbk), utf8);
}

TEST(Cp936Test, UnwritableCharactersFailStrictly) { EXPECT_FALSE(Utf8ToGbk("a😀b")); }

TEST(Cp936Test, InvalidGbkFailsStrictlyAndIsReplacedWhenLossy) {
  EXPECT_FALSE(GbkToUtf8("a\xFF"));
  EXPECT_EQ(GbkToUtf8Lossy("a\xFF"
                           "b"),
            "a\xEF\xBF\xBD"
            "b");
  // The final lead byte B0 has no trail byte, so that byte alone becomes U+FFFD after 中.
  EXPECT_EQ(GbkToUtf8Lossy("\xD6\xD0\xB0"), "中\xEF\xBF\xBD");
}

TEST(Cp936Test, Utf8ValidityIsStrict) {
  struct Case {
    std::string text;
    bool valid;
  };
  const std::vector<Case> cases = {
      {"", true},
      {"plain ascii", true},
      {"中文😀", true},
      {"\xD6\xD0\xCE\xC4", false},  // 中文 in code page 936
      {"\xE4\xB8", false},          // cut short
      {"\xC0\xAF", false},          // overlong '/'
      {"\xED\xA0\x80", false},      // a surrogate
  };
  // Streaming the text names the failing case in the message.
  for (const Case& c : cases) EXPECT_EQ(IsValidUtf8(c.text), c.valid) << c.text;
}

}  // namespace
}  // namespace qinghe
