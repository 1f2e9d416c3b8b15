#include "pipeline.h"

#include "reorder.h"
#include "script_convert.h"

namespace qinghe {

namespace {

bool KnownMode(int mode) { return mode == kNormalMode || mode == kCarefulMode; }

}  // namespace

Result<GbkText> RunRewriteStages(RewriteHost& host, const ScriptStage& careful_convert,
                                 const SynonymStage& exchange) {
  GbkText text;
  bool careful = false;
  const auto convert = [&](int mode) -> Status {
    if (!careful) {
      text = ConvertScript(text, mode);
      return {};
    }
    Result<GbkText> converted = careful_convert(text, mode);
    if (!converted.ok()) return converted.status();
    text = std::move(converted).value();
    return {};
  };
  const bool simplified = host.SimplifiedChecked();
  int mode = simplified ? host.ModeSelection() : kNormalMode;
  const bool traditional = !(simplified && KnownMode(mode)) && host.TraditionalChecked();
  if (traditional) mode = host.ModeSelection();
  if ((simplified || traditional) && KnownMode(mode)) {
    careful = mode == kCarefulMode;
    text = host.ReadArticle();
    text = careful ? CarefulBreaks(text, host.ReverseParagraphs())
                   : NormalizeBreaks(text, host.ReverseParagraphs());
    if (traditional) {
      if (Status status = convert(3); !status.ok()) return status;
    }
    Result<GbkText> exchanged = exchange(std::move(text));
    if (!exchanged.ok()) return exchanged.status();
    text = std::move(exchanged).value();
    if (traditional) {
      if (Status status = convert(4); !status.ok()) return status;
    }
  }
  // Phrase conversion is not idempotent (a second s2t turns 制 into 製), so the careful mode
  // converts a text that the traditional path has just converted no second time.
  if (host.OutputTraditional() && !(careful && traditional)) {
    if (Status status = convert(4); !status.ok()) return status;
  }
  if (host.ShuffleSentences()) {
    text = careful ? CarefulShuffleSentences(text) : ShuffleSentences(text);
  }
  return text;
}

}  // namespace qinghe
