// The rewrite session on real database files.
#include "rewrite_session.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "gbk_literal.h"
#include "store_test_util.h"

namespace qinghe {
namespace {

// Options of one rewrite, fixed; the article is given.
struct FixedHost : RewriteHost {
  explicit FixedHost(GbkText text) : article(std::move(text)) {}
  bool SimplifiedChecked() override { return true; }
  bool TraditionalChecked() override { return false; }
  int ModeSelection() override { return 0; }
  bool ReverseParagraphs() override { return false; }
  bool OutputTraditional() override { return false; }
  bool ShuffleSentences() override { return false; }
  GbkText ReadArticle() override { return article; }
  GbkText article;
};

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
  GbkText Rewrite(RewriteSession& session, const std::string& utf8) {
    FixedHost host(Gbk(utf8));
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

}  // namespace
}  // namespace qinghe
