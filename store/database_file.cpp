#include "store/database_file.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "store/sqlite_db.h"

namespace qinghe {
namespace {

constexpr char kSchema[] =
    "CREATE TABLE qinghe_password (salt TEXT NOT NULL, sha256 TEXT NOT NULL);"
    "CREATE TABLE ck (no INTEGER NOT NULL, a BLOB, b BLOB);"
    "CREATE TABLE jz (no INTEGER NOT NULL, a BLOB, b BLOB, c BLOB);"
    "CREATE TABLE th (id INTEGER PRIMARY KEY AUTOINCREMENT, a TEXT, b TEXT, c TEXT,"
    " d INTEGER NOT NULL DEFAULT 0 CHECK (d IN (0, 1)));"
    "CREATE TABLE bh (a TEXT);";

// Steps a statement to its end and resets it for the next bindings.
Status RunStatement(sqlite3* db, const SqliteStatement& statement) {
  const int step = sqlite3_step(statement.get());
  Status status = SqliteError(db, step, "");
  sqlite3_reset(statement.get());
  return status;
}

Status InsertVerifier(sqlite3* db, const std::string& password) {
  SqliteStatement insert(db, std::string("INSERT INTO ") + kPasswordTable + " VALUES (?, ?)");
  const std::string salt = NewPasswordSalt();
  const std::string digest = PasswordDigest(salt, password);
  sqlite3_bind_text(insert.get(), 1, salt.data(), static_cast<int>(salt.size()), SQLITE_TRANSIENT);
  sqlite3_bind_text(insert.get(), 2, digest.data(), static_cast<int>(digest.size()),
                    SQLITE_TRANSIENT);
  return RunStatement(db, insert);
}

Status InsertPairs(sqlite3* db, const std::vector<StoredWordPair>& pairs) {
  SqliteStatement insert(db, "INSERT INTO ck (no, a, b) VALUES (?, ?, ?)");
  std::int64_t no = 0;
  for (const auto& [a, b] : pairs) {
    sqlite3_bind_int64(insert.get(), 1, ++no);
    sqlite3_bind_blob64(insert.get(), 2, a.data(), a.size(), SQLITE_TRANSIENT);
    sqlite3_bind_blob64(insert.get(), 3, b.data(), b.size(), SQLITE_TRANSIENT);
    if (Status status = RunStatement(db, insert); !status.ok()) return status;
  }
  return {};
}

Status InsertRules(sqlite3* db, const std::vector<StoredRule>& rules) {
  SqliteStatement insert(db, "INSERT INTO jz (no, a, b, c) VALUES (?, ?, ?, ?)");
  std::int64_t no = 0;
  for (const StoredRule& rule : rules) {
    sqlite3_bind_int64(insert.get(), 1, ++no);
    int column = 1;
    for (const ByteSeq* field : {&rule.word, &rule.candidates, &rule.conditions}) {
      sqlite3_bind_blob64(insert.get(), ++column, field->data(), field->size(), SQLITE_TRANSIENT);
    }
    if (Status status = RunStatement(db, insert); !status.ok()) return status;
  }
  return {};
}

// Copies every row of `select` (on `old`, the file `from`) through `insert` (on `db`),
// column by column.
Status CopyRows(sqlite3* db, sqlite3* old, const std::string& from, const char* select_sql,
                const char* insert_sql) {
  SqliteStatement select(old, select_sql);
  if (!select.ok()) return SqliteError(old, sqlite3_errcode(old), from);
  SqliteStatement insert(db, insert_sql);
  const int columns = sqlite3_column_count(select.get());
  int step = SQLITE_ROW;
  while ((step = sqlite3_step(select.get())) == SQLITE_ROW) {
    for (int i = 0; i < columns; ++i) {
      sqlite3_bind_value(insert.get(), i + 1, sqlite3_column_value(select.get(), i));
    }
    if (Status status = RunStatement(db, insert); !status.ok()) return status.WithContext(from);
  }
  return SqliteError(old, step, from);
}

// Copies the protected words of `old` in their stored order; a file made before the table
// existed has none.
Status CopyProtectedWords(sqlite3* db, sqlite3* old, const std::string& from) {
  SqliteStatement exists(old, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'bh'");
  if (!exists.ok()) return SqliteError(old, sqlite3_errcode(old), from);
  if (sqlite3_step(exists.get()) != SQLITE_ROW) return {};
  return CopyRows(db, old, from, "SELECT rowid, a FROM bh ORDER BY rowid",
                  "INSERT INTO bh (rowid, a) VALUES (?, ?)");
}

// Copies the "th" records of the open database `old` (the file `from`) with their ids,
// and the highest id handed out there, and its protected words.
Status CopyReplacements(sqlite3* db, sqlite3* old, const std::string& from) {
  if (Status status = CopyRows(db, old, from, "SELECT id, a, b, c, d FROM th ORDER BY rowid",
                               "INSERT INTO th (id, a, b, c, d) VALUES (?, ?, ?, ?, ?)");
      !status.ok()) {
    return status;
  }
  if (Status status = CopyProtectedWords(db, old, from); !status.ok()) return status;
  // A file made by another tool may lack the sequence table; its highest id then counts.
  SqliteStatement sequence(old, "SELECT seq FROM sqlite_sequence WHERE name = 'th'");
  if (!sequence.ok() || sqlite3_step(sequence.get()) != SQLITE_ROW) return {};
  SqliteStatement raise(db, "UPDATE sqlite_sequence SET seq = max(seq, ?1) WHERE name = 'th'");
  SqliteStatement add(db,
                      "INSERT INTO sqlite_sequence (name, seq) SELECT 'th', ?1 WHERE NOT EXISTS "
                      "(SELECT 1 FROM sqlite_sequence WHERE name = 'th')");
  const sqlite3_int64 highest = sqlite3_column_int64(sequence.get(), 0);
  sqlite3_bind_int64(raise.get(), 1, highest);
  sqlite3_bind_int64(add.get(), 1, highest);
  if (Status status = RunStatement(db, raise); !status.ok()) return status;
  return RunStatement(db, add);
}

// The image of a new file; "th" and "bh" copied from `keep_from` (the file `from`) unless it is
// null.
Result<ByteSeq> BuildImage(const std::vector<StoredWordPair>& pairs,
                           const std::vector<StoredRule>& rules, const std::string& password,
                           sqlite3* keep_from, const std::string& from) {
  sqlite3* raw = nullptr;
  const int rc =
      sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  SqliteHandle db(raw);
  if (rc != SQLITE_OK) return SqliteError(raw, rc, "");
  Status status = ExecuteSql(raw, "BEGIN");
  if (status.ok()) status = ExecuteSql(raw, kSchema);
  if (status.ok()) status = InsertVerifier(raw, password);
  if (status.ok()) status = InsertPairs(raw, pairs);
  if (status.ok()) status = InsertRules(raw, rules);
  if (status.ok() && keep_from != nullptr) status = CopyReplacements(raw, keep_from, from);
  if (status.ok()) status = ExecuteSql(raw, "COMMIT");
  if (!status.ok()) return status;
  sqlite3_int64 size = 0;
  unsigned char* image = sqlite3_serialize(raw, "main", &size, 0);
  if (!image) return Status(ErrorCode::kOutOfMemory, "out of memory");
  ByteSeq bytes(reinterpret_cast<const char*>(image), static_cast<std::size_t>(size));
  sqlite3_free(image);
  return bytes;
}

// Takes the write lock of the database file `path` open on `db`: ends write-ahead logging,
// which checkpoints the log and fails while another connection uses it, then begins an
// exclusive transaction, which rolls back a hot journal and keeps every other connection
// out until `db` is closed.
Status TakeWriteLock(sqlite3* db, const std::string& path) {
  Status status = ExecuteSql(db, "PRAGMA journal_mode = DELETE");
  if (status.ok()) status = ExecuteSql(db, "BEGIN EXCLUSIVE");
  return status.ok() ? status : status.WithContext(path);
}

// Removes the files in which SQLite keeps changes of `path` beside it.
Status RemoveSidecarFiles(const std::string& path) {
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    const std::string sidecar = path + suffix;
    if (::unlink(sidecar.c_str()) != 0 && errno != ENOENT) {
      return {ErrorCode::kIoError, sidecar + ": " + std::strerror(errno)};
    }
  }
  return {};
}

}  // namespace

Result<ByteSeq> BuildDatabaseImage(const std::vector<StoredWordPair>& pairs,
                                   const std::string& password,
                                   const std::vector<StoredRule>& rules) {
  return BuildImage(pairs, rules, password, nullptr, "");
}

Status ReplaceDatabaseFile(const std::string& path, const std::vector<StoredWordPair>& pairs,
                           const std::string& password, bool keep_replacements,
                           const std::function<Status(const ByteSeq&)>& put_in_place,
                           const std::vector<StoredRule>& rules) {
  struct stat info {};
  const bool exists = ::stat(path.c_str(), &info) == 0;
  SqliteHandle old;  // holds the lock until the new file is in place
  if (exists && keep_replacements) {
    Result<SqliteHandle> opened = OpenDatabaseFile(path, password, /*read_only=*/false);
    if (!opened.ok()) return opened.status();
    old = std::move(opened).value();
    if (Status locked = TakeWriteLock(old.get(), path); !locked.ok()) return locked;
  } else if (exists && S_ISREG(info.st_mode)) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    old.reset(raw);
    Status locked = SqliteError(raw, rc, path);
    if (locked.ok()) {
      sqlite3_busy_timeout(raw, 100);  // rides out another program's brief write, as opening does
      locked = TakeWriteLock(raw, path);
    }
    if (locked.code() == ErrorCode::kBusy) return locked;
    // Any other failure: a file SQLite cannot use has nothing to lock.
    if (!locked.ok()) old.reset();
  }
  const Result<ByteSeq> image =
      BuildImage(pairs, rules, password, keep_replacements ? old.get() : nullptr, path);
  if (!image.ok()) return image.status();
  if (Status removed = RemoveSidecarFiles(path); !removed.ok()) return removed;
  return put_in_place(*image);
}

}  // namespace qinghe
