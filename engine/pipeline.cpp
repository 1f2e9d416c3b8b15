#include "pipeline.h"

#include "reorder.h"
#include "script_convert.h"

namespace qinghe {

namespace {

bool KnownMode(int mode) { return mode == kNormalMode || mode == kCarefulMode; }

}  // namespace

Result<GbkText> RunRewriteStages(RewriteHost& host, const SynonymStage& exchange) {
  GbkText text;
  if (host.SimplifiedChecked() && KnownMode(host.ModeSelection())) {
    text = host.ReadArticle();
    text = NormalizeBreaks(text, host.ReverseParagraphs());
    Result<GbkText> exchanged = exchange(std::move(text));
    if (!exchanged.ok()) return exchanged.status();
    text = std::move(exchanged).value();
  } else if (host.TraditionalChecked() && KnownMode(host.ModeSelection())) {
    text = host.ReadArticle();
    text = NormalizeBreaks(text, host.ReverseParagraphs());
    text = ConvertScript(text, 3);
    Result<GbkText> exchanged = exchange(std::move(text));
    if (!exchanged.ok()) return exchanged.status();
    text = ConvertScript(std::move(exchanged).value(), 4);
  }
  if (host.OutputTraditional()) text = ConvertScript(text, 4);
  if (host.ShuffleSentences()) text = ShuffleSentences(text);
  return text;
}

}  // namespace qinghe
