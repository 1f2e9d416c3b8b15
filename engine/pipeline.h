// The order of the rewrite stages and the condition of each.
#pragma once

#include <functional>
#include <string_view>

#include "base/gbk_text.h"
#include "base/status.h"

namespace qinghe {

// The modes of the mode box. The careful mode runs each stage by the article's structure:
// CarefulBreaks, the exchange of CarefulExchanger (careful_exchange.h), conversion by
// phrase (PhraseConverter) and CarefulShuffleSentences, in place of NormalizeBreaks, the
// normal exchange, ConvertScript and ShuffleSentences.
inline constexpr int kNormalMode = 0;
inline constexpr int kCarefulMode = 1;

// The article and the options of one rewrite. Each is asked for at the moment its stage
// is reached, so an option changed while a rewrite runs can still take effect in it.
class RewriteHost {
 public:
  virtual ~RewriteHost() = default;
  virtual bool SimplifiedChecked() = 0;   // the article is in simplified script
  virtual bool TraditionalChecked() = 0;  // the article is in traditional script
  virtual int ModeSelection() = 0;        // kNormalMode, kCarefulMode, or a mode without stages
  virtual bool ReverseParagraphs() = 0;
  virtual bool OutputTraditional() = 0;
  virtual bool ShuffleSentences() = 0;
  virtual GbkText ReadArticle() = 0;
};

// The synonym stage: takes over the working text (so that it may release it while it
// works) and returns it with its synonyms exchanged, or the error that kept it from
// reading its word list.
using SynonymStage = std::function<Result<GbkText>(GbkText)>;

// The careful mode's script conversion: the text converted to simplified (mode 3) or
// traditional (mode 4) script, or the error that kept the conversion from loading.
using ScriptStage = std::function<Result<GbkText>(std::string_view, int)>;

// Runs the stages: read the article, normalise breaks (reversing paragraphs on request),
// for a traditional article convert to simplified, exchange synonyms and convert back;
// then convert to traditional when asked, shuffle sentences when asked. Returns the text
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
