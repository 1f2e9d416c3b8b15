// The replacement list's record operations on real database files, with failures of the
// store brought about in the file itself (a trigger that refuses, a record deleted by
// another connection).
#include "linkreplace/replacement_list.h"

#include "testsupport/gbk_literal.h"
#include "testsupport/store_test_util.h"

namespace qinghe {
namespace {

class ReplacementListTest : public OpenStoreTest {
 protected:
  // Fills th with `records` through SQL, then opens it through the cursor.
  std::vector<Replacement> Fill(const std::vector<Replacement>& records) {
    for (const Replacement& r : records) {
      Sql(path_, "INSERT INTO th (a, b, c, d) VALUES ('" + r.find + "', '" + r.replacement + "', " +
                     (r.link.empty() ? "NULL" : "'" + r.link + "'") + ", " +
                     (r.enabled ? "1" : "0") + ")");
    }
    Result<std::vector<Replacement>> read = ReadReplacements(cursor_);
    EXPECT_TRUE(read.ok());
    return read.ok() ? *read : std::vector<Replacement>{};
  }

  // "id:d" of every stored record, in stored order.
  std::string StoredFlags() {
    return Sql(path_,
               "SELECT group_concat(id || ':' || d, ' ') FROM (SELECT id, d FROM th "
               "ORDER BY rowid)");
  }

  // Makes the file refuse every change of th with `message`.
  void RefuseChanges() {
    for (const char* when : {"INSERT", "UPDATE", "DELETE"}) {
      Sql(path_, std::string("CREATE TRIGGER refuse_") + when + " BEFORE " + when +
                     " ON th BEGIN SELECT RAISE(ABORT, 'refused'); END");
    }
  }
};

TEST_F(ReplacementListTest, ReadsEveryRecordInStoredOrder) {
  const std::vector<Replacement> read =
      Fill({{0, "seo", "SEO", "", true}, {0, "b", "", "/x", false}});
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0], (Replacement{1, "seo", "SEO", "", true}));
  EXPECT_EQ(read[1], (Replacement{2, "b", "", "/x", false}));
  Sql(path_, "ALTER TABLE th RENAME TO gone");
  const Result<std::vector<Replacement>> failed = ReadReplacements(cursor_);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.status().message(), path_ + ": table th: no such table: th");
}

TEST_F(ReplacementListTest, AddStoresAllFieldsInOneStep) {
  Fill({{0, "x", "y", "", true}});
  const Result<Replacement> added = AddReplacement(cursor_, {0, Gbk("优化"), "", "", true});
  ASSERT_TRUE(added.ok()) << added.status().message();
  EXPECT_EQ(*added, (Replacement{2, Gbk("优化"), "", "", true}));
  EXPECT_EQ(Sql(path_, "SELECT quote(b) || quote(c) || d FROM th WHERE id = 2"), "NULLNULL1");
  // The ids are the database's: a deleted key is not handed out again.
  ASSERT_TRUE(DeleteReplacement(cursor_, 2).ok());
  EXPECT_EQ(AddReplacement(cursor_, {0, "z", "", "", false})->id, 3);
}

TEST_F(ReplacementListTest, FailedAddStoresNothingAndTouchesNoOtherRecord) {
  Fill({{0, "x", "y", "", true}});
  RefuseChanges();
  const Result<Replacement> added = AddReplacement(cursor_, {0, "new", "n", "/n", false});
  ASSERT_FALSE(added.ok());
  EXPECT_EQ(added.status().message(), path_ + ": table th: refused");
  EXPECT_EQ(Sql(path_, "SELECT count(*) || a || b || d FROM th"), "1xy1");
  // The cursor stands on the old record again, with nothing pending: a move stores nothing.
  EXPECT_EQ(cursor_.RecordCount(), 1);
  EXPECT_TRUE(cursor_.MoveToFirst());
  EXPECT_EQ(cursor_.ReadText("a"), "x");
}

