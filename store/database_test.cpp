// The connection, the password verifier and the making of database files.
#include <filesystem>
#include <fstream>
#include <functional>

#include "store/record_cursor.h"
#include "store/sha256.h"
#include "testsupport/store_test_util.h"

namespace qinghe {
namespace {

// An empty password leaves out the whole password part, including its closing ';'.
TEST(ConnectionStringTest, HasThePasswordPartOnlyWithAPassword) {
  EXPECT_EQ(BuildConnectionString("/opt/qh/rizevor.mdb", "836251904"),
            "Provider=Microsoft.Jet.OLEDB.4.0; Data Source=/opt/qh/rizevor.mdb;Jet "
            "OLEDB:Database Password=836251904;");
  EXPECT_EQ(BuildConnectionString("/opt/qh/rizevor.mdb", ""),
            "Provider=Microsoft.Jet.OLEDB.4.0; Data Source=/opt/qh/rizevor.mdb");
}

// Round trips cover a path holding ';' and '=', a path that holds a complete password part
// together with a password containing ';', a plain path with no password, and an empty path with
// no password.
TEST(ConnectionStringTest, ParsesBackWhatWasBuilt) {
  const std::vector<ConnectionTarget> targets = {
      {"/opt/qh/rizevor.mdb", "836251904"},
      {"/tmp/a;b=c/rizevor.mdb", "836251904"},
      {"/tmp/x;Jet OLEDB:Database Password=1;/rizevor.mdb", "pass;word"},
      {"/tmp/plain.mdb", ""},
      {"", ""},
  };
  for (const ConnectionTarget& target : targets) {
    const auto parsed = ParseConnectionString(BuildConnectionString(target.path, target.password));
    ASSERT_TRUE(parsed) << target.path;
    EXPECT_EQ(parsed->path, target.path);
    EXPECT_EQ(parsed->password, target.password) << target.path;
  }
  // Without the leading provider part, parsing yields nothing.
  EXPECT_FALSE(ParseConnectionString("Data Source=/x.mdb"));
}

// Fixed expected digests for the empty text, short texts and a million-byte text, covering inputs
// of under one block and of many blocks.
TEST(Sha256Test, MatchesPublishedDigests) {
  EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(Sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  EXPECT_EQ(Sha256Hex(std::string(1000000, 'a')),
            "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

using DatabaseConnectionTest = StoreFileTest;

TEST_F(DatabaseConnectionTest, ConnectsWithThePasswordOfTheBuild) {
  WriteDatabase({}, path_);
  DatabaseConnection connection;
  EXPECT_FALSE(connection.IsOpen());
  const Status status = connection.ConnectDatabase(path_, kDatabasePassword);
  ASSERT_TRUE(status.ok()) << status.message();
  EXPECT_TRUE(connection.IsOpen());
  EXPECT_EQ(connection.ConnectionString(), BuildConnectionString(path_, kDatabasePassword));
  EXPECT_EQ(connection.Path(), path_);
  // The verifier is a salted SHA-256 that other tools can compute.
  const std::string salt = Sql(path_, "SELECT salt FROM qinghe_password");
  EXPECT_EQ(salt.size(), 32u);
  // The verifier digest is the hex SHA-256 of the salt followed by the password, so it can be
  // checked from the stored columns alone.
  EXPECT_EQ(Sql(path_, "SELECT sha256 FROM qinghe_password"), Sha256Hex(salt + kDatabasePassword));
}

TEST_F(DatabaseConnectionTest, RefusesWhatItCannotOpen) {
  WriteDatabase({}, path_);
  std::ofstream(dir_ + "/text.mdb") << "This is not a database file, just some text.\n";
  std::ofstream(dir_ + "/empty.mdb");
  Sql(dir_ + "/other.mdb", "CREATE TABLE ck (no INTEGER, a BLOB, b BLOB)");  // made by sqlite
  struct Case {
    std::string path, password, error;
    ErrorCode code;
  };
  // A wrong and an empty password both fail as kCorrupt. An empty file and an SQLite file lacking
  // the program's tables are not databases of this program. A directory is rejected as invalid.
  const std::vector<Case> cases = {
      {path_, "123456789", "wrong password", ErrorCode::kCorrupt},
      {path_, "", "wrong password", ErrorCode::kCorrupt},
      {dir_ + "/missing.mdb", kDatabasePassword, "No such file or directory", ErrorCode::kNotFound},
      {dir_ + "/text.mdb", kDatabasePassword, "not a database", ErrorCode::kCorrupt},
      {dir_ + "/empty.mdb", kDatabasePassword, "not a database of this program",
       ErrorCode::kCorrupt},
      {dir_ + "/other.mdb", kDatabasePassword, "not a database of this program",
       ErrorCode::kCorrupt},
      {dir_, kDatabasePassword, "not a regular file", ErrorCode::kInvalid},
  };
  for (const Case& c : cases) {
    DatabaseConnection connection;
    // Each case starts from an open connection, so the failing call must also close it.
    ASSERT_TRUE(connection.ConnectDatabase(path_, kDatabasePassword).ok());
    const Status status = connection.ConnectDatabase(c.path, c.password);
    EXPECT_FALSE(status.ok()) << c.path;
    EXPECT_EQ(status.code(), c.code) << c.path;
    EXPECT_FALSE(connection.IsOpen()) << c.path;  // the earlier connection was closed
    // The message names the file and the cause.
    EXPECT_TRUE(status.message().starts_with(c.path + ": ")) << status.message();
    EXPECT_NE(status.message().find(c.error), std::string::npos) << status.message();
  }
  // Connecting to a missing file never creates it.
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/missing.mdb"));
}

TEST_F(DatabaseConnectionTest, RefusesAFileThatAnotherConnectionHoldsLocked) {
  WriteDatabase({{"a", "b"}}, path_);
  DatabaseConnection early;
  ASSERT_TRUE(early.ConnectDatabase(path_, kDatabasePassword).ok());
  RecordCursor cursor;
  cursor.AttachCursor(early);

  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &holder), SQLITE_OK);
  // An exclusive transaction on a second connection blocks both a new connection and a cursor on a
  // connection opened earlier; both recover once the holder commits and closes.
  ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  DatabaseConnection connection;
  const Status status = connection.ConnectDatabase(path_, kDatabasePassword);
  EXPECT_EQ(status.code(), ErrorCode::kBusy);
  EXPECT_NE(status.message().find("locked"), std::string::npos) << status.message();
  EXPECT_FALSE(cursor.OpenTable("ck"));
  EXPECT_EQ(cursor.LastStatus().code(), ErrorCode::kBusy);
  EXPECT_NE(cursor.LastStatus().message().find("locked"), std::string::npos)
      << cursor.LastStatus().message();
  sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(holder);

  EXPECT_TRUE(connection.ConnectDatabase(path_, kDatabasePassword).ok());
  EXPECT_TRUE(cursor.OpenTable("ck"));
  EXPECT_TRUE(cursor.LastStatus().ok());
}

// Puts the new image in `target`, beside the file being replaced, so both can be read.
std::function<Status(const ByteSeq&)> WriteTo(const std::string& target) {
  return [target](const ByteSeq& image) {
    std::ofstream(target, std::ios::binary) << image;
    return Status();
  };
}

TEST_F(DatabaseConnectionTest, NewFileKeepsTheReplacementsOfTheOldOne) {
  WriteDatabase({{"a", "b"}}, path_);
  {
    DatabaseConnection connection;
    ASSERT_TRUE(connection.ConnectDatabase(path_, kDatabasePassword).ok());
    RecordCursor cursor;
    cursor.AttachCursor(connection);
    ASSERT_TRUE(cursor.OpenTable("th"));
    for (const char* a : {"one", "two", "three"}) {
      ASSERT_TRUE(cursor.AddRecord());
      ASSERT_TRUE(cursor.WriteText("a", a));
      ASSERT_TRUE(cursor.WriteBool("d", true));
      ASSERT_TRUE(cursor.SaveRecord());
    }
    // Deleting the last record leaves id 3 handed out, so a new file must not reuse it; the insert
    // of "four" below getting id 4 checks this.
    ASSERT_TRUE(cursor.DeleteRecord());  // id 3 has been handed out: it must stay used
  }
  // Writing the blob directly through SQL, outside the cursor, checks that the copy keeps each
  // value's storage type.
  Sql(path_, "UPDATE th SET b = x'ff81' WHERE id = 2");  // a blob survives as a blob

  const std::string rebuilt = dir_ + "/rebuilt.mdb";
  const Status replaced = ReplaceDatabaseFile(path_, {{"x", "y"}, {"z", "w"}}, kDatabasePassword,
                                              true, WriteTo(rebuilt));
  ASSERT_TRUE(replaced.ok()) << replaced.message();
  // Record 1 has no b, so it stays null; record 2 keeps its blob. The word pairs come only from
  // the new list, numbered from 1.
  EXPECT_EQ(Sql(rebuilt, "SELECT group_concat(id || a || d || typeof(b), ' ') FROM th"),
            "1one1null 2two1blob");
  EXPECT_EQ(Sql(rebuilt, "SELECT hex(b) FROM th WHERE id = 2"), "FF81");
  EXPECT_EQ(Sql(rebuilt, "SELECT group_concat(no || a || b) FROM ck"), "1xy,2zw");
  Sql(rebuilt, "INSERT INTO th (a) VALUES ('four')");
  EXPECT_EQ(Sql(rebuilt, "SELECT id FROM th WHERE a = 'four'"), "4");

  // An old file that cannot be read stops the step instead of losing its list.
  const Status wrong = ReplaceDatabaseFile(path_, {}, "000000000", true, WriteTo(rebuilt));
  EXPECT_EQ(wrong.message(), path_ + ": wrong password");
}

// Another program's connection on the old file, as a second SQLite connection.
class OtherProgram {
 public:
  explicit OtherProgram(const std::string& path) {
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  }
  ~OtherProgram() { sqlite3_close(db_); }
  int Run(const std::string& sql) {
    return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
  }

 private:
  sqlite3* db_ = nullptr;
};

TEST_F(DatabaseConnectionTest, ReplacementHoldsTheWriteLockUntilTheNewFileIsInPlace) {
  WriteDatabase({{"a", "b"}}, path_);
  OtherProgram other(path_);
  // This row is committed before the replacement starts, so it must be in the copy.
  ASSERT_EQ(other.Run("INSERT INTO th (a, d) VALUES ('before', 1)"), SQLITE_OK);
  const std::string rebuilt = dir_ + "/rebuilt.mdb";
  int refused = SQLITE_OK;
  const Status replaced =
      ReplaceDatabaseFile(path_, {{"x", "y"}}, kDatabasePassword, true, [&](const ByteSeq& image) {
        // Between the copy of th and the new file's arrival no commit can slip in and be
        // lost: the other program has to wait.
        refused = other.Run("INSERT INTO th (a, d) VALUES ('during', 1)");
        return WriteTo(rebuilt)(image);
      });
  ASSERT_TRUE(replaced.ok()) << replaced.message();
  EXPECT_EQ(refused, SQLITE_BUSY);
  // Only the row committed before the replacement reaches the new file.
  EXPECT_EQ(Sql(rebuilt, "SELECT group_concat(a) FROM th"), "before");
}

TEST_F(DatabaseConnectionTest, ReplacementIsRefusedWhileAnotherProgramHoldsTheFile) {
  struct Case {
    const char* what;
    const char* setup;  // run by the other program, which keeps its connection open
    bool keep_replacements;
  };
  // Both with and without keep_replacements, an open write transaction blocks the lock. So does a
  // read transaction, which keeps an exclusive lock from being taken. A write-ahead log still in
  // use makes ending it fail.
  const std::vector<Case> cases = {
      {"an open write transaction", "BEGIN IMMEDIATE; INSERT INTO th (a) VALUES ('x')", true},
      {"an open write transaction (--force)", "BEGIN IMMEDIATE", false},
      {"a read transaction", "BEGIN; SELECT count(*) FROM ck", false},
      {"a write-ahead log in use", "PRAGMA journal_mode = WAL; SELECT count(*) FROM th", true},
  };
  for (const Case& c : cases) {
    WriteDatabase({{"a", "b"}}, path_);
    bool written = false;
    {
      OtherProgram other(path_);
      ASSERT_EQ(other.Run(c.setup), SQLITE_OK) << c.what;
      const Status replaced = ReplaceDatabaseFile(path_, {{"x", "y"}}, kDatabasePassword,
                                                  c.keep_replacements, [&](const ByteSeq&) {
                                                    written = true;
                                                    return Status();
                                                  });
      EXPECT_EQ(replaced.code(), ErrorCode::kBusy) << c.what;
      EXPECT_NE(replaced.message().find(path_ + ": the database is in use by another program"),
                std::string::npos)
          << c.what << ": " << replaced.message();
    }
    // A refused replacement never reaches put_in_place.
    EXPECT_FALSE(written) << c.what;
    // The log files and the database are removed so that the next case starts from a fresh file.
    std::filesystem::remove(path_ + "-wal");
    std::filesystem::remove(path_ + "-shm");
    std::filesystem::remove(path_);
  }
}

TEST_F(DatabaseConnectionTest, ReplacementRemovesTheFilesBesideTheOldOne) {
  for (const bool keep : {false, true}) {
    WriteDatabase({{"a", "b"}}, path_);
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
      std::ofstream(path_ + suffix, std::ios::binary) << "left over";
    }
    std::vector<std::string> present_while_writing;
    const Status replaced =
        ReplaceDatabaseFile(path_, {{"x", "y"}}, kDatabasePassword, keep, [&](const ByteSeq&) {
          // Listing the directory while the image is written shows that the sidecar files are
          // already gone by then, with or without kept replacements.
          for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
            present_while_writing.push_back(entry.path().filename().string());
          }
          return Status();
        });
    ASSERT_TRUE(replaced.ok()) << replaced.message();
    // Only the old database file is left in the directory while the new one is written.
    EXPECT_EQ(present_while_writing, std::vector<std::string>{kDatabaseFileName}) << keep;
  }
  // Beside a file that is no database, and beside no file at all, they go as well.
  for (const bool file : {true, false}) {
    std::filesystem::remove(path_);
    if (file) std::ofstream(path_, std::ios::binary) << "not a database";
    std::ofstream(path_ + "-journal", std::ios::binary) << "left over";
    // Writing the image over path_ itself makes the result a readable database with an empty ck.
    ASSERT_TRUE(ReplaceDatabaseFile(path_, {}, kDatabasePassword, false, WriteTo(path_)).ok());
    EXPECT_FALSE(std::filesystem::exists(path_ + "-journal"));
    EXPECT_EQ(Sql(path_, "SELECT count(*) FROM ck"), "0");
  }
}

TEST_F(DatabaseConnectionTest, NewFileKeepsTheProtectedWordsOfTheOldOne) {
  WriteDatabase({{"a", "b"}}, path_);
  // The three rows get rowids 1, 2 and 3; deleting the first leaves 2 and 3, whose rowids and text
  // and blob types must survive the copy.
  Sql(path_, "INSERT INTO bh (a) VALUES ('天气'), ('应用程序'), (x'ff81')");
  Sql(path_, "DELETE FROM bh WHERE a = '天气'");
  const std::string rebuilt = dir_ + "/rebuilt.mdb";
  const Status kept =
      ReplaceDatabaseFile(path_, {{"x", "y"}}, kDatabasePassword, true, WriteTo(rebuilt));
  ASSERT_TRUE(kept.ok()) << kept.message();
  EXPECT_EQ(Sql(rebuilt, "SELECT group_concat(rowid || typeof(a), ' ') FROM bh"), "2text 3blob");
  EXPECT_EQ(Sql(rebuilt, "SELECT a FROM bh WHERE rowid = 2"), "应用程序");
  EXPECT_EQ(Sql(rebuilt, "SELECT hex(a) FROM bh WHERE rowid = 3"), "FF81");

  // A file made before the table existed builds with an empty one.
  Sql(path_, "DROP TABLE bh");
  const Status from_old =
      ReplaceDatabaseFile(path_, {{"x", "y"}}, kDatabasePassword, true, WriteTo(rebuilt));
  ASSERT_TRUE(from_old.ok()) << from_old.message();
  EXPECT_EQ(Sql(rebuilt, "SELECT count(*) FROM bh"), "0");

  // Opening a table the file does not have fails as not found.
  DatabaseConnection connection;
  ASSERT_TRUE(connection.ConnectDatabase(path_, kDatabasePassword).ok());
  RecordCursor cursor;
  cursor.AttachCursor(connection);
  // The old file was not replaced, only written elsewhere, so it still lacks bh and opening that
  // table fails as not found.
  EXPECT_FALSE(cursor.OpenTable("bh"));
  EXPECT_EQ(cursor.LastStatus().code(), ErrorCode::kNotFound);
  EXPECT_NE(cursor.LastStatus().message().find("no such table: bh"), std::string::npos);
}

}  // namespace
}  // namespace qinghe
