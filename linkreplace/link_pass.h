// The link replacement pass: the enabled records of the replacement list (table "th")
// applied to the text of an article, as plain replacements or as links.
#pragma once

#include <string_view>

#include "base/gbk_text.h"
#include "base/status.h"
#include "store/database.h"
#include "store/record_cursor.h"

namespace qinghe {

// What an enabled record puts in place of its find text: `replacement` itself when `link`
// is empty, otherwise <a href="LINK" target="_blank">REPLACEMENT</a>, joined as given
// (nothing escaped or trimmed).
GbkText LinkInsertion(std::string_view replacement, std::string_view link);

// One record applied to `html`: every occurrence of `find` (ASCII letters in any case) in
// the article's text becomes LinkInsertion(replacement, link). The article's text is what
// the browser shows as text: never inside a tag or its attributes, a comment, a character
// reference, <script> or <style>, or the text of a link (<a>...</a>, also one that an
// earlier record made). Without a link, an occurrence that stands inside `replacement`
// itself (exactly as stored) is left alone, so that running the pass again changes nothing
// more. Adds the number of places replaced to `*replaced`.
GbkText ApplyLinkRecord(std::string_view html, std::string_view find, std::string_view replacement,
                        std::string_view link, int* replaced);

// Walks table "th" through `cursor` (closed first, left open on "th" at the end) and
// applies each enabled record in stored order with ApplyLinkRecord to the whole article
// as the earlier ones left it (fields `a`, `b` and `c`). Disabled records are passed over.
// `replaced`, when given, receives the number of places replaced. The store's reason when
// "th" cannot be opened; the article is then to be kept as it was.
Result<GbkText> ApplyLinkReplacements(RecordCursor& cursor, std::string_view article,
                                      int* replaced = nullptr);

}  // namespace qinghe
