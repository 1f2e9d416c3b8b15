/*
 * Reads whole tables and changes single records of an open database, keyed by rowid. ScanTable
 * prepares a select ordered by rowid, names the columns and hands each row to a visitor as views
 * into the statement; LoadTable uses it to fill a TableSnapshot. UpdateRecord and InsertRecord
 * build SQL from quoted names and placeholders and pass it to RunReturning. RunReturning binds the
 * values in order and copies back the one stored row. RunAsOne wraps changes in a single
 * transaction.
 */
#include "store/sqlite_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>

namespace qinghe {
namespace {

// The column's type by SQLite's affinity rules for its declared type.
ColumnType TypeOf(const char* declared) {
  std::string type = declared ? declared : "";
  std::transform(type.begin(), type.end(), type.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  // INT is tested first, so a declared type such as POINT counts as integer. A type that matches
  // none of the words, REAL or DECIMAL for example, is numeric.
  if (type.find("INT") != std::string::npos) return ColumnType::kInteger;
  if (type.find("CHAR") != std::string::npos || type.find("CLOB") != std::string::npos ||
      type.find("TEXT") != std::string::npos) {
    return ColumnType::kText;
  }
  // No declared type at all, as for an expression column, gives blob.
  if (type.empty() || type.find("BLOB") != std::string::npos) return ColumnType::kBlob;
  return ColumnType::kNumeric;
}

// The value of a result column, in place: valid until the statement steps again.
FieldView ColumnView(sqlite3_stmt* statement, int column) {
  // The value object is read directly: cheaper than the column calls, the same result.
  sqlite3_value* value = sqlite3_column_value(statement, column);
  switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
      return {FieldValue::Kind::kInteger, sqlite3_value_int64(value), {}};
    case SQLITE_NULL:
      return {};
    case SQLITE_BLOB: {
      const auto* data = static_cast<const char*>(sqlite3_value_blob(value));
      const auto size = static_cast<std::size_t>(sqlite3_value_bytes(value));
      return {FieldValue::Kind::kBlob, 0, data ? std::string_view(data, size) : ""};
    }
    default: {  // text, and a real number as its text
      // The text is fetched before its byte count, so the count is that of the text, including a
      // real number converted to text.
      const auto* data = reinterpret_cast<const char*>(sqlite3_value_text(value));
      const auto size = static_cast<std::size_t>(sqlite3_value_bytes(value));
      return {FieldValue::Kind::kText, 0, data ? std::string_view(data, size) : ""};
    }
  }
}

int Bind(sqlite3_stmt* statement, int index, const FieldValue& value) {
  switch (value.kind) {
    case FieldValue::Kind::kNull:
      return sqlite3_bind_null(statement, index);
    case FieldValue::Kind::kInteger:
      return sqlite3_bind_int64(statement, index, value.integer);
    case FieldValue::Kind::kText:
      // SQLITE_TRANSIENT makes SQLite copy the bytes, so value may go away before the statement
      // runs.
      return sqlite3_bind_text64(statement, index, value.bytes.data(), value.bytes.size(),
                                 SQLITE_TRANSIENT, SQLITE_UTF8);
    case FieldValue::Kind::kBlob:
      return sqlite3_bind_blob64(statement, index, value.bytes.data(), value.bytes.size(),
                                 SQLITE_TRANSIENT);
  }
  return SQLITE_MISUSE;
}

// An upper bound on the rows reserved ahead, so that a huge rowid cannot force a huge allocation.
constexpr sqlite3_int64 kMaxReserve = 1 << 20;

std::string SelectAll(std::string_view table) {
  return "SELECT rowid, * FROM " + QuoteIdentifier(table) + " ORDER BY rowid";
}

}  // namespace

Result<std::unique_ptr<SqliteStore>> SqliteStore::Open(const std::string& path,
                                                       const std::string& password) {
  Result<SqliteHandle> db = OpenDatabaseFile(path, password, /*read_only=*/false);
  if (!db.ok()) return db.status();
  return std::unique_ptr<SqliteStore>(new SqliteStore(std::move(db).value()));
}

Status SqliteStore::LoadTable(std::string_view table, TableSnapshot& out) {
  out = TableSnapshot();
  std::size_t expected = 0;
  bool sized = false;
  const Status status =
      ScanTable(table, out.columns, expected, [&](std::int64_t row_id, const FieldView* values) {
        // Reserving waits for the first row because ScanTable sets expected only after its first
        // step; an empty table reserves nothing.
        if (!sized) {
          out.Reserve(expected);
          sized = true;
        }
        out.row_ids.push_back(row_id);
        for (std::size_t i = 0; i < out.columns.size(); ++i) out.AppendCell(values[i]);
      });
  // On failure the snapshot is emptied, so no partial table is left behind.
  if (!status.ok()) out = TableSnapshot();
  return status;
}

Status SqliteStore::ScanTable(std::string_view table, std::vector<Column>& columns,
                              std::size_t& expected_records, const RecordVisitor& visit) {
  columns.clear();
  expected_records = 0;
  SqliteStatement select(db_.get(), SelectAll(table));
  if (!select.ok()) {
    // The select's error is taken before the next statement is prepared, because that preparation
    // would replace the connection's last error.
    Status status = SqliteError(db_.get(), sqlite3_errcode(db_.get()), "");
    SqliteStatement exists(db_.get(), "SELECT 1 FROM sqlite_master WHERE name = ?");
    if (exists.ok()) {
      sqlite3_bind_text(exists.get(), 1, table.data(), static_cast<int>(table.size()),
                        SQLITE_TRANSIENT);
      // No row in sqlite_master with that name means the table is absent, so the engine's message
      // is kept but the code becomes kNotFound.
      if (sqlite3_step(exists.get()) == SQLITE_DONE) {
        return {ErrorCode::kNotFound, status.message()};
      }
    }
    return status;
  }
  sqlite3_stmt* statement = select.get();
  // The columns are read after the first step: a statement prepared while another
  // connection changes the table's columns is prepared again by that step, and only then
  // names the columns that its rows have.
  int step = sqlite3_step(statement);
  const int count = sqlite3_column_count(statement);
  // Column 0 is the rowid added by the select, so columns and values hold the table's own columns,
  // taken from index 1 on.
  for (int i = 1; i < count; ++i) {
    columns.push_back(
        {sqlite3_column_name(statement, i), TypeOf(sqlite3_column_decltype(statement, i))});
  }
  // The highest row id, found at once: row ids of tables that only grow run from 1
  // without gaps.
  SqliteStatement highest(db_.get(), "SELECT max(rowid) FROM " + QuoteIdentifier(table));
  if (highest.ok() && sqlite3_step(highest.get()) == SQLITE_ROW) {
    // An empty table gives a NULL max, read as 0; a max row id of 5000000 is held to 1048576.
    expected_records = static_cast<std::size_t>(
        std::clamp<sqlite3_int64>(sqlite3_column_int64(highest.get(), 0), 0, kMaxReserve));
  }
  std::vector<FieldView> values(columns.size());
  for (; step == SQLITE_ROW; step = sqlite3_step(statement)) {
    for (int i = 1; i < count; ++i) {
      values[static_cast<std::size_t>(i - 1)] = ColumnView(statement, i);
    }
    visit(sqlite3_column_int64(statement, 0), values.data());
  }
  if (step != SQLITE_DONE) return SqliteError(db_.get(), step, "");
  return {};
}

Status SqliteStore::RunReturning(const std::string& sql, const FieldChanges& changes,
                                 const std::int64_t* where_row_id, std::int64_t& row_id,
                                 std::vector<FieldValue>& stored) {
  SqliteStatement change(db_.get(), sql);
  sqlite3_stmt* statement = change.get();
  bool bound = change.ok();
  int index = 1;
  for (const auto& [column, value] : changes) {
    // Values are bound in the order of changes, starting at index 1. Once one bind fails, the rest
    // are skipped.
    bound = bound && Bind(statement, index++, value) == SQLITE_OK;
  }
  // The row id follows the last value: with two changes the values bind to 1 and 2 and the rowid
  // to 3, matching the placeholders UpdateRecord builds.
  if (bound && where_row_id)
    bound = sqlite3_bind_int64(statement, index, *where_row_id) == SQLITE_OK;
  if (!bound) {
    const int code = sqlite3_errcode(db_.get());
    // If the connection holds no error code, SQLITE_ERROR is passed instead, so the result is
    // never ok.
    return SqliteError(db_.get(), code == SQLITE_OK ? SQLITE_ERROR : code, "");
  }
  // The statement is one implicit transaction: it is stored once stepped to its end.
  int rows = 0;
  int step = SQLITE_ROW;
  std::vector<FieldValue> values;
  std::int64_t new_row_id = 0;
  while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
    ++rows;
    new_row_id = sqlite3_column_int64(statement, 0);
    values.resize(static_cast<std::size_t>(sqlite3_column_count(statement) - 1));
    for (std::size_t i = 0; i < values.size(); ++i) {
      const FieldView view = ColumnView(statement, static_cast<int>(i) + 1);
      // Each value is copied into an owned string because the views die at the next step.
      values[i] = {view.kind, view.integer, std::string(view.bytes)};
    }
  }
  if (step != SQLITE_DONE) return SqliteError(db_.get(), step, "");
  // An UPDATE whose rowid matches no record returns no row and ends here.
  if (rows != 1) return {ErrorCode::kNotFound, "the record no longer exists"};
  row_id = new_row_id;
  stored = std::move(values);
  return {};
}

