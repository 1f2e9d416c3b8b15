/*
 * Loads one table's rows into a snapshot (`set_`) through the connection's TableStore and walks it
 * with a row index. A parallel `deleted_` flag vector hides removed rows without shifting indexes.
 * Reads go through CurrentValue, which prefers the current row's pending change over its snapshot
 * cell. Writes only collect in `pending_`. Every move, AddRecord and SaveRecord first runs
 * StorePending, which inserts or updates the row and copies the values the store returns back into
 * the snapshot. ReadWordPairs instead scans table "ck" directly, leaving the cursor closed.
 */
#include "store/record_cursor.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "base/scramble.h"
#include "codepage/text_encoding.h"
#include "store/database.h"

namespace qinghe {
namespace {

// The four-iterator std::equal also requires equal lengths. Only A–Z are folded, so every other
// byte, including each byte of a multibyte character, must match exactly.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    // Adding 32 maps 'A' (65) to 'a' (97).
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return lower(x) == lower(y);
  });
}

std::string_view TrimSpaces(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The UTF-8 of a carried text, or nothing when some of its bytes are neither code page 936
// nor an escape.
std::optional<std::string> Utf8OfCarried(std::string_view text) {
  Result<std::string> utf8 = EncodeText(text, TextEncoding::kUtf8);
  if (!utf8.ok()) return std::nullopt;
  return std::move(utf8).value();
}

// Index of the name equal to `field` (ASCII letters in any case), or -1.
int IndexOfField(const std::vector<GbkText>& names, std::string_view field) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (EqualsIgnoringAsciiCase(names[i], field)) return static_cast<int>(i);
  }
  return -1;
}

// Names are held as carried text so that FieldIndex can compare them with the carried field names
// that callers pass.
std::vector<GbkText> FieldNames(const std::vector<Column>& columns) {
  std::vector<GbkText> names;
  for (const Column& column : columns) names.push_back(Utf8ToCarried(column.name));
  return names;
}

// A value as ReadText gives it.
GbkText TextOf(const FieldView& value) {
  switch (value.kind) {
    case FieldValue::Kind::kNull:
      return {};
    case FieldValue::Kind::kInteger:
      return std::to_string(value.integer);
    case FieldValue::Kind::kBlob:
      return BytesToText(value.bytes);
    case FieldValue::Kind::kText:
      // ASCII bytes are the same in UTF-8 and carried text, so the conversion is skipped.
      if (IsAscii(value.bytes)) return BytesToText(value.bytes);
      return Utf8ToCarried(BytesToText(value.bytes));
  }
  return {};
}

// Unscramble of TextOf(value), without the copy in between for a blob.
GbkText UnscrambledText(const FieldView& value) {
  if (value.kind != FieldValue::Kind::kBlob) return Unscramble(TextOf(value));
  // A blob's text ends at its first zero byte; when there is none, find gives npos and substr
  // keeps every byte.
  return Unscramble(value.bytes.substr(0, value.bytes.find('\0')));
}

}  // namespace

// Always succeeds; whether the connection is open is only checked when a table is opened.
bool RecordCursor::AttachCursor(DatabaseConnection& connection) {
  connection_ = &connection;
  return true;
}

// With `deleted_` empty, a position of 0 is also the end.
void RecordCursor::CloseTable() {
  open_ = false;
  table_.clear();
  field_names_.clear();
  set_ = TableSnapshot();
  deleted_.clear();
  position_ = 0;
  pending_.clear();
  pending_add_ = false;
}

bool RecordCursor::OpenTable(std::string_view table) {
  if (!connection_) {
    last_status_ = Status(ErrorCode::kInvalid, "the cursor is not attached to a connection");
    return false;
  }
  // Closing first means a failed load leaves the cursor closed, with no rows from an earlier
  // table.
  CloseTable();
  TableStore* store = connection_->Store();
  const std::string name = CarriedToUtf8(table);
  last_status_ = store ? store->LoadTable(name, set_)
                       : Status(ErrorCode::kInvalid, "the database connection is not open");
  if (last_status_.ok()) {
    open_ = true;
    table_ = name;
    field_names_ = FieldNames(set_.columns);
    // One flag per loaded row: the size of `deleted_` is the end position used by every move.
    deleted_.assign(set_.row_ids.size(), false);
    return true;
  }
  // Gives messages such as "<path>: table nosuch: <engine text>".
  last_status_ = last_status_.WithContext(connection_->Path() + ": table " + name);
  return false;
}

