// The order of the rewrite stages and the condition of each.
#pragma once

#include <functional>
#include <string_view>

#include "base/gbk_text.h"
#include "base/status.h"
#include "engine/rewrite_options.h"

namespace qinghe {

// The synonym stage: takes over the working text (so that it may release it while it
// works) and returns it with its synonyms exchanged, or the error that kept it from
// reading its word list.
using SynonymStage = std::function<Result<GbkText>(GbkText)>;

// The careful mode's script conversion: the text converted in `mode` (kToSimplified or
// kToTraditional, script_convert.h), or the error that kept the conversion from loading.
using ScriptStage = std::function<Result<GbkText>(std::string_view, int)>;

// Runs the stages: read the article, normalise breaks (reversing paragraphs on request),
// for a traditional article convert to simplified, exchange synonyms and convert back;
// then convert to traditional when asked, shuffle sentences when asked. Each option is
// asked for when its stage is reached: first whether the article is simplified and, if so,
// the mode; unless that path was taken, whether it is traditional and, if so, the mode
// again. The paragraphs' reversal follows the read, then the options of the two last
// stages in their order. Returns the text
// to show, or the synonym stage's error, which ends the rewrite at once. In a mode other
// than kNormalMode and kCarefulMode the article is not read and the text starts empty. The
// synonym stage asks for the mode again when it is reached, to choose its exchange; the
// other stages follow the mode under which the article was read, converting with
// `careful_convert` in the careful mode, whose error also ends the rewrite. The careful
// mode converts a traditional article's result to traditional script once, also when
// traditional output is asked for, and keeps the article's own characters wherever the
// exchange changed nothing (found by ChangedStretches of its input and output).
Result<GbkText> RunRewriteStages(RewriteHost& host, const ScriptStage& careful_convert,
                                 const SynonymStage& exchange);

}  // namespace qinghe
