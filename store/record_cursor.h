// The record cursor over one table of the database (see store/database.h for the
// connection it reads and writes through).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/cursor_reader.h"
#include "base/gbk_text.h"
#include "base/status.h"
#include "base/word_pair.h"
#include "store/table_store.h"

namespace qinghe {

class DatabaseConnection;

// The record cursor (记录集1): closed, or open on one table with a static set of its records
// in stored order, a position (a current record or the end) and pending changes of the
// current record. Moves store pending changes first and fail without moving when that
// fails; reads never move; failures are reported by results (false, -1, 0, empty text).
// The cursor reads and writes through the connection it is attached to, which must
// outlive it; connection and cursor are used by one thread at a time.
class RecordCursor final : public CursorReader {
 public:
  // Binds the cursor to `connection` for later opens; does not check that it is open.
  bool AttachCursor(DatabaseConnection& connection);

  // Closes the cursor if it is open; pending changes are dropped.
  void CloseTable() override;
  // Closes first, then reads every record of `table` into the set; the first record is
  // current (or the end for an empty table). When the engine reports an error the cursor
  // stays closed, the result is false and LastStatus holds the engine's description, for
  // the caller to show.
  bool OpenTable(std::string_view table) override;
  // Records in the set that are not deleted; -1 when closed.
  int RecordCount() override;
  // The first record that is not deleted becomes current; false (at the end) when none.
  bool MoveToFirst() override;
  // The next record that is not deleted becomes current, or the end after the last one;
  // false at the end, changing nothing.
  bool MoveToNext();
  // `condition` is one comparison "field=number" (spaces allowed around both); the search
  // runs from the current record (the first candidate) toward the end. Found: current,
  // true. Not found: at the end, false. A condition that cannot be evaluated (no value, no
  // number, a missing field or one of text or blob type) or a closed cursor: false without
  // moving.
  bool FindRecord(std::string_view condition) override;

  // The value of a field of the current record (pending value first) as a carried text: a
  // blob byte for byte (up to a zero byte), UTF-8 text converted exactly (a character code
  // page 936 cannot write becomes its escape; bytes that are not UTF-8 become U+FFFD), an
  // integer in decimal.
  // Empty when the field holds no value, at the end, on a deleted record, when closed or
  // for a missing field.
  GbkText ReadText(std::string_view field) override;
  // The value of an integer field; 0 for no value, another type, a value outside 32 bits,
  // at the end, on a deleted record or when closed.
  std::int32_t ReadInteger(std::string_view field);
  // True when an integer field holds a value that is not zero; false otherwise.
  bool ReadBool(std::string_view field);

  // Sets a field of the current record as a pending change. The empty text sets no value
  // (null); a blob column takes the bytes as they are; any other column takes the UTF-8 of
  // the carried text (escapes become their characters), or the raw bytes as a blob when
  // `text` is not valid code page 936 with escapes, so nothing is lost.
  bool WriteText(std::string_view field, std::string_view text);
  // Sets a field of the current record to 1 or 0 as a pending change.
  bool WriteBool(std::string_view field, bool value);

  // Stores pending changes, then appends a record without values at the end of the set
  // and makes it current; it is pending as a whole until stored.
  bool AddRecord();
  // Stores the pending changes of the current record; true when there are none. On
  // failure the changes are dropped: the record keeps its stored values, and an added
  // record that was never stored leaves the set (the record current before AddRecord is
  // current again).
  bool SaveRecord();
  // Deletes the current record from the table at once (an added, never stored record is
  // just dropped). It stays current without readable fields until the cursor moves and is
  // not visited again.
  bool DeleteRecord();

  // The pairs that ReadSynonymPairs (engine/synonyms.h) gives when it walks this cursor, read in
  // one pass over the stored records of "ck" without holding the table: pair k comes from
  // the first record after the one of pair k − 1 whose "no" holds the integer k, and once
  // none does, every later pair is two empty words; when "no" is missing or of text or blob
  // type (no find can move the cursor) every pair is the first record's. The cursor is
  // closed first and stays closed. The error of a table that cannot be read names the
  // file and the table.
  Result<std::vector<SynonymPair>> ReadWordPairs();

  // Why the latest OpenTable, SaveRecord, DeleteRecord or store of pending changes failed,
  // naming the database file and table; ok after it succeeded.
  const Status& LastStatus() const { return last_status_; }

 private:
  bool IsOnRecord() const;
  // Index of the column named `field` (ASCII letters in any case), or -1.
  int FieldIndex(std::string_view field) const;
  // The value of a field of the current record, its pending change if any; nothing at the
  // end, on a deleted record or for a missing field.
  std::optional<FieldView> CurrentValue(std::string_view field) const;
  bool SetPending(std::string_view field, FieldValue value);
  bool StorePending();
  void DropAddedRecord();
  std::size_t NextVisible(std::size_t from) const;

  DatabaseConnection* connection_ = nullptr;
  bool open_ = false;
  std::string table_;                 // UTF-8
  std::vector<GbkText> field_names_;  // the column names as carried texts
  TableSnapshot set_;
  std::vector<bool> deleted_;
  std::size_t position_ = 0;  // == number of records in the set: the end
  FieldChanges pending_;
  bool pending_add_ = false;
  std::size_t position_before_add_ = 0;
  Status last_status_;
};

}  // namespace qinghe
