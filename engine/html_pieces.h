// Cuts article HTML (code page 936) into article text and markup, the way a browser's
// tokenizer reads it, so that a stage can change the text and leave the markup alone.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace qinghe {

struct HtmlPiece {
  enum class Kind {
    kText,       // article text
    kReference,  // a character reference: &name; &#123; &#x4e00; (stands for one character)
    kMarkup,     // a tag, comment, doctype, or a whole script or style element
  };
  Kind kind;
  std::size_t begin;  // byte offsets [begin, end)
  std::size_t end;
};

// The pieces of `html` in order; together they cover it exactly. Markup is: a start or
// end tag ("<" or "</" and an ASCII letter, up to the ">" outside quoted attribute
// values); a comment "<!--" to "-->" (also "<!-->" and "<!--->"); "<!", "<?" or "</" not
// followed by a letter, to the next ">"; a script or style element (tag names in any
// letter case) from its start tag to the ">" of its end tag. A tag, comment or element
// left open at the end runs to the end of the text. A "&" starts a character reference
// only when a name of ASCII letters and digits, "#" and decimal digits, or "#x" and hex
// digits follows, closed by ";"; any other "<" or "&" is text. The delimiters are ASCII
// bytes below 0x40, which are never the trail byte of a double-byte character. Lets the
// user interface handle its events now and then (ProcessPendingEventsThrottled).
std::vector<HtmlPiece> SplitHtml(std::string_view html);

}  // namespace qinghe
