#include "engine/pipeline.h"

#include <gtest/gtest.h>

#include "base/scramble.h"
#include "engine/script_convert.h"
#include "engine/synonyms.h"
#include "testsupport/gbk_literal.h"
#include "testsupport/memory_cursor.h"

namespace qinghe {
namespace {

// Options held in fields; records what was asked, in order.
struct FakeHost : RewriteHost {
  bool simplified = true, traditional = false, reverse = false, to_traditional = false,
       shuffle = false;
  int mode = 0;
  GbkText article;
  std::vector<std::string> asked;

  bool SimplifiedChecked() override { return Ask("simplified", simplified); }
  bool TraditionalChecked() override { return Ask("traditional", traditional); }
  int ModeSelection() override {
    asked.push_back("mode");
    return mode;
  }
  bool ReverseParagraphs() override { return Ask("reverse", reverse); }
  bool OutputTraditional() override { return Ask("to_traditional", to_traditional); }
  bool ShuffleSentences() override { return Ask("shuffle", shuffle); }
  GbkText ReadArticle() override {
    asked.push_back("article");
    return article;
  }
  bool Ask(const char* what, bool value) {
    asked.push_back(what);
    return value;
  }
};

// The careful mode's conversion given to the stages: the character table, so that the
// stages' order shows without OpenCC's dictionaries.
Result<GbkText> TableConvert(std::string_view text, int mode) { return ConvertScript(text, mode); }

MemoryCursor Words() {
  const auto row = [](const char* no, const char* a, const char* b) {
    return MemoryCursor::Row{{"no", no}, {"a", Unscramble(Gbk(a))}, {"b", Unscramble(Gbk(b))}};
  };
  return MemoryCursor({{"ck", {row("1", "美丽", "漂亮"), row("2", "干", "做")}}});
}

// The stages with the exchange over the word table of `words`.
GbkText Rewrite(RewriteHost& host, MemoryCursor& words) {
  const Result<GbkText> result = RunRewriteStages(
      host, TableConvert,
      [&words](std::string_view text) -> Result<GbkText> { return ExchangeSynonyms(text, words); });
  EXPECT_TRUE(result.ok()) << result.status().message();
  return result.ok() ? *result : GbkText();
}

TEST(PipelineTest, SimplifiedPathNormalisesAndExchanges) {
  FakeHost host;
  host.article = Gbk("美丽<br>的花\r\n");
  MemoryCursor words = Words();
  EXPECT_EQ(Rewrite(host, words), Gbk("漂亮<BR>的花<BR>"));
  EXPECT_EQ(host.asked, (std::vector<std::string>{"simplified", "mode", "article", "reverse",
                                                  "to_traditional", "shuffle"}));
}

TEST(PipelineTest, TraditionalPathExchangesInSimplifiedAndComesOutTraditional) {
  FakeHost host;
  host.simplified = false;
  host.traditional = true;
  host.article = Gbk("美麗的花<br>幹活");
  MemoryCursor words = Words();
  const GbkText result = Rewrite(host, words);
  // 幹 becomes 干 for the exchange, which turns it into 做, and 漂亮 into 漂亮's traditional form.
  EXPECT_EQ(result, ConvertScript(Gbk("漂亮的花<BR>做活"), 4));
  // Converting to traditional once more (生成繁体) changes nothing.
  host.to_traditional = true;
  EXPECT_EQ(Rewrite(host, words), result);
}

TEST(PipelineTest, ReversalConversionAndShuffleFollowTheOptions) {
  FakeHost host;
  host.article = Gbk("第一段。<br>第二段。");
  host.reverse = true;
  MemoryCursor words = Words();
  EXPECT_EQ(Rewrite(host, words), Gbk("第二段。<BR>第一段。<BR>"));

  host.reverse = false;
  host.to_traditional = true;
  EXPECT_EQ(Rewrite(host, words), ConvertScript(Gbk("第一段。<BR>第二段。"), 4));

  host.to_traditional = false;
  host.shuffle = true;
  const GbkText shuffled = Rewrite(host, words);
  const GbkText first = Gbk("第一段。\r\n"), second = Gbk("<BR>第二段。\r\n");
  EXPECT_TRUE(shuffled == first + second || shuffled == second + first) << shuffled;
}

TEST(PipelineTest, OtherModeReadsNoArticle) {
  for (const int mode : {2, -1}) {
    FakeHost host;
    host.mode = mode;
    host.article = Gbk("美丽");
    host.to_traditional = true;
    MemoryCursor words = Words();
    EXPECT_EQ(Rewrite(host, words), "") << mode;
    EXPECT_EQ(std::count(host.asked.begin(), host.asked.end(), "article"), 0) << mode;
  }
}

TEST(PipelineTest, TheCarefulModeRunsTheSameStages) {
  for (const int mode : {kNormalMode, kCarefulMode}) {
    FakeHost host;
    host.mode = mode;
    host.article = Gbk("美丽");
    host.to_traditional = true;
    MemoryCursor words = Words();
    EXPECT_EQ(Rewrite(host, words), ConvertScript(Gbk("漂亮"), 4)) << mode;
  }
}

// The careful mode converts with the stage it is given (once to traditional, also when a
// traditional article asks for traditional output) and keeps an HTML article's breaks; the
// normal mode never calls that stage. A conversion that fails ends the rewrite.
TEST(PipelineTest, TheCarefulModeConvertsWithItsOwnStage) {
  struct Case {
    int mode;
    bool traditional, to_traditional;
    std::vector<int> conversions;
    const char* result;
  };
  const Case cases[] = {
      {kCarefulMode, false, false, {}, "美丽<br>的花"},
      {kCarefulMode, false, true, {4}, "美丽<br>的花|4"},
      {kCarefulMode, true, false, {3, 4}, "美丽<br>的花|3|4"},
      {kCarefulMode, true, true, {3, 4}, "美丽<br>的花|3|4"},
      {kNormalMode, true, true, {}, "美丽<BR>的花"},
  };
  for (const Case& c : cases) {
    FakeHost host;
    host.mode = c.mode;
    host.simplified = !c.traditional;
    host.traditional = c.traditional;
    host.to_traditional = c.to_traditional;
    host.article = Gbk("美丽<br>的花");
    std::vector<int> conversions;
    const Result<GbkText> result = RunRewriteStages(
        host,
        [&conversions](std::string_view text, int mode) -> Result<GbkText> {
          conversions.push_back(mode);
          return GbkText(text) + "|" + std::to_string(mode);
        },
        [](GbkText text) -> Result<GbkText> { return text; });
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(conversions, c.conversions) << c.result;
    if (c.mode == kCarefulMode) {
      EXPECT_EQ(*result, Gbk(c.result));
    } else {
      EXPECT_EQ(*result, ConvertScript(Gbk(c.result), 4));
    }
  }
  FakeHost host;
  host.mode = kCarefulMode;
  host.to_traditional = true;
  const Result<GbkText> failed = RunRewriteStages(
      host,
      [](std::string_view, int) -> Result<GbkText> {
        return Status(ErrorCode::kNotFound, "cannot load OpenCC's conversion s2t.json");
      },
      [](GbkText text) -> Result<GbkText> { return text; });
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.status().message(), "cannot load OpenCC's conversion s2t.json");
  EXPECT_EQ(host.asked.back(), "to_traditional");  // the shuffle is not asked about
}

// A traditional article in the careful mode keeps its own characters where the exchange
// changed nothing; through the tables 麵 comes back as 面 and 為 as 爲.
TEST(PipelineTest, TheCarefulModeKeepsATraditionalArticlesUnchangedCharacters) {
  FakeHost host;
  host.mode = kCarefulMode;
  host.simplified = false;
  host.traditional = true;
  host.article = Gbk("<p title=\"麵\">美麗的麵，為人。</p>");
  MemoryCursor words = Words();
  EXPECT_EQ(Rewrite(host, words), Gbk("<p title=\"麵\">漂亮的麵，為人。</p>"));
  host.mode = kNormalMode;
  EXPECT_EQ(Rewrite(host, words), ConvertScript(Gbk("<p title=\"面\">漂亮的面，为人。</p>"), 4));
}

TEST(PipelineTest, OptionsAreReadWhenTheirStageIsReached) {
  FakeHost host;
  host.article = Gbk("美丽");
  // The user ticks 生成繁体 while the synonym stage runs: it takes effect in this run.
  const Result<GbkText> result =
      RunRewriteStages(host, TableConvert, [&host](std::string_view text) -> Result<GbkText> {
        host.to_traditional = true;
        return GbkText(text);
      });
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(*result, ConvertScript(Gbk("美丽"), 4));
}

// The options given as one value answer as the window's controls with the same values
// do: for every combination, in both modes and one without stages, the same text.
TEST(PipelineTest, OptionsHostAnswersAsTheControlsWithTheSameValues) {
  // Both scripts and enough sentences that each option changes the text.
  const GbkText article = Gbk(
      "<p title=\"麵\">美丽的花。美麗的云。天很蓝。</p>\r\n<p>幹活。為人。我们走。他们来。</p>");
  for (const int mode : {kNormalMode, kCarefulMode, 2}) {
    for (int bits = 0; bits < 16; ++bits) {
      RewriteOptions options;
      options.script = (bits & 1) ? ArticleScript::kTraditional : ArticleScript::kSimplified;
      options.mode = mode;
      options.reverse_paragraphs = bits & 2;
      options.output_traditional = bits & 4;
      options.shuffle_sentences = bits & 8;
      FakeHost controls;
      controls.simplified = !(bits & 1);
      controls.traditional = bits & 1;
      controls.mode = mode;
      controls.reverse = options.reverse_paragraphs;
      controls.to_traditional = options.output_traditional;
      controls.shuffle = options.shuffle_sentences;
      controls.article = article;
      OptionsHost host(options, article);
      MemoryCursor words = Words();
      SetTickSource([] { return 7u; });
      const GbkText expected = Rewrite(controls, words);
      RestartRandomSequence();
      EXPECT_EQ(Rewrite(host, words), expected) << mode << " " << bits;
    }
  }
  SetTickSource(nullptr);
}

TEST(PipelineTest, AFailedSynonymStageEndsTheRewriteWithItsError) {
  for (const bool traditional : {false, true}) {
    FakeHost host;
    host.simplified = !traditional;
    host.traditional = traditional;
    host.article = Gbk("美丽");
    host.shuffle = true;
    const Result<GbkText> result =
        RunRewriteStages(host, TableConvert, [](std::string_view) -> Result<GbkText> {
          return Status(ErrorCode::kCorrupt, "words.mdb: table ck: no such table: ck");
        });
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.status().message(), "words.mdb: table ck: no such table: ck");
    // No later stage asked for its option.
    EXPECT_EQ(std::count(host.asked.begin(), host.asked.end(), "to_traditional"), 0);
    EXPECT_EQ(std::count(host.asked.begin(), host.asked.end(), "shuffle"), 0);
  }
}

}  // namespace
}  // namespace qinghe
