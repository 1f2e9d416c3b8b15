// qinghe-cli db build, run as a real program; the files it writes are read back through
// the store.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/scramble.h"
#include "engine/synonyms.h"
#include "store/database.h"
#include "store/record_cursor.h"
#include "testsupport/gbk_literal.h"
#include "testsupport/run_cli.h"
#include "testsupport/temp_dir_test.h"

namespace qinghe {
namespace {

// Fixture for running the built program: list_ is the synonym list it reads and out_ the database
// it writes, both inside the per-test directory dir_.
class DbBuildTest : public TempDirTest {
 protected:
  // The base SetUp runs first because both paths are built from dir_.
  void SetUp() override {
    TempDirTest::SetUp();
    list_ = dir_ + "/list.txt";
    out_ = dir_ + "/" + kDatabaseFileName;
  }
  // Binary mode writes "\r\n" and the byte-order mark exactly as given, and the default truncation
  // makes each call replace the whole list.
  void WriteList(const std::string& text) { std::ofstream(list_, std::ios::binary) << text; }
  // Extra arguments go after --out: Build({"--force"}) runs "db build --synonyms LIST --out DB
  // --force".
  CliRun Build(std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"db", "build", "--synonyms", list_, "--out", out_};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunCli(args);
  }

  // The pairs of ck, unscrambled, in stored order, each checked to carry no = 1, 2, ...
  std::vector<SynonymPair> Pairs() {
    DatabaseConnection connection;
    const Status status = connection.ConnectDatabase(out_, kDatabasePassword);
    EXPECT_TRUE(status.ok()) << status.message();
    RecordCursor cursor;
    cursor.AttachCursor(connection);
    std::vector<SynonymPair> pairs;
    EXPECT_TRUE(cursor.OpenTable("ck"));
    // The loop is driven by this count, not by what MoveToNext returns, so a short table shows up
    // as failed reads rather than as a shorter vector.
    const int count = cursor.RecordCount();
    cursor.MoveToFirst();
    for (int no = 1; no <= count; ++no, cursor.MoveToNext()) {
      EXPECT_EQ(cursor.ReadInteger("no"), no);
      pairs.emplace_back(Unscramble(cursor.ReadText("a")), Unscramble(cursor.ReadText("b")));
    }
    // Opening th also fills replacements_, so a test may read that field only after it has called
    // Pairs.
    EXPECT_TRUE(cursor.OpenTable("th"));
    replacements_ = cursor.RecordCount();
    return pairs;
  }

  std::string list_, out_;
  // -1 means Pairs has not run yet.
  int replacements_ = -1;
};

// Seven lines hold pairs; the reversed pair and the repeated pair are dropped, so five are kept.
// The byte-order mark, the comment, "\r\n", the empty line and the whitespace-only line add
// nothing.
TEST_F(DbBuildTest, NumbersThePairsInFileOrderAndDropsRepeats) {
  WriteList(
      "\xEF\xBB\xBF# a comment\r\n"
      "美丽\t漂亮\r\n"
      "\r\n"
      "  \t \n"
      "apple, pear\n"
      "漂亮,美丽\n"    // the first pair reversed
      "美丽\t漂亮\n"   // repeated
      "美丽\t好看\n"   // a new pair sharing a word
      "1,000,一千\n"   // the first comma splits
      "Apple\tpear");  // differs in case: kept; no line end at the end of the file
  const CliRun r = Build();
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("2 repeated or reversed pairs dropped"), std::string::npos) << r.err;
  // Stored words are in code page 936, hence Gbk. The space after the comma in "apple, pear" is
  // trimmed. "1,000,一千" splits at its first comma, leaving "000,一千" as the second word.
  const std::vector<SynonymPair> expected = {{Gbk("美丽"), Gbk("漂亮")},
                                             {"apple", "pear"},
                                             {Gbk("美丽"), Gbk("好看")},
                                             {"1", Gbk("000,一千")},
                                             {"Apple", "pear"}};
  EXPECT_EQ(Pairs(), expected);
  // A build without --keep-replacements leaves th empty.
  EXPECT_EQ(replacements_, 0);
}

