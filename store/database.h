// The database of the program: the connection to the file "rizevor.mdb", through
// which the one record cursor (store/record_cursor.h) reaches every table.
//
// The file is an SQLite database (layout in docs/database.md) with the tables "ck" (the
// scrambled synonym pairs) and "th" (the user's replacement list). Texts cross the cursor
// as carried texts (code page 936 bytes with escapes, text_encoding.h); the file keeps the
// texts of "th" as UTF-8 and the words of "ck" as blobs, byte for byte.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/gbk_text.h"
#include "store/table_store.h"

namespace qinghe {

inline constexpr char kDatabaseFileName[] = "rizevor.mdb";
inline constexpr char kDatabasePassword[] = "836251904";  // the nine-digit password of the build

// "Provider=Microsoft.Jet.OLEDB.4.0; Data Source=" + path + ";Jet OLEDB:Database
// Password=" + password + ";"; without the password part when the password is empty.
std::string BuildConnectionString(std::string_view path, std::string_view password);

struct ConnectionTarget {
  std::string path;
  std::string password;
};

// The path and password of a connection string made by BuildConnectionString. The password
// part is taken from the end, so a path may hold ';' and '='; only a path that itself ends
// in a password part, given with an empty password, cannot be told apart. Nothing for a
// string that does not start with the provider and data source parts.
std::optional<ConnectionTarget> ParseConnectionString(std::string_view connection_string);

// The connection (数据库连接1): closed, or open on one database file.
class DatabaseConnection {
 public:
  DatabaseConnection();
  ~DatabaseConnection();
  DatabaseConnection(const DatabaseConnection&) = delete;
  DatabaseConnection& operator=(const DatabaseConnection&) = delete;

  // Builds the connection string from `path` (UTF-8 file-system path) and `password`,
  // closes an open connection, then opens the file named in the string. An error naming
  // the file and the cause for a missing file (which is never created), a file that is not
  // such a database, a wrong password, or a file that another connection holds locked.
  Status ConnectDatabase(const std::string& path, const std::string& password);
  const std::string& ConnectionString() const;
  bool IsOpen() const;
  // The file of the open connection; empty when closed.
  const std::string& Path() const;
  // The open data engine, or nullptr when the connection is closed.
  TableStore* Store();
  // Runs `changes` (made through cursors attached to this connection) as one transaction:
  // all of them are stored, or, on an error, none. A cursor then still holds the records it
  // changed as if stored, so the caller reopens its table after a failure.
  Status RunAsOne(const std::function<Status()>& changes);

 private:
  std::string connection_string_;
  std::string path_;
  std::unique_ptr<TableStore> store_;
};

}  // namespace qinghe
