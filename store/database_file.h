// Making database files of the program: the tables "ck", "jz", "th" and "bh" and the password
// verifier, as the bytes of a complete SQLite file (schema in docs/database.md), and
// putting such a file in the place of an old one.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/gbk_text.h"
#include "base/status.h"

namespace qinghe {

// One row of "ck": the two words as stored, that is scrambled.
using StoredWordPair = std::pair<ByteSeq, ByteSeq>;

// One row of "jz", the careful mode's word rules: the word, its candidates separated by
// '|' and its conditions (careful_rules.h), each stored scrambled like the words of "ck".
struct StoredRule {
  ByteSeq word, candidates, conditions;
};

// The bytes of a new database file protected by `password`: "ck" holds `pairs` with
// no = 1, 2, ... in this order (which is their stored order), "jz" holds `rules` numbered
// the same way; "th" and "bh" are empty.
Result<ByteSeq> BuildDatabaseImage(const std::vector<StoredWordPair>& pairs,
                                   const std::string& password,
                                   const std::vector<StoredRule>& rules = {});

// Puts a new database file (BuildDatabaseImage of `pairs` and `rules`) at `path`, owning the files
// beside it. An existing file's write lock is taken first, so that no other program reads
// or writes it until the new file is in place; taking it ends write-ahead logging
// (checkpointing the log) and rolls back a hot journal. When another program holds the
// file, nothing changes and the error says "the database is in use by another program".
// With `keep_replacements` the "th" records of the existing file (a database of this
// program with `password`; its ids are kept and not handed out again) and its protected
// words ("bh", in their order; none from a file without the table) are copied under
// that lock, so a row committed meanwhile is not lost; a file that cannot be read so is
// left alone with an error naming it and the cause. An existing file that is no SQLite
// database is replaced without a lock. Then the -wal, -shm and -journal files beside
// `path` are removed, so that SQLite cannot apply them to the new file, and
// `put_in_place` writes the image to `path` (atomically) while the lock is still held.
Status ReplaceDatabaseFile(const std::string& path, const std::vector<StoredWordPair>& pairs,
                           const std::string& password, bool keep_replacements,
                           const std::function<Status(const ByteSeq&)>& put_in_place,
                           const std::vector<StoredRule>& rules = {});

}  // namespace qinghe
