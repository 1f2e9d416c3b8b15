// Marks around the words an exchange wrote, carried through the later rewrite stages and
// turned into highlighting for display only.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "base/gbk_text.h"
#include "engine/word_automaton.h"

namespace qinghe {

// Control bytes that open and close a marked word. They are single-byte characters that
// the later stages (script conversion, sentence shuffle) copy as they are.
inline constexpr char kMarkOpen = 0x1C;
inline constexpr char kMarkClose = 0x1D;
// In a numbered mark, ends the number that follows the open mark: kMarkOpen, the decimal
// digits of the number, kMarkNumberEnd, the word, kMarkClose.
inline constexpr char kMarkNumberEnd = 0x1E;

// True when `text` holds a mark byte, so that marks put into it could not be told apart.
bool HasMarkBytes(std::string_view text);

// `text` with each of `places` (ascending, disjoint, on character boundaries) between
// kMarkOpen and kMarkClose; empty places are left unmarked.
GbkText InsertMarks(std::string_view text, const std::vector<TextSpan>& places);

// The same with numbered marks: each place's mark carries its index in `places`, so that a
// mark can be told from the others after later stages have moved it.
GbkText InsertNumberedMarks(std::string_view text, const std::vector<TextSpan>& places);

// `text` without any mark byte and without the numbers of numbered marks.
GbkText RemoveMarks(std::string_view text);

// The text of `marked` without marks, with `open_tag` and `close_tag` around each marked
// word that a browser shows as text: an open mark followed by a close mark, no other mark
// between, both within one stretch of article text (SplitHtml of the unmarked text) that
// is not inside an element whose content the browser does not read as markup (title,
// textarea, xmp, iframe, noembed, noframes, noscript, plaintext). Other marks are dropped.
GbkText MarksToHtml(std::string_view marked, std::string_view open_tag, std::string_view close_tag);

// The same with the open tag of each shown word given by `open_tag(number)`: the number of
// its numbered mark, or -1 for a mark without one.
GbkText MarksToHtml(std::string_view marked, const std::function<GbkText(int)>& open_tag,
                    std::string_view close_tag);

}  // namespace qinghe
