// The rewrite session on real database files.
#include "rewrite_session.h"

#include <gtest/gtest.h>
#include <unistd.h>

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

TEST_F(RewriteSessionTest, AnUnreadableWordTableFailsAndIsNotRemembered) {
  WritePairs({{"美丽", "漂亮"}});
  std::unique_ptr<RewriteSession> session = OpenSession();
  ASSERT_TRUE(session);
  usleep(10000);
  Sql(path_, "ALTER TABLE ck RENAME TO ck_away");
  FixedHost host(Gbk("美丽"));
  const Result<GbkText> failed = session->Rewrite(host);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.status().message(), path_ + ": table ck: no such table: ck");

  // Put back, with the same stamp as far as size goes: the next rewrite reads it again.
  Sql(path_, "ALTER TABLE ck_away RENAME TO ck");
  EXPECT_EQ(Rewrite(*session, "美丽"), Gbk("漂亮"));
}

}  // namespace
}  // namespace qinghe