TEST_F(DbBuildTest, StoresTheCarefulRulesWhichOnlyTheCarefulModeFollows) {
  // One pair line and two @ lines; the rules do not go into ck, as the next checks show.
  WriteList("美丽\t漂亮\n@rule\t因为\t由于\tnot-after=，\n@keep\t美丽的花\n");
  const CliRun r = Build();
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("1 pairs, 2 rules"), std::string::npos) << r.err;
  EXPECT_EQ(Pairs(), (std::vector<SynonymPair>{{Gbk("美丽"), Gbk("漂亮")}}));
  const std::string article = dir_ + "/article.txt";
  std::ofstream(article, std::ios::binary) << Gbk("因为美丽，因为美丽的花。");
  // Without the word model, so that only the rules decide.
  ::setenv("QINGHE_WORD_MODEL", "", 1);
  const CliRun careful = RunCli({"rewrite", "--careful", "--db", out_, article});
  const CliRun normal = RunCli({"rewrite", "--db", out_, article});
  ::unsetenv("QINGHE_WORD_MODEL");
  ASSERT_EQ(careful.status, 0) << careful.err;
  // In careful mode the first 因为 becomes 由于 while the 因为 after ， stays, and 美丽 inside 美丽的花 is
  // kept. The normal run below applies only the pair, to both 美丽, and leaves both 因为.
  EXPECT_EQ(careful.out, Gbk("由于漂亮，因为美丽的花。"));
  ASSERT_EQ(normal.status, 0) << normal.err;
  EXPECT_EQ(normal.out, Gbk("因为漂亮，因为漂亮的花。"));
}

TEST_F(DbBuildTest, BadLinesAreNamedAndNothingIsWritten) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a,b\n美丽\n", "list.txt:2: expected two words"},
      {"a,b\n\n,b\n", "list.txt:3: empty word"},
      {"a\t \n", "list.txt:1: empty word"},
      {"a,b\nx\t😀\n", "list.txt:2: '😀' cannot be written in code page 936"},
      // Control bytes are escaped in the message.
      {"a\x1F,b\n", "list.txt:1: 'a\\x1F' contains a zero byte or the scrambling key 0x1F"},
      {"a\tb\tc\n", "list.txt:1: more than two words"},
      // A list in code page 936 (美丽) is named as not UTF-8, on its first such line.
      {"a,b\n\xC3\xC0\xC0\xF6,b\nc,\xC3\n", "list.txt: line 2 is not UTF-8"},
      {"@rule\t因为\n", "list.txt:1: expected '@rule<TAB>word<TAB>candidates"},
      {"a,b\n@keep\t美丽\t的\n", "list.txt:2: expected '@rule"},
      {"@rule\t因为\t由于\tnext=，\n", "list.txt:1: unknown condition 'next=，'"},
      {"@rule\t因为\t由于||既然\n", "list.txt:1: empty word"},
  };
  // Each case is a fresh list. The message must carry the command name and the list's full path,
  // followed by the line and the reason.
  for (const auto& [list, message] : cases) {
    WriteList(list);
    const CliRun r = Build();
    EXPECT_EQ(r.status, 1) << list;
    EXPECT_NE(r.err.find("qinghe-cli db build: " + dir_ + "/" + message), std::string::npos)
        << r.err;
    // A rejected list never creates the output file.
    EXPECT_FALSE(std::filesystem::exists(out_)) << list;
  }
  // Only list.txt is left, so a failed build leaves no temporary file behind either.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);  // no leftovers
}

TEST_F(DbBuildTest, ReplacesAnExistingFileOnlyWhenAskedTo) {
  WriteList("a,b\n");
  ASSERT_EQ(Build().status, 0);
  WriteList("c,d\n");
  // Without --force an existing output is refused, and the next check shows its pairs are
  // untouched.
  const CliRun refused = Build();
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("exists"), std::string::npos);
  EXPECT_EQ(Pairs(), (std::vector<SynonymPair>{{"a", "b"}}));
  ASSERT_EQ(Build({"--force"}).status, 0);
  EXPECT_EQ(Pairs(), (std::vector<SynonymPair>{{"c", "d"}}));
  // Argument errors, here a missing --synonyms and an unknown option, exit with 2, not the 1 of a
  // refused build.
  EXPECT_EQ(RunCli({"db", "build", "--out", out_}).status, 2);
  EXPECT_EQ(RunCli({"db", "build", "--synonyms", list_, "--out", out_, "--bogus"}).status, 2);
}

