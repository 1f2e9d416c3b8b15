// The link replacement pass: the enabled records of the replacement list (table "th")
// applied to an article, as plain replacements or as links.
#pragma once

#include <string_view>

#include "database.h"
#include "gbk_text.h"
#include "status.h"

namespace qinghe {

// What an enabled record puts in place of its find text: `replacement` itself when `link`
// is empty, otherwise <a href="LINK" target="_blank">REPLACEMENT</a>, joined as given
// (nothing escaped or trimmed).
GbkText LinkInsertion(std::string_view replacement, std::string_view link);

// Walks table "th" through `cursor` (closed first, left open on "th" at the end) and
// applies each enabled record in stored order to the whole text as the earlier ones left
// it: every occurrence of its find text `a`, ASCII letters in any case, becomes its
// insertion (fields `b` and `c`). Disabled records are passed over. The store's reason
// when "th" cannot be opened; the article is then to be kept as it was.
Result<GbkText> ApplyLinkReplacements(RecordCursor& cursor, std::string_view article);

}  // namespace qinghe
