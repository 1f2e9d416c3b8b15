/*
 * Checks the tab-separated form of the replacement list from both directions. Formatting must give
 * a header, then one line per record with the spreadsheet quoting. Parsing must read back what
 * formatting wrote, and also what spreadsheets save. Characters outside code page 936 must survive
 * a parse followed by a format. Malformed text must fail with the name and line number in the
 * message.
 */
#include "linkreplace/replacement_tsv.h"

#include <gtest/gtest.h>

#include "codepage/text_encoding.h"
#include "testsupport/gbk_literal.h"

namespace qinghe {
namespace {

TEST(ReplacementTsvTest, WritesAHeaderAndQuotesFieldsThatNeedIt) {
  const std::string text =
      FormatReplacementsTsv({{3, Gbk("优化"), Gbk("网站优化"), "/tag/1.html", true},
                             {12, "a\tb", "say \"hi\"", "", false},
                             {13, "two\nlines", "\"", "x\r", false}});
  // A field holding a single quote becomes four quote characters: opening, doubled quote, closing.
  // An empty last field leaves the line ending in a tab.
  EXPECT_EQ(text,
            "id\ttick\ta\tb\tc\n"
            "3\t1\t优化\t网站优化\t/tag/1.html\n"
            "12\t0\t\"a\tb\"\t\"say \"\"hi\"\"\"\t\n"
            "13\t0\t\"two\nlines\"\t\"\"\"\"\t\"x\r\"\n");
}

TEST(ReplacementTsvTest, ReadsWhatItWritesAndWhatSpreadsheetsSave) {
  // Ids are 0 so the round trip compares equal. The CR LF inside the quoted field comes back
  // unchanged, so only CR LF outside quotes ends a line.
  const std::vector<Replacement> records = {{0, Gbk("优化"), Gbk("网站优化"), "/tag/1.html", true},
                                            {0, "a\tb", "say \"hi\"", "", false},
                                            {0, "two\r\nlines", "\"", "", true}};
  const Result<std::vector<Replacement>> back =
      ParseReplacementsTsv(FormatReplacementsTsv(records), "list.tsv");
  ASSERT_TRUE(back.ok()) << back.status().message();
  EXPECT_EQ(*back, records);

  // A byte order mark, CR LF, no header, empty ids, blank lines, a character outside code
  // page 936.
  const Result<std::vector<Replacement>> saved =
      ParseReplacementsTsv("\xEF\xBB\xBF\t1\tseo\tSEO\t\r\n\r\n7\t0\t😀\tx\t/y\r\n", "s.tsv");
  ASSERT_TRUE(saved.ok()) << saved.status().message();
  EXPECT_EQ(*saved, (std::vector<Replacement>{{0, "seo", "SEO", "", true},
                                              {0, Utf8ToCarried("😀"), "x", "/y", false}}));
}

// Characters that code page 936 cannot write come back exactly from a write and a read.
TEST(ReplacementTsvTest, CharactersOutsideCodePage936RoundTrip) {
  for (const std::string character : {"😀", "𠮷", "™", "\u00A0", "\uE000"}) {
    const std::string line = "\t1\t甲" + character + "\t乙" + character + "\t/" + character + "\n";
    const Result<std::vector<Replacement>> read = ParseReplacementsTsv(line, "list.tsv");
    ASSERT_TRUE(read.ok()) << read.status().message();
    ASSERT_EQ(read->size(), 1u);
    EXPECT_EQ((*read)[0].replacement, Utf8ToCarried("乙" + character));
    // The read id is 0, so formatting writes "0" where the input line had an empty id.
    EXPECT_EQ(FormatReplacementsTsv(*read), std::string(kReplacementTsvHeader) + "\n0" + line)
        << character;
  }
}

TEST(ReplacementTsvTest, RejectsMalformedLinesWithTheirNumbers) {
  const struct {
    std::string text;
    std::string error;
  } cases[] = {
      {"id\ttick\ta\tb\tc\n1\t1\ta\tb\n", "f:2: expected 5 fields (id, tick, a, b, c), found 4"},
      {"1\tyes\ta\tb\tc\n", "f:1: the tick must be 1 or 0, not 'yes'"},
      {"x1\t1\ta\tb\tc\n", "f:1: the id 'x1' is not a whole number"},
      {"1\t1\t\"a\nb\tb\tc\n", "f:1: a quoted field is not closed"},
      {"1\t1\t\"a\"x\tb\tc\n", "f:1: text after the closing quote of a field"},
      {"1\t1\t\"a\nb\"\tb\n2\t1\ta\tb\tc\n", "f:1: expected 5 fields (id, tick, a, b, c), found 4"},
      {"1\t1\t\xC0\xC0\tb\tc\n", "f: not UTF-8 text"},
  };
  for (const auto& c : cases) {
    const Result<std::vector<Replacement>> parsed = ParseReplacementsTsv(c.text, "f");
    ASSERT_FALSE(parsed.ok()) << c.text;
    EXPECT_EQ(parsed.status().message(), c.error) << c.text;
  }
}

}  // namespace
}  // namespace qinghe
