/*
 * Opens a database file of the program after checking its password verifier, and wraps the SQLite
 * C interface with owning handles, error mapping and identifier quoting. OpenDatabaseFile checks
 * the path and opens the connection. It then reads the verifier table through SqliteStatement and
 * compares each stored digest with PasswordDigest of its salt and the given password. Each SQLite
 * failure along the way becomes a Status through SqliteError.
 */
#include "store/sqlite_db.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "store/sha256.h"

namespace qinghe {

void SqliteCloser::operator()(sqlite3* db) const { sqlite3_close_v2(db); }

SqliteStatement::SqliteStatement(sqlite3* db, std::string_view sql) {
  // On failure statement_ is finalized and set to null so that ok() reports it; finalizing a null
  // statement does nothing.
  if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &statement_, nullptr) !=
      SQLITE_OK) {
    sqlite3_finalize(statement_);
    statement_ = nullptr;
  }
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(statement_); }

std::string PasswordDigest(std::string_view salt, std::string_view password) {
  std::string message(salt);
  message.append(password);
  return Sha256Hex(message);
}

std::string NewPasswordSalt() {
  static constexpr char kHex[] = "0123456789abcdef";
  std::random_device random;
  std::string salt;
  // Each draw gives eight digits from its low 32 bits, lowest nibble first, so four draws fill the
  // salt.
  while (salt.size() < 32) {
    const unsigned bits = random();
    for (int shift = 0; shift < 32 && salt.size() < 32; shift += 4) {
      salt.push_back(kHex[(bits >> shift) & 0xF]);
    }
  }
  return salt;
}

Status SqliteError(sqlite3* db, int rc, const std::string& context) {
  if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW) return {};
  const std::string reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  const std::string prefix = context.empty() ? "" : context + ": ";
  // Extended codes are reduced to their primary code: SQLITE_BUSY_SNAPSHOT, 517, becomes 517 &
  // 0xFF = 5, which is SQLITE_BUSY. Codes not listed here are reported as kCorrupt.
  switch (rc & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return {ErrorCode::kBusy,
              prefix + "the database is in use by another program (" + reason + ")"};
    case SQLITE_NOTADB:
      return {ErrorCode::kCorrupt, prefix + "not a database"};
    case SQLITE_CORRUPT:
      return {ErrorCode::kCorrupt, prefix + "the database is damaged (" + reason + ")"};
    case SQLITE_NOMEM:
      return {ErrorCode::kOutOfMemory, prefix + "out of memory"};
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_READONLY:
    case SQLITE_PERM:
      return {ErrorCode::kIoError, prefix + reason};
    default:
      return {ErrorCode::kCorrupt, prefix + reason};
  }
}

Result<SqliteHandle> OpenDatabaseFile(const std::string& path, const std::string& password,
                                      bool read_only) {
  struct stat info {};
  // Checking first reports a missing file as kNotFound rather than as SQLite's open error. Without
  // SQLITE_OPEN_CREATE, the open below never creates the file either.
  if (::stat(path.c_str(), &info) != 0) {
    return Status(errno == ENOENT ? ErrorCode::kNotFound : ErrorCode::kIoError,
                  path + ": " + std::strerror(errno));
  }
  if (!S_ISREG(info.st_mode)) return Status(ErrorCode::kInvalid, path + ": not a regular file");
  sqlite3* raw = nullptr;
  // One thread uses a connection at a time, so SQLite's own locking per call is not needed.
  const int flags =
      (read_only ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
  const int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
  // The handle takes the connection before rc is checked, so a connection returned by a failed
  // open is closed too.
  SqliteHandle db(raw);
  if (rc != SQLITE_OK) return SqliteError(raw, rc, path);
  // A short wait rides out another program's brief write; a file held locked fails.
  sqlite3_busy_timeout(raw, 100);
  SqliteStatement verifier(raw, std::string("SELECT salt, sha256 FROM ") + kPasswordTable);
  if (!verifier.ok()) {
    const int code = sqlite3_errcode(raw);
    // A plain SQLITE_ERROR here is taken to mean that the verifier table is absent, so the file is
    // a database of some other kind.
    if (code == SQLITE_ERROR) {
      return Status(ErrorCode::kCorrupt, path + ": not a database of this program");
    }
    return SqliteError(raw, code, path);
  }
  bool matches = false;
  int rows = 0;
  int step = SQLITE_ROW;
  while ((step = sqlite3_step(verifier.get())) == SQLITE_ROW) {
    const auto* salt = reinterpret_cast<const char*>(sqlite3_column_text(verifier.get(), 0));
    const auto* digest = reinterpret_cast<const char*>(sqlite3_column_text(verifier.get(), 1));
    matches = salt && digest && PasswordDigest(salt, password) == digest;
    ++rows;
  }
  // Exactly one row must be present; a table with no rows or with several is reported as damaged.
  if (step != SQLITE_DONE) return SqliteError(raw, step, path);
  if (rows != 1) return Status(ErrorCode::kCorrupt, path + ": damaged password verifier");
  if (!matches) return Status(ErrorCode::kCorrupt, path + ": wrong password");
  return db;
}

std::string QuoteIdentifier(std::string_view name) {
  std::string quoted = "\"";
  for (char c : name) {
    quoted.push_back(c);
    // A double quote inside the name is doubled: a"b becomes "a""b".
    if (c == '"') quoted.push_back('"');
  }
  quoted.push_back('"');
  return quoted;
}

Status ExecuteSql(sqlite3* db, const char* sql) {
  // sqlite3_exec runs each statement of sql in turn and stops at the first one that fails.
  const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  return SqliteError(db, rc, "");
}

}  // namespace qinghe