TEST_F(DbBuildTest, RebuildKeepsTheReplacementListAndTheProtectedWords) {
  WriteList("a,b\n");
  ASSERT_EQ(Build({"--keep-replacements"}).status, 0);  // nothing to keep yet
  {
    // The connection lives only in this block, so it is closed before the rebuild opens the file.
    DatabaseConnection connection;
    ASSERT_TRUE(connection.ConnectDatabase(out_, kDatabasePassword).ok());
    RecordCursor cursor;
    cursor.AttachCursor(connection);
    ASSERT_TRUE(cursor.OpenTable("th"));
    ASSERT_TRUE(cursor.AddRecord());
    ASSERT_TRUE(cursor.WriteText("a", Gbk("青禾")));
    ASSERT_TRUE(cursor.WriteText("c", "http://example.com/"));
    ASSERT_TRUE(cursor.WriteBool("d", true));
    ASSERT_TRUE(cursor.SaveRecord());
    ASSERT_TRUE(cursor.OpenTable("bh"));
    for (const char* word : {"天气", "应用程序"}) {
      ASSERT_TRUE(cursor.AddRecord());
      ASSERT_TRUE(cursor.WriteText("a", Gbk(word)));
      ASSERT_TRUE(cursor.SaveRecord());
    }
  }
  WriteList("c,d\ne,f\n");
  // ck is rebuilt from the new list, while the th row and both bh rows written above must survive.
  const CliRun r = Build({"--keep-replacements"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Pairs(), (std::vector<SynonymPair>{{"c", "d"}, {"e", "f"}}));
  EXPECT_EQ(replacements_, 1);
  DatabaseConnection connection;
  ASSERT_TRUE(connection.ConnectDatabase(out_, kDatabasePassword).ok());
  RecordCursor cursor;
  cursor.AttachCursor(connection);
  ASSERT_TRUE(cursor.OpenTable("th"));
  EXPECT_EQ(cursor.ReadText("a"), Gbk("青禾"));
  EXPECT_EQ(cursor.ReadText("c"), "http://example.com/");
  EXPECT_TRUE(cursor.ReadBool("d"));
  // The protected words are kept with the list, in their order.
  ASSERT_TRUE(cursor.OpenTable("bh"));
  EXPECT_EQ(cursor.RecordCount(), 2);
  EXPECT_EQ(cursor.ReadText("a"), Gbk("天气"));
  ASSERT_TRUE(cursor.MoveToNext());
  EXPECT_EQ(cursor.ReadText("a"), Gbk("应用程序"));

  // A file that cannot be read is left alone instead of being replaced.
  std::ofstream(out_, std::ios::binary) << "not a database";
  // The garbage file cannot be opened to copy its lists, so the build fails with 1 and the bytes
  // stay as they were.
  const CliRun unreadable = Build({"--keep-replacements"});
  EXPECT_EQ(unreadable.status, 1);
  EXPECT_EQ(Slurp(out_), "not a database");
}

// Runs `sql` on `path` in a child process that then ends without closing anything, as a
// program that was killed would.
void KilledWhileWriting(const std::string& path, const char* sql) {
  // The child ends with _exit, so no destructor, atexit handler or sqlite3_close runs. The journal
  // or log stays on disk as a killed program would leave it.
  const pid_t pid = fork();
  if (pid == 0) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    _exit(0);
  }
  int status = 0;
  // Waiting for the child ensures its sidecar file exists before the caller checks for it; the
  // exit status is not examined.
  waitpid(pid, &status, 0);
}

