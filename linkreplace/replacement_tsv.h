// The replacement list as tab-separated UTF-8 text, for spreadsheets: a header line
// "id<TAB>tick<TAB>a<TAB>b<TAB>c", then one line per record (tick 1 for enabled, 0 for
// disabled). A field holding a tab, a line break or a double quote, or starting with a
// double quote, is written in double quotes with its quotes doubled, as spreadsheets do.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "linkreplace/replacement_list.h"

namespace qinghe {

inline constexpr char kReplacementTsvHeader[] = "id\ttick\ta\tb\tc";

// The records as such a text, lines ending in LF.
std::string FormatReplacementsTsv(const std::vector<Replacement>& records);

// The records of such a text (`name` names it in errors, with the line number). The
// header line is optional; a UTF-8 byte order mark, blank lines and CR LF line ends are
// accepted. Each record needs five fields; its id may be empty (the database gives new
// records their own) and its tick is 1 or 0. The texts become carried texts: characters
// that code page 936 cannot write travel as their escapes and come back exactly.
Result<std::vector<Replacement>> ParseReplacementsTsv(std::string_view text,
                                                      const std::string& name);

}  // namespace qinghe
