#include "linkreplace/replacement_list.h"

#include <string>

#include "base/tables.h"
#include "store/record_cursor.h"

namespace qinghe {
namespace {

// The record `id` made current, searching from the first record.
Status FindReplacement(RecordCursor& cursor, std::int32_t id) {
  cursor.MoveToFirst();
  if (!cursor.FindRecord(tables::Condition(tables::kReplacementId, id))) {
    return {ErrorCode::kNotFound, "table th: no record with id " + std::to_string(id)};
  }
  return {};
}

Replacement CurrentReplacement(RecordCursor& cursor) {
  return {cursor.ReadInteger(tables::kReplacementId), cursor.ReadText(tables::kReplacementFind),
          cursor.ReadText(tables::kReplacementText), cursor.ReadText(tables::kReplacementLink),
          cursor.ReadBool(tables::kReplacementEnabled)};
}

// The store's reason for a failed step; a step that failed without one (the table is not
// open, a field is missing) gets `what`.
Status StoreFailure(RecordCursor& cursor, const char* what) {
  if (!cursor.LastStatus().ok()) return cursor.LastStatus();
  return {ErrorCode::kInvalid, std::string("table th: ") + what};
}

bool WriteTexts(RecordCursor& cursor, std::string_view find, std::string_view replacement,
                std::string_view link) {
  return cursor.WriteText(tables::kReplacementFind, find) &&
         cursor.WriteText(tables::kReplacementText, replacement) &&
         cursor.WriteText(tables::kReplacementLink, link);
}

}  // namespace

Result<std::vector<Replacement>> ReadReplacements(RecordCursor& cursor) {
  cursor.CloseTable();
  if (!cursor.OpenTable(tables::kReplacements)) return cursor.LastStatus();
  const int count = cursor.RecordCount();
  std::vector<Replacement> records;
  records.reserve(static_cast<std::size_t>(count > 0 ? count : 0));
  cursor.MoveToFirst();
  for (int i = 0; i < count; ++i) {
    records.push_back(CurrentReplacement(cursor));
    cursor.MoveToNext();
  }
  return records;
}

Result<Replacement> AddReplacement(RecordCursor& cursor, const Replacement& record) {
  if (!cursor.AddRecord()) return StoreFailure(cursor, "cannot add a record");
  // Written while the new record is pending as a whole, so that one store keeps all of it
  // or none: a failed store drops the new record and the writes with it.
  if (!WriteTexts(cursor, record.find, record.replacement, record.link) ||
      !cursor.WriteBool(tables::kReplacementEnabled, record.enabled)) {
    const Status failed = StoreFailure(cursor, "missing field");
    cursor.DeleteRecord();  // drops the record that was never stored
    return failed;
  }
  if (!cursor.SaveRecord()) return StoreFailure(cursor, "cannot store the new record");
  return CurrentReplacement(cursor);
}

Result<Replacement> ChangeReplacement(RecordCursor& cursor, std::int32_t id, std::string_view find,
                                      std::string_view replacement, std::string_view link) {
  if (Status found = FindReplacement(cursor, id); !found.ok()) return found;
  if (!WriteTexts(cursor, find, replacement, link)) {
    const Status failed = StoreFailure(cursor, "missing field");
    cursor.CloseTable();  // drops what was written; the caller reads the table again
    return failed;
  }
  if (!cursor.SaveRecord()) return StoreFailure(cursor, "cannot store the record");
  return CurrentReplacement(cursor);
}

Status DeleteReplacement(RecordCursor& cursor, std::int32_t id) {
  if (Status found = FindReplacement(cursor, id); !found.ok()) return found;
  if (!cursor.DeleteRecord()) return StoreFailure(cursor, "cannot delete the record");
  return {};
}

Status SetReplacementEnabled(RecordCursor& cursor, std::int32_t id, bool enabled) {
  return SetAllReplacementsEnabled(cursor, {id}, enabled);
}

Status SetAllReplacementsEnabled(RecordCursor& cursor, const std::vector<std::int32_t>& ids,
                                 bool enabled) {
  cursor.MoveToFirst();
  for (const std::int32_t id : ids) {
    // The records come in stored order, so each search goes on from the one before.
    if (!cursor.FindRecord(tables::Condition(tables::kReplacementId, id))) {
      return {ErrorCode::kNotFound, "table th: no record with id " + std::to_string(id)};
    }
    if (!cursor.WriteBool(tables::kReplacementEnabled, enabled))
      return StoreFailure(cursor, "missing field d");
    if (!cursor.SaveRecord()) return StoreFailure(cursor, "cannot store the record");
  }
  return {};
}

Status AppendReplacements(DatabaseConnection& connection, RecordCursor& cursor,
                          const std::vector<Replacement>& records) {
  cursor.CloseTable();
  if (!cursor.OpenTable(tables::kReplacements)) return cursor.LastStatus();
  const Status status = connection.RunAsOne([&]() -> Status {
    for (const Replacement& record : records) {
      if (Result<Replacement> added = AddReplacement(cursor, record); !added.ok()) {
        return added.status();
      }
    }
    return {};
  });
  // Records the transaction took back would still be in the cursor's set.
  if (!status.ok()) cursor.CloseTable();
  return status;
}

}  // namespace qinghe
