#include "link_pass.h"

namespace qinghe {

GbkText LinkInsertion(std::string_view replacement, std::string_view link) {
  if (link.empty()) return GbkText(replacement);
  return ConcatText({"<a href=\"", link, "\" target=\"_blank\">", replacement, "</a>"});
}

Result<GbkText> ApplyLinkReplacements(RecordCursor& cursor, std::string_view article) {
  cursor.CloseTable();
  if (!cursor.OpenTable("th")) return cursor.LastStatus();
  const int count = cursor.RecordCount();
  cursor.MoveToFirst();
  GbkText text(article);
  for (int i = 0; i < count; ++i) {
    if (cursor.ReadBool("d")) {
      text = ReplaceAll(text, cursor.ReadText("a"),
                        LinkInsertion(cursor.ReadText("b"), cursor.ReadText("c")),
                        CaseRule::kIgnoreAsciiCase);
    }
    cursor.MoveToNext();
  }
  return text;
}

}  // namespace qinghe