TEST_F(ReplacementListTest, ChangeKeepsTheFlagAndReportsAMissingRecord) {
  Fill({{0, "a", "b", "c", false}, {0, "d", "e", "", true}});
  const Result<Replacement> changed = ChangeReplacement(cursor_, 1, "A", "", "/l");
  ASSERT_TRUE(changed.ok());
  EXPECT_EQ(*changed, (Replacement{1, "A", "", "/l", false}));
  EXPECT_EQ(Sql(path_, "SELECT a || quote(b) || c || d FROM th WHERE id = 1"), "ANULL/l0");

  EXPECT_EQ(ChangeReplacement(cursor_, 7, "x", "x", "x").status().code(), ErrorCode::kNotFound);
  // Deleted by another program after the table was read: the store says so, nothing moves.
  Sql(path_, "DELETE FROM th WHERE id = 2");
  const Result<Replacement> gone = ChangeReplacement(cursor_, 2, "x", "x", "x");
  ASSERT_FALSE(gone.ok());
  EXPECT_EQ(gone.status().code(), ErrorCode::kNotFound);
  EXPECT_EQ(StoredFlags(), "1:0");
  EXPECT_EQ(DeleteReplacement(cursor_, 2).code(), ErrorCode::kNotFound);
}

TEST_F(ReplacementListTest, SetAllWritesEachFlagIntoItsOwnRecordAndStopsAtAFailure) {
  Fill({{0, "a", "", "", false}, {0, "b", "", "", true}, {0, "c", "", "", false}});
  ASSERT_TRUE(SetAllReplacementsEnabled(cursor_, {1, 2, 3}, true).ok());
  EXPECT_EQ(StoredFlags(), "1:1 2:1 3:1");
  // After a deletion through the cursor the others keep their places.
  ASSERT_TRUE(DeleteReplacement(cursor_, 2).ok());
  ASSERT_TRUE(SetAllReplacementsEnabled(cursor_, {1, 3}, false).ok());
  EXPECT_EQ(StoredFlags(), "1:0 3:0");
  // A record that vanished behind the cursor's back stops the walk there; the record
  // after it is not written, and nothing of the vanished one reaches its neighbour.
  ASSERT_TRUE(AddReplacement(cursor_, {0, "d", "", "", false}).ok());
  Sql(path_, "DELETE FROM th WHERE id = 3");
  const Status status = SetAllReplacementsEnabled(cursor_, {1, 3, 4}, true);
  EXPECT_EQ(status.code(), ErrorCode::kNotFound);
  EXPECT_EQ(StoredFlags(), "1:1 4:0");
  // A list that names a record the table does not hold stops as well.
  EXPECT_EQ(SetAllReplacementsEnabled(cursor_, {9}, true).code(), ErrorCode::kNotFound);
}

TEST_F(ReplacementListTest, SingleFlagIsFoundFromTheFirstRecordWhereverTheCursorStands) {
  Fill({{0, "a", "", "", false}, {0, "b", "", "", false}});
  // Right after reading, the cursor stands at the end.
  ASSERT_TRUE(SetReplacementEnabled(cursor_, 1, true).ok());
  ASSERT_TRUE(SetReplacementEnabled(cursor_, 2, true).ok());
  ASSERT_TRUE(SetReplacementEnabled(cursor_, 1, false).ok());
  EXPECT_EQ(StoredFlags(), "1:0 2:1");
  RefuseChanges();
  EXPECT_EQ(SetReplacementEnabled(cursor_, 2, false).message(), path_ + ": table th: refused");
  EXPECT_EQ(StoredFlags(), "1:0 2:1");
}

TEST_F(ReplacementListTest, AppendStoresAllRecordsOrNone) {
  Fill({{0, "old", "", "", true}});
  const std::vector<Replacement> records = {
      {0, "a", "b", "", true}, {0, "bad", "x", "", false}, {0, "c", "d", "/e", false}};
  ASSERT_TRUE(AppendReplacements(connection_, cursor_, {records[0], records[2]}).ok());
  EXPECT_EQ(Sql(path_, "SELECT group_concat(a, ' ') FROM th"), "old a c");

  Sql(path_,
      "CREATE TRIGGER no_bad BEFORE INSERT ON th WHEN NEW.a = 'bad' "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  const Status status = AppendReplacements(connection_, cursor_, records);
  EXPECT_EQ(status.message(), path_ + ": table th: refused");
  EXPECT_EQ(Sql(path_, "SELECT group_concat(a, ' ') FROM th"), "old a c");
  // The next reading shows the table as stored.
  EXPECT_EQ(ReadReplacements(cursor_)->size(), 3u);
}

}  // namespace
}  // namespace qinghe
