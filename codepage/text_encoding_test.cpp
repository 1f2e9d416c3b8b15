/*
 * Tests the encoding functions on small fixed inputs: DetectEncoding's choice and refusal, Unicode
 * files round-tripped through the carried text, the six-byte escape, code page 936's user-defined
 * area, strict decoding that names an offset against lenient decoding that counts replacements,
 * and failures when writing. UnitsWithBytes turns GbkToUtf16's output into pairs of unit and
 * starting byte, and checks the rules of unit_of_byte while doing so. Both the hand-written
 * GbkToUtf16 cases and the comparison with ICU's windows-936-2000 converter go through it.
 */
#include "codepage/text_encoding.h"

#include <gtest/gtest.h>
#include <unicode/ucnv.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "testsupport/utf16_bytes.h"

namespace qinghe {
namespace {

// Detection runs in a fixed order. A byte order mark decides first. UTF-8 wins only when there are
// non-ASCII bytes and nearly all of them form valid sequences. Anything else is code page 936, so
// plain ASCII and an empty file both come out as kGbk.
TEST(TextEncodingTest, DetectsByMarkThenUtf8ThenCodePage936) {
  struct Case {
    const char* name;
    std::string bytes;
    TextEncoding encoding;
  };
  // Strings with zero bytes inside are built with an explicit length, since a literal would stop
  // at the first zero. In the cut-short case the one valid sequence is matched by one broken one,
  // far below 16 of 17, so it falls to code page 936. In the last case eighteen valid three-byte
  // Han sequences stand against the overlong C0 AF, which keeps it UTF-8.
  const std::vector<Case> cases = {
      {"UTF-8 mark",
       "\xEF\xBB\xBF"
       "abc",
       TextEncoding::kUtf8WithBom},
      {"UTF-16LE mark",
       std::string("\xFF\xFE"
                   "a\0",
                   4),
       TextEncoding::kUtf16Le},
      {"UTF-16BE mark", std::string("\xFE\xFF\0a", 4), TextEncoding::kUtf16Be},
      {"UTF-8 with Han", "<p>中文😀</p>", TextEncoding::kUtf8},
      {"plain ASCII", "<p>abc</p>", TextEncoding::kGbk},
      {"empty", "", TextEncoding::kGbk},
      {"code page 936", "<p>\xD6\xD0\xCE\xC4</p>", TextEncoding::kGbk},
      {"UTF-8 cut short at the end", "中\xE6\x96", TextEncoding::kGbk},
      // Mostly UTF-8: a UTF-8 article with a bad byte, which decoding names.
      {"UTF-8 with one bad byte", std::string("中文字中文字中文字中文字中文字中文字") + "\xC0\xAF",
       TextEncoding::kUtf8},
  };
  for (const Case& c : cases) {
    const Result<TextEncoding> detected = DetectEncoding(c.bytes);
    ASSERT_TRUE(detected.ok()) << c.name;
    EXPECT_EQ(*detected, c.encoding) << c.name;
  }
  // The zero byte sits at offset 6, after the six ASCII bytes, and the explicit length 8 keeps it
  // and the byte after it in the string.
  const Result<TextEncoding> binary = DetectEncoding(std::string("GIF89a\0\x01", 8));
  ASSERT_FALSE(binary.ok());
  EXPECT_EQ(binary.status().message(),
            "byte offset 6: a zero byte: not a text file (UTF-16 needs a byte order mark)");
}

// Characters outside code page 936, private-use ones, code page 936's own and the euro sign
// come back byte for byte from every Unicode encoding.
TEST(TextEncodingTest, UnicodeFilesRoundTripThroughTheCarriedText) {
  // The same characters are given twice, as UTF-32 to build the UTF-16 bytes and as UTF-8. They
  // are Han text and the euro sign, which code page 936 writes, plus ™, an emoji, a supplementary
  // Han character, U+E000, U+E765, U+E766 and U+10FFFF, which travel as escapes.
  const std::u32string text =
      U"<style>p::after{content:\"😀\"}</style>中文 € ™ 𠮷 \uE000\uE765\uE766 \U0010FFFF";
  const std::string utf8 =
      "<style>p::after{content:\"😀\"}</style>中文 € ™ 𠮷 \uE000\uE765\uE766 \U0010FFFF";
  const struct {
    TextEncoding encoding;
    std::string bytes;
  } files[] = {{TextEncoding::kUtf8, utf8},
               {TextEncoding::kUtf8WithBom, "\xEF\xBB\xBF" + utf8},
               {TextEncoding::kUtf16Le, Utf16Bytes(text, false)},
               {TextEncoding::kUtf16Be, Utf16Bytes(text, true)}};
  for (const auto& file : files) {
    SCOPED_TRACE(EncodingName(file.encoding));
    const Result<std::string> carried = DecodeText(file.bytes, file.encoding);
    ASSERT_TRUE(carried.ok()) << carried.status().message();
    // Strict decoding never produces numeric character references; those come only from EncodeText
    // given a replacement counter.
    EXPECT_EQ(carried->find("&#"), std::string::npos);
    EXPECT_EQ(carried->substr(0, 7), "<style>");
    // Characters that code page 936 can write are carried as its own bytes and are not escaped;
    // here that is the Han text and the euro sign's single byte 80.
    EXPECT_NE(carried->find("\xD6\xD0\xCE\xC4 \x80 "), std::string::npos);
    EXPECT_EQ(CarriedToUtf8(*carried), utf8);
    const Result<std::string> back = EncodeText(*carried, file.encoding);
    ASSERT_TRUE(back.ok()) << back.status().message();
    // The encoded bytes equal the input exactly, byte order mark included, so no character was
    // lost or changed on the way through.
    EXPECT_EQ(*back, file.bytes);
  }
  // For valid UTF-8, the conversion that never fails and strict decoding give the same carried
  // text.
  EXPECT_EQ(Utf8ToCarried(utf8), *DecodeText(utf8, TextEncoding::kUtf8));
}

// The escape: six bytes of user-defined-area characters for every code point that it
// carries, never an ASCII byte, and the same code point back.
TEST(TextEncodingTest, EscapesAreUserDefinedCharactersAndDecodeBack) {
  // Even U+E000 and U+E765, which lie in the range the user-defined area stands for, must come out
  // as escapes, because the carried form is one text whatever the file's encoding.
  std::vector<char32_t> code_points = {0x80,   0x2122,  0xE000,  0xE765,  0xF8FF,
                                       0xFFFD, 0x10000, 0x1F600, 0x20BB7, 0x10FFFF};
  // Steps of 4099 from U+10000 sample 256 supplementary code points. 255 steps reach U+10000 +
  // 1045245, and one more step would pass U+10FFFF.
  for (char32_t c = 0x10000; c <= 0x10FFFF; c += 4099) code_points.push_back(c);
  for (const char32_t c : code_points) {
    const std::u32string one(1, c);
    const Result<std::string> carried = DecodeText(Utf16Bytes(one, false), TextEncoding::kUtf16Le);
    ASSERT_TRUE(carried.ok());
    // Six bytes: the FE FE lead pair and two double-byte digits.
    ASSERT_EQ(carried->size(), 6u) << std::hex << static_cast<unsigned>(c);
    EXPECT_EQ(carried->substr(0, 2), "\xFE\xFE");
    // Bytes 2 to 5 must be at least A1, so no byte of the digits falls in the ASCII range where
    // markup lives.
    for (std::size_t i = 2; i < 6; ++i) {
      EXPECT_GE(static_cast<unsigned char>((*carried)[i]), 0xA1) << static_cast<unsigned>(c);
    }
    // Encoding the escape back must give the original UTF-16 bytes, which shows the escape holds
    // the whole code point.
    EXPECT_EQ(*EncodeText(*carried, TextEncoding::kUtf16Le), Utf16Bytes(one, false));
  }
}

// Code page 936 in and out passes every byte; its user-defined area stands for the
// private-use code points U+E000 to U+E765 and comes back as it was.
TEST(TextEncodingTest, CodePage936UserDefinedAreaIsCarriedAsPrivateUse) {
  // These are six user-defined-area codes and a Han character. The expected UTF-8 shows the areas
  // numbered in a row: AAA1 is U+E000, AFFE and F8A1 are the consecutive U+E233 and U+E234, and
  // A7A0 is last at U+E765. Here FE FE is followed by A1 40, outside the digit rows, so it is read
  // as one character and not as an escape.
  const std::string gbk = "\xAA\xA1\xAF\xFE\xF8\xA1\xFE\xFE\xA1\x40\xA7\xA0 \xD6\xD0";
  const Result<std::string> carried = DecodeText(gbk, TextEncoding::kGbk);
  ASSERT_TRUE(carried.ok());
  EXPECT_EQ(CarriedToUtf8(*carried), "\uE000\uE233\uE234\uE4C5\uE4C6\uE765 中");
  // Encoding back to code page 936 restores every input byte, so the escapes of the user-defined
  // area turn back into their two-byte codes.
  EXPECT_EQ(*EncodeText(*carried, TextEncoding::kGbk), gbk);
  // The same characters from UTF-8 give the same carried text.
  EXPECT_EQ(Utf8ToCarried("\uE000\uE233\uE234\uE4C5\uE4C6\uE765 中"), *carried);
}

// Each case is decoded twice. Strictly, the first bad spot fails with its byte offset; with a
// counter, each bad spot becomes one U+FFFD. Offsets count from the file's start, so the stray
// continuation after the three-byte mark and 'a' is at offset 4. In the code page 936 case, FF at
// offset 2 and the lead byte D6 left at the end give two replacements.
TEST(TextEncodingTest, InvalidInputIsNamedWithItsOffsetOrReplacedAndCounted) {
  struct Case {
    const char* name;
    std::string bytes;
    TextEncoding encoding;
    std::string message;
    std::string replaced;  // the UTF-8 of the text with U+FFFD
    std::size_t count;
  };
  const std::vector<Case> cases = {
      {"overlong", "ab\xC0\xAF", TextEncoding::kUtf8,
       "byte offset 2: invalid UTF-8 (overlong form)", "ab\uFFFD", 1},
      {"overlong three bytes", "\xE0\x80\xAF", TextEncoding::kUtf8,
       "byte offset 0: invalid UTF-8 (overlong form)", "\uFFFD", 1},
      {"surrogate", "a\xED\xA0\x80z", TextEncoding::kUtf8,
       "byte offset 1: invalid UTF-8 (surrogate)", "a\uFFFDz", 1},
      {"past U+10FFFF", "\xF4\x90\x80\x80", TextEncoding::kUtf8,
       "byte offset 0: invalid UTF-8 (past U+10FFFF)", "\uFFFD", 1},
      {"stray continuation",
       "\xEF\xBB\xBF"
       "a\x80\x80",
       TextEncoding::kUtf8WithBom, "byte offset 4: invalid UTF-8 (not the start of a character)",
       "a\uFFFD\uFFFD", 2},
      {"cut short", "中\xE6\x96", TextEncoding::kUtf8, "byte offset 3: invalid UTF-8 (cut short)",
       "中\uFFFD", 1},
      {"code page 936", "\xD6\xD0\xFF\xD6", TextEncoding::kGbk, "byte offset 2: not code page 936",
       "中\uFFFD\uFFFD", 2},
      {"zero byte", std::string("a\0b", 3), TextEncoding::kGbk,
       "byte offset 1: a zero character: not text", "a\uFFFDb", 1},
      {"unpaired surrogate",
       std::string("\xFF\xFE\x3D\xD8"
                   "a\0",
                   6),
       TextEncoding::kUtf16Le, "byte offset 2: invalid UTF-16 (unpaired surrogate)", "\uFFFDa", 1},
      {"odd length", std::string("\xFE\xFF\0a\0", 5), TextEncoding::kUtf16Be,
       "byte offset 4: invalid UTF-16 (odd number of bytes)", "a\uFFFD", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result<std::string> strict = DecodeText(c.bytes, c.encoding);
    ASSERT_FALSE(strict.ok());
    EXPECT_EQ(strict.status().message(), c.message);
    std::size_t count = 0;
    const Result<std::string> lenient = DecodeText(c.bytes, c.encoding, &count);
    ASSERT_TRUE(lenient.ok());
    EXPECT_EQ(CarriedToUtf8(*lenient), c.replaced);
    EXPECT_EQ(count, c.count);
  }
}

// Writing 笑😀 to code page 936 fails on the emoji, named by its code point. With a counter, the
// emoji becomes &#128512;, the decimal form of 0x1F600, and the count is 1, while 笑 is written as
// its two bytes.
TEST(TextEncodingTest, WritingFailsWhereTheEncodingCannotHoldTheText) {
  const std::string carried = Utf8ToCarried("笑😀");
  const Result<std::string> gbk = EncodeText(carried, TextEncoding::kGbk);
  ASSERT_FALSE(gbk.ok());
  EXPECT_EQ(gbk.status().message(), "U+1F600 (😀) cannot be written in code page 936 (GBK)");
  std::size_t count = 0;
  EXPECT_EQ(*EncodeText(carried, TextEncoding::kGbk, &count), "\xD0\xA6&#128512;");
  EXPECT_EQ(count, 1u);

  // Bytes that are not code page 936 cannot be converted; a user-defined-area character
  // outside an escape is none of the text's.
  for (const std::string& bad : {std::string("a\xFF"), std::string("a\xFE\xFE")}) {
    // A lone FF, and FE FE with no digits after it, are not code page 936 text. Writing UTF-8
    // fails with an offset into the carried text, while kGbk writes the same bytes out unchanged
    // and does not fail.
    const Result<std::string> utf8 = EncodeText(bad, TextEncoding::kUtf8);
    ASSERT_FALSE(utf8.ok());
    EXPECT_EQ(utf8.status().message(), "the text: byte offset 1: not code page 936");
    EXPECT_EQ(*EncodeText(bad, TextEncoding::kGbk), bad);  // passed through
  }
  // CarriedToUtf8 never fails; a byte it cannot read becomes U+FFFD.
  EXPECT_EQ(CarriedToUtf8("a\xFF"), "a\uFFFD");
}

// The units of GbkToUtf16 with their bytes: for each unit, the offset of the byte it starts at.
std::vector<std::pair<char16_t, std::int32_t>> UnitsWithBytes(std::string_view gbk) {
  // unit_of_byte must hold one entry per byte plus a final count of units, with -1 for trail
  // bytes. Each byte that starts a unit must name the next unit in order, so the units appear in
  // byte order with no gap.
  Utf16Text text;
  GbkToUtf16(gbk, text);
  std::vector<std::pair<char16_t, std::int32_t>> units;
  EXPECT_EQ(text.unit_of_byte.size(), gbk.size() + 1);
  EXPECT_EQ(text.unit_of_byte.back(), static_cast<std::int32_t>(text.units.size()));
  for (std::size_t byte = 0; byte < gbk.size(); ++byte) {
    const std::int32_t unit = text.unit_of_byte[byte];
    if (unit < 0) continue;
    EXPECT_EQ(unit, static_cast<std::int32_t>(units.size())) << "byte " << byte;
    units.emplace_back(text.units[static_cast<std::size_t>(unit)], static_cast<std::int32_t>(byte));
  }
  EXPECT_EQ(units.size(), text.units.size());
  return units;
}

// A lead byte followed by nothing, or by a byte that cannot trail it (7F, space, FF), gives U+FFFD
// for the lead byte alone, and the next byte is read as a fresh start. An escape shows up as three
// private-use units, with FE FE as U+E4C5.
TEST(GbkToUtf16Test, ReadsCharactersPrivateUseCodesAndBrokenPairs) {
  using Units = std::vector<std::pair<char16_t, std::int32_t>>;
  struct Case {
    const char* name;
    std::string gbk;
    Units units;
  };
  const std::vector<Case> cases = {
      {"empty", "", {}},
      {"ASCII, Han and the euro sign", "a\xD6\xD0\x80", {{u'a', 0}, {u'中', 1}, {0x20AC, 3}}},
      {"user-defined areas", "\xAA\xA1\xF8\xA1\xA1\x40", {{0xE000, 0}, {0xE234, 2}, {0xE4C6, 4}}},
      {"codes without a character, first and last", "\xA2\xAB\xFE\xA0", {{0xE766, 0}, {0xE864, 2}}},
      {"the byte FF", "\xFF\xB0\xA1", {{0xF8F5, 0}, {u'啊', 1}}},
      {"a lead byte before 7F", "\xB0\x7F", {{0xFFFD, 0}, {0x7F, 1}}},
      {"a lead byte before a space", "\xB0 ", {{0xFFFD, 0}, {u' ', 1}}},
      {"a lead byte before FF", "\xB0\xFF", {{0xFFFD, 0}, {0xF8F5, 1}}},
      {"a lead byte at the end", "a\xB0", {{u'a', 0}, {0xFFFD, 1}}},
      {"an escape", "\xFE\xFE\xAA\xA1\xAA\xA2", {{0xE4C5, 0}, {0xE000, 2}, {0xE001, 4}}},
  };
  for (const Case& c : cases) EXPECT_EQ(UnitsWithBytes(c.gbk), c.units) << c.name;
}

// ICU's converter "windows-936-2000" reads code page 936 as Windows does; GbkToUtf16 gives
// the same units from the same bytes for every byte and every lead byte before every byte.
TEST(GbkToUtf16Test, AgreesWithIcuOnEveryCode) {
  // The inputs are every byte followed by 'a' (256 of them) and every lead byte 81–FE with every
  // second byte, also followed by 'a' (126 × 256 = 32256), for 32512 in all. The trailing 'a'
  // shows whether the byte after a broken pair is read anew.
  UErrorCode status = U_ZERO_ERROR;
  UConverter* converter = ucnv_open("windows-936-2000", &status);
  ASSERT_TRUE(U_SUCCESS(status)) << u_errorName(status);
  std::vector<std::string> inputs;
  for (int first = 0; first < 256; ++first) {
    inputs.push_back({static_cast<char>(first), 'a'});
    for (int second = 0; first >= 0x81 && first <= 0xFE && second < 256; ++second) {
      inputs.push_back({static_cast<char>(first), static_cast<char>(second), 'a'});
    }
  }
  for (const std::string& gbk : inputs) {
    // One output unit per input byte is room enough, since every character and every broken lead
    // byte gives at most one unit.
    std::u16string icu(gbk.size(), u'\0');
    std::vector<std::int32_t> offsets(gbk.size());
    UChar* target = icu.data();
    const char* source = gbk.data();
    status = U_ZERO_ERROR;
    // The converter is reset before each input so no state carries over from the last one, and
    // flush is true so everything is emitted by the end of the input.
    ucnv_resetToUnicode(converter);
    ucnv_toUnicode(converter, &target, icu.data() + icu.size(), &source, gbk.data() + gbk.size(),
                   offsets.data(), true, &status);
    ASSERT_TRUE(U_SUCCESS(status));
    std::vector<std::pair<char16_t, std::int32_t>> expected;
    for (UChar* unit = icu.data(); unit < target; ++unit) {
      // ICU's offsets give, for each unit, the index of the source byte it came from, which is the
      // same pair UnitsWithBytes builds.
      expected.emplace_back(*unit, offsets[static_cast<std::size_t>(unit - icu.data())]);
    }
    ASSERT_EQ(UnitsWithBytes(gbk), expected)
        << std::hex << static_cast<unsigned>(static_cast<unsigned char>(gbk[0])) << " "
        << static_cast<unsigned>(static_cast<unsigned char>(gbk[1]));
  }
  ucnv_close(converter);
}

}  // namespace
}  // namespace qinghe
