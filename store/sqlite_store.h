// The data engine of the store: a database file of the program in SQLite.
#pragma once

#include <memory>
#include <string>

#include "store/sqlite_db.h"
#include "store/table_store.h"

namespace qinghe {

// Reads tables in row id order (the stored order) with one query, and changes single
// records by row id, each change in its own transaction.
class SqliteStore final : public TableStore {
 public:
  // Opens the existing file `path` for reading and writing and checks `password` (see
  // OpenDatabaseFile).
  static Result<std::unique_ptr<SqliteStore>> Open(const std::string& path,
                                                   const std::string& password);

  Status LoadTable(std::string_view table, TableSnapshot& out) override;
  Status ScanTable(std::string_view table, std::vector<Column>& columns,
                   std::size_t& expected_records, const RecordVisitor& visit) override;
  Status UpdateRecord(std::string_view table, const std::vector<Column>& columns,
                      const FieldChanges& changes, std::int64_t& row_id,
                      std::vector<FieldValue>& stored) override;
  Status InsertRecord(std::string_view table, const std::vector<Column>& columns,
                      const FieldChanges& changes, std::int64_t& row_id,
                      std::vector<FieldValue>& stored) override;
  Status DeleteRecord(std::string_view table, std::int64_t row_id) override;
  Status RunAsOne(const std::function<Status()>& changes) override;

 private:
  explicit SqliteStore(SqliteHandle db) : db_(std::move(db)) {}
  // Runs a change whose statement returns "rowid, *" of the changed record.
  Status RunReturning(const std::string& sql, const FieldChanges& changes,
                      const std::int64_t* where_row_id, std::int64_t& row_id,
                      std::vector<FieldValue>& stored);

  SqliteHandle db_;
};

}  // namespace qinghe
