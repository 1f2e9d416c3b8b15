// The replacement list (table "th") record by record, as the list window and qinghe-cli
// keep it. Every operation goes through the shared record cursor, finds a record by its
// key from the first record on, stores what it changes before it returns and checks every
// step: a failure leaves the stored record as it was and is reported with the store's
// reason.
#pragma once

#include <cstdint>
#include <vector>

#include "base/gbk_text.h"
#include "base/status.h"
#include "store/database.h"
#include "store/record_cursor.h"

namespace qinghe {

// One record of table "th".
struct Replacement {
  std::int32_t id = 0;   // id, assigned by the database
  GbkText find;          // a: the text to find
  GbkText replacement;   // b: the text put in its place
  GbkText link;          // c: the link address; empty for none
  bool enabled = false;  // d

  bool operator==(const Replacement&) const = default;
};

// Closes `cursor`, opens "th" and reads every record in stored order; the cursor stays open
// on "th" at the end. The store's reason when the table cannot be opened (the cursor is
// then closed).
Result<std::vector<Replacement>> ReadReplacements(RecordCursor& cursor);

// Appends a record holding the texts and flag of `record` (its id is not used) to the
// table the cursor has open, in one store: on failure nothing is stored and no other
// record is touched. The record as stored, with its new id, is current afterwards.
Result<Replacement> AddReplacement(RecordCursor& cursor, const Replacement& record);

// Stores `find`, `replacement` and `link` into the record `id`; its flag stays. The record
// as stored.
Result<Replacement> ChangeReplacement(RecordCursor& cursor, std::int32_t id, std::string_view find,
                                      std::string_view replacement, std::string_view link);

// Deletes the record `id`.
Status DeleteReplacement(RecordCursor& cursor, std::int32_t id);

// Stores `enabled` as the flag of the record `id`.
Status SetReplacementEnabled(RecordCursor& cursor, std::int32_t id, bool enabled);

// Stores `enabled` as the flag of each record of `ids`, given in stored order, one record
// after another; stops at the first record that is not found or cannot be stored. Each
// record's flag goes to that record only.
Status SetAllReplacementsEnabled(RecordCursor& cursor, const std::vector<std::int32_t>& ids,
                                 bool enabled);

// Appends `records` to table "th" (closing `cursor` and opening "th") as one change of the
// database behind `connection`: all of them or, on any failure, none. The cursor is left
// open on "th".
Status AppendReplacements(DatabaseConnection& connection, RecordCursor& cursor,
                          const std::vector<Replacement>& records);

}  // namespace qinghe
