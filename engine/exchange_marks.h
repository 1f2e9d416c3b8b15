// Marks around the words an exchange wrote, carried through the later rewrite stages and
// turned into highlighting for display only.
#pragma once

#include <string_view>
#include <vector>

#include "gbk_text.h"
#include "word_automaton.h"

namespace qinghe {

// Control bytes that open and close a marked word. They are single-byte characters that
// the later stages (script conversion, sentence shuffle) copy as they are.
inline constexpr char kMarkOpen = 0x1C;
inline constexpr char kMarkClose = 0x1D;

// True when `text` holds a mark byte, so that marks put into it could not be told apart.
bool HasMarkBytes(std::string_view text);

// `text` with each of `places` (ascending, disjoint, on character boundaries) between
// kMarkOpen and kMarkClose; empty places are left unmarked.
GbkText InsertMarks(std::string_view text, const std::vector<TextSpan>& places);

// `text` without any mark byte.
GbkText RemoveMarks(std::string_view text);

// The text of `marked` without marks, with `open_tag` and `close_tag` around each marked
// word that a browser shows as text: an open mark followed by a close mark, no other mark
// between, both within one stretch of article text (SplitHtml of the unmarked text) that
// is not inside an element whose content the browser does not read as markup (title,
// textarea, xmp, iframe, noembed, noframes, noscript, plaintext). Other marks are dropped.
GbkText MarksToHtml(std::string_view marked, std::string_view open_tag, std::string_view close_tag);

}  // namespace qinghe