Status SqliteStore::UpdateRecord(std::string_view table, const std::vector<Column>& columns,
                                 const FieldChanges& changes, std::int64_t& row_id,
                                 std::vector<FieldValue>& stored) {
  std::string sql = "UPDATE " + QuoteIdentifier(table) + " SET ";
  for (std::size_t i = 0; i < changes.size(); ++i) {
    if (i > 0) sql += ", ";
    // columns.at throws std::out_of_range for a column index past the end.
    sql += QuoteIdentifier(columns.at(changes[i].first).name) + " = ?";
  }
  sql += " WHERE rowid = ? RETURNING rowid, *";
  // row_id is both the record to change and an output; the copy keeps the bound value apart from
  // it.
  const std::int64_t where = row_id;
  return RunReturning(sql, changes, &where, row_id, stored);
}

Status SqliteStore::InsertRecord(std::string_view table, const std::vector<Column>& columns,
                                 const FieldChanges& changes, std::int64_t& row_id,
                                 std::vector<FieldValue>& stored) {
  std::string sql = "INSERT INTO " + QuoteIdentifier(table);
  if (changes.empty()) {
    // With no values given, the record gets every column's default.
    sql += " DEFAULT VALUES";
  } else {
    std::string names, places;
    for (std::size_t i = 0; i < changes.size(); ++i) {
      if (i > 0) {
        names += ", ";
        places += ", ";
      }
      names += QuoteIdentifier(columns.at(changes[i].first).name);
      places += "?";
    }
    sql += " (" + names + ") VALUES (" + places + ")";
  }
  sql += " RETURNING rowid, *";
  return RunReturning(sql, changes, nullptr, row_id, stored);
}

