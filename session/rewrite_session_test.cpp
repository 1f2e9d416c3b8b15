// The rewrite session on real database files.
#include "rewrite_session.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "exchange_marks.h"
#include "gbk_literal.h"
#include "store_test_util.h"

namespace qinghe {
namespace {

// Options of one rewrite, fixed; the article is given.
struct FixedHost : RewriteHost {
  explicit FixedHost(GbkText text) : article(std::move(text)) {}
  bool SimplifiedChecked() override { return true; }
  bool TraditionalChecked() override { return false; }
  int ModeSelection() override { return mode; }
  bool ReverseParagraphs() override { return false; }
  bool OutputTraditional() override { return to_traditional; }
  bool ShuffleSentences() override { return shuffle; }
  GbkText ReadArticle() override { return article; }
  GbkText article;
  int mode = kNormalMode;
  bool to_traditional = false, shuffle = false;
};

std::vector<GbkText> GbkWords(const std::vector<std::string>& utf8) {
  std::vector<GbkText> words;
  for (const std::string& word : utf8) words.push_back(Gbk(word));
  return words;
}

// "[" and "]" for the mark bytes.
GbkText ShowMarks(GbkText text) {
  for (char& c : text) {
    if (c == kMarkOpen) c = '[';
    if (c == kMarkClose) c = ']';
  }
  return text;
}

class RewriteSessionTest : public StoreFileTest {
 protected:
  void WritePairs(const std::vector<std::pair<std::string, std::string>>& utf8) {
    std::vector<StoredWordPair> pairs;
    for (const auto& [a, b] : utf8) pairs.emplace_back(Unscramble(Gbk(a)), Unscramble(Gbk(b)));
    WriteDatabase(pairs, path_);
  }
  std::unique_ptr<RewriteSession> OpenSession() {
    Result<std::unique_ptr<RewriteSession>> session = RewriteSession::Open(path_);
    EXPECT_TRUE(session.ok()) << session.status().message();
    return session.ok() ? std::move(session).value() : nullptr;
  }
  GbkText Rewrite(RewriteSession& session, const std::string& utf8, int mode = kNormalMode) {
    FixedHost host(Gbk(utf8));
    host.mode = mode;
    Result<GbkText> result = session.Rewrite(host);
    EXPECT_TRUE(result.ok()) << result.status().message();
    return result.ok() ? *result : GbkText("(failed)");
  }
};

TEST_F(RewriteSessionTest, OpenNamesTheFileAndTheCause) {
  const Result<std::unique_ptr<RewriteSession>> missing = RewriteSession::Open(path_);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.status().code(), ErrorCode::kNotFound);
  EXPECT_EQ(missing.status().message(), path_ + ": No such file or directory");
}

TEST_F(RewriteSessionTest, RereadsThePairsOnlyWhenTheFileChanges) {
  WritePairs({{"美丽", "漂亮"}});
  std::unique_ptr<RewriteSession> session = OpenSession();
  ASSERT_TRUE(session);
  EXPECT_EQ(Rewrite(*session, "美丽的花"), Gbk("漂亮的花"));
  const auto* first = *session->Pairs();
  EXPECT_EQ(*session->Pairs(), first);
  EXPECT_EQ(first->size(), 1u);

  // Another program adds a row: the next rewrite reads the table again.
  usleep(10000);  // a later modification time on file systems with coarse clocks
  Sql(path_, "INSERT INTO ck (no, a, b) VALUES (2, x'" + std::string("d7f5") + "', x'" +
                 std::string("d1e0") + "')");
  ASSERT_TRUE(session->Pairs().ok());
  EXPECT_EQ((*session->Pairs())->size(), 2u);
}

// Writes `bytes` at `at` of a database file behind SQLite's back, and counts the change in
// the file's header as SQLite would, so that a connection does not keep what it has read.
void OverwriteCountingTheChange(std::fstream& file, std::int64_t at, const std::string& bytes) {
  file.seekp(at);
  file << bytes;
  unsigned char counter[4];
  file.seekg(24);
  file.read(reinterpret_cast<char*>(counter), 4);
  for (int i = 3; i >= 0 && ++counter[i] == 0; --i) {
  }
  file.seekp(24);
  file.write(reinterpret_cast<const char*>(counter), 4);
}

// Each way the word table can become unreadable after a good rewrite: the rewrite fails
// with the store's reason, the failure is not remembered, and once the fault is gone the
// next rewrite reads the table again.
TEST_F(RewriteSessionTest, AnUnreadableWordTableFailsAndIsNotRemembered) {
  std::vector<std::pair<std::string, std::string>> pairs = {{"美丽", "漂亮"}};
  for (int i = 0; i < 3000; ++i) pairs.emplace_back("词" + std::to_string(i), "语");
  sqlite3* other = nullptr;  // another program's connection
  std::string page;          // a page of ck as it was before it was damaged
  std::int64_t page_at = 0;
  struct Case {
    std::string what, reason;
    std::function<void()> fault, mend;
  };
  const std::vector<Case> cases = {
      {"table gone", "table ck: no such table: ck",
       [&] { Sql(path_, "ALTER TABLE ck RENAME TO ck_away"); },
       [&] { Sql(path_, "ALTER TABLE ck_away RENAME TO ck"); }},
      {"locked by another program", "table ck: the database is in use by another program",
       [&] {
         // A change, so that the table is read again, then the lock.
         Sql(path_, "INSERT INTO ck (no, a, b) VALUES (9999, x'41', x'42')");
         ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
         ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
       },
       [&] { sqlite3_close(other); }},
      {"damaged page", "table ck: the database is damaged",
       [&] {
         const std::int64_t size = std::stoll(Sql(path_, "PRAGMA page_size"));
         page_at =
             (std::stoll(Sql(path_, "SELECT rootpage FROM sqlite_master WHERE name = 'ck'")) - 1) *
             size;
         page.resize(static_cast<std::size_t>(size));
         std::fstream file(path_, std::ios::in | std::ios::out | std::ios::binary);
         file.seekg(page_at);
         file.read(page.data(), size);
         OverwriteCountingTheChange(file, page_at, std::string(page.size(), '\xFF'));
       },
       [&] {
         std::fstream file(path_, std::ios::in | std::ios::out | std::ios::binary);
         OverwriteCountingTheChange(file, page_at, page);
       }},
  };
  for (const Case& c : cases) {
    WritePairs(pairs);
    std::unique_ptr<RewriteSession> session = OpenSession();
    ASSERT_TRUE(session);
    EXPECT_EQ(Rewrite(*session, "美丽"), Gbk("漂亮")) << c.what;
    usleep(10000);  // a later modification time on file systems with coarse clocks
    c.fault();
    for (int attempt = 0; attempt < 2; ++attempt) {
      FixedHost host(Gbk("美丽"));
      const Result<GbkText> failed = session->Rewrite(host);
      ASSERT_FALSE(failed.ok()) << c.what << " " << attempt;
      EXPECT_EQ(failed.status().message().rfind(path_ + ": " + c.reason, 0), 0u)
          << c.what << ": " << failed.status().message();
    }
    usleep(10000);
    c.mend();
    EXPECT_EQ(Rewrite(*session, "美丽"), Gbk("漂亮")) << c.what;
    session.reset();
    std::filesystem::remove(path_);
  }
}

TEST_F(RewriteSessionTest, ProtectedWordsStayInBothModes) {
  WritePairs({{"美丽", "漂亮"}, {"开心", "快乐"}, {"今天", "今日"}});
  struct Case {
    int mode;
    std::vector<std::string> stored, session;
    const char* article;
    const char* expected;
  };
  const Case cases[] = {
      {kNormalMode, {}, {}, "美丽，开心", "漂亮，快乐"},
      {kCarefulMode, {}, {}, "美丽，开心", "漂亮，快乐"},
      {kNormalMode, {"美丽"}, {}, "美丽，开心", "美丽，快乐"},
      {kCarefulMode, {"美丽"}, {}, "美丽，开心", "美丽，快乐"},
      {kNormalMode, {}, {"开心"}, "美丽，开心", "漂亮，开心"},
      {kCarefulMode, {"美丽"}, {"开心"}, "美丽，开心", "美丽，开心"},
      // A protected word is also kept from being cut by a word that straddles its start.
      {kNormalMode, {"天气"}, {}, "今天气温", "今天气温"},
      {kNormalMode, {"ASCII"}, {}, "ascii美丽", "ascii漂亮"},
  };
  std::unique_ptr<RewriteSession> session = OpenSession();
  ASSERT_TRUE(session);
  for (const Case& c : cases) {
    ASSERT_TRUE(session->StoreProtectedWords(GbkWords(c.stored)).ok());
    session->SetSessionProtectedWords(GbkWords(c.session));
    EXPECT_EQ(Rewrite(*session, c.article, c.mode), Gbk(c.expected))
        << c.article << " mode " << c.mode;
  }
  // Stored in table "bh" in their order, without empty words.
  ASSERT_TRUE(session->StoreProtectedWords(GbkWords({"天气", "", "应用程序"})).ok());
  EXPECT_EQ(Sql(path_, "SELECT group_concat(a, ',') FROM bh"), "天气,应用程序");
  ASSERT_TRUE(session->StoredProtectedWords().ok());
  EXPECT_EQ(**session->StoredProtectedWords(), GbkWords({"天气", "应用程序"}));

  // Another program changes the table: the next rewrite reads it again.
  usleep(10000);
  Sql(path_, "INSERT INTO bh (a) VALUES ('美丽')");
  session->SetSessionProtectedWords({});
  EXPECT_EQ(Rewrite(*session, "美丽，开心"), Gbk("美丽，快乐"));
}

// Two windows edit the protected words at once: each stores only its own changes, so
// neither loses the other's.
TEST_F(RewriteSessionTest, ProtectedWordChangesOfTwoSessionsBothStay) {
  WritePairs({{"美丽", "漂亮"}});
  std::unique_ptr<RewriteSession> first = OpenSession();
  std::unique_ptr<RewriteSession> second = OpenSession();
  ASSERT_TRUE(first && second);
  ASSERT_TRUE(first->StoreProtectedWords(GbkWords({"天气", "应用程序"})).ok());
  // Both read the list, then each changes it.
  ASSERT_TRUE(first->StoredProtectedWords().ok());
  ASSERT_TRUE(second->StoredProtectedWords().ok());
  ASSERT_TRUE(first->ChangeProtectedWords(GbkWords({"美丽"}), GbkWords({"天气"})).ok());
  ASSERT_TRUE(second->ChangeProtectedWords(GbkWords({"快乐", "应用程序"}), {}).ok());
  EXPECT_EQ(Sql(path_, "SELECT group_concat(a, ',') FROM bh"), "应用程序,美丽,快乐");
  // Removing a word the other session removed already changes nothing else.
  ASSERT_TRUE(second->ChangeProtectedWords({}, GbkWords({"天气", "快乐"})).ok());
  EXPECT_EQ(Sql(path_, "SELECT group_concat(a, ',') FROM bh"), "应用程序,美丽");
  usleep(10000);
  ASSERT_TRUE(first->StoredProtectedWords().ok());
  EXPECT_EQ(**first->StoredProtectedWords(), GbkWords({"应用程序", "美丽"}));
  EXPECT_EQ(Rewrite(*first, "美丽"), Gbk("美丽"));
}

TEST_F(RewriteSessionTest, AFileWithoutTheProtectedTableProtectsNothing) {
  WritePairs({{"美丽", "漂亮"}});
  Sql(path_, "DROP TABLE bh");
  std::unique_ptr<RewriteSession> session = OpenSession();
  ASSERT_TRUE(session);
  EXPECT_EQ(Rewrite(*session, "美丽", kCarefulMode), Gbk("漂亮"));
  const Status stored = session->StoreProtectedWords(GbkWords({"美丽"}));
  EXPECT_EQ(stored.code(), ErrorCode::kNotFound);
  EXPECT_EQ(stored.message(), path_ + ": table bh: no such table: bh");
}

TEST_F(RewriteSessionTest, ReportsWhatTheExchangeChangedAndMarksIt) {
  WritePairs({{"美丽", "漂亮"}, {"开心", "快乐"}});
  std::unique_ptr<RewriteSession> session = OpenSession();
  ASSERT_TRUE(session);
  const GbkText article = Gbk("<p title=\"美丽\">美丽的花，让人 开心。</p>");
  for (const int mode : {kNormalMode, kCarefulMode}) {
    FixedHost host(article);
    host.mode = mode;
    ExchangeReport report;
    report.mark = true;
    const Result<GbkText> result = session->Rewrite(host, &report);
    ASSERT_TRUE(result.ok()) << result.status().message();
    EXPECT_TRUE(report.ran);
    // 美丽 and 开心 of the article text, 4 of its 10 characters (the space does not count);
    // the normal mode also rewrites the attribute value, which is no article text.
    EXPECT_EQ(report.stats.replacements, 2) << mode;
    EXPECT_EQ(report.stats.changed_chars, 4u) << mode;
    EXPECT_EQ(report.stats.text_chars, 10u) << mode;
    EXPECT_DOUBLE_EQ(report.stats.ChangedShare(), 0.4);
    const GbkText title = Gbk(mode == kNormalMode ? "漂亮" : "美丽");
    EXPECT_EQ(ShowMarks(report.marked),
              Gbk("<p title=\"") + title + Gbk("\">[漂亮]的花，让人 [快乐]。</p>"))
        << mode;
    EXPECT_EQ(*result, RemoveMarks(report.marked));
  }
  // A mode without stages runs no exchange.
  FixedHost other(article);
  other.mode = 2;
  ExchangeReport report;
  ASSERT_TRUE(session->Rewrite(other, &report).ok());
  EXPECT_FALSE(report.ran);
  EXPECT_EQ(report.stats.replacements, 0);
}

TEST_F(RewriteSessionTest, MarksChangeNothingOfTheResult) {
  WritePairs({{"美丽", "漂亮"}, {"开心", "快乐"}});
  std::unique_ptr<RewriteSession> session = OpenSession();
  ASSERT_TRUE(session);
  SetTickSource([] { return 11u; });
  const GbkText article = Gbk("美丽的花。让人开心。<b>开心</b>是美丽。");
  for (const int mode : {kNormalMode, kCarefulMode}) {
    for (const bool traditional : {false, true}) {
      FixedHost host(article);
      host.mode = mode;
      host.shuffle = true;
      host.to_traditional = traditional;
      RestartRandomSequence();
      const Result<GbkText> plain = session->Rewrite(host);
      ExchangeReport report;
      report.mark = true;
      RestartRandomSequence();
      const Result<GbkText> marked = session->Rewrite(host, &report);
      ASSERT_TRUE(plain.ok() && marked.ok());
      EXPECT_EQ(*marked, *plain) << mode << traditional;
      EXPECT_EQ(RemoveMarks(report.marked), *plain);
      EXPECT_EQ(std::count(report.marked.begin(), report.marked.end(), kMarkOpen), 4);
    }
  }
  SetTickSource(nullptr);
  // An article that already holds a mark byte is not marked.
  FixedHost host(Gbk("美丽") + std::string(1, kMarkOpen));
  ExchangeReport report;
  report.mark = true;
  ASSERT_TRUE(session->Rewrite(host, &report).ok());
  EXPECT_TRUE(report.marked.empty());
  EXPECT_EQ(report.stats.replacements, 1);
}

}  // namespace
}  // namespace qinghe
