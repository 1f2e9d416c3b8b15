// qinghe-cli links, run as a real program on real database files: the replacement rules
// case by case, the file handling it shares with rewrite, and the list as TSV.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "testsupport/gbk_literal.h"
#include "testsupport/run_cli.h"
#include "testsupport/store_test_util.h"

namespace qinghe {
namespace {

struct Row {
  std::string a, b, c;  // UTF-8; empty is stored as no value
  bool d = true;
};

class LinksCommandTest : public StoreFileTest {
 protected:
  void SetUp() override {
    StoreFileTest::SetUp();
    WriteDatabase({}, path_);
  }

  static std::string Value(const std::string& text) {
    if (text.empty()) return "NULL";
    std::string quoted = "'";
    for (const char c : text) {
      quoted.push_back(c);
      if (c == '\'') quoted.push_back('\'');
    }
    return quoted + "'";
  }

  void SetRows(const std::vector<Row>& rows) {
    Sql(path_, "DELETE FROM th");
    for (const Row& r : rows) {
      Sql(path_, "INSERT INTO th (a, b, c, d) VALUES (" + Value(r.a) + ", " + Value(r.b) + ", " +
                     Value(r.c) + ", " + (r.d ? "1" : "0") + ")");
    }
  }

  // Runs the pass on `article` (UTF-8, sent as code page 936) through standard input.
  CliRun Links(const std::string& article) {
    return RunCli({"links", "--db", path_}, Gbk(article));
  }
};

// The rules of the pass, one list and one article each.
TEST_F(LinksCommandTest, AppliesTheEnabledRowsInOrder) {
  const std::string anchor = "<a href=\"/tag/1.html\" target=\"_blank\">网站优化</a>";
  const struct Case {
    const char* what;
    std::vector<Row> rows;
    std::string article, expected;
  } cases[] = {
      {"a disabled row is passed over, the walk goes on past it",
       {{"甲", "一", ""}, {"乙", "二", "", false}, {"丙", "三", ""}},
       "甲乙丙",
       "一乙三"},
      {"ASCII case is ignored, b is put in as stored",
       {{"seo", "SEO", ""}},
       "Seo seo SEO",
       "SEO SEO SEO"},
      {"only ASCII letters fold", {{"ａ", "b", ""}}, "Ａａ", "Ａb"},
      {"a link address makes an anchor around b",
       {{"优化", "网站优化", "/tag/1.html"}},
       "<p>优化和优化</p>",
       "<p>" + anchor + "和" + anchor + "</p>"},
      {"b and c are joined as they are, nothing escaped or trimmed",
       {{"x", " <b>\"y\" ", " a\"b "}},
       "x",
       "<a href=\" a\"b \" target=\"_blank\"> <b>\"y\" </a>"},
      {"an empty a changes nothing", {{"", "B", "/c"}}, "文章", "文章"},
      {"an empty b without a link deletes every a", {{"广告", "", ""}}, "a广告b广告", "ab"},
      {"an empty b with a link gives empty links",
       {{"词", "", "/x"}},
       "词",
       "<a href=\"/x\" target=\"_blank\"></a>"},
      {"each row works on the text the rows before it left",
       {{"甲", "乙", ""}, {"乙", "丙", ""}},
       "甲乙",
       "丙丙"},
      {"a later row leaves the links made before it alone",
       {{"优化", "网站优化", "/tag/1.html"}, {"blank", "self", ""}, {"网站", "站点", ""}},
       "优化",
       "<a href=\"/tag/1.html\" target=\"_blank\">网站优化</a>"},
      {"markup is no text", {{"href", "src", ""}}, "<a HREF=\"/\">", "<a HREF=\"/\">"},
      {"a link inside an attribute of a link is never made",
       {{"Debian", "德比安", "https://www.debian.org"}},
       "<a href=\"https://www.debian.org\">debian</a>",
       "<a href=\"https://www.debian.org\">debian</a>"},
      {"an empty list leaves the article as it is", {}, "<p>文章</p>", "<p>文章</p>"},
  };
  for (const Case& c : cases) {
    SetRows(c.rows);
    const CliRun r = Links(c.article);
    EXPECT_EQ(r.status, 0) << c.what << "\n" << r.err;
    EXPECT_EQ(r.out, Gbk(c.expected)) << c.what;
    EXPECT_EQ(r.err.substr(0, 3), "-: ") << c.what << "\n" << r.err;
  }
}

// A second run changes nothing more; each run says how many places it replaced.
TEST_F(LinksCommandTest, RunningTwiceChangesNothingMore) {
  SetRows({{"优化", "网站优化", "/t"}, {"seo", "SEO", ""}});
  const CliRun once = Links("优化 seo 优化");
  EXPECT_EQ(once.out, Gbk("<a href=\"/t\" target=\"_blank\">网站优化</a> SEO "
                          "<a href=\"/t\" target=\"_blank\">网站优化</a>"));
  EXPECT_EQ(once.err, "-: 3 places replaced\n");
  const CliRun twice = RunCli({"links", "--db", path_}, once.out);
  EXPECT_EQ(twice.out, once.out);
  EXPECT_EQ(twice.err, "-: 0 places replaced\n");
}

TEST_F(LinksCommandTest, ListThatCannotBeOpenedFailsEachArticle) {
  Sql(path_, "ALTER TABLE th RENAME TO th_away");
  const std::string article = dir_ + "/a.html";
  std::ofstream(article, std::ios::binary) << "x";
  const CliRun r = RunCli({"links", "--db", path_, article});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "qinghe-cli links: " + article + ": " + path_ + ": table th: no such table: th\n");
}

// The inputs, outputs, encodings and progress lines of rewrite.
TEST_F(LinksCommandTest, TreatsFilesAsRewriteDoes) {
  SetRows({{"seo", "SEO", "/s"}});
  const std::string one = dir_ + "/one.html", two = dir_ + "/sub/two.htm", out = dir_ + "/out";
  std::filesystem::create_directories(dir_ + "/sub");
  std::ofstream(one, std::ios::binary) << Gbk("优seo\r\n");
  std::ofstream(two, std::ios::binary) << "优化 seo";  // UTF-8
  CliRun r = RunCli({"links", "--db", path_, "-o", out, one, two});
  EXPECT_EQ(r.status, 0) << r.err;
  // Each file's note follows its progress line.
  EXPECT_EQ(r.err, "[1/2] " + one + "\n" + one + ": 1 place replaced\n[2/2] " + two + "\n" + two +
                       ": 1 place replaced\n");
  // Each file in its own encoding.
  const std::string link = "<a href=\"/s\" target=\"_blank\">SEO</a>";
  EXPECT_EQ(Slurp(out + "/one.html"), Gbk("优" + link + "\r\n"));
  EXPECT_EQ(Slurp(out + "/two.htm"), "优化 " + link);

  r = RunCli({"links", "--db", path_}, "SEO 😀");
  EXPECT_EQ(r.out, link + " 😀");

  // A missing file fails alone; the others are written, the status says something failed.
  std::filesystem::remove_all(out);
  r = RunCli({"links", "--db", path_, "-o", out, dir_ + "/missing.html", one});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(std::filesystem::exists(out + "/one.html"));
  EXPECT_NE(r.err.find("qinghe-cli links: 1 of 2 files failed"), std::string::npos) << r.err;

  // A folder stands for its articles, as with rewrite; -q leaves out the progress lines.
  std::filesystem::remove_all(out);
  r = RunCli({"links", "--db", path_, "-q", "-r", "-o", out, dir_ + "/sub"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(Slurp(out + "/two.htm"), "优化 " + link);
}

TEST_F(LinksCommandTest, ListAndImportRoundTrip) {
  SetRows({{"优化", "网站优化", "/tag/1.html", true}, {"a\tb", "say \"hi\"", "", false}});
  const CliRun listed = RunCli({"links", "--db", path_, "--list"});
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_EQ(listed.out,
            "id\ttick\ta\tb\tc\n"
            "1\t1\t优化\t网站优化\t/tag/1.html\n"
            "2\t0\t\"a\tb\"\t\"say \"\"hi\"\"\"\t\n");

  // Appended after the rows already there, with new ids, from a file or standard input.
  const std::string tsv = dir_ + "/list.tsv";
  std::ofstream(tsv, std::ios::binary) << listed.out;
  CliRun r = RunCli({"links", "--db", path_, "--import", tsv});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "added 2 rows to the replacement list\n");
  r = RunCli({"links", "--db", path_, "--import", "-"}, "\t1\tx\ty\t\n");
  EXPECT_EQ(r.out, "added 1 row to the replacement list\n");
  EXPECT_EQ(RunCli({"links", "--db", path_, "--list"}).out,
            listed.out + "3\t1\t优化\t网站优化\t/tag/1.html\n" +
                "4\t0\t\"a\tb\"\t\"say \"\"hi\"\"\"\t\n5\t1\tx\ty\t\n");
}

// Characters that code page 936 cannot write, in the rows and in the article: imported,
// listed and inserted into a UTF-8 article exactly; a code page 936 article cannot take
// them and says so (or, when asked, gets references).
TEST_F(LinksCommandTest, CharactersOutsideCodePage936ReachTheArticleExactly) {
  const struct Case {
    std::string c;
    std::string in_gbk;  // what a code page 936 file gets with --replace-invalid
  } cases[] = {{"😀", "&#128512;"},
               {"𠮷", "&#134071;"},
               {"™", "&#8482;"},
               {"\u00A0", "&#160;"},
               {"\uE000", "\xAA\xA1"}};  // a user-defined-area character
  for (const auto& [c, in_gbk] : cases) {
    SCOPED_TRACE(c);
    SetRows({});
    const std::string row = "\t1\t甲" + c + "\t乙" + c + "\t/" + c + "\n";
    CliRun r = RunCli({"links", "--db", path_, "--import", "-"}, row);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Sql(path_, "SELECT a || b || c FROM th"), "甲" + c + "乙" + c + "/" + c);
    EXPECT_EQ(RunCli({"links", "--db", path_, "--list"}).out,
              "id\ttick\ta\tb\tc\n" + Sql(path_, "SELECT id FROM th") + row);

    const std::string article = dir_ + "/a.html";
    std::ofstream(article, std::ios::binary) << "<p>甲" + c + "丙</p>";
    r = RunCli({"links", "--db", path_, article});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "<p><a href=\"/" + c + "\" target=\"_blank\">乙" + c + "</a>丙</p>");

    std::ofstream(article, std::ios::binary) << Gbk("<p>甲</p>");
    SetRows({{"甲", "乙" + c, ""}});
    r = RunCli({"links", "--db", path_, article});
    if (c == "\uE000") {
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.out, Gbk("<p>乙") + in_gbk + "</p>");
      continue;
    }
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot be written in code page 936"), std::string::npos) << r.err;
    r = RunCli({"links", "--db", path_, "--replace-invalid", article});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, Gbk("<p>乙") + in_gbk + "</p>");
  }
}

TEST_F(LinksCommandTest, ImportAddsAllRowsOrNone) {
  SetRows({{"old", "", ""}});
  const std::string tsv = dir_ + "/list.tsv";
  // A malformed third line: nothing is added.
  std::ofstream(tsv, std::ios::binary) << "\t1\ta\tb\t\n\t1\tc\td\t\n\tyes\te\tf\t\n";
  CliRun r = RunCli({"links", "--db", path_, "--import", tsv});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "qinghe-cli links: " + tsv + ":3: the tick must be 1 or 0, not 'yes'\n");
  EXPECT_EQ(Sql(path_, "SELECT group_concat(a) FROM th"), "old");

  // The store refuses the second row: the first is taken back.
  std::ofstream(tsv, std::ios::binary) << "\t1\ta\tb\t\n\t1\tbad\td\t\n";
  Sql(path_,
      "CREATE TRIGGER no_bad BEFORE INSERT ON th WHEN NEW.a = 'bad' "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  r = RunCli({"links", "--db", path_, "--import", tsv});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "qinghe-cli links: nothing imported: " + path_ + ": table th: refused\n");
  EXPECT_EQ(Sql(path_, "SELECT group_concat(a) FROM th"), "old");
}

}  // namespace
}  // namespace qinghe
