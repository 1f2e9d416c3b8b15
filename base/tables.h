// The tables and columns of the word database "rizevor.mdb" (docs/database.md), as the
// record cursor names them. The CREATE statements of store/database_file.cpp spell the
// same names, and the tests spell them as literals, so that a change here shows.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/gbk_text.h"

namespace qinghe::tables {

// ck: the word pairs of the synonym exchange, scrambled, applied in the order of `no`.
inline constexpr char kSynonyms[] = "ck";
inline constexpr char kSynonymNumber[] = "no";
inline constexpr char kSynonymWordA[] = "a";
inline constexpr char kSynonymWordB[] = "b";

// th: the user's replacement list.
inline constexpr char kReplacements[] = "th";
inline constexpr char kReplacementId[] = "id";
inline constexpr char kReplacementFind[] = "a";
inline constexpr char kReplacementText[] = "b";
inline constexpr char kReplacementLink[] = "c";
inline constexpr char kReplacementEnabled[] = "d";

// bh: the protected words, one a record.
inline constexpr char kProtectedWords[] = "bh";
inline constexpr char kProtectedWord[] = "a";

// The condition "field=value" of RecordCursor::FindRecord.
inline GbkText Condition(std::string_view field, std::int32_t value) {
  return ConcatText({field, "=", IntToText(value)});
}

}  // namespace qinghe::tables
