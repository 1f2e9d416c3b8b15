// The careful mode's stages on a table of articles: breaks, paragraph reversal, sentence
// shuffle and conversion by phrase.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/article_structure.h"
#include "engine/exchange_marks.h"
#include "engine/phrase_convert.h"
#include "engine/reorder.h"
#include "testsupport/gbk_literal.h"

namespace qinghe {
namespace {

// `what` names the case in failure messages; the other two fields go through Gbk before use.
struct Case {
  const char* what;
  const char* article;   // UTF-8
  const char* expected;  // UTF-8
};

// With false nothing is reordered. The cases show that an article holding a tag or a comment is
// kept byte for byte. Plain text, including text with only a less-than sign as in "1 < 2", has
// each CR LF, LF or lone CR turned into <BR>, so "甲\r\n\r\n乙\r\n" gives two breaks and one final
// break.
TEST(CarefulBreaksTest, HtmlKeepsEveryByteAndPlainTextGetsBreaks) {
  const Case cases[] = {
      {"headings and CR LF", "<h1>标题</h1>\r\n<p>第一段<br>还是第一段</p>\r\n<P>二</P>",
       "<h1>标题</h1>\r\n<p>第一段<br>还是第一段</p>\r\n<P>二</P>"},
      {"a lone <br> between texts", "甲<br>乙\n丙", "甲<br>乙\n丙"},
      {"a comment is markup", "<!-- 注 -->甲\r\n乙", "<!-- 注 -->甲\r\n乙"},
      {"plain text, CR LF, LF and CR", "甲\r\n乙\n丙\r丁", "甲<BR>乙<BR>丙<BR>丁"},
      {"plain text, final break", "甲\r\n\r\n乙\r\n", "甲<BR><BR>乙<BR>"},
      {"plain text with a less-than sign", "1 < 2\r\n", "1 < 2<BR>"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    // False asks for breaks only; the next test passes true for the reversal.
    EXPECT_EQ(CarefulBreaks(Gbk(c.article), false), Gbk(c.expected)) << c.what;
  }
}

// Each expected text is the order to keep. Paragraphs come out reversed, a heading carries the
// blocks it heads, and a leading title and the text before the first section keep their place. A
// list, a container's inner paragraphs and the inline runs between <br> tags move as units.
// Misnested tags leave the article as it was.
TEST(CarefulBreaksTest, ReversesParagraphsAndKeepsHeadingsWithWhatTheyHead) {
  const Case cases[] = {
      {"title stays first", "<h1>标题</h1>\n<p>一</p>\n<p>二</p>\n<p>三</p>",
       "<h1>标题</h1>\n<p>三</p>\n<p>二</p>\n<p>一</p>"},
      {"sections keep their blocks",
       "<h1>题</h1><p>引</p><h2>甲</h2><p>甲一</p><p>甲二</p><h2>乙</h2><p>乙一</p>",
       "<h1>题</h1><p>引</p><h2>乙</h2><p>乙一</p><h2>甲</h2><p>甲二</p><p>甲一</p>"},
      {"a sub-section stays under its heading",
       "<h1>题</h1><h2>甲</h2><p>甲一</p><h3>甲甲</h3><p>细</p><h2>乙</h2><p>乙一</p>",
       "<h1>题</h1><h2>乙</h2><p>乙一</p><h2>甲</h2><p>甲一</p><h3>甲甲</h3><p>细</p>"},
      {"no title", "<p>一</p><h2>甲</h2><p>甲一</p><p>甲二</p>",
       "<p>一</p><h2>甲</h2><p>甲二</p><p>甲一</p>"},
      {"a list moves whole", "<p>前言</p><ul><li>一</li><li>二</li></ul><p>结语</p>",
       "<p>结语</p><ul><li>一</li><li>二</li></ul><p>前言</p>"},
      {"inline paragraphs between <br> tags, emphasis and links",
       "甲<strong>乙<em>丙</em></strong><br>丁<a href=\"x\">戊</a><br>\n己",
       "己<br>丁<a href=\"x\">戊</a><br>\n甲<strong>乙<em>丙</em></strong>"},
      {"one container", "<div class=\"正文\">\n<p>一。</p>\n<p>二。</p>\n</div>",
       "<div class=\"正文\">\n<p>二。</p>\n<p>一。</p>\n</div>"},
      {"paragraphs left open", "<p>一\n<p>二\n<p>三", "<p>三<p>二\n<p>一\n"},
      {"misnested tags stay as they are", "<p><b>一</p><p>二</b></p>", "<p><b>一</p><p>二</b></p>"},
      {"one paragraph", "<p>只有一段。</p>", "<p>只有一段。</p>"},
      {"plain text lines", "一\r\n二\r\n三\r\n", "三<BR>二<BR>一<BR>"},
      {"plain text without a final break", "一\r\n\r\n二", "二<BR><BR>一"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CarefulBreaks(Gbk(c.article), true), Gbk(c.expected)) << c.what;
  }
}

// An outcome outside the list fails, and a list outcome that no seed produces fails too, so a
// shuffle that never moves anything is caught.
TEST(CarefulShuffleTest, SentencesMoveOnlyWithinTheirParagraph) {
  struct ShuffleCase {
    const char* what;
    const char* article;
    std::vector<const char*> outcomes;  // every result that the shuffle may give
  };
  const ShuffleCase cases[] = {
      {"two sentences", "<p>甲。乙。</p>", {"<p>甲。乙。</p>", "<p>乙。甲。</p>"}},
      {"a full stop inside emphasis cuts nothing",
       "<p>甲<strong>一。二</strong>。乙。</p>",
       {"<p>甲<strong>一。二</strong>。乙。</p>", "<p>乙。甲<strong>一。二</strong>。</p>"}},
      {"links and attributes",
       "<p><a href=\"x。\">甲。</a>乙。</p>",
       {"<p><a href=\"x。\">甲。</a>乙。</p>", "<p>乙。<a href=\"x。\">甲。</a></p>"}},
      {"list items apart",
       "<ul><li>甲。乙。</li><li>丙。</li></ul>",
       {"<ul><li>甲。乙。</li><li>丙。</li></ul>", "<ul><li>乙。甲。</li><li>丙。</li></ul>"}},
      {"headings and one-sentence paragraphs stay",
       "<h1>题。目。</h1><p>甲。</p><p>乙。丙</p>",
       {"<h1>题。目。</h1><p>甲。</p><p>乙。丙</p>"}},
      {"a paragraph wrapped in one element",
       "<p><span>甲。乙。</span></p>",
       {"<p><span>甲。乙。</span></p>", "<p><span>乙。甲。</span></p>"}},
      {"plain text after its breaks", "甲。乙。<BR>丙。", {"甲。乙。<BR>丙。", "乙。甲。<BR>丙。"}},
      {"no sentence", "", {""}},
  };
  for (const ShuffleCase& c : cases) {
    std::set<GbkText> allowed, seen;
    for (const char* outcome : c.outcomes) allowed.insert(Gbk(outcome));
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
      // Each seed fixes the ticks that the shuffle reads, so one run per seed is repeatable.
      SetTickSource([seed] { return seed * 7919u; });
      const GbkText result = CarefulShuffleSentences(Gbk(c.article));
      EXPECT_TRUE(allowed.count(result)) << c.what << ": " << result;
      seen.insert(result);
    }
    // Forty seeds must together reach every allowed outcome.
    EXPECT_EQ(seen, allowed) << c.what;
  }
  // Later tests must not keep the fixed ticks.
  SetTickSource(nullptr);
}

TEST(PhraseConverterTest, ConvertsTheTextByPhraseAndLeavesMarkup) {
  const Case to_traditional[] = {
      {"phrases", "头发，这只猫干了坏事，面条，钟表", "頭髮，這隻貓幹了壞事，麪條，鐘錶"},
      {"markup and references stay",
       "<p title=\"头发\">头发</p><!-- 头发 --><style>.发{}</style>&amp;发",
       "<p title=\"头发\">頭髮</p><!-- 头发 --><style>.发{}</style>&amp;發"},
      {"no phrase across markup", "<b>头</b>发", "<b>頭</b>發"},
      {"a character code page 936 cannot write stays as it was", "暅头发", "暅頭髮"},
      {"no text", "<br>", "<br>"},
  };
  const Case to_simplified[] = {
      {"phrases", "頭髮與作業系統", "头发与作业系统"},
      {"markup stays", "<a href=\"頭髮\">頭髮</a>", "<a href=\"頭髮\">头发</a>"},
  };
  // Each mode is opened once and runs only the cases written for it.
  for (const auto& [mode, cases] :
       {std::pair{4, std::vector<Case>(std::begin(to_traditional), std::end(to_traditional))},
        std::pair{3, std::vector<Case>(std::begin(to_simplified), std::end(to_simplified))}}) {
    Result<std::unique_ptr<PhraseConverter>> converter = PhraseConverter::Open(mode);
    // ASSERT stops this test, since every case would dereference the failed result.
    ASSERT_TRUE(converter.ok()) << converter.status().message();
    for (const Case& c : cases) {
      EXPECT_EQ((*converter)->Convert(Gbk(c.article)), Gbk(c.expected)) << c.what;
    }
  }
}

// The marks around exchanged words neither cut a phrase (这只猫 → 這隻貓, where 这 alone
// gives 這 and 只 alone 只) nor get lost.
TEST(PhraseConverterTest, MarksChangeNothingOfTheConversion) {
  Result<std::unique_ptr<PhraseConverter>> converter = PhraseConverter::Open(4);
  ASSERT_TRUE(converter.ok());
  const GbkText marked = std::string(1, kMarkOpen) + Gbk("这") + kMarkClose + Gbk("只猫，") +
                         kMarkOpen + Gbk("头") + kMarkClose + Gbk("发");
  EXPECT_EQ((*converter)->Convert(marked), std::string(1, kMarkOpen) + Gbk("這") + kMarkClose +
                                               Gbk("隻貓，") + kMarkOpen + Gbk("頭") + kMarkClose +
                                               Gbk("髮"));
}

// Bytes that are not valid code page 936 are converted by the character table; a long
// article goes to OpenCC in groups; a separator byte already in the article makes the
// pieces go to OpenCC one by one.
TEST(PhraseConverterTest, OddBytesAreKept) {
  Result<std::unique_ptr<PhraseConverter>> converter = PhraseConverter::Open(4);
  ASSERT_TRUE(converter.ok());
  // The expected 頭發, not the 頭髮 of the phrase cases, shows that text beside the lone 0xFF byte
  // goes by single characters, while the byte itself is kept.
  EXPECT_EQ((*converter)->Convert("\xFF" + Gbk("头发")), "\xFF" + Gbk("頭發"));
  // An article longer than one group of pieces.
  GbkText long_article, long_expected;
  // Thirty thousand copies make the article span more than one group, and every copy must still
  // convert as a phrase.
  for (int i = 0; i < 30000; ++i) {
    long_article += Gbk("<p>头发</p>");
    long_expected += Gbk("<p>頭髮</p>");
  }
  EXPECT_EQ((*converter)->Convert(long_article), long_expected);
  // The control bytes at the front must come back unchanged while the text after them still
  // converts by phrase, in and out of markup.
  const std::string controls = "\x01\x02\x03\x04\x05\x06\x07\x08";
  EXPECT_EQ((*converter)->Convert(controls + Gbk("头发<b>钟表</b>")),
            controls + Gbk("頭髮<b>鐘錶</b>"));
}

}  // namespace
}  // namespace qinghe