int RecordCursor::RecordCount() {
  if (!open_) return -1;
  return static_cast<int>(std::count(deleted_.begin(), deleted_.end(), false));
}

// Returns `deleted_.size()`, the end, when no visible row is at or after `from`.
std::size_t RecordCursor::NextVisible(std::size_t from) const {
  while (from < deleted_.size() && deleted_[from]) ++from;
  return from;
}

bool RecordCursor::MoveToFirst() {
  // If storing the pending changes fails, the position is left unchanged.
  if (!open_ || !StorePending()) return false;
  position_ = NextVisible(0);
  return position_ < deleted_.size();
}

bool RecordCursor::MoveToNext() {
  // Returns true even when the step lands on the end; only a call made at the end returns false.
  if (!open_ || position_ >= deleted_.size() || !StorePending()) return false;
  position_ = NextVisible(position_ + 1);
  return true;
}

bool RecordCursor::FindRecord(std::string_view condition) {
  if (!open_) return false;
  // Splits at the first '='. For example, " no = 4 " gives field "no" and value "4" after
  // trimming.
  const std::size_t equals = condition.find('=');
  if (equals == std::string_view::npos) return false;
  const int column = FieldIndex(TrimSpaces(condition.substr(0, equals)));
  const std::string_view value = TrimSpaces(condition.substr(equals + 1));
  std::int64_t number = 0;
  // from_chars takes an optional '-' and digits only. Together with the end check, this rejects
  // "x", "2x" and an empty value.
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
  if (column < 0 || value.empty() || ec != std::errc() || end != value.data() + value.size()) {
    return false;
  }
  const ColumnType type = set_.columns[static_cast<std::size_t>(column)].type;
  // Pending changes are stored only after the condition has proved usable, so a bad condition
  // neither stores nor moves.
  if (type == ColumnType::kText || type == ColumnType::kBlob || !StorePending()) return false;
  const std::size_t width = set_.columns.size();
  // The search starts at the current row itself, so repeating a successful find stays put. Cells
  // are row-major: with 3 columns, row 2 column 1 is cell 7.
  for (std::size_t row = position_; row < deleted_.size(); ++row) {
    const FieldView cell = set_.Cell(row * width + static_cast<std::size_t>(column));
    if (!deleted_[row] && cell.kind == FieldValue::Kind::kInteger && cell.integer == number) {
      position_ = row;
      return true;
    }
  }
  // A miss leaves the cursor at the end, so later finds fail until the cursor is moved back.
  position_ = deleted_.size();
  return false;
}

bool RecordCursor::IsOnRecord() const {
  return open_ && position_ < deleted_.size() && !deleted_[position_];
}

int RecordCursor::FieldIndex(std::string_view field) const {
  return IndexOfField(field_names_, field);
}

std::optional<FieldView> RecordCursor::CurrentValue(std::string_view field) const {
  if (!IsOnRecord()) return std::nullopt;
  const int found = FieldIndex(field);
  if (found < 0) return std::nullopt;
  const auto column = static_cast<std::size_t>(found);
  // SetPending keeps at most one entry per column, so the first match is the only one.
  for (const auto& [pending_column, value] : pending_) {
    if (pending_column == column) return ViewOf(value);
  }
  return set_.Cell(position_ * set_.columns.size() + column);
}

GbkText RecordCursor::ReadText(std::string_view field) {
  const std::optional<FieldView> value = CurrentValue(field);
  return value ? TextOf(*value) : GbkText();
}

