// The options of one rewrite, and how the rewrite's stages ask for them and for the article.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "base/gbk_text.h"

namespace qinghe {

// The modes of the mode box. The careful mode runs each stage by the article's structure:
// CarefulBreaks, the exchange of CarefulExchanger (careful_exchange.h), conversion by
// phrase (PhraseConverter) and CarefulShuffleSentences, in place of NormalizeBreaks, the
// normal exchange, ConvertScript and ShuffleSentences.
inline constexpr int kNormalMode = 0;
inline constexpr int kCarefulMode = 1;

// The article and the options of one rewrite, as RunRewriteStages (pipeline.h) asks for
// them. Each is asked for at the moment its stage is reached, so that an option changed
// while a rewrite runs can still take effect in it: the main window answers from its
// controls (ControlsHost); everything else answers from one RewriteOptions (OptionsHost).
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

// The script an article is written in: exactly one of the two.
enum class ArticleScript { kSimplified, kTraditional };

// The options of one rewrite given once, as a value: a command line's, or the window's
// controls as they stand when a batch starts.
struct RewriteOptions {
  ArticleScript script = ArticleScript::kSimplified;
  int mode = kNormalMode;           // kNormalMode, kCarefulMode, or a mode without stages
  bool reverse_paragraphs = false;  // 打乱
  bool output_traditional = false;  // 生成繁体
  bool shuffle_sentences = false;   // 句子打乱
  // Fixes the shuffle, so that it depends only on the seed and the article. The caller that
  // owns the threads applies it: SetTickSource once before the first rewrite, and
  // RestartRandomSequence before each article (RewriteWorkers does that when it is set).
  // OptionsHost does not touch the random generator.
  std::optional<std::uint32_t> seed;
};

// Answers each question of one rewrite from `options` and hands over its article (not a
// copy) when the rewrite reads it: a host serves one rewrite.
class OptionsHost final : public RewriteHost {
 public:
  OptionsHost(const RewriteOptions& options, GbkText article)
      : options_(options), article_(std::move(article)) {}
  bool SimplifiedChecked() override { return options_.script == ArticleScript::kSimplified; }
  bool TraditionalChecked() override { return options_.script == ArticleScript::kTraditional; }
  int ModeSelection() override { return options_.mode; }
  bool ReverseParagraphs() override { return options_.reverse_paragraphs; }
  bool OutputTraditional() override { return options_.output_traditional; }
  bool ShuffleSentences() override { return options_.shuffle_sentences; }
  GbkText ReadArticle() override { return std::move(article_); }

 private:
  const RewriteOptions options_;
  GbkText article_;
};

}  // namespace qinghe