TEST_F(DbBuildTest, LeftoversOfTheOldFileAreNotAppliedToTheNewOne) {
  struct Case {
    const char* what;
    const char* killed_sql;  // leaves a hot journal or a write-ahead log behind
    const char* sidecar;
  };
  // In the first case cache_size = 1 forces changed pages into the database file before the open
  // transaction ends, so the journal is needed to undo them. In the second, wal_autocheckpoint = 0
  // keeps the deletions in the -wal file instead of copying them back.
  const std::vector<Case> cases = {
      {"hot journal", "PRAGMA cache_size = 1; BEGIN; DELETE FROM ck; UPDATE th SET a = 'x'",
       "-journal"},
      {"write-ahead log",
       "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0; DELETE FROM ck WHERE no > 3",
       "-wal"},
  };
  std::string old_list;
  // 2000 pairs give the old ck plenty of rows for the killed SQL to delete.
  for (int i = 0; i < 2000; ++i) old_list += "old" + std::to_string(i) + ",word\n";
  for (const Case& c : cases) {
    for (const char* mode : {"--force", "--keep-replacements"}) {
      WriteList(old_list);
      // Removing the file first lets a plain Build succeed on every round.
      std::filesystem::remove(out_);
      ASSERT_EQ(Build().status, 0);
      KilledWhileWriting(out_, c.killed_sql);
      ASSERT_TRUE(std::filesystem::exists(out_ + c.sidecar)) << c.what;
      WriteList("a,b\nc,d\n");
      const CliRun r = Build({mode});
      ASSERT_EQ(r.status, 0) << c.what << " " << mode << ": " << r.err;
      // Only the new pairs: nothing from the leftover journal or log was rolled back or replayed
      // into the new file.
      EXPECT_EQ(Pairs(), (std::vector<SynonymPair>{{"a", "b"}, {"c", "d"}}))
          << c.what << " " << mode;
      // No sidecar of any kind may survive the rebuild.
      for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        EXPECT_FALSE(std::filesystem::exists(out_ + suffix)) << c.what << " " << mode << suffix;
      }
      sqlite3* db = nullptr;
      ASSERT_EQ(sqlite3_open(out_.c_str(), &db), SQLITE_OK);
      sqlite3_stmt* check = nullptr;
      // integrity_check returns a single row "ok" when the file is sound.
      ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr), SQLITE_OK);
      ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
      EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok") << c.what;
      sqlite3_finalize(check);
      sqlite3_close(db);
    }
  }
}

TEST_F(DbBuildTest, AFileInUseByAnotherProgramIsLeftAlone) {
  WriteList("a,b\n");
  ASSERT_EQ(Build().status, 0);
  const std::string before = Slurp(out_);
  WriteList("c,d\n");
  // "BEGIN IMMEDIATE" takes the write lock at once. The deferred BEGIN only locks on its SELECT,
  // so the second case holds a read transaction, not a write.
  for (const char* holds : {"BEGIN IMMEDIATE", "BEGIN; SELECT count(*) FROM ck"}) {
    for (const char* mode : {"--force", "--keep-replacements"}) {
      sqlite3* other = nullptr;
      ASSERT_EQ(sqlite3_open(out_.c_str(), &other), SQLITE_OK);
      ASSERT_EQ(sqlite3_exec(other, holds, nullptr, nullptr, nullptr), SQLITE_OK);
      const CliRun r = Build({mode});
      // The other connection is closed only after the build has finished, so its lock was held for
      // the whole run.
      sqlite3_close(other);
      EXPECT_EQ(r.status, 1) << holds << " " << mode;
      // rfind(..., 0) == 0 requires the error output to start with this message.
      EXPECT_EQ(
          r.err.rfind(
              "qinghe-cli db build: " + out_ + ": the database is in use by another program", 0),
          0u)
          << r.err;
      EXPECT_EQ(Slurp(out_), before) << holds << " " << mode;
    }
  }
  // Exactly the list and the database remain, so a refused build leaves no temporary file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 2);  // list, database
}