std::int32_t RecordCursor::ReadInteger(std::string_view field) {
  const std::optional<FieldView> value = CurrentValue(field);
  // A value outside 32 bits reads as 0 rather than being truncated.
  if (!value || value->kind != FieldValue::Kind::kInteger ||
      value->integer < std::numeric_limits<std::int32_t>::min() ||
      value->integer > std::numeric_limits<std::int32_t>::max()) {
    return 0;
  }
  return static_cast<std::int32_t>(value->integer);
}

bool RecordCursor::ReadBool(std::string_view field) {
  const std::optional<FieldView> value = CurrentValue(field);
  return value && value->kind == FieldValue::Kind::kInteger && value->integer != 0;
}

bool RecordCursor::SetPending(std::string_view field, FieldValue value) {
  const int found = FieldIndex(field);
  if (!IsOnRecord() || found < 0) return false;
  const auto column = static_cast<std::size_t>(found);
  // An existing change to the same column is replaced, keeping one entry per column.
  for (auto& [pending_column, pending_value] : pending_) {
    if (pending_column == column) {
      pending_value = std::move(value);
      return true;
    }
  }
  pending_.emplace_back(column, std::move(value));
  return true;
}

bool RecordCursor::WriteText(std::string_view field, std::string_view text) {
  FieldValue value;
  const int column = FieldIndex(field);
  if (column < 0) return false;
  // Empty text keeps the default-constructed FieldValue.
  if (!text.empty()) {
    // A blob column takes the bytes unconverted. Other columns try UTF-8 and fall back to the raw
    // bytes as a blob, which is how "\xFF" ends up stored in the tests.
    const std::optional<std::string> utf8 =
        set_.columns[static_cast<std::size_t>(column)].type == ColumnType::kBlob
            ? std::nullopt
            : Utf8OfCarried(text);
    value.kind = utf8 ? FieldValue::Kind::kText : FieldValue::Kind::kBlob;
    value.bytes = utf8 ? *utf8 : std::string(text);
  }
  return SetPending(field, std::move(value));
}

bool RecordCursor::WriteBool(std::string_view field, bool value) {
  return SetPending(field, {FieldValue::Kind::kInteger, value ? 1 : 0, {}});
}

bool RecordCursor::AddRecord() {
  if (!open_ || !StorePending()) return false;
  // Kept so that DropAddedRecord can restore the earlier position if the insert fails.
  position_before_add_ = position_;
  // The id 0 stays in place until StorePending writes back the id from the store.
  set_.row_ids.push_back(0);
  // One empty cell per column keeps the row-major layout aligned.
  for (std::size_t i = 0; i < set_.columns.size(); ++i) set_.AppendCell({});
  deleted_.push_back(false);
  position_ = deleted_.size() - 1;
  pending_add_ = true;
  return true;
}

bool RecordCursor::SaveRecord() {
  if (!open_ || position_ >= deleted_.size()) return false;
  return StorePending();
}

bool RecordCursor::DeleteRecord() {
  if (!IsOnRecord()) return false;
  // A row added but never stored has no table row, so only the flags change.
  if (!pending_add_) {
    TableStore* store = connection_->Store();
    last_status_ = store ? store->DeleteRecord(table_, set_.row_ids[position_])
                         : Status(ErrorCode::kInvalid, "the database connection is not open");
    if (!last_status_.ok()) {
      last_status_ = last_status_.WithContext(connection_->Path() + ": table " + table_);
      return false;
    }
  }
  // Flagging rather than erasing keeps the indexes of the other rows and `position_` valid.
  deleted_[position_] = true;
  pending_.clear();
  pending_add_ = false;
  return true;
}