Status SqliteStore::DeleteRecord(std::string_view table, std::int64_t row_id) {
  SqliteStatement remove(db_.get(), "DELETE FROM " + QuoteIdentifier(table) + " WHERE rowid = ?");
  if (!remove.ok() || sqlite3_bind_int64(remove.get(), 1, row_id) != SQLITE_OK) {
    return SqliteError(db_.get(), SQLITE_ERROR, "");
  }
  const int step = sqlite3_step(remove.get());
  if (step != SQLITE_DONE) return SqliteError(db_.get(), step, "");
  // A statement that ran but removed no row means the record was already gone.
  if (sqlite3_changes(db_.get()) != 1) return {ErrorCode::kNotFound, "the record no longer exists"};
  return {};
}

Status SqliteStore::RunAsOne(const std::function<Status()>& changes) {
  // IMMEDIATE takes the write lock at once, so that another program cannot slip a change
  // in between and make the commit fail halfway.
  if (Status begun = ExecuteSql(db_.get(), "BEGIN IMMEDIATE"); !begun.ok()) return begun;
  Status status = changes();
  if (status.ok()) status = ExecuteSql(db_.get(), "COMMIT");
  // sqlite3_get_autocommit returns zero while a transaction is still open, as after a failed
  // change or a COMMIT that failed because the database was busy; only then is a ROLLBACK issued.
  if (!status.ok() && !sqlite3_get_autocommit(db_.get())) {
    (void)ExecuteSql(db_.get(), "ROLLBACK");
  }
  return status;
}

}  // namespace qinghe