// Another program adds rows to the replacement list, each through a connection of its own,
// for as long as a rebuild runs: every row whose commit succeeded is in the new file.
// (SQLite refuses a write to a file that was renamed away since it was opened, so a row can
// only be refused, never committed to the old file after the copy.)
TEST_F(DbBuildTest, RowsCommittedDuringARebuildAreKept) {
  std::string list;
  // 20000 pairs make each rebuild long enough to overlap many of the writer's inserts.
  for (int i = 0; i < 20000; ++i) list += "w" + std::to_string(i) + ",v\n";
  WriteList(list);
  ASSERT_EQ(Build().status, 0);
  std::atomic<bool> done{false};
  // Only the writer thread appends to committed; the main thread reads it after join.
  std::vector<int> committed;
  std::thread other([&] {
    for (int n = 0; !done; ++n) {
      sqlite3* db = nullptr;
      // Without SQLITE_OPEN_CREATE, an attempt that finds no file fails instead of creating an
      // empty database.
      if (sqlite3_open_v2(out_.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        // A 5 ms busy timeout makes an insert that meets the build's lock fail quickly rather than
        // wait.
        sqlite3_busy_timeout(db, 5);
        // Each attempt uses a new n, so every committed n stands for exactly one row.
        const std::string insert = "INSERT INTO th (a, d) VALUES ('" + std::to_string(n) + "', 1)";
        if (sqlite3_exec(db, insert.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK) {
          committed.push_back(n);
        }
      }
      // sqlite3_close also runs when the open failed; on a null handle it does nothing.
      sqlite3_close(db);
      // Leaves the file free now and then: a build that finds it in use is refused.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  // Rebuilds until three have gone through (a refused one changes nothing).
  int rebuilds_ok = 0;
  // At most 100 attempts, stopping once three rebuilds have succeeded.
  for (int round = 0; round < 100 && rebuilds_ok < 3; ++round) {
    rebuilds_ok += Build({"--keep-replacements"}).status == 0;
  }
  done = true;
  other.join();
  EXPECT_GT(rebuilds_ok, 0);
  ASSERT_FALSE(committed.empty());
  std::set<std::string> kept;
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(out_.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* select = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT a FROM th", -1, &select, nullptr), SQLITE_OK);
  while (sqlite3_step(select) == SQLITE_ROW) {
    kept.insert(reinterpret_cast<const char*>(sqlite3_column_text(select, 0)));
  }
  sqlite3_finalize(select);
  sqlite3_close(db);
  for (const int n : committed) EXPECT_TRUE(kept.count(std::to_string(n))) << "row " << n;
  // th was empty after the first build, so an equal size means no row appears that the writer did
  // not see committed.
  EXPECT_EQ(kept.size(), committed.size());
}

TEST_F(DbBuildTest, TemporaryFilesOfAKilledBuildAreRemovedByTheNext) {
  WriteList("a,b\n");
  // stale and in_use are named as the build's temporary files. Each entry in not_ours differs in
  // its suffix or its base name and must be left alone.
  const std::string stale = dir_ + "/." + kDatabaseFileName + ".Ab3xYz";
  const std::string in_use = dir_ + "/." + kDatabaseFileName + ".Qw12Er";
  const std::vector<std::string> not_ours = {dir_ + "/." + kDatabaseFileName + ".notes1x",
                                             dir_ + "/." + kDatabaseFileName + ".ab-def",
                                             dir_ + "/other.mdb.Ab3xYz"};
  for (const std::string& file : not_ours) std::ofstream(file) << "keep";
  // One mebibyte of filler stands for what a killed build left behind.
  std::ofstream(stale) << std::string(1 << 20, 'x');
  // A build still writing holds its temporary file locked.
  std::ofstream(in_use) << "being written";
  const int writer = open(in_use.c_str(), O_RDONLY);
  // The exclusive flock is held across the build and released only after it returns.
  ASSERT_EQ(flock(writer, LOCK_EX), 0);
  const CliRun r = Build();
  close(writer);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(std::filesystem::exists(stale));
  // The locked file is kept, while the unlocked stale one is gone.
  EXPECT_TRUE(std::filesystem::exists(in_use));
  for (const std::string& file : not_ours) EXPECT_EQ(Slurp(file), "keep") << file;
}

TEST_F(DbBuildTest, TheShippedWordListBuildsWithoutRepeats) {
  list_ = std::string(QINGHE_SOURCE_DIR) + "/assets/synonyms.txt";
  const CliRun r = Build();
  ASSERT_EQ(r.status, 0) << r.err;
  // No "dropped" note means the shipped list has no repeated or reversed pairs.
  EXPECT_EQ(r.err.find("dropped"), std::string::npos) << r.err;
  std::ifstream in(list_);
  int lines = 0;
  for (std::string line; std::getline(in, line);) {
    // Every line that is not empty and does not start with '#' or '@' must become exactly one
    // stored pair.
    lines += !line.empty() && line[0] != '#' && line[0] != '@';  // '@': the careful rules
  }
  EXPECT_EQ(Pairs().size(), static_cast<std::size_t>(lines));
}

}  // namespace
}  // namespace qinghe
