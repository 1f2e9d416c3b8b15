/*
 * Tests the careful-mode rules end to end. A shared table of rules and plain pairs feeds a
 * CarefulExchanger, and parameterized cases check the exchanged text for each kind of condition,
 * the turn-taking of candidates, vary and kept terms. Further tests check the parser on good and
 * bad condition strings, the word model's veto and its use from several threads, and that the
 * shipped word list puts no word into two plain pairs. All text is written in UTF-8 and goes
 * through Gbk before it reaches the code under test.
 */
#include "engine/careful_rules.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "engine/careful_exchange.h"
#include "testsupport/gbk_literal.h"

namespace qinghe {
namespace {

// A rule written in UTF-8: the word, its candidates ("a|b"; empty for a kept term) and its
// conditions.
CarefulRule Rule(const std::string& word, const std::string& candidates,
                 const std::string& conditions = "") {
  // The conditions go through Gbk too, since their values are compared byte for byte with the
  // article's text.
  Result<CarefulRule> rule = ParseCarefulRule(Gbk(word), Gbk(candidates), Gbk(conditions));
  EXPECT_TRUE(rule.ok()) << rule.status().message();
  // A failed parse is recorded as a test failure and yields an empty rule, so the static table
  // below still builds.
  return rule.ok() ? std::move(rule).value() : CarefulRule{};
}

// Function-local static: the table is built on the first call and shared by every case after it.
const std::vector<CarefulRule>& TestRules() {
  static const std::vector<CarefulRule> rules = {
      Rule("因为", "由于", "not-after=，|是"),
      Rule("缺陷", "缺点", "not-before=报告|跟踪"),
      Rule("比较", "较为", "before=复杂|简单"),
      Rule("正是", "恰是", "after=这"),
      Rule("如果", "假如|要是"),
      Rule("原因", "缘故", "vary"),
      Rule("使用", "用", "not-first"),
      Rule("可以", "能"),
      Rule("安全移除", ""),
      Rule("Debian 计划", ""),
  };
  return rules;
}

const std::vector<SynonymPair>& TestPairs() {
  static const std::vector<SynonymPair> pairs = {{Gbk("移除"), Gbk("去除")},
                                                 {Gbk("计划"), Gbk("规划")},
                                                 {Gbk("比如"), Gbk("例如")},
                                                 {Gbk("比如说"), Gbk("譬如说")}};
  return pairs;
}

struct RuleCase {
  const char* name;
  std::string text;  // UTF-8
  std::string expected;
};

void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

class CarefulRulesTest : public testing::TestWithParam<RuleCase> {};

TEST_P(CarefulRulesTest, ExchangesWhereTheRuleFits) {
  const RuleCase& c = GetParam();
  // Without a word model, so that only the rules decide.
  const CarefulExchanger exchanger(TestPairs(), {}, TestRules());
  ASSERT_TRUE(exchanger.Ready());
  EXPECT_EQ(exchanger.Apply(Gbk(c.text)), Gbk(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CarefulRulesTest,
    testing::Values(
        RuleCase{"NotAfterHolds", "因为下雨，我们走了。", "由于下雨，我们走了。"},
        RuleCase{"NotAfterForbids", "我们走了，因为下雨。这是因为它。",
                 "我们走了，因为下雨。这是因为它。"},
        RuleCase{"OneDirectionOnly", "由于下雨。", "由于下雨。"},
        RuleCase{"NotBeforeForbids", "提交缺陷报告，缺陷跟踪。", "提交缺陷报告，缺陷跟踪。"},
        RuleCase{"NotBeforeHolds", "这个缺陷很严重。", "这个缺点很严重。"},
        RuleCase{"BeforeRequired", "比较复杂，比较两个文件。", "较为复杂，比较两个文件。"},
        RuleCase{"AfterRequired", "这正是问题。正是如此。", "这恰是问题。正是如此。"},
        RuleCase{"CandidatesTakeTurnsAcrossSentences", "如果下雨。如果刮风。如果天晴。",
                 "假如下雨。要是刮风。假如天晴。"},
        RuleCase{"OneChoiceWithinASentence", "如果下雨，如果刮风。如果天晴。",
                 "假如下雨，假如刮风。要是天晴。"},
        RuleCase{"NotFirstForbidsTheStretchsFirstWord", "使用工具。 使用<b> 使用</b>我们使用它。",
                 "使用工具。 用<b> 使用</b>我们用它。"},
        RuleCase{"NoCharacterTwiceInARow", "这个功能可以帮助你。你可以走。能可以吗",
                 "这个功能可以帮助你。你能走。能可以吗"},
        RuleCase{"VaryKeepsSomePlaces", "原因一。原因二。原因三。", "缘故一。原因二。缘故三。"},
        RuleCase{"KeptTermStaysWhole", "请安全移除设备。移除文件。", "请安全移除设备。去除文件。"},
        RuleCase{"KeptNameStaysWhole", "Debian 计划的计划。", "Debian 计划的规划。"},
        RuleCase{"PlainPairsBothDirections", "计划和规划。", "规划和计划。"},
        RuleCase{"NotInsideALongerListWord", "比如说明书。比如这样。", "比如说明书。例如这样。"}),
    [](const testing::TestParamInfo<RuleCase>& param_info) { return param_info.param.name; });

TEST(CarefulRuleTest, ParsesConditionsAndRefusesUnknownOnes) {
  const CarefulRule rule = Rule("因为", "由于|既然", "not-after=，|是 before=他  vary");
  EXPECT_EQ(rule.candidates, (std::vector<GbkText>{Gbk("由于"), Gbk("既然")}));
  EXPECT_EQ(rule.conditions.not_after, (std::vector<GbkText>{Gbk("，"), Gbk("是")}));
  EXPECT_EQ(rule.conditions.before, std::vector<GbkText>{Gbk("他")});
  EXPECT_TRUE(rule.vary);
  // 好 ends with neither ， nor 是 and 他来 starts with 他, so all conditions hold. Ending the preceding
  // text with ， breaks not_after, and starting the following text with 你 breaks before.
  EXPECT_TRUE(rule.conditions.Hold(Gbk("好"), Gbk("他来")));
  EXPECT_FALSE(rule.conditions.Hold(Gbk("好，"), Gbk("他来")));
  EXPECT_FALSE(rule.conditions.Hold(Gbk("好"), Gbk("你来")));
  // The four bad items are an unknown key, an empty value, a key without '=' and a flag with
  // another spelling. Each must fail and be named in the message.
  for (const char* bad : {"next=x", "not-after=", "after", "varied"}) {
    const Result<CarefulRule> parsed = ParseCarefulRule(Gbk("因为"), Gbk("由于"), bad);
    EXPECT_FALSE(parsed.ok()) << bad;
    EXPECT_NE(parsed.status().message().find(bad), std::string::npos) << bad;
  }
  // The empty word is refused before any condition is read.
  EXPECT_FALSE(ParseCarefulRule("", Gbk("由于"), "").ok());
}

TEST(CarefulRuleTest, WordModelVetoesAnOffRegisterCandidate) {
  const std::shared_ptr<const WordModel> model(WordModel::Open(WordModel::kDefaultPath));
  ASSERT_TRUE(model) << "libime-data-language-model is not installed";
  // 倘使 is archaic: the model finds the place far less usual than with 如果 or 假如.
  const std::vector<CarefulRule> rules = {Rule("如果", "倘使"), Rule("因此", "所以")};
  const CarefulExchanger exchanger({}, {}, rules, model);
  EXPECT_EQ(exchanger.Apply(Gbk("如果你需要帮助，因此我们来了。")),
            Gbk("如果你需要帮助，所以我们来了。"));
  const CarefulExchanger without_model({}, {}, rules);
  EXPECT_EQ(without_model.Apply(Gbk("如果你需要帮助，因此我们来了。")),
            Gbk("倘使你需要帮助，所以我们来了。"));
  // Open yields an empty pointer both for a missing file and for an empty path.
  EXPECT_FALSE(WordModel::Open("/nonexistent/zh_CN.lm"));
  EXPECT_FALSE(WordModel::Open(""));
}

TEST(CarefulRuleTest, TheWordModelServesSeveralThreads) {
  const std::shared_ptr<const WordModel> model(WordModel::Open(WordModel::kDefaultPath));
  ASSERT_TRUE(model) << "libime-data-language-model is not installed";
  const CarefulExchanger exchanger(TestPairs(), {}, TestRules(), model);
  const std::string text =
      Gbk("因为下雨，我们走了。这个缺陷很严重。如果下雨。如果刮风。比较复杂。原因一。");
  const std::string expected = exchanger.Apply(text);
  // The text must change, or agreement between the threads would say nothing about the exchanges.
  EXPECT_NE(expected, text);
  std::vector<std::string> results(4);
  std::vector<std::thread> threads;
  for (std::string& result : results) {
    // Every thread reads the one shared exchanger but writes only its own element of `results`,
    // fifty runs each.
    threads.emplace_back([&] {
      for (int i = 0; i < 50; ++i) result = exchanger.Apply(text);
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (const std::string& result : results) EXPECT_EQ(result, expected);
}

// The shipped word list: no word may stand in two plain pairs (the normal mode applies the
// rows one after another, so 改进 → 改良 → 改善 would chain), and every line is a pair, a
// rule or a kept term.
TEST(ShippedWordListTest, NoWordInTwoPlainPairs) {
  std::ifstream file(QINGHE_SOURCE_DIR "/assets/synonyms.txt");
  ASSERT_TRUE(file) << "assets/synonyms.txt";
  std::map<std::string, int> lines_of_word;
  std::string line;
  int number = 0, pairs = 0;
  while (std::getline(file, line)) {
    ++number;
    // Comments, blank lines, rules and kept terms are skipped; every other line must be a
    // tab-separated pair.
    if (line.empty() || line[0] == '#' || line.starts_with("@rule\t") ||
        line.starts_with("@keep\t")) {
      continue;
    }
    const std::size_t tab = line.find('\t');
    ASSERT_NE(tab, std::string::npos) << "line " << number;
    ++pairs;
    for (const std::string& word : {line.substr(0, tab), line.substr(tab + 1)}) {
      // emplace fails when the word is already recorded, and `at` then points at the line that
      // first had it.
      const auto [at, added] = lines_of_word.emplace(word, number);
      EXPECT_TRUE(added) << word << " stands in the pairs of lines " << at->second << " and "
                         << number;
    }
  }
  // Keeps a file without any pair from passing trivially.
  EXPECT_GT(pairs, 0);
}

}  // namespace
}  // namespace qinghe
