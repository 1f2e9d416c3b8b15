#include "engine/pipeline.h"

#include <algorithm>

#include "engine/exchange_stats.h"
#include "engine/html_pieces.h"
#include "engine/reorder.h"
#include "engine/script_convert.h"

namespace qinghe {

namespace {

bool KnownMode(int mode) { return mode == kNormalMode || mode == kCarefulMode; }

// True when `a` and `b` have the same length and their characters the same places.
bool SameShape(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size();) {
    const std::size_t length = std::max<std::size_t>(CharLengthAt(a, i), 1);
    if (std::max<std::size_t>(CharLengthAt(b, i), 1) != length) return false;
    i += length;
  }
  return true;
}

// A traditional article's way out (`converted`, from `exchanged`) with the article's own
// characters (`original`, whose simplified form is `simplified`) wherever the exchange
// changed nothing: conversion there and back would turn 為 into 爲 or 乾了 into 幹了. When a
// conversion changed the places of characters, `converted` as it is. The texts are
// compared piece by piece (SplitHtml) when their pieces pair up, as they do when only
// article text was exchanged, so that the comparison needs little memory.
GbkText KeepUnchanged(std::string_view original, std::string_view simplified,
                      std::string_view exchanged, GbkText converted) {
  if (!SameShape(original, simplified) || !SameShape(exchanged, converted)) return converted;
  // Compares [begin, end) of `simplified` with [begin_after, end_after) of `exchanged`.
  const auto keep_in = [&](std::size_t begin, std::size_t end, std::size_t begin_after,
                           std::size_t end_after) {
    std::size_t from = begin, to = begin_after;  // the texts agree from here to a stretch
    const auto keep = [&](std::size_t from_end) {
      converted.replace(to, from_end - from, original.substr(from, from_end - from));
    };
    for (const ChangedStretch& stretch :
         ChangedStretches(simplified.substr(begin, end - begin),
                          exchanged.substr(begin_after, end_after - begin_after))) {
      keep(begin + stretch.before.begin);
      from = begin + stretch.before.end;
      to = begin_after + stretch.after.end;
    }
    keep(end);
  };
  const std::vector<HtmlPiece> pieces = SplitHtml(simplified);
  const std::vector<HtmlPiece> pieces_after = SplitHtml(exchanged);
  bool paired = pieces.size() == pieces_after.size();
  for (std::size_t i = 0; paired && i < pieces.size(); ++i) {
    paired = pieces[i].kind == pieces_after[i].kind;
  }
  if (!paired) {
    keep_in(0, simplified.size(), 0, exchanged.size());
    return converted;
  }
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    keep_in(pieces[i].begin, pieces[i].end, pieces_after[i].begin, pieces_after[i].end);
  }
  return converted;
}

}  // namespace

Result<GbkText> RunRewriteStages(RewriteHost& host, const ScriptStage& careful_convert,
                                 const SynonymStage& exchange) {
  // The simplified path is taken when that script is checked and the mode has stages,
  // else the traditional path when its script is checked and the mode has stages.
  int mode = kNormalMode;
  const auto mode_has_stages = [&host, &mode] {
    mode = host.ModeSelection();
    return KnownMode(mode);
  };
  const bool simplified = host.SimplifiedChecked() && mode_has_stages();
  const bool traditional = !simplified && host.TraditionalChecked() && mode_has_stages();
  const bool careful = (simplified || traditional) && mode == kCarefulMode;
  GbkText text;
  const auto convert = [&](int to) -> Status {
    if (!careful) {
      text = ConvertScript(text, to);
      return {};
    }
    Result<GbkText> converted = careful_convert(text, to);
    if (!converted.ok()) return converted.status();
    text = std::move(converted).value();
    return {};
  };
  if (simplified || traditional) {
    text = host.ReadArticle();
    text = careful ? CarefulBreaks(text, host.ReverseParagraphs())
                   : NormalizeBreaks(text, host.ReverseParagraphs());
    const bool keep_unchanged = careful && traditional;
    const GbkText original = keep_unchanged ? text : GbkText();
    if (traditional) {
      if (Status status = convert(kToSimplified); !status.ok()) return status;
    }
    const GbkText in_simplified = keep_unchanged ? text : GbkText();
    Result<GbkText> exchanged = exchange(std::move(text));
    if (!exchanged.ok()) return exchanged.status();
    text = std::move(exchanged).value();
    if (traditional) {
      const GbkText before_conversion = keep_unchanged ? text : GbkText();
      if (Status status = convert(kToTraditional); !status.ok()) return status;
      if (keep_unchanged) text = KeepUnchanged(original, in_simplified, before_conversion, text);
    }
  }
  // Phrase conversion is not idempotent (a second s2t turns 制 into 製), so the careful mode
  // converts a text that the traditional path has just converted no second time.
  if (host.OutputTraditional() && !(careful && traditional)) {
    if (Status status = convert(kToTraditional); !status.ok()) return status;
  }
  if (host.ShuffleSentences()) {
    text = careful ? CarefulShuffleSentences(text) : ShuffleSentences(text);
  }
  return text;
}

}  // namespace qinghe