bool RecordCursor::StorePending() {
  // With nothing to store, this succeeds without touching the store, even when the cursor is
  // closed.
  if (!pending_add_ && pending_.empty()) return true;
  TableStore* store = connection_->Store();
  // Passed to the insert or update and written back into the set on success, which replaces the 0
  // placeholder of an added row.
  std::int64_t row_id = set_.row_ids[position_];
  std::vector<FieldValue> stored;
  if (!store) {
    last_status_ = Status(ErrorCode::kInvalid, "the database connection is not open");
  } else if (pending_add_) {
    last_status_ = store->InsertRecord(table_, set_.columns, pending_, row_id, stored);
  } else {
    last_status_ = store->UpdateRecord(table_, set_.columns, pending_, row_id, stored);
  }
  // Cleared whatever the outcome, so a failed store drops the changes and the snapshot keeps its
  // old values.
  pending_.clear();
  if (!last_status_.ok()) {
    last_status_ = last_status_.WithContext(connection_->Path() + ": table " + table_);
    // A failed insert removes the appended row and returns to the record that was current before
    // AddRecord.
    if (pending_add_) DropAddedRecord();
    return false;
  }
  pending_add_ = false;
  set_.row_ids[position_] = row_id;
  const std::size_t width = set_.columns.size();
  // Copying the returned values back makes later reads show what was stored, such as an assigned
  // id. The loop is bounded by both sizes.
  for (std::size_t i = 0; i < width && i < stored.size(); ++i) {
    set_.SetCell(position_ * width + i, ViewOf(stored[i]));
  }
  return true;
}

Result<std::vector<SynonymPair>> RecordCursor::ReadWordPairs() {
  CloseTable();
  TableStore* store = connection_ ? connection_->Store() : nullptr;
  if (!store) {
    return Status(ErrorCode::kInvalid, connection_ ? "the database connection is not open"
                                                   : "the cursor is not attached to a connection");
  }
  std::vector<Column> columns;
  std::size_t expected = 0;
  int number = -1, a = -1, b = -1;
  bool findable = false;
  std::size_t records = 0;
  std::int64_t next = 1;  // the "no" of the next pair
  std::vector<SynonymPair> pairs;
  // A missing "a" or "b" column reads as a default FieldView, giving an empty word.
  const auto pair_of = [&](const FieldView* values) {
    const FieldView none;
    return SynonymPair(UnscrambledText(a < 0 ? none : values[a]),
                       UnscrambledText(b < 0 ? none : values[b]));
  };
  const Status status =
      store->ScanTable("ck", columns, expected, [&](std::int64_t, const FieldView* values) {
        // Column positions are looked up on the first record, once the scan has filled `columns`.
        if (records++ == 0) {
          pairs.reserve(expected);
          const std::vector<GbkText> names = FieldNames(columns);
          number = IndexOfField(names, "no");
          a = IndexOfField(names, "a");
          b = IndexOfField(names, "b");
          const ColumnType type =
              number < 0 ? ColumnType::kText : columns[static_cast<std::size_t>(number)].type;
          // Matches FindRecord, which refuses text and blob columns; without a usable "no", every
          // pair repeats the first record.
          findable = type != ColumnType::kText && type != ColumnType::kBlob;
          if (!findable) pairs.push_back(pair_of(values));
        }
        if (!findable) return;
        const FieldView& no = values[number];
        // Only a record whose "no" equals the next expected number adds a pair. For rows numbered
        // 1, 3, 2, pairs 1 and 2 are found and 3 is not.
        if (no.kind != FieldValue::Kind::kInteger || no.integer != next) return;
        ++next;
        pairs.push_back(pair_of(values));
      });
  if (!status.ok()) return status.WithContext(connection_->Path() + ": table ck");
  // The cursor counts its records as an int.
  records = std::min<std::size_t>(records, std::numeric_limits<int>::max());
  if (!findable && !pairs.empty()) {
    // Without "no", the single pair is copied to the record count. Otherwise, missing pairs are
    // padded as empty ones; for the rows 1, 3, 2 above, the third pair is empty.
    pairs.resize(records, pairs.front());
  } else {
    pairs.resize(records);
  }
  return pairs;
}

void RecordCursor::DropAddedRecord() {
  // Removes the last row's cells: the cell count minus one row's width.
  set_.row_ids.pop_back();
  set_.TruncateCells(set_.CellCount() - set_.columns.size());
  deleted_.pop_back();
  position_ = position_before_add_;
  pending_add_ = false;
}

}  // namespace qinghe
